// The curve widget ("curve_widget"): draws a path function by stamping the
// picture of its first child (the brush) along it, all at once or
// progressively over "drawtime", into a canvas of its own.
#pragma once

#include <string>

#include "framework/function_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

class TCurveWidget : public TGroupWidget {
 public:
  static constexpr const char* kDrawModes = "/copyrect/fillcolor";
  static constexpr const char* kBlendModes = "/normal/screen/overlay/linearlight/addition/maxopaque/bltfast";
  enum DrawMode { CopyRect = 0, FillColor = 1 };
  // Stamps per drawing at most: a long path with a tiny "draw_shift" is
  // drawn with wider steps rather than millions of stamps.
  static constexpr int kMaxSteps = 100000;
  // The canvas never grows past this many pixels a side (without the
  // screen's size to clamp to, or on a screen that large).
  static constexpr int kMaxCanvasSide = 4096;
  // The path's input cell that receives the number of steps.
  static constexpr const char* kTotalTimeCell = "TotalTime";

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void ClearContent() override;

  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;
  void Update(int dt) override;
  double GetLeft() override;
  double GetTop() override;
  int GetWidth() override;
  int GetHeight() override;
  void Draw(ISurface* surface, int x, int y) override;
  bool HitTest(TPoint point, bool ignoreVisibility) override;
  void AddDirtyRects(bool forceOld, bool forceNew) override;

  IPathFunction* Path() const { return path_.get(); }
  bool Finished() const { return state_; }
  int DrawSteps() const { return drawsteps_; }
  int TotalSteps() const { return totalsteps_; }
  double CurrentT() const { return currentT_; }
  bool RedrawPending() const { return redraw_; }
  ISurface* Canvas() const { return canvas_.get(); }
  // The box the canvas covers, in the widget's own coordinates.
  TRect CurveRect();

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  bool Drawable() const;
  // Binds (when needed) and prepares the path, and counts its steps.
  void ResetPath();
  int CountSteps();
  void RequestRedraw();
  // Makes the canvas anew when a redraw is pending.
  void Render();
  void Stamp(int x, int y, int opacity);
  // The steps drawn for the progress so far.
  int StepsForProgress() const;

  Ref<ISurface> canvas_;
  Ref<ISurface> brush_;
  bool redraw_ = true;
  Ref<IPathFunction> path_;
  Ref<IWidget> brushwidget_;
  double draw_shift_ = 1;
  uint32_t fillcolor_ = 0xFFFFFFFFu;
  TRect rect_{};
  bool smooth_ = true;
  bool state_ = true;
  bool stepping_ = false;
  int drawtime_ = 1000;
  int drawsteps_ = 0;
  int totalsteps_ = 0;
  double currentT_ = 0;
  int stepping_direction_ = 1;
  int drawmode_ = FillColor;
  int blendingmode_ = 0;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

}  // namespace kalio
