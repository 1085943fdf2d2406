// "ProgressBarControl": its first child is the bar, cut to the position
// (0..1) horizontally, or vertically growing upwards from its bottom edge.
#pragma once

#include "widgets/control_widget.h"

namespace kalio {

class TProgressBarControl : public TControlWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void SetPosition(double position);
  double GetPosition() const { return position_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  Ref<IWidget> Bar();

  double position_ = 0;
  bool vertical_ = false;
  int fullWidth_ = 0;
  int fullHeight_ = 0;
  int resourceTop_ = 0;
  int bottom_ = 0;
};

}  // namespace kalio
