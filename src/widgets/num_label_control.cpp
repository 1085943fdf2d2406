/*
 * Animates a displayed integer toward a target value. SetValue sets the target and restarts the
 * elapsed clock. Each Update then moves the shown value by a step that covers the remaining
 * distance in the time left under maxincrementaldurationtime, but never by less than
 * minincrementalvaluepersecond allows. SetShown writes the formatted number into the first child
 * widget's text only when the value changes, and SetOwner writes that text when the control is
 * attached.
 */
#include "widgets/num_label_control.h"

#include <cstdlib>

#include "framework/storage_values.h"

namespace kalio {

// TNumLabelControl

void TNumLabelControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "value") return SetValue(value.ToInt());
    if (name == "animation") {
      animation_ = value.ToBool();
      // Switching animation on jumps the shown value straight to the target.
      if (animation_) SetShown(target_);
      return;
    }
    if (name == "maxincrementaldurationtime") return void(maxDuration_ = value.ToInt());
    if (name == "minincrementalvaluepersecond") return void(minPerSecond_ = value.ToInt());
  } catch (const std::exception& e) {
    // A value that fails to convert is logged and dropped; it is not passed on to the base class.
    LogSetPropertyError("TNumLabelControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TNumLabelControl::GetPropertyValue(const std::string& name) {
  if (name == "value") return Value(target_);
  if (name == "current_value") return Value(shown_);
  if (name == "animation") return Value(animation_);
  if (name == "maxincrementaldurationtime") return Value(maxDuration_);
  if (name == "minincrementalvaluepersecond") return Value(minPerSecond_);
  // True once the shown value has reached the target.
  if (name == "animation_complete") return Value(shown_ == target_);
  return TControlWidget::GetPropertyValue(name);
}

void TNumLabelControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  animation_ = ReadBool(node, "animation", true);
  maxDuration_ = ReadInt(node, "maxincrementaldurationtime", 0);
  minPerSecond_ = ReadInt(node, "minincrementalvaluepersecond", 0);
}

void TNumLabelControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  WriteBool(node, "animation", animation_, true);
  WriteInt(node, "maxincrementaldurationtime", maxDuration_, true);
  WriteInt(node, "minincrementalvaluepersecond", minPerSecond_, true);
}

void TNumLabelControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  // Refreshes the first child's text with the shown value; a control with no children shows
  // nothing.
  if (widgets_->WidgetCount() > 0)
    widgets_->WidgetAt(0)->SetPropertyValue("text_utf8",
                                            Value(FormatThousands(shown_, ThousandsSeparator())));
}

void TNumLabelControl::SetValue(int value) {
  target_ = value;
  // Restarting elapsed_ gives each new target the whole maxincrementaldurationtime window.
  elapsed_ = 0;
}

void TNumLabelControl::SetShown(int shown) {
  // The child text is left untouched when the value does not change.
  if (shown == shown_) return;
  shown_ = shown;
  if (widgets_->WidgetCount() > 0)
    widgets_->WidgetAt(0)->SetPropertyValue("text_utf8",
                                            Value(FormatThousands(shown_, ThousandsSeparator())));
}

void TNumLabelControl::Update(int dt) {
  TControlWidget::Update(dt);
  if (shown_ == target_) return;
  if (!animation_) return SetShown(target_);
  const int64_t remaining = int64_t{maxDuration_} - elapsed_;
  // With maxDuration_ 0 (the default), remaining is 0 or less, so any positive dt snaps to the
  // target. The same happens once the time is used up: maxDuration_ 1000, elapsed 990, dt 16 gives
  // remaining 10 < 16, so it snaps.
  if (remaining < dt) return SetShown(target_);
  // remaining >= dt here; it is 0 only for a frame of 0 ms, which moves
  // nothing (and must not divide by zero).
  if (remaining <= 0) return;
  // 64 bits: dt times a difference of two ints overflows 32.
  const int64_t diff = int64_t{target_} - shown_;
  // Spreads the remaining difference evenly over the remaining time: shown 0, target 1000,
  // remaining 500 ms and dt 50 give 100.
  const int64_t proportional = int64_t{dt} * diff / remaining;
  const int64_t direction = diff > 0 ? 1 : -1;
  // The minimum speed, in units per second, scaled to this frame and signed toward the target: 200
  // per second over dt 50 gives 10.
  const int64_t minimum = direction * (int64_t{dt} * minPerSecond_ / 1000);
  // The larger step in magnitude wins, so the minimum speed lifts the small proportional steps.
  const int64_t step = std::llabs(minimum) >= std::llabs(proportional) ? minimum : proportional;
  int64_t next = shown_ + step;
  // Overshoot is clamped so the count never passes the target.
  if ((direction > 0 && next > target_) || (direction < 0 && next < target_)) next = target_;
  SetShown(static_cast<int>(next));
  elapsed_ += dt;
}

}  // namespace kalio
