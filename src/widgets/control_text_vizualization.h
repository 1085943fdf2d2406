// "control_text_vizualization": shows its text children letter by letter.
// Each placed character becomes a letter widget (template
// "vizualization_letter") inside a fading wrapper (template
// "transparent_widget") in the child group "letters_group", each starting
// "letterdelaytime" after the one before; when the last has started the
// letters give way to the text children again.
#pragma once

#include "widgets/control_widget.h"

namespace kalio {

class TControlTextVizualization : public TControlWidget {
 public:
  enum State { Idle = 0, Running = 1, Finished = 2 };
  static constexpr const char* kLetterTemplate = "vizualization_letter";
  static constexpr const char* kWrapperTemplate = "transparent_widget";

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;
  void Restart() override;
  // Code 3 skips to the end.
  void Notify(int code, TAbstractObject* object) override;
  bool OnMouseUp(TPoint point, uint64_t keys, int button) override;

  void InitVisualization();
  void FinishVisualization();
  int GetState() const { return state_; }
  // The control's clock time at which the last letter has started.
  int VisualizationTime() const { return visualizationTime_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void ClearLetters(IWidget* letters);

  int startdelaytime_ = 0;
  int letterdelaytime_ = 0;
  bool initVisualization_ = false;
  int visualizationTime_ = 0;
  int state_ = Idle;
};

}  // namespace kalio
