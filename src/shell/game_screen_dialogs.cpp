/*
 * The query dialog writes each show parameter into the widget whose path is the parameter's name
 * and closes on any button click with that button's name as "Button". The quit screen closes the
 * engine on "button_exit" or when any screen opened over it closes, and closes itself on
 * "button_cancel" or on an Escape key-down that is not a repeat.
 */
#include "shell/game_screen_dialogs.h"

#include "platform/messages.h"

namespace kalio {

namespace {
constexpr uint64_t kEscapeKey = 27;
}  // namespace

void TGameScreenQueryDialog::OnShow(const IParamCollection* params) {
  TGameScreen::OnShow(params);
  if (!params) return;
  for (int i = 0; i < params->Count(); ++i) {
    Ref<IParam> param = params->ParamAt(i);
    if (!param) continue;
    // Names go through FindWidget, so "window:" paths work; names with no widget are skipped.
    if (Ref<IWidget> widget = FindWidget(param->GetName()))
      widget->SetPropertyValue("text_utf8", Value(param->GetValue().AsString()));
  }
}

void TGameScreenQueryDialog::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (code != kEventButtonClick || !sender) return;
  Ref<TParamCollection> result = NewParamCollection();
  result->Set("Button", Value(sender->GetName()));
  CloseSelf(result.get());
}

void TGameScreenQuit::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  TGameScreen::OnEvent(sender, code, params);
  if (code != kEventButtonClick || !sender) return;
  if (sender->GetName() == "button_exit") {
    if (IEngine* engine = GetEngine()) engine->Close();
  } else if (sender->GetName() == "button_cancel") {
    CloseSelf(nullptr);
  }
}

// The child's name and result are not looked at: any child closing ends the program.
void TGameScreenQuit::OnChildClosed(const std::string& name, const IParamCollection* params) {
  TGameScreen::OnChildClosed(name, params);
  if (IEngine* engine = GetEngine()) engine->Close();
}

bool TGameScreenQuit::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  if (message != kMsgKeyDown || key != kEscapeKey) return TGameScreen::HandleKey(message, key, flags);
  Ref<IWidget> focused = focus_;
  if (focused && focused->HandleKey(message, key, flags)) return true;
  // A repeat comes from a key held down, and is swallowed without closing.
  if ((flags & platform::kKeyRepeatBit) == 0) CloseSelf(nullptr);
  return true;
}

}  // namespace kalio
