/*
 * Shows a fraction by resizing the control's first child widget, the bar. SetOwner records the
 * bar's full width, full height, resource top and bottom edge. SetPosition clamps the fraction to
 * 0..1 and scales those recorded sizes. A horizontal bar only changes its width; a vertical bar
 * changes its height, shifts its resource top and moves its anchor, so it grows upward from the
 * recorded bottom. SetOwner must therefore run before positions mean anything.
 */
#include "widgets/progress_bar_control.h"

#include <cmath>

#include "framework/storage_values.h"

namespace kalio {

void TProgressBarControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "position") return SetPosition(value.ToDouble());
    if (name == "vertical") return void(vertical_ = value.ToBool());
  } catch (const std::exception& e) {
    LogSetPropertyError("TProgressBarControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TProgressBarControl::GetPropertyValue(const std::string& name) {
  if (name == "position") return Value(position_);
  if (name == "vertical") return Value(vertical_);
  return TControlWidget::GetPropertyValue(name);
}

void TProgressBarControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  // Only "vertical" is stored; the position is neither loaded nor saved.
  vertical_ = ReadBool(node, "vertical", false);
}

void TProgressBarControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  if (vertical_) WriteBool(node, "vertical", vertical_, true);
}

Ref<IWidget> TProgressBarControl::Bar() {
  return widgets_->WidgetCount() > 0 ? Ref<IWidget>(widgets_->WidgetAt(0)) : nullptr;
}

void TProgressBarControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  Ref<IWidget> bar = Bar();
  if (!bar) return;
  fullWidth_ = bar->GetWidth();
  fullHeight_ = bar->GetHeight();
  resourceTop_ = static_cast<int>(bar->GetPropertyValue("resourcetop").AsInt(0));
  // The bar's lower edge at full height, which a vertical bar keeps fixed.
  bottom_ = RoundHalfEven(bar->GetAnchorTop()) + fullHeight_;
}

void TProgressBarControl::SetPosition(double p) {
  // NaN fails both comparisons; it counts as empty.
  if (!(p >= 0)) p = 0;
  if (p > 1) p = 1;
  position_ = p;
  Ref<IWidget> bar = Bar();
  if (!bar) return;
  if (!vertical_) {
    // Example: fullWidth_ 200 and p 0.333 give 66.6, which rounds to 67.
    const int w = RoundHalfEven(fullWidth_ * p);
    if (bar->GetWidth() != w) bar->SetPropertyValue("width", Value(w));
    return;
  }
  const int h = RoundHalfEven(fullHeight_ * p);
  if (bar->GetHeight() == h) return;
  bar->SetPropertyValue("height", Value(h));
  // Cutting from the top moves the image window down by the removed height. Example: fullHeight_
  // 100 and h 40 give resourcetop resourceTop_ + 60 and top bottom_ - 40.
  bar->SetPropertyValue("resourcetop", Value(resourceTop_ + fullHeight_ - h));
  bar->SetAnchorTop(bottom_ - h);
}

}  // namespace kalio
