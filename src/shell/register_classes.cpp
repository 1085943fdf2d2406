#include "shell/register_classes.h"

#include "framework/class_registry.h"
#include "shell/custom_settings.h"
#include "shell/game.h"
#include "shell/game_screen.h"
#include "shell/game_screen_splash.h"
#include "widgets/register_classes.h"

namespace kalio {

void RegisterShellClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterWidgetsClasses();
  RegisterObjectClass<TGame>("Game");
  RegisterObjectClass<TGameScreen>("GameScreen");
  RegisterGenericScreenClasses();
  RegisterSettingsCommandClasses();
}

}  // namespace kalio
