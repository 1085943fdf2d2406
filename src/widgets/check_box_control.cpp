/*
 * Defines the check box: RefreshImages shows one of six image children chosen by checked state,
 * enabled and hover, and every setter that changes one of those calls it. A press opens through
 * BeginPress; a release handled by EndPress flips the state and then sends kEventCheckBoxToggled.
 */
#include "widgets/check_box_control.h"

namespace kalio {

// TCheckBoxControl

void TCheckBoxControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // Goes through SetChecked so the images follow; no toggle event is sent for a set property.
    if (name == "CheckBoxState") return SetChecked(value.ToBool());
  } catch (const std::exception& e) {
    LogSetPropertyError("TCheckBoxControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TCheckBoxControl::GetPropertyValue(const std::string& name) {
  if (name == "CheckBoxState") return Value(checked_);
  return TControlWidget::GetPropertyValue(name);
}

void TCheckBoxControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  RefreshImages();
}

void TCheckBoxControl::SetEnabled(bool enabled) {
  TControlWidget::SetEnabled(enabled);
  RefreshImages();
}

void TCheckBoxControl::SetChecked(bool checked) {
  checked_ = checked;
  RefreshImages();
}

void TCheckBoxControl::RefreshImages() {
  static const char* const kImages[] = {"image_check_normal",     "image_check_selected",
                                        "image_check_disabled",   "image_uncheck_normal",
                                        "image_uncheck_selected", "image_uncheck_disabled"};
  for (const char* name : kImages) ShowChild(name, false);
  const std::string prefix = checked_ ? "image_check_" : "image_uncheck_";
  std::string wanted = prefix + "normal";
  // Disabled beats hover; a missing variant falls back to the normal one, e.g. checked and hovered
  // without "image_check_selected" shows "image_check_normal".
  if (!enabled_)
    wanted = prefix + "disabled";
  else if (hover_)
    wanted = prefix + "selected";
  if (!GetChild(wanted)) wanted = prefix + "normal";
  ShowChild(wanted, true);
  SetChanged(true);
}

void TCheckBoxControl::Update(int dt) {
  TControlWidget::Update(dt);
  const bool over = CursorOver();
  if (over == hover_) return;
  hover_ = over;
  RefreshImages();
}

bool TCheckBoxControl::OnMouseDown(TPoint point, uint64_t keys, int button) {
  TControlWidget::OnMouseDown(point, keys, button);
  // The press plays the control's own sound ("sound_effect" unless the
  // definition names another).
  return BeginPress(button);
}

bool TCheckBoxControl::OnMouseUp(TPoint point, uint64_t, int button) {
  return EndPress(point, button, [this] {
    // Flipped first, so handlers of the event read the new state.
    SetChecked(!checked_);
    SendEvent(kEventCheckBoxToggled);
  });
}

}  // namespace kalio
