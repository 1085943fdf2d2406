// The generic dialog screens: a query box that reports which button closed
// it, and the quit query.
#pragma once

#include "shell/game_screen.h"

namespace kalio {

// "GameScreenQueryDialog": the show parameters fill the widgets of their
// names ("text_utf8"); a click closes the dialog with "Button" = the clicked
// widget's name, which the opener reads in its OnChildClosed.
class TGameScreenQueryDialog : public TGameScreen {
 public:
  void OnShow(const IParamCollection* params) override;
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
};

// "GameScreenQuit": "button_exit" ends the program, "button_cancel" closes
// the query, and so does Escape (pressed, not held down from the screen
// that opened the query).
class TGameScreenQuit : public TGameScreen {
 public:
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  void OnChildClosed(const std::string& name, const IParamCollection* params) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;
};

}  // namespace kalio
