// TGame: input: mouse and keys to the top screen, the cursor's buttons, the
// debugging hot keys, closing the window, and the scripted-input commands
// that need the screens.
#include "engine/engine.h"
#include "engine/script_player.h"
#include "platform/messages.h"
#include "shell/game.h"

namespace kalio {

namespace {

bool IsYes(const std::string& s) { return KeysEqual(s, "yes"); }

}  // namespace

bool TGame::MouseEvent(uint32_t message, TPoint point, uint64_t flags) {
  bool handled = false;
  if (!shown_.empty()) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    handled = top->HandleMouse(message, point, flags);
  }
  UpdateCursorButtons(message, handled);
  return handled;
}

void TGame::UpdateCursorButtons(uint32_t message, bool handled) {
  Ref<ICursor> cursor = cursors_->GetCurrent();
  Ref<IWidget> w = cursor ? cursor->GetWidget() : nullptr;
  if (!w) return;
  const bool down = message == kMsgLButtonDown || message == kMsgRButtonDown || message == kMsgMButtonDown;
  const bool up = message == kMsgLButtonUp || message == kMsgRButtonUp || message == kMsgMButtonUp;
  if (!down && !up) return;
  cursorDirty_ = true;
  Ref<IWidget> pressed = w->FindWidget("pressed");
  Ref<IWidget> unpressed;
  if (pressed)
    if (IWidgetOwner* owner = pressed->GetOwner()) unpressed = owner->FindWidget("unpressed");
  if (down) {
    if (handled) w->Restart();
    if (pressed) {
      pressed->Restart();
      pressed->SetVisible(true);
    }
    if (unpressed) {
      unpressed->SetVisible(false);
      unpressed->Pause();
    }
  } else {
    if (pressed) {
      pressed->Pause();
      pressed->SetVisible(false);
    }
    if (unpressed) {
      unpressed->SetVisible(true);
      unpressed->Restart();
    }
  }
}

namespace {

enum class HotKey { None, FullScreen, Screenshot, MarkedScreenshot, Fps, Rects };

// The game's own command an Alt + key character stands for.
HotKey HotKeyOf(uint32_t message, uint64_t key, int64_t flags) {
  if (message != platform::WM_CHAR || (flags & platform::kAltContextFlag) == 0) return HotKey::None;
  switch (static_cast<char>(key & 0xFF)) {
    case 13:
      return HotKey::FullScreen;
    case 'D':
    case 'd':
      return HotKey::MarkedScreenshot;
    case 'F':
    case 'f':
      return HotKey::Fps;
    case 'R':
    case 'r':
      return HotKey::Rects;
    case 'S':
    case 's':
      return HotKey::Screenshot;
    default:
      return HotKey::None;
  }
}

}  // namespace

bool TGame::KeyEvent(uint32_t message, uint64_t key, int64_t flags) {
  const HotKey hotKey = HotKeyOf(message, key, flags);
  bool result = false;
  // A hot key is a command: the screens never see it, so an edit box with
  // the focus does not take its letter as typed text.
  if (!shown_.empty() && hotKey == HotKey::None) {
    Ref<IGameScreenSlave> top = shown_.back().screen;
    result = top->HandleKey(message, key, flags);
  }
  switch (hotKey) {
    case HotKey::FullScreen:
      return ToggleSetting("FullScreenMode");
    case HotKey::Fps:
      return ToggleSetting("ShowFPS");
    case HotKey::Rects:
      return ToggleSetting("ShowRects");
    case HotKey::Screenshot:
    case HotKey::MarkedScreenshot:
      RequestScreenshot(hotKey == HotKey::Screenshot);
      break;
    case HotKey::None:
      break;
  }
  return result;
}

void TGame::RequestScreenshot(bool plain) {
  screenshotRequested_ = true;
  plainScreenshot_ = plain;
  // The picture is taken while the game paints, and a still screen paints
  // nothing: the whole game area is repainted for it.
  if (engine_) engine_->Invalidate(GameArea());
}

bool TGame::ToggleSetting(const std::string& name) {
  std::string current = engine_ ? engine_->GetParam(name).AsString() : std::string();
  SetUserParam(name, Value(IsYes(current) ? "no" : "yes"));
  return true;
}

void TGame::FocusChanged(bool focused) {
  for (const Ref<IGameScreenSlave>& screen : ShownScreens()) screen->OnFocusChanged(focused);
}

bool TGame::CloseQuery() {
  if (loading_) return false;
  if (closeQueryGs_.empty() || IsShown(closeQueryGs_) || !screens_->Get(Value(closeQueryGs_))) return true;
  ShowScreen(closeQueryGs_, nullptr);
  return false;
}

// Scripted input

void TGame::RegisterScriptCommands() {
  auto* engine = dynamic_cast<TEngine*>(engine_);
  scriptPlayer_ = engine ? engine->ScriptPlayer() : nullptr;
  if (!scriptPlayer_) return;
  scriptPlayer_->SetHandler("clickwidget",
                            [this](const platform::ScriptCommand& c) { return ScriptClickWidget(c.text); });
  scriptPlayer_->SetHandler("expect-screen",
                            [this](const platform::ScriptCommand& c) { return ScriptExpectScreen(c.text); });
}

std::string TGame::ScriptExpectScreen(const std::string& name) {
  const std::string top = GetTopScreenName();
  if (KeysEqual(top, name)) return {};
  return "expected screen " + name + ", the top screen is " + (top.empty() ? std::string("none") : top);
}

std::string TGame::ScriptClickWidget(const std::string& path) {
  IGameScreenSlave* top = TopScreen();
  if (!top) return "no screen is shown";
  Ref<IWidget> widget = top->GetWindowOwner()->FindWidget(path);
  if (!widget) return "no widget " + path + " on " + top->GetName();
  for (IWidget* w = widget.get(); w; w = dynamic_cast<IWidget*>(w->GetOwner()))
    if (!w->IsVisible()) return "widget " + path + " on " + top->GetName() + " is not visible";
  // The box is in the parent's coordinates; the parent's origin on the
  // screen is where the screen's (0, 0) lands negated.
  const TRect r = widget->GetRect();
  const TPoint origin = widget->ScreenToParent(TPoint{0, 0});
  TPoint p{(r.left + r.right) / 2 - origin.x, (r.top + r.bottom) / 2 - origin.y};
  // Game coordinates to the window's client coordinates, the inverse of the
  // engine's mapping of mouse messages.
  if (auto* engine = dynamic_cast<TEngine*>(engine_)) p = engine->GameToClient(p);
  if (p.x < 0 || p.y < 0 || p.x > 65535 || p.y > 65535) return "widget " + path + " lies outside the window";
  platform::ScriptCommand click;
  click.kind = platform::ScriptCommandKind::Click;
  click.name = "click";
  click.numbers = {p.x, p.y};
  scriptPlayer_->PostMessagesOf(click);
  return {};
}

}  // namespace kalio
