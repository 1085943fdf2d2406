#pragma once

#include "widgets/control_widget.h"

namespace kalio {

// "LabelControl": a hover highlight without an action.
class TLabelControl : public TControlWidget {
 public:
  void SetOwner(IWidgetOwner* owner) override;
  void Update(int dt) override;

 protected:
  void RefreshImages();
  bool hover_ = false;
};

}  // namespace kalio
