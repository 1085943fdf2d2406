// State scenarios: scripted sequences whose states the game writes in code
// (enter, update, next and completion callbacks), and the data-defined one
// that shows widgets at given times ("scenario_make_visible_widgets").
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "widgets/widget_classes.h"

namespace kalio {

class TStateScenario : public TVisualGroupWidget {
 public:
  using CheckFn = std::function<bool()>;
  using EnterFn = std::function<void()>;
  // May replace the next state's name; "next" stands for the state's own.
  using NextFn = std::function<void(std::string&)>;
  using UpdateFn = std::function<void(int)>;

  struct TState {
    std::string name;
    std::string nextname;
    CheckFn oncheck;
    EnterFn onenter;
    NextFn onnext;
    UpdateFn onupdate;
  };

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;
  Ref<IWidget> GetWidgetAt(TPoint point) override;
  bool HandleMouse(uint32_t message, TPoint point, uint64_t flags) override;

  // False when a state of that name exists.
  bool AddState(const std::string& name, const std::string& nextname, UpdateFn onupdate = nullptr,
                NextFn onnext = nullptr, CheckFn oncheck = nullptr, EnterFn onenter = nullptr);
  void GoTo(const std::string& name);
  void Start();
  void CheckTransition();
  // A widget from the template, added to parent; nothing when parent
  // already has a child of that name. With track, AllTrackedGone waits
  // for it.
  Ref<IWidget> CreateTrackedWidget(IWidget* parent, const std::string& templateName, bool track,
                                   const IParamCollection* params);
  // Completion checks.
  bool AllTrackedGone();
  bool WaitElapsed();
  bool Always() { return true; }
  void SetWait(int ms);
  void ForceComplete(bool flag);

  const TState* Current() const { return current_; }
  const std::string& PreviousState() const { return previousstate_; }
  int TimeInState() const { return timeinstate_; }
  bool Clickable() const { return clickable_; }
  void SetClickable(bool clickable) { clickable_ = clickable; }
  int TrackedCount() const { return static_cast<int>(trackedwidgets_.size()); }

 protected:
  TState* FindState(const std::string& name);

  std::vector<std::unique_ptr<TState>> states_;
  bool firstupdate_ = true;
  bool forceComplete_ = false;
  TState* current_ = nullptr;
  // Held by reference: a widget of the same name elsewhere in the tree is
  // not the one being waited for.
  std::vector<Ref<IWidget>> trackedwidgets_;
  std::string previousstate_;
  int timeinstate_ = 0;
  bool clickable_ = false;
  int waittime_ = 0;
};

// "scenario_make_visible_widgets": its extra parameters name widget paths
// with times in ms after the start; each widget is shown (with the sound
// "sound_effect") once its time has come, and the scenario ends when all
// are shown.
class TStateScenarioMakeVisibleWidgets : public TStateScenario {
 public:
  void Create() override;

 private:
  void ShowDue(int dt);
  bool AllShown();
};

}  // namespace kalio
