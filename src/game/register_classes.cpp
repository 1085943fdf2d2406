#include "game/register_classes.h"

#include "shell/register_classes.h"

namespace kalio {

void RegisterGameClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterShellClasses();
}

}  // namespace kalio
