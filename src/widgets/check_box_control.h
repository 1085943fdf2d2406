/*
 * Declares the check box control, which keeps checked_ and hover_ and redraws its images through
 * RefreshImages whenever these, enabled or the owner change; "CheckBoxState" reads and writes
 * checked_.
 */
#pragma once

#include "widgets/control_widget.h"

namespace kalio {

// "CheckBoxControl": a two-state box flipped by a click.
class TCheckBoxControl : public TControlWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void SetEnabled(bool enabled) override;
  void Update(int dt) override;
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  bool OnMouseUp(TPoint point, uint64_t keys, int button) override;

  bool IsChecked() const { return checked_; }
  void SetChecked(bool checked);

 protected:
  void RefreshImages();

  bool checked_ = false;
  bool hover_ = false;
};

}  // namespace kalio
