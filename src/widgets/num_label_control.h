// "NumLabelControl": shows a number in its first child's text, counting up
// (or down) to a new value over a bounded time.
#pragma once

#include <cstdint>

#include "widgets/control_widget.h"

namespace kalio {

class TNumLabelControl : public TControlWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void Update(int dt) override;

  void SetValue(int value);
  int GetValue() const { return target_; }
  int CurrentValue() const { return shown_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void SetShown(int shown);

  int target_ = 0;
  int shown_ = 0;
  bool animation_ = true;
  int maxDuration_ = 0;
  int minPerSecond_ = 0;
  int elapsed_ = 0;
};

}  // namespace kalio
