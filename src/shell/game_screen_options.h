// "GameScreenOptions": full screen, wide screen and hints as check boxes,
// the sound and music volumes as track bars. The values are read from the
// game's parameters when the screen shows and every change goes through
// the game's SetUserParam, which saves it and applies it at once.
#pragma once

#include <string>

#include "shell/game_screen.h"

namespace kalio {

class TGameScreenOptions : public TGameScreen {
 public:
  static constexpr const char* kHighScoresScreen = "GS_HighScores";

  void OnShow(const IParamCollection* params) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  // A key-down of Escape that the focused control does not take closes the
  // screen.
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

 protected:
  // The game parameter of that name (Null without a game or parameter).
  Value GameParam(const std::string& name);
  void SetUserParam(const std::string& name, const Value& value);
};

}  // namespace kalio
