#include "shell/register_classes.h"

#include "framework/class_registry.h"
#include "shell/game_screen.h"
#include "widgets/register_classes.h"

namespace kalio {

void RegisterShellClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterWidgetsClasses();
  RegisterObjectClass<TGameScreen>("GameScreen");
}

}  // namespace kalio
