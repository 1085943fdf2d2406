/*
 * Runs a named-state scenario widget. States are kept in the order they were added. The first
 * Update with a non-negative currenttime_ starts at "enter", or at the first state if there is no
 * "enter". Each later update runs the current state's update callback, then its check callback
 * decides whether to move on to nextname, which the next callback may rewrite. A name with no
 * state kills the widget. The make-visible subclass reveals the widgets named in its extra
 * parameters once their times have passed.
 */
#include "widgets/state_scenario.h"

#include "framework/keyed_collection.h"

namespace kalio {

namespace {

constexpr uint32_t kLeftButtonUp = 514;
constexpr uint32_t kRightButtonUp = 517;
constexpr uint32_t kMiddleButtonUp = 520;

}  // namespace

// TStateScenario

void TStateScenario::Create() {
  TVisualGroupWidget::Create();
  firstupdate_ = true;
  clickable_ = false;
}

// False only clears the flag; it does not bring a dead scenario back.
void TStateScenario::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "force_complete") {
      const bool flag = value.ToBool();
      if (flag)
        ForceComplete(true);
      else
        forceComplete_ = false;
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TStateScenario", name, e.what());
    return;
  }
  TVisualGroupWidget::SetPropertyValue(name, value);
}

Value TStateScenario::GetPropertyValue(const std::string& name) {
  if (name == "force_complete") return Value(forceComplete_);
  return TVisualGroupWidget::GetPropertyValue(name);
}

// An empty name never matches, so GoTo with an empty name ends the scenario.
TStateScenario::TState* TStateScenario::FindState(const std::string& name) {
  if (name.empty()) return nullptr;
  for (const auto& state : states_)
    if (KeysEqual(state->name, name)) return state.get();
  return nullptr;
}

// A duplicate name is refused and the first definition stays.
bool TStateScenario::AddState(const std::string& name, const std::string& nextname, UpdateFn onupdate,
                              NextFn onnext, CheckFn oncheck, EnterFn onenter) {
  if (FindState(name)) return false;
  auto state = std::make_unique<TState>();
  state->name = name;
  state->nextname = nextname;
  state->onupdate = std::move(onupdate);
  state->onnext = std::move(onnext);
  state->oncheck = std::move(oncheck);
  state->onenter = std::move(onenter);
  states_.push_back(std::move(state));
  return true;
}

// timeinstate_ grows even during the start delay; GoTo resets it to 0 when the scenario starts.
void TStateScenario::Update(int dt) {
  TVisualGroupWidget::Update(dt);
  timeinstate_ += dt;
  // A negative loaded "currenttime" delays the start.
  if (currenttime_ < 0) return;
  if (firstupdate_) {
    firstupdate_ = false;
    Start();
  }
  if (!current_ || dead_) return;
  // The update callback may itself move on or end the scenario, hence the second check before
  // CheckTransition.
  if (current_->onupdate) current_->onupdate(dt);
  if (current_ && !dead_) CheckTransition();
}

void TStateScenario::Start() {
  std::string first = "enter";
  if (!FindState(first)) first = states_.empty() ? std::string() : states_.front()->name;
  GoTo(first);
  previousstate_.clear();
}

// Without a check callback a state passes after a single update.
void TStateScenario::CheckTransition() {
  if (!current_) return;
  const bool done = current_->oncheck ? current_->oncheck() : true;
  if (!done || !current_) return;
  std::string next = current_->nextname;
  // With nextname "b", a callback that writes "next" gives "b" and one that writes "c" gives "c".
  if (current_->onnext) {
    current_->onnext(next);
    if (next == "next") next = current_->nextname;
  }
  GoTo(next);
}

void TStateScenario::GoTo(const std::string& name) {
  previousstate_ = current_ ? current_->name : std::string();
  current_ = FindState(name);
  if (!current_) {
    // "exit" and the like are never added: reaching them ends the scenario.
    SetDead(true);
    return;
  }
  // Reset before onenter, so both the entry callback and the next update count from zero.
  timeinstate_ = 0;
  if (current_->onenter) current_->onenter();
}

// Nothing is added or tracked when parent has no child collection, creation fails, the name is
// already taken or AddWidget refuses.
Ref<IWidget> TStateScenario::CreateTrackedWidget(IWidget* parent, const std::string& templateName, bool track,
                                                 const IParamCollection* params) {
  TWidgetCollection* children = parent ? parent->GetChildren() : nullptr;
  if (!children) return nullptr;
  Ref<IWidget> widget = CreateFromFactory(templateName, params);
  if (!widget || parent->GetChild(widget->GetName())) return nullptr;
  if (!children->AddWidget(widget)) return nullptr;
  if (track) trackedwidgets_.push_back(widget);
  return widget;
}

// A widget counts as gone once it is dead or has no owner; the list is cleared only when all are
// gone, so later calls return true until new widgets are tracked.
bool TStateScenario::AllTrackedGone() {
  for (const Ref<IWidget>& w : trackedwidgets_)
    if (!w->IsDead() && w->GetOwner()) return false;
  trackedwidgets_.clear();
  return true;
}

bool TStateScenario::WaitElapsed() {
  if (currenttime_ < waittime_) return false;
  waittime_ = 0;
  return true;
}

// A negative currenttime_ keeps its pending start delay.
void TStateScenario::SetWait(int ms) {
  if (currenttime_ > 0) currenttime_ = 0;
  waittime_ = ms;
}

void TStateScenario::ForceComplete(bool flag) {
  if (!flag) return;
  forceComplete_ = true;
  SetDead(true);
}

Ref<IWidget> TStateScenario::GetWidgetAt(TPoint point) {
  Ref<IWidget> found = TVisualGroupWidget::GetWidgetAt(point);
  if (!found && clickable_ && IsVisible() && IsMouseStop()) return Ref<IWidget>(this);
  return found;
}

bool TStateScenario::HandleMouse(uint32_t message, TPoint point, uint64_t flags) {
  if (clickable_ && (message == kLeftButtonUp || message == kRightButtonUp || message == kMiddleButtonUp)) {
    ForceComplete(true);
    return true;
  }
  return TVisualGroupWidget::HandleMouse(message, point, flags);
}

// TStateScenarioMakeVisibleWidgets

void TStateScenarioMakeVisibleWidgets::Create() {
  TStateScenario::Create();
  AddState(
      "enter", "exit", [this](int dt) { ShowDue(dt); }, nullptr, [this] { return AllShown(); });
}

// Walks backwards so deleting entry i leaves the entries still to visit in place. A parameter
// whose widget is missing is dropped; one whose time has come is shown and dropped. For example,
// "a"=0 shows on the first update and "b"=500 once 500 ms have passed in the state.
void TStateScenarioMakeVisibleWidgets::ShowDue(int) {
  IParamCollection* params = ExtraParams();
  if (!params) return;
  for (int i = params->Count() - 1; i >= 0; --i) {
    Ref<IParam> param = params->ParamAt(i);
    if (!param) continue;
    Ref<IWidget> widget = FindWidget(param->GetName());
    if (!widget) {
      params->Delete(Value(i));
      continue;
    }
    int due = 0;
    try {
      due = param->GetValue().ToInt();
    } catch (const std::exception&) {
      // A time that is no number shows the widget at once.
    }
    if (timeinstate_ >= due) {
      PlaySound("sound_effect", false, 0, 0);
      widget->SetVisible(true);
      params->Delete(Value(i));
    }
  }
}

// Also true without a parameter collection, which ends the scenario at its first check.
bool TStateScenarioMakeVisibleWidgets::AllShown() {
  IParamCollection* params = ExtraParams();
  return !params || params->Count() == 0;
}

}  // namespace kalio
