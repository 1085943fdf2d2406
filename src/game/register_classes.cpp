#include "game/register_classes.h"

#include "framework/class_registry.h"
#include "game/board/board_classes.h"
#include "game/clients/clients_classes.h"
#include "game/defs/defs_classes.h"
#include "game/kalio_game_screen_main.h"
#include "game/screens/kalio_game_screen_game.h"
#include "game/shop/shop_classes.h"
#include "game/stations/stations_classes.h"
#include "shell/register_classes.h"

namespace kalio {

void RegisterGameClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  RegisterShellClasses();
  RegisterDefsClasses();
  // The map comes with the level play; until then no round ends there.
  RegisterObjectClass<TKalioGameScreenMain>(
      "KalioGameScreenMain",
      {.screens = {TKalioGameScreenMain::kNewUserScreen, TKalioGameScreenMain::kHighScoresScreen},
       .optionalScreens = {TKalioGameScreenMain::kMapScreen}});
  RegisterStationClasses();
  RegisterClientClasses();
  RegisterBoardClasses();
  RegisterShopClasses();
  RegisterObjectClass<TKalioGameScreenGame>(
      TKalioGameScreenGame::kTypeName,
      {.optionalScreens = {TKalioGameScreenGame::kShopScreen, TKalioGameScreenGame::kStatisticsScreen,
                           TKalioGameScreenGame::kLevelInfoScreen,
                           TKalioGameScreenGame::kUserCustomsScreen}});
}

}  // namespace kalio
