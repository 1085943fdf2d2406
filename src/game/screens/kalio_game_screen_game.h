// "KalioGameScreenGame": the level screen. It starts the level on its
// board "gameboard" when it is shown (from level 2 on after the shop,
// "GS_Shop"), routes the board's events to the screens around the day
// (the results to "GS_Statistics", the day's information to
// "GS_LevelInfo" or "GS_UserCustoms") and closes with the day's results.
// A screen it cannot show never holds the day: the level starts at once
// without the shop, and without the statistics screen the results go
// straight back. (The hint dialog, the menu and the tutorial screens come
// with the screens around the day.)
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "shell/game_screen.h"

namespace kalio {

class TKalioGameScreenGame : public TGameScreen {
 public:
  static constexpr const char* kTypeName = "KalioGameScreenGame";
  static constexpr const char* kShopScreen = "GS_Shop";
  static constexpr const char* kStatisticsScreen = "GS_Statistics";
  static constexpr const char* kLevelInfoScreen = "GS_LevelInfo";
  static constexpr const char* kUserCustomsScreen = "GS_UserCustoms";
  static constexpr const char* kBoardPath = "window:/gameboard";

  void OnShow(const IParamCollection* params) override;
  void Hide() override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;

  int GetLevel() const { return level_; }
  bool IsReplay() const { return replay_; }

 private:
  Ref<ILevelBoard> Board();
  // Unless forced, a normal level from 2 on first opens the shop; the level
  // starts when it closes, or at once when it cannot be shown.
  void StartLevel(bool forced);
  // Closes with "Level", "Replay", the board's results and "widgetname".
  void LeaveLevel(const std::string& widgetName);
  bool ShowChild(const std::string& name, const IParamCollection* params);

  int level_ = 1;
  bool replay_ = false;
};

}  // namespace kalio
