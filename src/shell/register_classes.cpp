/*
 * Registers each shell object class under the name that storage and definitions use for it, after
 * the widget classes. The options list the screen constants or templates registered with a class.
 * The Kalio options and high-score screens get names of their own next to the generic options
 * screen.
 */
#include "shell/register_classes.h"

#include "framework/class_registry.h"
#include "shell/custom_settings.h"
#include "shell/game.h"
#include "shell/game_screen.h"
#include "shell/game_screen_dialogs.h"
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
  // The static flag makes repeated calls do nothing, so each class is registered once however
  // often this runs.
  static bool done = false;
  if (done) return;
  done = true;
  // The widget registry is filled first, so every widget class is known by the time a shell class
  // is registered.
  RegisterWidgetsClasses();
  RegisterObjectClass<TGame>("Game");
  RegisterObjectClass<TGameScreen>("GameScreen");
  // The generic screens: dialogs and the splash family.
  RegisterObjectClass<TGameScreenQueryDialog>("GameScreenQueryDialog");
  RegisterObjectClass<TGameScreenQuit>("GameScreenQuit");
  RegisterObjectClass<TGameScreenSplash>("GameScreenSplash");
  RegisterObjectClass<TGameScreenSplashLogos>("GameScreenSplashLogos");
  RegisterObjectClass<TGameScreenSplashProgress>("GameScreenSplashProgress");
  RegisterObjectClass<TGameScreenSplashResourceLoad>("GameScreenSplashResourceLoad");
  RegisterObjectClass<TGameScreenSplashResourceDefsLoad>("GameScreenSplashResourceDefsLoad");
  RegisterObjectClass<TGameScreenSplashSelfRefresh>("GameScreenSplashSelfRefresh");
  // This factory is the only class here registered with a template, its content template.
  RegisterObjectClass<TGameScreenSplashSelfRefreshFactory>(
      "GameScreenSplashSelfRefreshFactory",
      {.templates = {TGameScreenSplashSelfRefreshFactory::kContentTemplate}});
  // The commands of custom-settings files.
  RegisterObjectClass<TParamSettingsCommand>("param_command");
  RegisterObjectClass<TAddWidgetSettingsCommand>("add_widget_command");
  RegisterObjectClass<TWidgetChangePropertyValueSettingsCommand>("widget_change_property_value_command");
  RegisterObjectClass<TLoadResourcesSettingsCommand>("load_resource_command");
  // The player and options screens.
  RegisterObjectClass<THighScoresGridControl>("HighScoresGridControl");
  // Screen classes are registered with the constants of the screens listed for them, here the
  // new-user screen's kNotUniqueNameScreen.
  RegisterObjectClass<TGameScreenNewUser>("GameScreenNewUser",
                                          {.screens = {TGameScreenNewUser::kNotUniqueNameScreen}});
  RegisterObjectClass<TGameScreenUserProfiles>(
      "GameScreenUserProfiles",
      {.screens = {TGameScreenUserProfiles::kNewUserScreen, TGameScreenUserProfiles::kQueryDeleteScreen}});
  RegisterObjectClass<TGameScreenQueryDeleteProfile>("GameScreenQueryDeleteProfile");
  RegisterObjectClass<TKalioGameScreenHighScores>(
      "KalioGameScreenHighScores", {.screens = {TKalioGameScreenHighScores::kNewRecordScreen,
                                                TKalioGameScreenHighScores::kClearQueryScreen}});
  RegisterObjectClass<TGameScreenOptions>("GameScreenOptions",
                                          {.screens = {TGameScreenOptions::kHighScoresScreen}});
  // The Kalio options screen lists the same high-score screen constant, taken through its own
  // class name.
  RegisterObjectClass<TKalioGameScreenOptions>("KalioGameScreenOptions",
                                               {.screens = {TKalioGameScreenOptions::kHighScoresScreen}});
}

}  // namespace kalio
