// Timed scenarios: a fade ("transparent_scenario") or a fade with a move
// ("move_scenario") of a target widget over the scenario's "timetolive",
// and the test scenario ("scenario") that scatters butterflies.
#pragma once

#include "widgets/widget_classes.h"

namespace kalio {

// "scenario": a test aid; no screen of the game uses it.
class TTestScenario : public TVisualGroupWidget {
 public:
  static constexpr int kCount = 100;
  static constexpr const char* kButterflyTemplate = "Butterfly";
  void Update(int dt) override;

 private:
  int created_ = 0;
};

class TTransparentScenario : public TVisualGroupWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;
  void Detach() override;

  // The end state: the target gets back the level it had when attached,
  // is hidden with "makeinvisible" and is released.
  virtual void Finish();
  IWidget* Target() const { return target_.get(); }
  int SavedLevel() const { return savedlevel_; }
  void SetTarget(const Ref<IWidget>& target);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The level at the current time (integer arithmetic, as the data
  // expects: 250 ms of 1000 from 255 to 0 is 192).
  int LevelNow() const;
  bool HasDuration() const { return timetolive_ > 0; }

  int startTransLevel_ = 255;
  int endTransLevel_ = 255;
  int savedlevel_ = 255;
  Ref<IWidget> target_;
  bool makeinvisible_ = false;
};

class TMoveScenario : public TTransparentScenario {
 public:
  void Update(int dt) override;
  void Finish() override;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void ApplyMove(int dt);

  int startposx_ = 0;
  int startposy_ = 0;
  int endposx_ = 0;
  int endposy_ = 0;
};

}  // namespace kalio
