/*
 * Shows "image_selected" while the cursor is over the control and that child exists, otherwise
 * "image_normal", refreshing only on hover changes and only while enabled.
 */
#include "widgets/label_control.h"

namespace kalio {

// TLabelControl

void TLabelControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  if (enabled_) RefreshImages();
}

void TLabelControl::RefreshImages() {
  ShowChild("image_normal", false);
  ShowChild("image_selected", false);
  ShowChild(hover_ && GetChild("image_selected") ? "image_selected" : "image_normal", true);
  SetChanged(true);
}

void TLabelControl::Update(int dt) {
  TControlWidget::Update(dt);
  const bool over = CursorOver();
  if (over == hover_) return;
  hover_ = over;
  if (enabled_) RefreshImages();
}

}  // namespace kalio
