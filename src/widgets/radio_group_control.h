#pragma once

#include "widgets/control_widget.h"

namespace kalio {

// "RadioGroupControl": check boxes of which at most one is checked. It is
// the event handler of its children: a toggle becomes a selection (code 9),
// any other event goes on to its own handler.
class TRadioGroupControl : public TControlWidget, public virtual IEventHandler {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  Ref<TAbstractObject> GetWindow() override {
    return Ref<TAbstractObject>(static_cast<IEventHandler*>(this));
  }
  void OnEvent(IWidget* sender, int code, const IParamCollection* params) override;
  Ref<TAbstractObject> GetScreenOwner() override;

  void SetItemIndex(int index);
  int GetItemIndex() const { return itemindex_; }

 protected:
  IEventHandler* OwnerHandler(Ref<TAbstractObject>& keep);
  int itemindex_ = -1;
};

}  // namespace kalio
