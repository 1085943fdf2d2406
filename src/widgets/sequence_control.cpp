/*
 * Shows its child widgets one at a time. Loading hides and pauses every child, and the first
 * update then shows child 0. Each later step comes from the step duration running out in Update or
 * from any mouse down. ShowStep hides and pauses the old child, skips children whose image
 * resource has no size, and restarts the new one with the clock at zero.
 */
#include "widgets/sequence_control.h"

#include "engine/resource_interfaces.h"
#include "framework/storage_values.h"

namespace kalio {

void TSequenceControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "step_duration_time") return void(stepDuration_ = value.ToInt());
  } catch (const std::exception& e) {
    LogSetPropertyError("TSequenceControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TSequenceControl::GetPropertyValue(const std::string& name) {
  if (name == "step_duration_time") return Value(stepDuration_);
  return TControlWidget::GetPropertyValue(name);
}

void TSequenceControl::DoLoad(IHierStorage* node) {
  TControlWidget::DoLoad(node);
  stepDuration_ = ReadInt(node, "step_duration_time", 0);
  for (const Ref<IWidget>& c : widgets_->Snapshot()) {
    c->SetVisible(false);
    c->Pause();
  }
}

void TSequenceControl::DoSave(IHierStorage* node) {
  TControlWidget::DoSave(node);
  WriteInt(node, "step_duration_time", stepDuration_, true);
}

bool TSequenceControl::IsEmptyImage(IWidget* child) {
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  const std::string name = child->GetPropertyValue("resourcename").AsString();
  if (!engine || name.empty()) return false;
  Ref<IResource> res = engine->GetResource(name);
  auto* image = dynamic_cast<IImageResource*>(res.get());
  // A child counts as empty only when both sides are below 1, so a 0x5 image is still a step.
  // Having no engine or no resource name means the child is not empty.
  return image && image->GetWidth() < 1 && image->GetHeight() < 1;
}

void TSequenceControl::ShowStep(int index) {
  // Empty steps are skipped in a loop rather than by recursion, so a long
  // run of them cannot exhaust the stack.
  for (;;) {
    const int count = widgets_->WidgetCount();
    // Past the last child only the end event is sent. step_ stays on the last child, so each later
    // advance sends the event again.
    if (index >= count) {
      SendEvent(kEventSequenceEnd);
      return;
    }
    // Asking for the step already shown does nothing, and the clock is not reset.
    if (index == step_) return;
    if (step_ >= 0 && step_ < count) {
      IWidget* old = widgets_->WidgetAt(step_);
      old->SetVisible(false);
      old->Pause();
    }
    step_ = index;
    IWidget* child = index >= 0 ? widgets_->WidgetAt(index) : nullptr;
    if (!child) return;
    if (IsEmptyImage(child)) {
      ++index;
      continue;
    }
    // Zeroing the clock lets Update measure the step duration from this step's start.
    currenttime_ = 0;
    child->SetVisible(true);
    child->Resume();
    child->Restart();
    return;
  }
}

void TSequenceControl::Update(int dt) {
  TControlWidget::Update(dt);
  // The first update with a non-negative clock shows step 0.
  if (step_ < 0 && currenttime_ >= 0) ShowStep(0);
  if (widgets_->WidgetCount() > 0 && stepDuration_ > 0 && currenttime_ >= stepDuration_) ShowStep(step_ + 1);
}

bool TSequenceControl::OnMouseDown(TPoint point, uint64_t keys, int button) {
  const bool answer = TControlWidget::OnMouseDown(point, keys, button);
  // Any click advances the sequence, whatever the base class answered.
  ShowStep(step_ + 1);
  return answer;
}

}  // namespace kalio
