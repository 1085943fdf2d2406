// "TrackBarControl": a slider ("image_slider") dragged along the bar or
// moved by keys between "min" and "max" in steps of "frequency".
#pragma once

#include "widgets/control_widget.h"

namespace kalio {

class TTrackBarControl : public TControlWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  bool IsTabStop() const override { return tabstop_ && IsVisible() && enabled_; }
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  bool OnMouseMove(TPoint point, uint64_t keys) override;
  bool OnMouseUp(TPoint point, uint64_t keys, int button) override;
  bool HandleKey(uint32_t message, uint64_t key, int64_t flags) override;

  void SetPosition(int position);
  int GetPosition() const { return position_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void UpdateSliderImages();
  // The room the slider moves in along the axis.
  int Range(IWidget* slider);
  void PlaceSlider(IWidget* slider, double offset);

  int min_ = 0;
  int max_ = 0;
  int frequency_ = 1;
  bool vertical_ = false;
  int position_ = 0;
  int grab_ = 0;
};

}  // namespace kalio
