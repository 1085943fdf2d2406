// "KalioGameScreenGame": the level screen. It starts the level on its
// board "gameboard" when it is shown (from level 2 on, unless the level is
// a bonus or hidden-object one, after the shop "GS_Shop"), opens the
// level's story picture ("GS_HistoryEvent") when the level has one that
// applies, routes the board's events to the screens around the day (the
// results to "GS_Statistics" or "GS_LevelFailed", the day's information to
// "GS_LevelInfo" or "GS_UserCustoms", hints to its own "hints" widget)
// and closes with the day's results for the map. Losing the window's focus
// while it is the top screen opens the pause menu "GS_MiniMenu"; the
// menu's choices (main menu, options, rules, restart) come back here. The
// last day, played for the first time, is followed once per player by the
// final comics ("GS_ComicsFinal") before the results go back.
//
// A screen it cannot show never holds the day: the level starts at once
// without the shop, and without the statistics screen the results go
// straight back.
#pragma once

#include <string>

#include "game/game_interfaces.h"
#include "game/screens/kalio_game_screen_hints.h"

namespace kalio {

class IUserProfile;

class TKalioGameScreenGame : public TKalioGameScreenHints {
 public:
  static constexpr const char* kTypeName = "KalioGameScreenGame";
  static constexpr const char* kShopScreen = "GS_Shop";
  static constexpr const char* kStatisticsScreen = "GS_Statistics";
  static constexpr const char* kLevelFailedScreen = "GS_LevelFailed";
  static constexpr const char* kLevelInfoScreen = "GS_LevelInfo";
  static constexpr const char* kUserCustomsScreen = "GS_UserCustoms";
  static constexpr const char* kHistoryEventScreen = "GS_HistoryEvent";
  static constexpr const char* kMiniMenuScreen = "GS_MiniMenu";
  static constexpr const char* kQueryMainMenuScreen = "GS_QueryMainMenu";
  static constexpr const char* kQueryRestartScreen = "GS_QueryRestart";
  static constexpr const char* kOptionsScreen = "GS_Options";
  static constexpr const char* kRulesScreen = "GS_Tutorial";
  static constexpr const char* kComicsFinalScreen = "GS_ComicsFinal";
  static constexpr const char* kTutorialCompleteScreen = "GS_TutorialComplete";
  static constexpr const char* kGameVipScreen = "GS_GameVIP";
  static constexpr const char* kHiddenObjectsScreen = "GS_GameHiddenObjects";
  // A board's event when a level is lost (the hidden-object board's).
  static constexpr int kEventLevelFailed = 0x8006;
  // The last day of the game: finishing it the first time shows the final
  // comics.
  static constexpr int kLastLevel = 72;
  // The level counter the VIP screen's money goes into.
  static constexpr int kVipMoneyCounter = 10;

  void OnShow(const IParamCollection* params) override;
  void Hide() override;
  void OnFocusChanged(bool focused) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;

  int GetLevel() const { return level_; }
  bool IsReplay() const { return replay_; }

  // Whether the level's story event applies for the player's bought items:
  // events 3, 4, 6 and 9 wait for a worker or station of their own, every
  // other event from 1 on always applies.
  static bool HistoryEventApplies(int event, const std::string& boughtItems);

 private:
  Ref<ILevelBoard> Board();
  Ref<IUserProfile> Profile();
  void SaveProfiles();
  // Unless forced, a normal level from 2 on first opens the shop; the level
  // starts when it closes, or at once when it cannot be shown.
  void StartLevel(bool forced);
  // On the last day, played for the first time by this player, the final
  // comics come first; then the screen closes with "Level", "Replay", the
  // board's results and "widgetname".
  void LeaveLevel(const std::string& widgetName);
  void CloseWithResults(const std::string& widgetName);
  bool ShowChild(const std::string& name, const IParamCollection* params);

  int level_ = 1;
  bool replay_ = false;
  std::string leavingWidget_;
};

}  // namespace kalio
