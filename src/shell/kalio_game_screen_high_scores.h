// "KalioGameScreenHighScores": shows the "main" high-score table in its grid
// "high_scores_grid", enters the current player's result when asked to
// ("ShowNewRecord" = "yes") and puts the shipped table back after the
// "GS_ClearHighScores" query.
#pragma once

#include <string>

#include "shell/game_screen.h"

namespace kalio {

// The display names of the game's levels by number, as the level
// references published in the game parameter "LevelDefRefs" give them.
class ILevelDisplayNames : public virtual TAbstractObject {
 public:
  // False when there is no level of that number.
  virtual bool GetLevelDisplayName(int level, std::string& name) = 0;
};

class TKalioGameScreenHighScores : public TGameScreen {
 public:
  // The highest level number a record names.
  static constexpr int kLastLevel = 72;
  static constexpr const char* kNewRecordScreen = "GS_NewRecord";
  static constexpr const char* kClearQueryScreen = "GS_ClearHighScores";

  void Show(const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;

  // Enters the current profile's earnings into "main" and saves the high
  // scores; true when the entry is new or moved up. Nothing is entered
  // without high scores, a current profile or the level references.
  bool SubmitNewRecord();

 protected:
  void ShowTable();
};

}  // namespace kalio
