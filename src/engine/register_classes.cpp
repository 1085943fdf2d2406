#include "engine/register_classes.h"

#include "engine/resources.h"
#include "engine/sounds.h"
#include "framework/class_registry.h"
#include "framework/register_classes.h"

namespace kalio {

void RegisterEngineClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFrameworkClasses();
  RegisterResourceClasses();
  RegisterObjectClass<TSound>("Sound");
  RegisterObjectClass<TMusic>("Music");
}

}  // namespace kalio
