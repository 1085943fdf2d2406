#pragma once

#include "widgets/control_widget.h"

namespace kalio {

// "SequenceControl": shows its children one after another, each for
// "step_duration_time" ms (or until a click); code 10 after the last.
class TSequenceControl : public TControlWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  void ShowStep(int index);
  int GetStep() const { return step_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  bool IsEmptyImage(IWidget* child);

  int stepDuration_ = 0;
  int step_ = -1;
};

}  // namespace kalio
