#include "game/stations/stations_classes.h"

#include "framework/class_registry.h"
#include "game/stations/animation_pool.h"
#include "game/stations/trinket_manager.h"

namespace kalio {

void RegisterStationClasses() {
  RegisterObjectClass<TAnimationPool>("animation_pool");
  RegisterObjectClass<TTrinketManager>("KalioTrinketManager");
}

}  // namespace kalio
