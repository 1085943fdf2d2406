/*
 * Keeps at most one child check box checked and turns the children's toggle events into selection
 * events. SetItemIndex stores the index, unchecks every child, then checks the child at that
 * index. SetOwner takes the first child that is already checked as the starting selection, or -1
 * when none is. OnEvent finds the sender among the children and selects it. It then reports
 * kEventRadioGroupClick to the handler of the group's owner window; every other event goes to that
 * handler unchanged.
 */
#include "widgets/radio_group_control.h"

namespace kalio {

void TRadioGroupControl::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "RadioGroupItemIndex") return SetItemIndex(value.ToInt());
  } catch (const std::exception& e) {
    LogSetPropertyError("TRadioGroupControl", name, e.what());
    return;
  }
  TControlWidget::SetPropertyValue(name, value);
}

Value TRadioGroupControl::GetPropertyValue(const std::string& name) {
  if (name == "RadioGroupItemIndex") return Value(itemindex_);
  return TControlWidget::GetPropertyValue(name);
}

void TRadioGroupControl::SetItemIndex(int index) {
  itemindex_ = index;
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  for (const Ref<IWidget>& c : children) c->SetPropertyValue("CheckBoxState", Value(false));
  // An index outside the children, such as -1, leaves every child unchecked while itemindex_ still
  // keeps that index.
  if (index >= 0 && index < static_cast<int>(children.size()))
    children[index]->SetPropertyValue("CheckBoxState", Value(true));
}

void TRadioGroupControl::SetOwner(IWidgetOwner* owner) {
  TControlWidget::SetOwner(owner);
  int first = -1;
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  for (size_t i = 0; i < children.size() && first < 0; ++i)
    if (children[i]->GetPropertyValue("CheckBoxState").AsBool(false)) first = static_cast<int>(i);
  SetItemIndex(first);
}

IEventHandler* TRadioGroupControl::OwnerHandler(Ref<TAbstractObject>& keep) {
  // keep holds a reference to the owner's window, so the returned handler pointer lives at least
  // as long as the caller keeps it.
  keep = owner_ ? owner_->GetWindow() : nullptr;
  return dynamic_cast<IEventHandler*>(keep.get());
}

void TRadioGroupControl::OnEvent(IWidget* sender, int code, const IParamCollection* params) {
  Ref<TAbstractObject> keep;
  IEventHandler* handler = OwnerHandler(keep);
  if (code == kEventCheckBoxToggled && sender) {
    std::vector<Ref<IWidget>> children = widgets_->Snapshot();
    int index = -1;
    // Children are matched by name, so when names repeat, the first child with the sender's name
    // is selected.
    for (size_t i = 0; i < children.size() && index < 0; ++i)
      if (children[i]->GetName() == sender->GetName()) index = static_cast<int>(i);
    if (index >= 0) {
      SetItemIndex(index);
      if (handler) handler->OnEvent(this, kEventRadioGroupClick, nullptr);
      return;
    }
  }
  // A toggle from a widget that is not found among the children is forwarded like any other event.
  if (handler) handler->OnEvent(sender, code, params);
}

Ref<TAbstractObject> TRadioGroupControl::GetScreenOwner() {
  Ref<TAbstractObject> keep;
  IEventHandler* handler = OwnerHandler(keep);
  return handler ? handler->GetScreenOwner() : nullptr;
}

}  // namespace kalio
