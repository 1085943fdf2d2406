#include "shell/register_classes.h"

#include "framework/class_registry.h"
#include "shell/game_screen.h"
#include "shell/high_scores_grid_control.h"
#include "widgets/register_classes.h"

namespace kalio {

void RegisterShellClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterWidgetsClasses();
  RegisterObjectClass<TGameScreen>("GameScreen");
  RegisterObjectClass<THighScoresGridControl>("HighScoresGridControl");
}

}  // namespace kalio
