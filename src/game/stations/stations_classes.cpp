#include "game/stations/stations_classes.h"

#include "framework/class_registry.h"
#include "game/stations/animation_pool.h"
#include "game/stations/station.h"
#include "game/stations/tool_stations.h"
#include "game/stations/trinket_manager.h"
#include "game/stations/worker.h"

namespace kalio {

void RegisterStationClasses() {
  // The templates a station makes ("queue", "queue_animation",
  // "client_fake_service_animation") are optional: without them it shows
  // no marker or no stand-in animation.
  RegisterObjectClass<TStation>(TStation::kTypeName);
  RegisterObjectClass<TBonusStation>(TBonusStation::kTypeName);
  RegisterObjectClass<TMusicBoxStation>(TMusicBoxStation::kTypeName);
  RegisterObjectClass<TCandyStation>(TCandyStation::kTypeName);
  RegisterObjectClass<TWorker>(TWorker::kTypeName);
  RegisterObjectClass<TAnimationPool>("animation_pool");
  RegisterObjectClass<TTrinketManager>("KalioTrinketManager");
  RegisterObjectClass<TToolStationCoffees>("Kalio_tool_station_coffee",
                                           {.templates = {TToolStationCoffees::kCupTemplate}});
  // Its flight effect is made where the board's effects are, in the
  // screen's "scenario_group", which need not enclose the stand.
  RegisterObjectClass<TToolStationBooklet>("Kalio_tool_station_booklet",
                                           {.templates = {TToolStationBooklet::kBookletTemplate}});
}

}  // namespace kalio
