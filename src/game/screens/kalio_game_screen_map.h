// "KalioGameScreenMap": the map of salons and levels between two days. One
// button per level under "map/levels" (its property "level"; "state" 0 to
// play, 1 done, 2 done with the expert money, 3 locked), the figure
// "map/personage" on the current level, the salon plates under
// "map/salons", the player's totals and the buttons to start, replay, open
// the skills and the hall. It decides which level starts next and turns
// the results a level screen closes with into the profile: money and
// "earnings" grow only by a day's improvement on the level's best, the
// expert point is earned once, when the stored best crosses the level's
// "expert_money", and "Level" grows by one for every level completed
// outside a replay. The profiles are saved (atomically, through the
// player file) after every result. Levels from kFirstClosedLevel on never
// open a level screen.
//
// The map is wider than the screen by twice its "MaxShiftLeft" and
// scrolls sideways: by the arrow buttons and keys, by resting the pointer
// on a button, and to follow the figure.
//
// "KalioGameScreenMapNewSalon": shows the picture of one salon, the child
// of "salons" named by the parameter "SalonName".
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/game_interfaces.h"
#include "shell/game_screen.h"

namespace kalio {

class IUserProfile;

class TKalioGameScreenMap : public TGameScreen {
 public:
  static constexpr const char* kTypeName = "KalioGameScreenMap";
  static constexpr const char* kDefaultLevelScreen = "GS_Game";
  static constexpr const char* kHiddenObjectsScreen = "GS_GameHiddenObjects";
  static constexpr const char* kFramesScreen = "GS_GameFrames";
  static constexpr const char* kReplayScreen = "GS_Replay";
  static constexpr const char* kReplayUpdateScreen = "GS_ReplayUpdate";
  static constexpr const char* kMyHallScreen = "GS_MyHall";
  static constexpr const char* kSkillsScreen = "GS_Skills";
  static constexpr const char* kComicsIntroScreen = "GS_ComicsIntro";
  static constexpr const char* kFinalHistoryScreen = "GS_FinalHistory";
  static constexpr const char* kSelectLevelScreen = "GS_SelectLevel";
  static constexpr const char* kHighScoresScreen = "GS_HighScores";
  static constexpr const char* kAmbientSound = "ambient_sea";
  // The first level number that has no day of its own.
  static constexpr int kFirstClosedLevel = 73;
  static constexpr int kDefaultMaxShiftLeft = 170;
  static constexpr int kScrollStep = 50;
  // The pointer rests this long on a scroll button before the map moves.
  static constexpr int kHoverDelayMs = 100;
  static constexpr uint64_t kKeyLeft = 37;
  static constexpr uint64_t kKeyRight = 39;

  // Level states (the level widgets' "state").
  static constexpr int kLevelToPlay = 0;
  static constexpr int kLevelDone = 1;
  static constexpr int kLevelExpert = 2;
  static constexpr int kLevelLocked = 3;

  void SetOwner(IGameScreenOwner* owner) override;
  void ReleaseWidgets() override;
  void OnShow(const IParamCollection* params) override;
  void OnShown(const IParamCollection* params) override;
  void Activate() override;
  void Deactivate() override;
  void Update(int dt) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;

  int GetCurrentLevel() const { return currentLevel_; }
  int LevelState(int level) const;
  // Scrolls the map by d pixels; with follow, keeps the figure in sight.
  void Scroll(int d, bool follow);
  void StartLevel(int level, bool replay);
  // Looks the widgets up again (the window is loaded after the owner).
  void FindWidgets();
  bool IsReplayChosen() const { return replayChosen_; }

 private:
  Ref<IUserProfile> Profile() const;
  void SaveProfiles();
  Ref<ILevelDefRef> LevelRef(int level) const;
  void ShowCounters();
  void RefreshStates();
  void PlaceFigure();
  void SetCurrentSalon(IWidget* salon);
  void SizeSalonPlates();
  void UpdateHover(int dt);
  void UpdateSalonHover();
  void ApplyResults(const IParamCollection* params);
  void RefreshMyHallButton();
  // Starts the current level, or, when its reference asks for the map,
  // shows the states again.
  void NextLevel();
  bool ShowChild(const std::string& name, const IParamCollection* params);

  Ref<ILevelDefRefCollection> levels_;
  std::map<std::string, Ref<IWidget>> levelWidgets_;
  std::vector<Ref<IWidget>> salons_;
  Ref<IWidget> map_;
  Ref<IWidget> figure_;
  Ref<IWidget> currentSalon_;
  Ref<IWidget> photo_;
  Ref<IWidget> hoveredSalon_;
  int currentLevel_ = 1;
  bool replayChosen_ = false;
  int hoverTime_ = 0;
  double shiftSeen_ = 0;
  bool shiftKnown_ = false;
};

class TKalioGameScreenMapNewSalon : public TGameScreen {
 public:
  static constexpr const char* kTypeName = "KalioGameScreenMapNewSalon";
  void OnShow(const IParamCollection* params) override;
};

}  // namespace kalio
