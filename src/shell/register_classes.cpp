#include "shell/register_classes.h"

#include "widgets/register_classes.h"

namespace kalio {

void RegisterShellClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterWidgetsClasses();
}

}  // namespace kalio
