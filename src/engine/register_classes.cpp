#include "engine/register_classes.h"

#include "framework/register_classes.h"

namespace kalio {

void RegisterEngineClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterFrameworkClasses();
}

}  // namespace kalio
