/*
 * Gives controls their own sized box, an enabled flag, keyboard focus with Tab moving it between
 * children, mouse capture for presses, and event codes sent to the screen's handler. Mouse
 * messages arrive in screen coordinates, are converted to parent coordinates and are dispatched to
 * the overridable OnMouse* hooks. Keys go first to the focused child, which is held in
 * focusedchild_ and cleared on focus loss, on detach and on removal. Subclasses that handle clicks
 * pair BeginPress on the down event with EndPress on the up event, so that capture and pressed_
 * stay in step. FormatThousands and ThousandsSeparator are free helpers for grouped number labels.
 */
#include "widgets/control_widget.h"

#include <cstdlib>

#include "framework/multi_languages.h"
#include "framework/storage_values.h"

namespace kalio {

std::string FormatThousands(int64_t n, const std::string& separator) {
  // The magnitude in unsigned 64 bits: -INT64_MIN does not fit a signed one.
  uint64_t magnitude = n < 0 ? 0 - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
  const std::string digits = std::to_string(magnitude);
  std::string out = n < 0 ? "-" : "";
  for (size_t i = 0; i < digits.size(); ++i) {
    // A separator goes before each digit that has a multiple of three digits after it. For
    // -1234567 the digits are "1234567" (7 long), so separators go before i=1 and i=4, giving
    // "-1,234,567".
    if (i > 0 && (digits.size() - i) % 3 == 0) out += separator;
    out += digits[i];
  }
  return out;
}

std::string ThousandsSeparator() {
  const TMultiLanguages* table = MultiLanguages();
  std::string separator = table ? table->Translate("%thousand_separator%") : std::string();
  // An empty translation counts the same as a missing table.
  return separator.empty() ? std::string(",") : separator;
}

void TControlWidget::Create() {
  TVisualGroupWidget::Create();
  soundEffectName_ = DefaultSoundName();
}

void TControlWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // "enabled" goes through SetEnabled so that a real change marks the widget changed. "tabstop"
    // and "maskwidget" are stored directly.
    if (name == "enabled") {
      SetEnabled(value.ToBool());
      return;
    }
    if (name == "tabstop") {
      tabstop_ = value.ToBool();
      return;
    }
    if (name == "maskwidget") {
      maskwidget_ = value.ToString();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TControlWidget", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TControlWidget::GetPropertyValue(const std::string& name) {
  // Width and height can be read here but have no setter in SetPropertyValue, so any write of them
  // falls through to the base class.
  if (name == "width") return Value(width_);
  if (name == "height") return Value(height_);
  if (name == "enabled") return Value(enabled_);
  if (name == "tabstop") return Value(tabstop_);
  if (name == "maskwidget") return Value(maskwidget_);
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TControlWidget::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  width_ = ReadInt(node, "width", 0);
  height_ = ReadInt(node, "height", 0);
  enabled_ = ReadBool(node, "enabled", false);
  tabstop_ = ReadBool(node, "tabstop", false);
  maskwidget_ = ReadString(node, "maskwidget", "");
  soundEffectName_ = ReadString(node, "sound_effect_name", DefaultSoundName());
}

// Width and height are always written. Other fields are written only when they differ from the
// DoLoad defaults, so loading a saved node restores the same state.
void TControlWidget::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  WriteInt(node, "width", width_, true);
  WriteInt(node, "height", height_, true);
  if (enabled_) WriteBool(node, "enabled", enabled_, true);
  if (tabstop_) WriteBool(node, "tabstop", tabstop_, true);
  if (!maskwidget_.empty()) WriteString(node, "maskwidget", maskwidget_, true);
  // Compared with DefaultSoundName(), which subclasses may override, so a subclass's own default
  // sound is not saved either.
  if (soundEffectName_ != DefaultSoundName()) WriteString(node, "sound_effect_name", soundEffectName_, true);
}

TRect TControlWidget::GetRect() {
  // Anchors are rounded half to even: an anchorLeft of 10.5 gives 10 and 11.5 gives 12. With width
  // 40, the first gives left 10 and right 50.
  const int l = RoundHalfEven(anchorLeft_);
  const int t = RoundHalfEven(anchorTop_);
  return TRect{l, t, l + width_, t + height_};
}

void TControlWidget::SetEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  SetChanged(true);
}

bool TControlWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!IsVisible() && !ignoreVisibility) return false;
  const TRect r = GetRect();
  // The bounds test includes the right and bottom edges.
  if (point.x < r.left || point.x > r.right || point.y < r.top || point.y > r.bottom) return false;
  // When a mask widget of that name exists, its answer replaces the box test. It gets the point
  // relative to the control's top-left, and ignoreVisibility is true, so a hidden mask still
  // shapes the hit area.
  if (!maskwidget_.empty())
    if (Ref<IWidget> mask = FindWidget(maskwidget_))
      return mask->HitTest(TPoint{point.x - r.left, point.y - r.top}, true);
  return true;
}

Ref<IWidget> TControlWidget::GetWidgetAt(TPoint point) {
  // Children come first. A base result that is this control itself is ignored here, so that self
  // is reported only when it is a mouse stop.
  if (Ref<IWidget> found = TVisualGroupWidget::GetWidgetAt(point)) {
    if (found.get() != static_cast<IWidget*>(this)) return found;
  }
  if (IsVisible() && IsMouseStop() && HitTest(point, false)) return Ref<IWidget>(this);
  return nullptr;
}

bool TControlWidget::HandleMouse(uint32_t message, TPoint point, uint64_t flags) {
  const TPoint p = ScreenToParent(point);
  switch (message) {
    case kMsgMouseMove:
      return OnMouseMove(p, flags);
    case kMsgLButtonDown:
    case kMsgRButtonDown:
    case kMsgMButtonDown:
      // The three messages of each kind are 3 apart, so the offset divided by 3 gives the button:
      // 513 gives 0, 516 gives 1, 519 gives 2.
      return OnMouseDown(p, flags, static_cast<int>((message - kMsgLButtonDown) / 3));
    case kMsgLButtonUp:
    case kMsgRButtonUp:
    case kMsgMButtonUp:
      return OnMouseUp(p, flags, static_cast<int>((message - kMsgLButtonUp) / 3));
    case kMsgLButtonDblClk:
    case kMsgRButtonDblClk:
    case kMsgMButtonDblClk:
      return OnDoubleClick(p, flags, static_cast<int>((message - kMsgLButtonDblClk) / 3));
    default:
      return false;
  }
}

bool TControlWidget::OnMouseMove(TPoint, uint64_t) { return false; }

bool TControlWidget::OnMouseDown(TPoint, uint64_t, int button) {
  // A left press on an unfocused tab-stop control asks the window for focus. It returns false so
  // that subclasses go on handling the press.
  if (button == 0 && !focused_ && IsTabStop())
    if (IWindow* window = Window()) window->SetFocus(this);
  return false;
}

bool TControlWidget::OnMouseUp(TPoint, uint64_t, int) { return false; }
bool TControlWidget::OnDoubleClick(TPoint, uint64_t, int) { return false; }

void TControlWidget::OnFocusLost() {
  focused_ = false;
  // The child is moved out before it is notified, so focusedchild_ is already empty if the call
  // comes back into this control.
  if (Ref<IWidget> child = std::move(focusedchild_)) child->OnFocusLost();
}

void TControlWidget::Detach() {
  focusedchild_.reset();
  TVisualGroupWidget::Detach();
}

void TControlWidget::OnWidgetRemoved(IWidget* widget) {
  // A focused child leaving the tree must not be kept alive or asked for
  // keys any more.
  if (focusedchild_.get() == widget) focusedchild_.reset();
  TVisualGroupWidget::OnWidgetRemoved(widget);
}

bool TControlWidget::HandleKey(uint32_t message, uint64_t key, int64_t flags) {
  // The loops below work on a snapshot, so children added or removed while handling do not disturb
  // the iteration.
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  auto focusable = [](const Ref<IWidget>& w) { return w->IsTabStop() && w->IsVisible(); };
  // A focused control with no focused child gives focus to its first visible tab-stop child.
  if (focused_ && !focusedchild_) {
    for (const Ref<IWidget>& c : children)
      if (focusable(c)) {
        focusedchild_ = c;
        c->OnFocus();
        break;
      }
  }
  if (Ref<IWidget> child = focusedchild_) {
    if (child->HandleKey(message, key, flags)) return true;
    // When the child leaves key 9's key-up unhandled, focus moves to the next focusable child
    // after it. If there is none, focus is dropped and false is returned, and the next key event
    // picks the first focusable child again.
    if (!children.empty() && message == kMsgKeyUp && key == 9) {
      child->OnFocusLost();
      focusedchild_.reset();
      size_t i = 0;
      while (i < children.size() && children[i].get() != child.get()) ++i;
      for (++i; i < children.size(); ++i)
        if (focusable(children[i])) {
          focusedchild_ = children[i];
          children[i]->OnFocus();
          return true;
        }
      return false;
    }
  }
  return TVisualGroupWidget::HandleKey(message, key, flags);
}

bool TControlWidget::BeginPress(int button) {
  if (button != 0 || !enabled_) return false;
  if (IWindow* window = Window()) window->SetCapture(this);
  pressed_ = true;
  PlaySound(soundEffectName_, false, 0, 0);
  return true;
}

bool TControlWidget::EndPress(TPoint point, int button, const std::function<void()>& onClick) {
  // Only a left release of a press started by BeginPress counts. OnCaptureLost clears pressed_, so
  // an interrupted press ends silently.
  if (button != 0 || !pressed_) return false;
  // Keep the control alive through the click: closing a screen may drop the
  // tree it hangs from.
  Ref<IWidget> self(this);
  // point must be in parent coordinates, like HitTest. onClick runs before capture is released.
  if (HitTest(point, false)) onClick();
  if (IWindow* window = Window()) window->ReleaseCapture();
  pressed_ = false;
  return true;
}

IWindow* TControlWidget::Window() {
  if (!owner_) return nullptr;
  Ref<TAbstractObject> screen = owner_->GetGameScreen();
  return dynamic_cast<IWindow*>(screen.get());
}

void TControlWidget::SendEvent(int code) {
  if (!owner_) return;
  Ref<TAbstractObject> handler = owner_->GetWindow();
  // The event goes to the owner's window object, only when that object implements IEventHandler,
  // and always with null params.
  if (auto* h = dynamic_cast<IEventHandler*>(handler.get())) h->OnEvent(this, code, nullptr);
}

void TControlWidget::ShowChild(const std::string& name, bool show) {
  Ref<IWidget> child = GetChild(name);
  if (!child) return;
  child->SetVisible(show);
  if (show)
    child->Resume();
  else
    child->Pause();
}

bool TControlWidget::CursorOver() {
  if (!owner_) return false;
  // The owner's cursor position is in screen coordinates and is converted to match HitTest.
  return HitTest(ScreenToParent(owner_->GetCursorPos()), false);
}

}  // namespace kalio
