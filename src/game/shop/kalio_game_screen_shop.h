// "KalioGameScreenShop" ("GS_Shop"): the shop between two levels. It opens
// its board ("window:/gameboard") on the level to come (the profile's
// "Level", or the opening parameter "Level") and closes by itself when
// there is nothing the player can afford; the first visit of a player
// opens "GS_ShoppingTime" once. "button_done" ends the visit.
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "shell/game_screen.h"

namespace kalio {

class TKalioGameScreenShop : public TGameScreen {
 public:
  static constexpr const char* kTypeName = "KalioGameScreenShop";
  static constexpr const char* kScreenName = "GS_Shop";
  static constexpr const char* kShoppingTimeScreen = "GS_ShoppingTime";
  static constexpr const char* kBoardPath = "window:/gameboard";
  static constexpr const char* kShownFlag = "showing_shoping_time";

  void OnShow(const IParamCollection* params) override;
  void OnShown(const IParamCollection* params) override;
  void Update(int dt) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;

  int GetLevel() const { return level_; }

 private:
  Ref<IGameBoardControlShop> Board();

  int level_ = 1;
  // Nothing to buy: the screen closes at its first update.
  bool closePending_ = false;
};

}  // namespace kalio
