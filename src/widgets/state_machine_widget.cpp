/*
 * Runs a random state machine over child widgets. Each TActionDef ties a state to a weight, a
 * duration, a next state and the name of a child to show, and TStateMachineWidget loads these as
 * "actiondef" children of its own element. Attaching to an owner picks an action from state 0.
 * Each time the clock reaches the action's duration, Update hides and pauses that action's child,
 * moves to its nextstate, picks a weighted random action there and restarts and shows its child.
 * TStatesWdiget is simpler: its "state" property is a child index, and only that child is visible.
 */
#include "widgets/state_machine_widget.h"

#include "framework/storage_values.h"
#include "platform/os.h"

namespace kalio {

// TActionDef

void TActionDef::Create() {
  TPersistObject::Create();
  storageTag_ = "actiondef";
}

void TActionDef::DoLoad(IHierStorage* node) {
  TPersistObject::DoLoad(node);
  state = ReadInt(node, "state", 0);
  probability = ReadInt(node, "probability", 0);
  duration = ReadInt(node, "duration", 0);
  nextstate = ReadInt(node, "nextstate", 0);
  widgetname = ReadString(node, "widgetname", "");
}

void TActionDef::DoSave(IHierStorage* node) {
  TPersistObject::DoSave(node);
  WriteInt(node, "state", state, true);
  WriteInt(node, "probability", probability, true);
  WriteInt(node, "duration", duration, true);
  WriteInt(node, "nextstate", nextstate, true);
  WriteString(node, "widgetname", widgetname, true);
}

// TActionDefCollection

void TActionDefCollection::Create() {
  TStaticCreationPersistItemCollection::Create();
  storageTag_ = "actiondefs";
  itemTag_ = "actiondef";
  SetItemClass<TActionDef>();
}

TActionDef* TActionDefCollection::ActionAt(int index) const {
  const Ref<TAbstractObject>* item = items_.At(index);
  // Returns null when the index gives no item or the item is not a TActionDef.
  return item ? dynamic_cast<TActionDef*>(item->get()) : nullptr;
}

// TStateMachineWidget

void TStateMachineWidget::Create() {
  TVisualGroupWidget::Create();
  actions_ = CreateWithParams<TActionDefCollection>();
}

void TStateMachineWidget::ClearContent() {
  TVisualGroupWidget::ClearContent();
  actions_->Clear();
  current_.reset();
}

void TStateMachineWidget::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  // Every child starts hidden and paused; only the current action's child is shown later.
  for (const Ref<IWidget>& child : widgets_->Snapshot()) {
    child->SetVisible(false);
    child->Pause();
  }
  actions_->Clear();
  // The actions are children of the widget's own element.
  const int count = node->GetChildCount("actiondef");
  for (int i = 0; i < count; ++i)
    if (Ref<TActionDef> action = CreateAndLoadClass<TActionDef>(node, "actiondef", i)) actions_->Add(action);
}

void TStateMachineWidget::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  for (int i = 0; i < actions_->Count(); ++i) SaveObjectChild(actions_->ActionAt(i), node, "actiondef");
}

int TStateMachineWidget::TotalProbability(int state) const {
  int total = 0;
  for (int i = 0; i < actions_->Count(); ++i)
    if (TActionDef* a = actions_->ActionAt(i); a && a->state == state && a->probability > 0)
      total += a->probability;
  return total;
}

TActionDef* TStateMachineWidget::ChooseAction(int state, int roll) const {
  for (int i = 0; i < actions_->Count(); ++i) {
    TActionDef* a = actions_->ActionAt(i);
    // A negative weight would make every later action more likely; it
    // counts as never chosen, like 0.
    if (!a || a->state != state || a->probability <= 0) continue;
    // This is a weighted pick. With weights 3 and 5 (total 8), rolls 0 to 2 pick the first action;
    // a roll of 4 drops to 1 after the first and picks the second. A roll at or above the total
    // gives null.
    if (a->probability > roll) return a;
    roll -= a->probability;
  }
  return nullptr;
}

TActionDef* TStateMachineWidget::ChooseAction(int state) const {
  const int total = TotalProbability(state);
  // A state with no positive weight has no action to choose.
  if (total <= 0) return nullptr;
  return ChooseAction(state, os::RandomInt(total));
}

void TStateMachineWidget::NextAction() {
  if (current_) {
    state_ = current_->nextstate;
    if (Ref<IWidget> w = GetChild(current_->widgetname)) {
      w->Pause();
      w->SetVisible(false);
    }
  } else {
    // Without a current action, the machine starts, or starts again, at state 0.
    state_ = 0;
  }
  current_ = Ref<TActionDef>(ChooseAction(state_));
  // When no action fits, current_ stays empty and duration_ keeps its old value, so the next
  // expiry starts again from state 0.
  if (!current_) return;
  duration_ = current_->duration;
  if (Ref<IWidget> w = GetChild(current_->widgetname)) {
    w->Restart();
    w->SetVisible(true);
  }
}

void TStateMachineWidget::SetOwner(IWidgetOwner* owner) {
  TVisualGroupWidget::SetOwner(owner);
  // Each attach advances the machine; the first one starts it at state 0.
  NextAction();
}

void TStateMachineWidget::Detach() {
  if (current_)
    if (Ref<IWidget> w = GetChild(current_->widgetname)) w->SetVisible(false);
  TVisualGroupWidget::Detach();
}

void TStateMachineWidget::Update(int dt) {
  TVisualGroupWidget::Update(dt);
  // A duration of zero or less moves on at every update.
  if (currenttime_ >= duration_) {
    currenttime_ = 0;
    NextAction();
    SetChanged(true);
  }
}

// TStatesWdiget

void TStatesWdiget::Create() {
  TVisualGroupWidget::Create();
  // A state of -1 means no child is shown.
  state_ = -1;
}

void TStatesWdiget::SetPropertyValue(const std::string& name, const Value& value) {
  // The base class also receives "state" before it is applied here.
  TVisualGroupWidget::SetPropertyValue(name, value);
  try {
    if (name == "state") SetState(value.ToInt());
  } catch (const std::exception& e) {
    LogSetPropertyError("TStatesWdiget", name, e.what());
  }
}

Value TStatesWdiget::GetPropertyValue(const std::string& name) {
  if (name == "state") return Value(state_);
  if (name == "states_count") return Value(widgets_->WidgetCount());
  return TVisualGroupWidget::GetPropertyValue(name);
}

void TStatesWdiget::DoLoad(IHierStorage* node) {
  TVisualGroupWidget::DoLoad(node);
  state_ = ReadInt(node, "state", -1);
  std::vector<Ref<IWidget>> children = widgets_->Snapshot();
  // Only the child at index state_ is made visible, and no child is restarted. A state of -1, or
  // an index past the end, leaves all children hidden.
  for (size_t i = 0; i < children.size(); ++i) children[i]->SetVisible(static_cast<int>(i) == state_);
}

void TStatesWdiget::DoSave(IHierStorage* node) {
  TVisualGroupWidget::DoSave(node);
  // A state of -1 is left out, as it is the default on load.
  if (state_ != -1) WriteInt(node, "state", state_, true);
}

void TStatesWdiget::SetState(int state) {
  // Setting the current state again neither restarts the child nor marks a change.
  if (state == state_) return;
  if (IWidget* old = widgets_->WidgetAt(state_)) old->SetVisible(false);
  state_ = state;
  if (IWidget* next = widgets_->WidgetAt(state_)) {
    next->SetVisible(true);
    next->Restart();
  }
  SetChanged(true);
}

}  // namespace kalio
