// Widgets that show resources of the engine's catalogue: a window into an
// image, frame animations laid out on a sheet, frame sequences with their own
// durations, a transparency pulse ("blink") and a sound that plays when the
// widget starts. The text widget is in text_widget.h.
#pragma once

#include <string>
#include <vector>

#include "engine/resource_interfaces.h"
#include "widgets/widget_classes.h"

namespace kalio {

// A sized widget bound to a resource by name. The resource is looked up
// whenever it is needed, so one loaded or replaced later is picked up.
class TResourceWidget : public TSingleWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;
  void Detach() override;

  const std::string& ResourceName() const { return resourcename_; }
  virtual void SetResourceName(const std::string& name);

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  IEngine* Engine() const { return engine_ ? engine_ : (owner_ ? owner_->GetEngine() : nullptr); }
  Ref<IResource> FindResource() const;

  std::string resourcename_;
  // Taken from the owner chain; the engine outlives every widget, so this
  // back reference is not counted.
  IEngine* engine_ = nullptr;
};

// "image_widget": the part of an image at (resourceleft, resourcetop) with
// the widget's size, copied or used as a mask for a fill colour.
class TImageWidget : public TResourceWidget {
 public:
  enum DrawMode { CopyRect = 0, FillColor = 1 };
  static constexpr const char* kDrawModes = "/copyrect/fillcolor";
  static constexpr const char* kBlendModes = "/normal/screen/overlay/linearlight/addition/maxopaque/bltfast";

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Draw(ISurface* surface, int x, int y) override;
  bool HitTest(TPoint point, bool ignoreVisibility) override;

  int ResourceLeft() const { return resourceleft_; }
  int ResourceTop() const { return resourcetop_; }
  TRect SourceRect() const {
    return TRect{resourceleft_, resourcetop_, resourceleft_ + width_, resourcetop_ + height_};
  }
  int DrawModeValue() const { return drawmode_; }
  int BlendingMode() const { return blendingmode_; }
  uint32_t FillColorValue() const { return fillcolor_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  // The attributes below "resourcename", with the given origin (an
  // animation writes its grid origin, not the current frame's).
  void SaveImageAttributes(IHierStorage* node, int left, int top);
  virtual void SetResourceOrigin(int left, int top);
  Ref<ISurface> ImageSurface() const;

  int resourceleft_ = 0;
  int resourcetop_ = 0;
  int drawmode_ = CopyRect;
  int blendingmode_ = 0;
  uint32_t fillcolor_ = 0;
};

// Frames on a sheet: a grid of frames of the widget's size, row by row,
// starting at the grid origin; the states start delay, playing, cycle delay
// and finished.
class TBaseAnimationWidget : public TImageWidget {
 public:
  enum State { StartDelay = 0, Playing = 1, CycleDelay = 2, Finished = 3 };

  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetWidth(int width) override;
  void Update(int dt) override;
  void Restart() override;

  bool Running() const { return running_; }
  int GetState() const { return state_; }
  int Frame() const { return frame_; }
  int Columns() const { return columns_; }
  int FramesCount() const { return framescount_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void SetResourceOrigin(int left, int top) override;
  // The length of one run; a value <= 0 finishes the run at once.
  virtual int TotalTime() const = 0;
  // False when there is nothing to show (no frames, an empty list).
  virtual bool HasFrames() const = 0;
  // The picture for the start and cycle delays, and for a moment of a run.
  virtual void ShowDelayFrame() = 0;
  virtual void ShowTime(int t) = 0;
  // The picture a run ends on (first: "stoponfirst").
  virtual void ShowFinalFrame(bool first) = 0;
  // Shows sheet frame f (no reverse applied).
  void ShowSheetFrame(int f);
  void RecomputeColumns();
  void Step();
  void Finish(bool first);

  bool loop_ = false;
  int framescount_ = 0;
  int sheetleft_ = 0;
  int sheettop_ = 0;
  int resourceheight_ = 0;
  int resourcewidth_ = 0;
  int startdelaytime_ = 0;
  int cycledelaytime_ = 0;
  bool running_ = true;
  int state_ = StartDelay;
  int frame_ = 0;
  bool stoponfirst_ = false;
  bool hideOnEnd_ = false;
  bool reverse_ = false;
  int columns_ = 1;
};

// "animation_widget": framescount frames evenly over animationtime.
class TAnimationWidget : public TBaseAnimationWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  int AnimationTime() const { return animationtime_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  int TotalTime() const override;
  bool HasFrames() const override { return framescount_ > 0; }
  void ShowDelayFrame() override { ShowFrame(0); }
  void ShowTime(int t) override;
  void ShowFinalFrame(bool first) override { ShowFrame(first ? 0 : framescount_ - 1); }
  // Frame f of the run, turned round by "reverse".
  void ShowFrame(int f);

  int animationtime_ = 0;
};

// "sequence_animation_widget": a list of sheet frames, each with its own
// duration.
class TSequenceAnimationWidget : public TBaseAnimationWidget {
 public:
  struct TFrame {
    int duration = 0;
    int subimageIndex = 0;
  };

  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void SetOwner(IWidgetOwner* owner) override;

  const std::vector<TFrame>& Frames() const { return frames_; }
  int SequenceIndex() const { return sequenceindex_; }
  int DefaultDuration() const { return defaultDuration_; }
  // The list position shown at time t of a run (-1 for an empty list).
  int PositionFor(int t) const;

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  int TotalTime() const override { return animationtime_; }
  bool HasFrames() const override { return !frames_.empty(); }
  void ShowDelayFrame() override { ShowPosition(PositionFor(0)); }
  void ShowTime(int t) override { ShowPosition(PositionFor(t)); }
  void ShowFinalFrame(bool first) override { ShowPosition(first ? 0 : PositionFor(animationtime_ - 1)); }
  void ShowPosition(int p);
  void LoadFrames(IHierStorage* node);

  int defaultDuration_ = 0;
  std::vector<TFrame> frames_;
  int animationtime_ = 0;
  int sequenceindex_ = -1;
};

// "blink_widget": the transparency goes from the start level to the peak
// over the first period and on to the end level over the second.
class TBlinkWidget : public TImageWidget {
 public:
  void Create() override;
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;
  void Restart() override;

  bool Running() const { return running_; }
  int GetState() const { return state_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;
  void Step();
  // first: the start level ("stoponfirst"), else the end level.
  void Finish(bool first);

  int loopsCount_ = 0;
  // The loops still to run in this start (loopsCount_ stays as defined).
  int loopsLeft_ = 0;
  bool loop_ = false;
  int firstperiod_ = 1;
  int secondperiod_ = 1;
  int startLevel_ = 0;
  int peakLevel_ = 0;
  int endLevel_ = 0;
  int startdelaytime_ = 0;
  int cycledelaytime_ = 0;
  bool running_ = true;
  int state_ = TBaseAnimationWidget::StartDelay;
  bool stoponfirst_ = false;
};

// "sound_widget": invisible; plays its sound on the first update after it
// was loaded (unpaused) or restarted.
class TSoundWidget : public TAbstractWidget {
 public:
  void SetPropertyValue(const std::string& name, const Value& value) override;
  Value GetPropertyValue(const std::string& name) override;
  void Update(int dt) override;
  void Restart() override;
  void SetPaused(bool paused) override;

  const std::string& SoundName() const { return soundname_; }
  bool Pending() const { return pending_; }

 protected:
  void DoLoad(IHierStorage* node) override;
  void DoSave(IHierStorage* node) override;

  std::string soundname_;
  bool pending_ = false;
};

}  // namespace kalio
