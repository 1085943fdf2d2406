// "ButtonControl": shows one of its images by state (normal, selected under
// the cursor, disabled) and runs an action when released over itself.
#pragma once

#include "widgets/control_widget.h"

namespace kalio {

class TButtonControl : public TControlWidget {
 public:
  enum State { Normal = 0, Selected = 1, Disabled = 2, Unset = 3 };

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void SetEnabled(bool enabled) override;
  void Update(int dt) override;
  bool OnMouseDown(TPoint point, uint64_t keys, int button) override;
  bool OnMouseUp(TPoint point, uint64_t keys, int button) override;

  virtual void SetState(int state);
  virtual void UpdateState();
  int GetState() const { return state_; }
  const std::string& ActionType() const { return actiontype_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  const char* DefaultSoundName() const override { return "sound_buttonclick"; }
  void RunAction();
  void ShowHighlighter();
  // Hides the button while one of its children shows an empty image (its
  // picture is not loaded yet or missing); answers whether it did.
  bool CheckImages();

  std::string actiontype_;
  std::string gsparams_;
  std::string gamescreenname_;
  std::string url_;
  std::string fileToRun_;
  std::string propsToChange_;
  bool checkImages_ = false;
  bool highlighted_ = false;
  bool hover_ = false;
  int state_ = Unset;
};

}  // namespace kalio
