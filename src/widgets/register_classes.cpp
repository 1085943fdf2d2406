#include "widgets/register_classes.h"

#include "engine/register_classes.h"

namespace kalio {

void RegisterWidgetsClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterEngineClasses();
}

}  // namespace kalio
