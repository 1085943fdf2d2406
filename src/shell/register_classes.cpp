#include "shell/register_classes.h"

#include "framework/class_registry.h"
#include "shell/custom_settings.h"
#include "shell/game.h"
#include "shell/game_screen.h"
#include "shell/game_screen_new_user.h"
#include "shell/game_screen_options.h"
#include "shell/game_screen_query_delete_profile.h"
#include "shell/game_screen_splash.h"
#include "shell/game_screen_user_profiles.h"
#include "shell/high_scores_grid_control.h"
#include "shell/kalio_game_screen_high_scores.h"
#include "shell/kalio_game_screen_options.h"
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
  RegisterObjectClass<THighScoresGridControl>("HighScoresGridControl");
  RegisterObjectClass<TGameScreenNewUser>("GameScreenNewUser");
  RegisterObjectClass<TGameScreenUserProfiles>("GameScreenUserProfiles");
  RegisterObjectClass<TGameScreenQueryDeleteProfile>("GameScreenQueryDeleteProfile");
  RegisterObjectClass<TKalioGameScreenHighScores>("KalioGameScreenHighScores");
  RegisterObjectClass<TGameScreenOptions>("GameScreenOptions");
  RegisterObjectClass<TKalioGameScreenOptions>("KalioGameScreenOptions");
}

}  // namespace kalio
