// Data-defined state machines: a random action machine
// ("statemachine_widget") whose actions show one child for a while, and a
// group that shows exactly one of its children ("states_widget").
#pragma once

#include "widgets/widget_classes.h"

namespace kalio {

// One action: in "state", chosen with weight "probability", shows the
// child "widgetname" for "duration" ms, then the machine is in "nextstate".
class TActionDef : public TPersistObject {
 public:
  void Create() override;
  int state = 0;
  int probability = 0;
  int duration = 0;
  int nextstate = 0;
  std::string widgetname;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
};

class TActionDefCollection : public TStaticCreationPersistItemCollection {
 public:
  void Create() override;
  TActionDef* ActionAt(int index) const;
  void Add(const Ref<TActionDef>& action) { items_.AddGenerated(Ref<TAbstractObject>(action.get())); }

 protected:
  void AddItem(const Ref<TAbstractObject>& item) override { items_.AddGenerated(item); }
};

class TStateMachineWidget : public TVisualGroupWidget {
 public:
  void Create() override;
  void ClearContent() override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;

  // The action of that state for roll (0 <= roll < the sum of the state's
  // probabilities): each action is chosen with a chance proportional to
  // its probability.
  TActionDef* ChooseAction(int state, int roll) const;
  // The same with a random roll.
  TActionDef* ChooseAction(int state) const;
  int TotalProbability(int state) const;
  void NextAction();

  TActionDefCollection* Actions() const { return actions_.get(); }
  int State() const { return state_; }
  TActionDef* Current() const { return current_.get(); }
  int Duration() const { return duration_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  Ref<TActionDefCollection> actions_;
  int state_ = 0;
  Ref<TActionDef> current_;
  int duration_ = 0;
};

// "states_widget": child number "state" is the one visible (-1: none).
class TStatesWdiget : public TVisualGroupWidget {
 public:
  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetState(int state);
  int State() const { return state_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  int state_ = -1;
};

}  // namespace kalio
