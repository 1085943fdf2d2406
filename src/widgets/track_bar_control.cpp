/*
 * Keeps an integer position between min_ and max_, snapped to multiples of frequency_, and shows
 * it as the offset of the "image_slider" child along one axis. Properties, mouse drags and keys
 * all end in SetPosition, which clamps or snaps the value, places the slider in proportion, and
 * sends kEventTrackBarMoved only when the value changes. A drag runs OnMouseDown (capture and grab
 * point), then OnMouseMove, then OnMouseUp (release). pressed_ picks the normal or selected slider
 * image through UpdateSliderImages.
 */
#include "widgets/track_bar_control.h"

#include <algorithm>
#include <cmath>

#include "framework/storage_values.h"

namespace kalio {

// Each handled name returns at once; a failed conversion is logged and leaves the field as it was.
// Names not handled here go to the base class.
void TTrackBarControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "min") return void(min_ = value.ToInt());
    if (name == "max") return void(max_ = value.ToInt());
    // Kept at 1 or more because SetPosition and the key steps divide by it or step by it.
    if (name == "frequency") return void(frequency_ = std::max(1, value.ToInt()));
    if (name == "vertical") return void(vertical_ = value.ToBool());
    // Uses the current min_ and max_, so the result depends on whether they were set first.
    if (name == "position") return SetPosition(value.ToInt());
    if (name == "slidervisible") {
      const bool v = value.ToBool();
      if (Ref<IWidget> slider = GetChild("image_slider")) slider->SetVisible(v);
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TTrackBarControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TTrackBarControl::GetPropertyValue(const std::string& name) {
  if (name == "min") return Value(min_);
  if (name == "max") return Value(max_);
  if (name == "frequency") return Value(frequency_);
  if (name == "vertical") return Value(vertical_);
  if (name == "position") return Value(position_);
  if (name == "slidervisible") {
    Ref<IWidget> slider = GetChild("image_slider");
    return Value(slider && slider->IsVisible());
  }
  return TControlWidget::GetPropertyValue(name);
}

void TTrackBarControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  min_ = ReadInt(node, "min", 0);
  max_ = ReadInt(node, "max", 0);
  // The same lower bound of 1 as the property, for the same divisions.
  frequency_ = std::max(1, ReadInt(node, "frequency", 1));
  vertical_ = ReadBool(node, "vertical", false);
}

void TTrackBarControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  WriteInt(node, "min", min_, true);
  WriteInt(node, "max", max_, true);
  WriteInt(node, "frequency", frequency_, true);
  // Written only when true; DoLoad reads a missing value as false.
  if (vertical_) WriteBool(node, "vertical", vertical_, true);
}

void TTrackBarControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  UpdateSliderImages();
}

// Negative when the slider is larger than the bar; OnMouseMove then does not move.
int TTrackBarControl::Range(IWidget* slider) {
  return vertical_ ? height_ - slider->GetHeight() : width_ - slider->GetWidth();
}

void TTrackBarControl::PlaceSlider(IWidget* slider, double offset) {
  if (vertical_)
    slider->SetAnchorTop(offset);
  else
    slider->SetAnchorLeft(offset);
}

// Values outside the range are clamped and not snapped. Values inside are snapped to the nearest
// multiple of frequency_, halves to even: with frequency 10, 15 gives 20 and 25 gives 20.
void TTrackBarControl::SetPosition(int p) {
  int next;
  if (p < min_)
    next = min_;
  else if (p > max_)
    next = max_;
  else
    next = frequency_ * RoundHalfEven(static_cast<double>(p) / frequency_);
  Ref<IWidget> slider = GetChild("image_slider");
  // The slider is placed even when the value is unchanged, and not placed when max_ equals min_,
  // which would divide by zero. Example: bar 200 wide, slider 20, min 0, max 100, value 50: 180 *
  // 50 / 100 = 90.
  if (slider && max_ != min_)
    PlaceSlider(slider.get(),
                static_cast<double>(Range(slider.get())) * (next - min_) / static_cast<double>(max_ - min_));
  if (next == position_) return;
  position_ = next;
  SendEvent(kEventTrackBarMoved);
}

void TTrackBarControl::UpdateSliderImages() {
  Ref<IWidget> slider = GetChild("image_slider");
  if (!slider) return;
  Ref<IWidget> normal = slider->GetChild("image_slidernormal");
  Ref<IWidget> selected = slider->GetChild("image_sliderselected");
  // Without a selected image the normal one stays shown, even while pressed.
  const bool showSelected = pressed_ && selected;
  if (normal) normal->SetVisible(!showSelected);
  if (selected) selected->SetVisible(showSelected);
}

bool TTrackBarControl::OnMouseDown(TPoint point, uint64_t keys, int button) {
  // The base sees every press, including ones this control then refuses.
  TControlWidget::OnMouseDown(point, keys, button);
  Ref<IWidget> slider = GetChild("image_slider");
  if (button != 0 || !slider) return false;
  const double along = vertical_ ? point.y - GetTop() : point.x - GetLeft();
  const double start = vertical_ ? slider->GetAnchorTop() : slider->GetAnchorLeft();
  const int size = vertical_ ? slider->GetHeight() : slider->GetWidth();
  // Only a press on the slider's own span starts a drag; a press elsewhere on the bar does not
  // move the value.
  if (along < start || along > start + size) return false;
  if (IWindow* window = Window()) window->SetCapture(this);
  pressed_ = true;
  // The pointer's distance into the slider, so the slider keeps that grip while dragged.
  grab_ = RoundHalfEven(along - start);
  UpdateSliderImages();
  return true;
}

bool TTrackBarControl::OnMouseMove(TPoint point, uint64_t) {
  Ref<IWidget> slider = GetChild("image_slider");
  if (!pressed_ || !slider) return false;
  const int range = Range(slider.get());
  if (range <= 0) return true;
  double offset = vertical_ ? (point.y - grab_) - GetTop() : (point.x - grab_) - GetLeft();
  offset = std::clamp(offset, 0.0, static_cast<double>(range));
  // The offset is mapped back to a value and snapped. Example: range 180, min 0, max 100,
  // frequency 10, offset 95: 95 * 100 / 180 ≈ 52.8, / 10 → 5, value 50.
  const int p = frequency_ * RoundHalfEven((offset * (max_ - min_) / range + min_) / frequency_);
  if (p != position_) SetPosition(p);
  // Puts the slider back under the pointer after SetPosition moved it to the snapped place, so
  // dragging is smooth.
  if (max_ != min_) PlaceSlider(slider.get(), offset);
  return true;
}

bool TTrackBarControl::OnMouseUp(TPoint, uint64_t, int button) {
  // The sound plays on every release, before the button and pressed_ checks.
  PlaySound(soundEffectName_, false, 0, 0);
  if (button != 0 || !pressed_) return false;
  if (IWindow* window = Window()) window->ReleaseCapture();
  pressed_ = false;
  UpdateSliderImages();
  return true;
}

bool TTrackBarControl::HandleKey(uint32_t message, uint64_t key, int64_t) {
  // Messages other than a key press, and any key while unfocused, only refresh the images and
  // still count as handled.
  if (!focused_ || message != kMsgKeyDown) {
    UpdateSliderImages();
    return true;
  }
  const bool back = key == 36 || key == (vertical_ ? 38u : 37u);
  const bool forth = key == 35 || key == (vertical_ ? 40u : 39u);
  if (!back && !forth) return false;
  // Codes 35 and 36 jump to the ends; the other back and forth codes step by one frequency_, which
  // SetPosition snaps and clamps.
  if (key == 35) {
    if (position_ < max_) SetPosition(max_);
  } else if (key == 36) {
    if (position_ > min_) SetPosition(min_);
  } else if (back) {
    if (position_ > min_) SetPosition(position_ - frequency_);
  } else if (position_ < max_) {
    SetPosition(position_ + frequency_);
  }
  UpdateSliderImages();
  return true;
}

}  // namespace kalio
