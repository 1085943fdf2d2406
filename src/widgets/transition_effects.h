// Transition widgets: groups whose children are the frames of a
// transition between two pictures ("surface1", "surface2").
#pragma once

#include "widgets/widget_classes.h"

namespace kalio {

class TTransitionEffectWidget : public TVisualGroupWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  int DurationTime() const { return durationtime_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  int durationtime_ = 0;
  Ref<ISurface> surface1_;
  Ref<ISurface> surface2_;
};

// "sequience_transition_effect": shows its children one after another over
// "durationtime" (in a loop with the extra parameter "loop" = "yes").
class TSequienceTransitionEffectWidget : public TTransitionEffectWidget {
 public:
  void Create() override;
  void Update(int dt) override;
  void ShowFrame(int index);
  int Current() const { return current_; }

 protected:
  int current_ = -1;
};

}  // namespace kalio
