// The base of the level screens: it shows the board's hints. A hint the
// board asks for (event 0x8009 with "hint", "hint_left", "hint_top") is
// shown in the screen's widget "hints" (its "state" picks the picture)
// when the player wants hints ("ShowHints"), the hint is defined
// ("Hints"), fits the level, and, unless it is to be shown always, has not
// been shown to this player before ("showing_hints" lists those, each
// followed by "/"). The board is paused while the hint is up; its
// "button_close" hides it and lets the board go on.
#pragma once

#include "game/game_interfaces.h"
#include "shell/game_screen.h"

namespace kalio {

class TKalioGameScreenHints : public TGameScreen {
 public:
  static constexpr const char* kHintsWidget = "hints";
  static constexpr const char* kCloseButton = "button_close";
  static constexpr const char* kBoardPath = "window:/gameboard";
  // The last level a hint is shown on when it does not say.
  static constexpr int kDefaultLevelMax = 71;

  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;

  // True when the hint was shown ("show_hint" is set in params too).
  bool ShowHint(IParamCollection* params);
  void CloseHint();

 protected:
  Ref<IGameBoardControl> HintBoard();
};

}  // namespace kalio
