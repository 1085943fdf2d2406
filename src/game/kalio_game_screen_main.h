// "KalioGameScreenMain": the main menu. It greets the current player by name
// (a player made during this run as a newcomer, one from an earlier run as a
// returning player) and makes sure there is one: without a current profile
// the new-player dialog opens at once and cannot be cancelled. It also sends
// the player to the high-score table after a round on the map, and Escape
// asks whether to quit.
#pragma once

#include <string>

#include "shell/game_screen.h"

namespace kalio {

class TKalioGameScreenMain : public TGameScreen {
 public:
  static constexpr const char* kNewUserScreen = "GS_NewUser";
  static constexpr const char* kMapScreen = "GS_Map";
  static constexpr const char* kHighScoresScreen = "GS_HighScores";
  static constexpr const char* kQuitScreen = "GS_Quit";
  // The greetings in the language table.
  static constexpr const char* kWelcomeNew = "%welcome_new%";
  static constexpr const char* kWelcomeBack = "%welcome%";

  void OnShow(const IParamCollection* params) override;
  void OnShown(const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

  // With a current profile: the "username" macro, the welcome text and the
  // player's hint setting; true. Without one the new-player dialog opens as
  // necessary (unless greetOnly); false.
  bool CheckProfile(bool greetOnly = false);
};

}  // namespace kalio
