/*
 * Registers the game's object classes with the class registry, together with the screens, optional
 * screens and templates each class declares. RegisterGameClasses is the entry point. It runs at
 * most once per process, brings in the shell's and the definitions' classes first, then the main
 * screen, the stations, clients, board and shop classes, and last the level, map and statistics
 * screens. A registered screen lists the child screens it can open under `screens`, and the ones
 * it may be without under `optionalScreens`.
 */
#include "game/register_classes.h"

#include "framework/class_registry.h"
#include "game/board/board_classes.h"
#include "game/clients/clients_classes.h"
#include "game/defs/defs_classes.h"
#include "game/kalio_game_screen_main.h"
#include "game/screens/kalio_game_screen_game.h"
#include "game/screens/kalio_game_screen_map.h"
#include "game/screens/kalio_game_screen_statistics.h"
#include "game/screens/kalio_info_control.h"
#include "game/shop/shop_classes.h"
#include "game/stations/stations_classes.h"
#include "shell/register_classes.h"

namespace kalio {

namespace {

// The screens around a day and the panel beside the board. The screens a
// screen opens must be in the game (the shop comes with the shop's own
// screens; the VIP screen is only answered).
void RegisterGameScreenClasses() {
  using Game = TKalioGameScreenGame;
  using Map = TKalioGameScreenMap;
  // The level screen's child screens fall into two lists. Those under `screens` must exist. The
  // shop and VIP screens are optional: the level screen checks whether a screen exists before
  // showing it, so a game without them still runs.
  RegisterObjectClass<Game>(
      Game::kTypeName,
      {.screens = {Game::kStatisticsScreen, Game::kLevelFailedScreen, Game::kLevelInfoScreen,
                   Game::kUserCustomsScreen, Game::kHistoryEventScreen, Game::kMiniMenuScreen,
                   Game::kQueryMainMenuScreen, Game::kQueryRestartScreen, Game::kOptionsScreen,
                   Game::kRulesScreen, Game::kComicsFinalScreen, Game::kTutorialCompleteScreen},
       .optionalScreens = {Game::kShopScreen, Game::kGameVipScreen}});
  RegisterObjectClass<Map>(
      Map::kTypeName, {.screens = {Map::kDefaultLevelScreen, Map::kReplayScreen, Map::kReplayUpdateScreen,
                                   Map::kMyHallScreen, Map::kSkillsScreen, Map::kComicsIntroScreen,
                                   Map::kFinalHistoryScreen, Map::kSelectLevelScreen, Map::kHighScoresScreen},
                       .optionalScreens = {Map::kHiddenObjectsScreen, Map::kFramesScreen}});
  // The new-salon screen opens no child screens, so it is registered by type name alone.
  RegisterObjectClass<TKalioGameScreenMapNewSalon>(TKalioGameScreenMapNewSalon::kTypeName);
  RegisterObjectClass<TKalioGameScreenStatistics>(
      TKalioGameScreenStatistics::kTypeName, {.templates = {TKalioGameScreenStatistics::kResultsTemplate}});
  RegisterObjectClass<TKalioStateScenarioStatistics>(
      TKalioStateScenarioStatistics::kTypeName,
      {.templates = {TKalioStateScenarioStatistics::kRevealTemplate}});
  // The efficiency variant declares its base class's reveal template, so both statistics scenarios
  // use the same template name.
  RegisterObjectClass<TKalioStateScenarioStatisticsEfficiency>(
      TKalioStateScenarioStatisticsEfficiency::kTypeName,
      {.templates = {TKalioStateScenarioStatistics::kRevealTemplate}});
  // The info panel beside the board is registered as display-only.
  RegisterObjectClass<TKalioInfoControl>(TKalioInfoControl::kTypeName, {.displayOnly = true});
}

}  // namespace

void RegisterGameClasses() {
  // A function-local flag makes a second call a no-op. It is set before any registration runs, so
  // a registration that calls back in here does not start the sequence again.
  static bool done = false;
  if (done) return;
  done = true;
  RegisterShellClasses();
  RegisterDefsClasses();
  // The main screen is registered under a literal name, and its children are the new-user, map and
  // high-score screens.
  RegisterObjectClass<TKalioGameScreenMain>(
      "KalioGameScreenMain",
      {.screens = {TKalioGameScreenMain::kNewUserScreen, TKalioGameScreenMain::kMapScreen,
                   TKalioGameScreenMain::kHighScoresScreen}});
  RegisterStationClasses();
  RegisterClientClasses();
  RegisterBoardClasses();
  RegisterShopClasses();
  RegisterGameScreenClasses();
}

}  // namespace kalio
