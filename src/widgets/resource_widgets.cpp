/*
 * Widgets drawn from, or driven by, named engine resources. TResourceWidget keeps a resource name
 * and looks it up through the engine it took from its owner. TImageWidget draws a rectangle of an
 * image resource, copied with a blend mode or as a fill colour. TBaseAnimationWidget runs a state
 * machine on each Update (start delay, playing, cycle delay, finished) and picks cells from a grid
 * of equal-sized frames. TAnimationWidget spaces its frames evenly in time, and
 * TSequenceAnimationWidget follows a stored frame list. TBlinkWidget reuses those states to fade
 * transparency, and TSoundWidget plays its sound on the next Update after a load or restart.
 */
#include "widgets/resource_widgets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "framework/class_registry.h"
#include "framework/global_overlays.h"
#include "framework/storage_values.h"
#include "platform/trace_log.h"

namespace kalio {

// TResourceWidget

void TResourceWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "resourcename") {
      SetResourceName(value.ToString());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TImageWidget", name, e.what());
    return;
  }
  TSingleWidget::SetPropertyValue(name, value);
}

Value TResourceWidget::GetPropertyValue(const std::string& name) {
  if (name == "resourcename") return Value(resourcename_);
  return TSingleWidget::GetPropertyValue(name);
}

void TResourceWidget::SetResourceName(const std::string& name) {
  // An unchanged name does not mark the widget as changed.
  if (name == resourcename_) return;
  resourcename_ = name;
  SetChanged(true);
}

void TResourceWidget::SetOwner(IWidgetOwner* owner) {
  // The engine is stored before the base SetOwner runs, so it is already in place during that
  // call.
  engine_ = owner ? owner->GetEngine() : nullptr;
  TSingleWidget::SetOwner(owner);
}

void TResourceWidget::Detach() {
  TSingleWidget::Detach();
  engine_ = nullptr;
}

Ref<IResource> TResourceWidget::FindResource() const {
  IEngine* engine = Engine();
  // No engine or an empty name gives no resource, and then no lookup is made.
  if (!engine || resourcename_.empty()) return nullptr;
  return engine->GetResource(resourcename_);
}

void TResourceWidget::DoLoad(IHierStorage* node) {
  TSingleWidget::DoLoad(node);
  // A missing name loads as empty, and an empty name never finds a resource.
  resourcename_ = ReadString(node, "resourcename", "");
}

void TResourceWidget::DoSave(IHierStorage* node) {
  TSingleWidget::DoSave(node);
  WriteString(node, "resourcename", resourcename_, true);
}

// TImageWidget

void TImageWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "resourceleft" || name == "resourcetop") {
      const int v = value.ToInt();
      // Setting one coordinate keeps the stored value of the other, and both then move in a single
      // call.
      const int left = name == "resourceleft" ? v : resourceleft_;
      const int top = name == "resourcetop" ? v : resourcetop_;
      SetResourceOrigin(left, top);
      return;
    }
    if (name == "drawmode" || name == "blendingmode") {
      const int v = value.ToInt();
      int& field = name == "drawmode" ? drawmode_ : blendingmode_;
      // drawmode has two valid values, and blendingmode takes any index below kBlendModeCount.
      // Anything else throws; the error is logged below and the field keeps its old value.
      const int count = name == "drawmode" ? 2 : kBlendModeCount;
      if (v < 0 || v >= count) throw ValueError(name + " out of range");
      if (v != field) {
        field = v;
        SetChanged(true);
      }
      return;
    }
    if (name == "fillcolor") {
      // The value goes through ToInt64 and keeps its low 32 bits, so -16777216 and 4278190080 both
      // store 0xFF000000.
      const uint32_t c = static_cast<uint32_t>(value.ToInt64());
      if (c != fillcolor_) {
        fillcolor_ = c;
        SetChanged(true);
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TImageWidget", name, e.what());
    return;
  }
  TResourceWidget::SetPropertyValue(name, value);
}

Value TImageWidget::GetPropertyValue(const std::string& name) {
  if (name == "resourceleft") return Value(resourceleft_);
  if (name == "resourcetop") return Value(resourcetop_);
  if (name == "drawmode") return Value(drawmode_);
  if (name == "blendingmode") return Value(blendingmode_);
  // Read back as a signed 32-bit number, the counterpart of the 64-bit write above.
  if (name == "fillcolor") return Value(static_cast<int32_t>(fillcolor_));
  return TResourceWidget::GetPropertyValue(name);
}

void TImageWidget::SetResourceOrigin(int left, int top) {
  if (left == resourceleft_ && top == resourcetop_) return;
  resourceleft_ = left;
  resourcetop_ = top;
  SetChanged(true);
}

void TImageWidget::DoLoad(IHierStorage* node) {
  TResourceWidget::DoLoad(node);
  resourceleft_ = ReadInt(node, "resourceleft", 0);
  resourcetop_ = ReadInt(node, "resourcetop", 0);
  // A missing draw mode loads as CopyRect, and a missing blend mode as index 0.
  drawmode_ = ReadEnum(node, "drawmode", kDrawModes, CopyRect);
  blendingmode_ = ReadEnum(node, "blendingmode", kBlendModes, 0);
  fillcolor_ = static_cast<uint32_t>(ReadInt(node, "fillcolor", 0));
}

void TImageWidget::DoSave(IHierStorage* node) {
  TResourceWidget::DoSave(node);
  SaveImageAttributes(node, resourceleft_, resourcetop_);
}

void TImageWidget::SaveImageAttributes(IHierStorage* node, int left, int top) {
  // Only positive origins are written; 0 is the default that loading falls back to.
  if (left > 0) WriteInt(node, "resourceleft", left, true);
  if (top > 0) WriteInt(node, "resourcetop", top, true);
  WriteEnum(node, "drawmode", kDrawModes, drawmode_);
  WriteEnum(node, "blendingmode", kBlendModes, blendingmode_);
  if (fillcolor_ != 0) WriteHex(node, "fillcolor", static_cast<int>(fillcolor_), true);
}

Ref<ISurface> TImageWidget::ImageSurface() const {
  // Only image resources give a surface; any other kind of resource, or none, gives null.
  Ref<IImageResource> image = Supports<IImageResource>(FindResource());
  return image ? image->GetSurface() : nullptr;
}

void TImageWidget::Draw(ISurface* surface, int x, int y) {
  // Nothing is drawn without a target or when the widget has no area.
  if (!surface || width_ <= 0 || height_ <= 0) return;
  Ref<ISurface> image = ImageSurface();
  if (!image) return;
  const TRect dest{x, y, x + width_, y + height_};
  // FillColor mode paints fillcolor_ through the image with normal blending. Otherwise the source
  // rectangle is copied with the chosen blend mode. Both paths use the widget's transparency
  // level.
  if (drawmode_ == FillColor)
    surface->FillColor(fillcolor_, image.get(), BlendMode::Normal, transparentLevel_, dest, SourceRect());
  else
    surface->Draw(image.get(), SourceRect(), static_cast<BlendMode>(blendingmode_), transparentLevel_, dest);
}

bool TImageWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!TResourceWidget::HitTest(point, ignoreVisibility)) return false;
  Ref<ISurface> image = ImageSurface();
  // Without an image, the box test alone decides the hit.
  if (!image) return true;
  // The point becomes an image coordinate: made relative to the widget's anchor (truncated toward
  // zero), then offset by the resource origin. Example: anchor 10.7, point 15 and resourceleft 32
  // give 15 + 32 - 10 = 37.
  const int px = point.x + resourceleft_ - static_cast<int>(std::trunc(anchorLeft_));
  const int py = point.y + resourcetop_ - static_cast<int>(std::trunc(anchorTop_));
  // Any alpha above 0 is solid.
  return image->GetPixel(px, py) > 0x00FFFFFFu;
}

// TBaseAnimationWidget

void TBaseAnimationWidget::Create() {
  TImageWidget::Create();
  // A newly created animation runs from its start delay.
  running_ = true;
  state_ = StartDelay;
}

void TBaseAnimationWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "loop") {
      loop_ = value.ToBool();
      // Turning loop on after the run has finished starts the run again from its start delay.
      // Turning it off changes nothing at once.
      if (loop_ && state_ == Finished) {
        state_ = StartDelay;
        running_ = true;
      }
      return;
    }
    if (name == "reverse") {
      reverse_ = value.ToBool();
      return;
    }
    if (name == "stoponfirst") {
      stoponfirst_ = value.ToBool();
      return;
    }
    if (name == "hide_on_end") {
      hideOnEnd_ = value.ToBool();
      return;
    }
    if (name == "framescount") {
      const int v = value.ToInt();
      // Counts of zero or less are ignored. The widget becomes one frame wide: resourcewidth 640
      // with 8 frames gives width 80.
      if (v > 0) {
        framescount_ = v;
        SetWidth(resourcewidth_ / v);
        RecomputeColumns();
      }
      return;
    }
    if (name == "startdelaytime") {
      startdelaytime_ = value.ToInt();
      return;
    }
    if (name == "cycledelaytime") {
      cycledelaytime_ = value.ToInt();
      return;
    }
    if (name == "resourcewidth") {
      resourcewidth_ = value.ToInt();
      RecomputeColumns();
      return;
    }
    if (name == "resourceheight") {
      resourceheight_ = value.ToInt();
      return;
    }
    if (name == "resourceleft" || name == "resourcetop") {
      const int v = value.ToInt();
      // Both arguments are grid-origin values. The coordinate not being set keeps sheetleft_ or
      // sheettop_, not the origin of the frame currently shown.
      SetResourceOrigin(name == "resourceleft" ? v : sheetleft_, name == "resourcetop" ? v : sheettop_);
      return;
    }
    // "playing" can only be read; setting it is accepted and does nothing.
    if (name == "playing") return;
  } catch (const std::exception& e) {
    LogSetPropertyError("TBaseAnimationWidget", name, e.what());
    return;
  }
  TImageWidget::SetPropertyValue(name, value);
}

Value TBaseAnimationWidget::GetPropertyValue(const std::string& name) {
  if (name == "loop") return Value(loop_);
  if (name == "reverse") return Value(reverse_);
  if (name == "stoponfirst") return Value(stoponfirst_);
  if (name == "hide_on_end") return Value(hideOnEnd_);
  if (name == "framescount") return Value(framescount_);
  if (name == "playing") return Value(state_ == Playing);
  return TImageWidget::GetPropertyValue(name);
}

void TBaseAnimationWidget::SetResourceOrigin(int left, int top) {
  // The attributes of an animation move the grid; the frame keeps its place
  // on it.
  sheetleft_ = left;
  sheettop_ = top;
  // Redisplaying the current frame makes the shown origin follow the moved grid.
  ShowSheetFrame(frame_);
}

void TBaseAnimationWidget::SetWidth(int width) {
  TImageWidget::SetWidth(width);
  RecomputeColumns();
}

void TBaseAnimationWidget::RecomputeColumns() {
  // A grid narrower than one frame still has one column: the frame position
  // divides by it.
  if (width_ > 0) columns_ = std::max(1, resourcewidth_ / width_);
  ShowSheetFrame(frame_);
}

void TBaseAnimationWidget::ShowSheetFrame(int f) {
  // A negative frame shows frame 0.
  f = std::max(0, f);
  const int cols = std::max(1, columns_);
  // Frames fill the grid row by row. With 8 columns, frame 10 is column 2 of row 1: left = 2 *
  // width + sheetleft_, top = height + sheettop_.
  const int left = width_ * (f % cols) + sheetleft_;
  const int top = height_ * (f / cols) + sheettop_;
  if (f != frame_) {
    frame_ = f;
    SetChanged(true);
  }
  // The shown origin is set even when the frame number is unchanged, because the grid origin or
  // the cell size may have moved.
  TImageWidget::SetResourceOrigin(left, top);
}

void TBaseAnimationWidget::Update(int dt) {
  TImageWidget::Update(dt);
  // Only a running animation advances. Finish stops it until Restart runs or loop is set again.
  if (running_) Step();
}

void TBaseAnimationWidget::Step() {
  switch (state_) {
    case StartDelay:
    case CycleDelay: {
      ShowDelayFrame();
      const int delay = state_ == StartDelay ? startdelaytime_ : cycledelaytime_;
      // Once the delay has passed, the time beyond it carries into playing. Example: delay 100 and
      // time 130 leave 30, which plays in the same update through the nested Step. A time of
      // exactly 100 leaves 0 and waits for the next update.
      if (currenttime_ >= delay) {
        state_ = Playing;
        if (delay > 0) currenttime_ %= delay;
        if (currenttime_ != 0) Step();
      }
      break;
    }
    case Playing: {
      const int total = TotalTime();
      // Nothing to play: the run is over at once, on its last picture.
      if (total <= 0 || !HasFrames()) {
        Finish(false);
        return;
      }
      // At or past the end, a run without loop finishes, passing stoponfirst_ to Finish. With
      // loop, the overflow carries into the cycle delay, and the frame at that time still shows
      // this update. Example: total 1000 and time 1250 leave 250.
      if (currenttime_ >= total) {
        if (!loop_) {
          Finish(stoponfirst_);
          return;
        }
        state_ = CycleDelay;
        currenttime_ %= total;
      }
      ShowTime(currenttime_);
      break;
    }
    default:
      break;
  }
}

void TBaseAnimationWidget::Finish(bool first) {
  running_ = false;
  state_ = Finished;
  ShowFinalFrame(first);
  // With hide_on_end, the widget is hidden once the run ends.
  if (hideOnEnd_) SetVisible(false);
}

void TBaseAnimationWidget::Restart() {
  running_ = true;
  state_ = StartDelay;
  TImageWidget::Restart();
}

void TBaseAnimationWidget::DoLoad(IHierStorage* node) {
  TImageWidget::DoLoad(node);
  try {
    // The loaded origin is taken as the grid origin. RecomputeColumns below then overwrites
    // resourceleft_ and resourcetop_ with the cell of frame 0.
    sheetleft_ = resourceleft_;
    sheettop_ = resourcetop_;
    loop_ = ReadBool(node, "loop", false);
    framescount_ = ReadInt(node, "framescount", 0);
    resourceheight_ = ReadInt(node, "resourceheight", 0);
    resourcewidth_ = ReadInt(node, "resourcewidth", 0);
    startdelaytime_ = ReadInt(node, "startdelaytime", 0);
    cycledelaytime_ = ReadInt(node, "cycledelaytime", 0);
    stoponfirst_ = ReadBool(node, "stoponfirst", false);
    hideOnEnd_ = ReadBool(node, "hide_on_end", false);
    reverse_ = ReadBool(node, "reverse", false);
  } catch (const std::exception& e) {
    WriteLog("TBaseAnimationWidget.Load: (" + name_ + ") Err = " + e.what());
  }
  running_ = true;
  state_ = StartDelay;
  frame_ = 0;
  // frame_ is set to 0 first, so this shows frame 0 at the grid origin with the loaded sizes.
  RecomputeColumns();
}

void TBaseAnimationWidget::DoSave(IHierStorage* node) {
  // This calls past TImageWidget::DoSave, so that SaveImageAttributes writes the grid origin
  // rather than the shown frame's origin.
  TResourceWidget::DoSave(node);
  SaveImageAttributes(node, sheetleft_, sheettop_);
  WriteInt(node, "framescount", framescount_, true);
  WriteInt(node, "resourcewidth", resourcewidth_, true);
  WriteInt(node, "resourceheight", resourceheight_, true);
  if (startdelaytime_ != 0) WriteInt(node, "startdelaytime", startdelaytime_, true);
  if (cycledelaytime_ != 0) WriteInt(node, "cycledelaytime", cycledelaytime_, true);
  if (loop_) WriteBool(node, "loop", true, true);
  if (stoponfirst_) WriteBool(node, "stoponfirst", true, true);
  if (hideOnEnd_) WriteBool(node, "hide_on_end", true, true);
  if (reverse_) WriteBool(node, "reverse", true, true);
}

// TAnimationWidget

void TAnimationWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "animationtime") {
      animationtime_ = value.ToInt();
      return;
    }
    if (name == "currentframe") {
      // The frame is clamped to the frame range, and the clock is set to that frame's start.
      // Example: 10 frames over 1000 ms and frame 3 give 300 ms. The 64-bit product keeps large
      // times from overflowing.
      const int f = std::clamp(value.ToInt(), 0, std::max(0, framescount_ - 1));
      ShowFrame(f);
      currenttime_ = framescount_ > 0 ? static_cast<int>(int64_t(f) * animationtime_ / framescount_) : 0;
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TBaseAnimationWidget", name, e.what());
    return;
  }
  TBaseAnimationWidget::SetPropertyValue(name, value);
}

Value TAnimationWidget::GetPropertyValue(const std::string& name) {
  if (name == "animationtime") return Value(animationtime_);
  if (name == "currentframe") return Value(frame_);
  return TBaseAnimationWidget::GetPropertyValue(name);
}

int TAnimationWidget::TotalTime() const { return animationtime_; }

void TAnimationWidget::ShowTime(int t) {
  if (animationtime_ <= 0) return;
  // Frames are evenly spaced in time. Example: 10 frames over 1000 ms at t 250 give 2500 / 1000 =
  // frame 2.
  ShowFrame(static_cast<int>(int64_t(framescount_) * t / animationtime_));
}

void TAnimationWidget::ShowFrame(int f) {
  // With reverse, frame f shows grid cell framescount_ - 1 - f, so of 10 frames, frame 0 shows
  // cell 9.
  if (framescount_ > 0) f = std::clamp(f, 0, framescount_ - 1);
  ShowSheetFrame(reverse_ ? std::max(0, framescount_ - f - 1) : f);
}

void TAnimationWidget::DoLoad(IHierStorage* node) {
  TBaseAnimationWidget::DoLoad(node);
  try {
    animationtime_ = ReadInt(node, "animationtime", 0);
  } catch (const std::exception& e) {
    WriteLog("TBaseAnimationWidget.Load: (" + name_ + ") Err = " + e.what());
  }
  // Shows the first frame, or the last cell when reversed, once the duration is known.
  ShowFrame(0);
}

void TAnimationWidget::DoSave(IHierStorage* node) {
  TBaseAnimationWidget::DoSave(node);
  WriteInt(node, "animationtime", animationtime_, true);
}

// TSequenceAnimationWidget

void TSequenceAnimationWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "currentframe") {
      const int p = value.ToInt();
      // A position outside the frame list throws and is logged, and the shown frame stays.
      if (p < 0 || p >= static_cast<int>(frames_.size())) throw ValueError("no such list position");
      ShowPosition(p);
      return;
    }
    // default_duration can only be read; setting it does nothing.
    if (name == "default_duration") return;
  } catch (const std::exception& e) {
    LogSetPropertyError("TBaseAnimationWidget", name, e.what());
    return;
  }
  TBaseAnimationWidget::SetPropertyValue(name, value);
}

Value TSequenceAnimationWidget::GetPropertyValue(const std::string& name) {
  if (name == "currentframe") return Value(sequenceindex_);
  if (name == "default_duration") return Value(defaultDuration_);
  // Here animationtime is the sum of the frame durations, computed by LoadFrames.
  if (name == "animationtime") return Value(animationtime_);
  return TBaseAnimationWidget::GetPropertyValue(name);
}

void TSequenceAnimationWidget::SetOwner(IWidgetOwner* owner) {
  TBaseAnimationWidget::SetOwner(owner);
  ShowPosition(PositionFor(0));
}

int TSequenceAnimationWidget::PositionFor(int t) const {
  const int n = static_cast<int>(frames_.size());
  // An empty list gives -1, which ShowPosition ignores.
  if (n == 0) return -1;
  const int total = animationtime_;
  // The ends are fixed so that a run starts on its first entry and ends on
  // its last whatever the durations are.
  if (t == 0) return reverse_ ? n - 1 : 0;
  if (t == total - 1) return reverse_ ? 0 : n - 1;
  // Entries are walked in play order (backwards when reversed), each covering sum..sum + d. A time
  // on a boundary goes to the earlier entry. Example: durations 100 and 200 at t 150 give entry 1.
  int64_t sum = 0;
  for (int i = 0; i < n; ++i) {
    const int p = reverse_ ? n - 1 - i : i;
    const int64_t d = frames_[p].duration;
    if (sum <= t && t <= sum + d) return p;
    sum += d;
  }
  // A time past every entry falls to the last entry in play order.
  return reverse_ ? 0 : n - 1;
}

void TSequenceAnimationWidget::ShowPosition(int p) {
  if (p < 0 || p >= static_cast<int>(frames_.size())) return;
  if (p != sequenceindex_) {
    sequenceindex_ = p;
    SetChanged(true);
  }
  // The entry's sub-image index picks the grid cell to show.
  ShowSheetFrame(frames_[p].subimageIndex);
}

void TSequenceAnimationWidget::DoLoad(IHierStorage* node) {
  TBaseAnimationWidget::DoLoad(node);
  try {
    defaultDuration_ = ReadInt(node, "default_duration", 0);
  } catch (const std::exception& e) {
    WriteLog("TSequenceAnimationWidget.Load: (" + name_ + ") Err = " + e.what());
  }
  LoadFrames(node);
  // Resetting to -1 makes the following ShowPosition mark the widget as changed.
  sequenceindex_ = -1;
  ShowPosition(PositionFor(0));
}

void TSequenceAnimationWidget::LoadFrames(IHierStorage* node) {
  frames_.clear();
  animationtime_ = 0;
  try {
    const int count = node->GetChildCount("frame");
    for (int i = 0; i < count; ++i) {
      Ref<IHierStorage> child = node->GetChild("frame", i);
      if (!child) continue;
      TFrame frame;
      frame.subimageIndex = ReadInt(child.get(), "subimage_index", 0);
      // A frame without its own duration takes default_duration, which is why that value is read
      // before the frames.
      frame.duration = ReadInt(child.get(), "duration", defaultDuration_);
      frames_.push_back(frame);
      // A sum past the int range would wrap: it stops growing instead.
      animationtime_ = static_cast<int>(std::clamp<int64_t>(int64_t(animationtime_) + frame.duration,
                                                            std::numeric_limits<int>::min(),
                                                            std::numeric_limits<int>::max()));
    }
  } catch (const std::exception& e) {
    // An error ends the list there; the frames read before it and their summed time stay.
    WriteLog("TSequenceAnimationWidget.LoadFrames: (" + name_ + ") Err = " + e.what());
  }
}

void TSequenceAnimationWidget::DoSave(IHierStorage* node) {
  TBaseAnimationWidget::DoSave(node);
  WriteInt(node, "default_duration", defaultDuration_, true);
  for (const TFrame& frame : frames_) {
    Ref<IHierStorage> child = node->AddChild("frame");
    if (!child) continue;
    WriteInt(child.get(), "subimage_index", frame.subimageIndex, true);
    // Only durations that differ from the default are written; loading restores the others from
    // default_duration.
    if (frame.duration != defaultDuration_) WriteInt(child.get(), "duration", frame.duration, true);
  }
}

// TBlinkWidget

void TBlinkWidget::Create() {
  TImageWidget::Create();
  running_ = true;
  // A created blink runs from its start delay, using the animation widget's state names.
  state_ = TBaseAnimationWidget::StartDelay;
}

void TBlinkWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // Each of these integer properties is stored as given, without a range check.
    int* field = nullptr;
    if (name == "firstperiod") field = &firstperiod_;
    if (name == "secondperiod") field = &secondperiod_;
    if (name == "start_transparentlevel") field = &startLevel_;
    if (name == "peak_transparentlevel") field = &peakLevel_;
    if (name == "end_transparentlevel") field = &endLevel_;
    if (name == "startdelaytime") field = &startdelaytime_;
    if (name == "cycledelaytime") field = &cycledelaytime_;
    if (field) {
      *field = value.ToInt();
      return;
    }
    if (name == "loop") {
      loop_ = value.ToBool();
      // As for animations, turning loop on after the pulse has finished starts it again from its
      // start delay.
      if (loop_ && state_ == TBaseAnimationWidget::Finished) {
        state_ = TBaseAnimationWidget::StartDelay;
        running_ = true;
      }
      return;
    }
    if (name == "stoponfirst") {
      stoponfirst_ = value.ToBool();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TBlinkWidget", name, e.what());
    return;
  }
  TImageWidget::SetPropertyValue(name, value);
}

Value TBlinkWidget::GetPropertyValue(const std::string& name) {
  if (name == "firstperiod") return Value(firstperiod_);
  if (name == "secondperiod") return Value(secondperiod_);
  if (name == "start_transparentlevel") return Value(startLevel_);
  if (name == "peak_transparentlevel") return Value(peakLevel_);
  if (name == "end_transparentlevel") return Value(endLevel_);
  if (name == "startdelaytime") return Value(startdelaytime_);
  if (name == "cycledelaytime") return Value(cycledelaytime_);
  if (name == "loop") return Value(loop_);
  if (name == "stoponfirst") return Value(stoponfirst_);
  if (name == "loops_count") return Value(loopsCount_);
  return TImageWidget::GetPropertyValue(name);
}

void TBlinkWidget::Update(int dt) {
  TImageWidget::Update(dt);
  if (running_) Step();
}

void TBlinkWidget::Step() {
  using S = TBaseAnimationWidget::State;
  switch (state_) {
    case S::StartDelay:
    case S::CycleDelay: {
      const int delay = state_ == S::StartDelay ? startdelaytime_ : cycledelaytime_;
      // The delay handling matches the animation's: the time past the delay carries over, and a
      // remainder plays in the same update.
      if (currenttime_ >= delay) {
        state_ = S::Playing;
        if (delay > 0) currenttime_ %= delay;
        if (currenttime_ != 0) Step();
      }
      break;
    }
    case S::Playing: {
      const int period = firstperiod_ + secondperiod_;
      // A pulse without length is over at once, at its end level.
      if (period <= 0) {
        Finish(false);
        return;
      }
      if (currenttime_ >= period) {
        if (!loop_) {
          Finish(stoponfirst_);
          return;
        }
        state_ = S::CycleDelay;
        currenttime_ %= period;
        // loops_count limits the cycles while looping. With 3, the third wrap finishes the pulse
        // and marks the widget dead; 0 means no limit.
        if (loopsLeft_ > 0 && --loopsLeft_ == 0) {
          Finish(stoponfirst_);
          SetDead(true);
          return;
        }
      }
      const int t = currenttime_;
      int level;
      // Two linear ramps: start to peak over firstperiod, then peak to end over secondperiod.
      // Example: start 0, peak 255, firstperiod 500 and t 250 give 127. When both periods fail,
      // the end level is used.
      if (t < firstperiod_ && firstperiod_ > 0)
        level = startLevel_ + static_cast<int>(int64_t(peakLevel_ - startLevel_) * t / firstperiod_);
      else if (secondperiod_ > 0)
        level = peakLevel_ +
                static_cast<int>(int64_t(endLevel_ - peakLevel_) * (t - firstperiod_) / secondperiod_);
      else
        level = endLevel_;
      // Only the low byte is kept, so a level of 256 becomes 0.
      SetTransparentLevel(level & 0xFF);
      break;
    }
    default:
      break;
  }
}

void TBlinkWidget::Finish(bool first) {
  running_ = false;
  state_ = TBaseAnimationWidget::Finished;
  // A finished pulse rests at its start level when first is set, otherwise at its end level.
  SetTransparentLevel((first ? startLevel_ : endLevel_) & 0xFF);
}

void TBlinkWidget::Restart() {
  running_ = true;
  state_ = TBaseAnimationWidget::StartDelay;
  loopsLeft_ = loopsCount_;
  TImageWidget::Restart();
}

void TBlinkWidget::DoLoad(IHierStorage* node) {
  TImageWidget::DoLoad(node);
  try {
    loopsCount_ = ReadInt(node, "loops_count", 0);
    loop_ = ReadBool(node, "loop", false);
    // Missing values default in a chain: secondperiod to firstperiod, and the end level to the
    // start level. DoSave leaves out any value equal to its default.
    firstperiod_ = ReadInt(node, "firstperiod", 1);
    secondperiod_ = ReadInt(node, "secondperiod", firstperiod_);
    startLevel_ = ReadInt(node, "start_transparentlevel", 0);
    peakLevel_ = ReadInt(node, "peak_transparentlevel", 0);
    endLevel_ = ReadInt(node, "end_transparentlevel", startLevel_);
    startdelaytime_ = ReadInt(node, "startdelaytime", 0);
    cycledelaytime_ = ReadInt(node, "cycledelaytime", 0);
    stoponfirst_ = ReadBool(node, "stoponfirst", false);
  } catch (const std::exception& e) {
    WriteLog("TBlinkWidget.Load: (" + name_ + ") Err = " + e.what());
  }
  // Each load refills the loop budget and starts the pulse from its start delay.
  loopsLeft_ = loopsCount_;
  running_ = true;
  state_ = TBaseAnimationWidget::StartDelay;
}

void TBlinkWidget::DoSave(IHierStorage* node) {
  TImageWidget::DoSave(node);
  if (loop_) WriteBool(node, "loop", true, true);
  if (loopsCount_ != 0) WriteInt(node, "loops_count", loopsCount_, true);
  if (firstperiod_ != 1) WriteInt(node, "firstperiod", firstperiod_, true);
  if (secondperiod_ != firstperiod_) WriteInt(node, "secondperiod", secondperiod_, true);
  WriteInt(node, "start_transparentlevel", startLevel_, true);
  WriteInt(node, "peak_transparentlevel", peakLevel_, true);
  if (endLevel_ != startLevel_) WriteInt(node, "end_transparentlevel", endLevel_, true);
  if (startdelaytime_ != 0) WriteInt(node, "startdelaytime", startdelaytime_, true);
  if (cycledelaytime_ != 0) WriteInt(node, "cycledelaytime", cycledelaytime_, true);
  if (stoponfirst_) WriteBool(node, "stoponfirst", true, true);
}

// TSoundWidget

void TSoundWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "pan") {
      // Pan and the delays are held by the named sound; when there is no such sound, the setting
      // is dropped.
      if (Ref<ISound> sound = GetSound(soundname_)) sound->SetPan(value.ToInt());
      return;
    }
    if (name == "startdelaytime" || name == "cycledelaytime") {
      const int v = value.ToInt();
      if (Ref<ISound> sound = GetSound(soundname_)) {
        if (name == "startdelaytime") {
          sound->SetStartDelayMin(v);
          // A single delay value sets both ends of the sound's minimum and maximum range.
          sound->SetStartDelayMax(v);
        } else {
          sound->SetCycleDelayMin(v);
          sound->SetCycleDelayMax(v);
        }
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TSoundWidget", name, e.what());
    return;
  }
  TAbstractWidget::SetPropertyValue(name, value);
}

Value TSoundWidget::GetPropertyValue(const std::string& name) {
  if (name == "pan" || name == "startdelaytime" || name == "cycledelaytime") {
    Ref<ISound> sound = GetSound(soundname_);
    // Without the sound these read as 0, and each delay reports its minimum.
    if (!sound) return Value(0);
    if (name == "pan") return Value(sound->GetPan());
    return Value(name == "startdelaytime" ? sound->GetStartDelayMin() : sound->GetCycleDelayMin());
  }
  if (name == "resourcename" || name == "soundname") return Value(soundname_);
  return TAbstractWidget::GetPropertyValue(name);
}

void TSoundWidget::DoLoad(IHierStorage* node) {
  TAbstractWidget::DoLoad(node);
  // resourcename, when present, overrides sound_effect_name, which itself defaults to "sound".
  soundname_ = ReadString(node, "sound_effect_name", "sound");
  soundname_ = ReadString(node, "resourcename", soundname_);
  const std::string guid = ReadString(node, "sound_object_guid", "");
  Ref<ISound> sound = GetSound(soundname_);
  // When no sound has that name and the name is not the default, the widget makes its own sound in
  // its own collection. It is loaded through the global overlay for a guid, or plays the named
  // resource. The widget then refers to it by the name "sound".
  if (!sound && soundname_ != "sound") {
    if (!sounds_) sounds_ = CreateWithParams<TSoundCollection>();
    Ref<TSound> own = CreateWithParams<TSound>();
    if (!guid.empty()) {
      Ref<IHierStorage> view = ApplyGlobalOverlay(guid, node);
      // When the overlay gives no view, the node itself is loaded.
      own->Load(view ? view.get() : node);
    } else {
      // The widget names a sound resource directly: the new sound plays it.
      own->SetResourceName(soundname_);
    }
    own->SetName("sound");
    own->SetObjectGuid(guid);
    sounds_->AddSound(Ref<ISound>(own.get()));
    sound = Ref<ISound>(own.get());
    soundname_ = "sound";
  }
  // Per-widget overrides apply only when no guid is given. Values mark their own absence: loop
  // must be "yes" or "no", and a pan below -100 or a negative delay is ignored.
  if (sound && guid.empty()) {
    const std::string loop = ReadString(node, "loop", "");
    if (loop == "yes" || loop == "no") sound->SetLoop(loop == "yes");
    const int pan = ReadInt(node, "pan", -101);
    if (pan >= -100) sound->SetPan(pan);
    const int start = ReadInt(node, "startdelaytime", -1);
    if (start >= 0) {
      sound->SetStartDelayMin(start);
      sound->SetStartDelayMax(start);
    }
    const int cycle = ReadInt(node, "cycledelaytime", -1);
    if (cycle >= 0) {
      sound->SetCycleDelayMin(cycle);
      sound->SetCycleDelayMax(cycle);
    }
  }
  // A widget loaded while not paused plays on its next Update.
  pending_ = !paused_;
}

void TSoundWidget::DoSave(IHierStorage* node) {
  TAbstractWidget::DoSave(node);
  WriteString(node, "resourcename", soundname_, true);
}

void TSoundWidget::Update(int dt) {
  TAbstractWidget::Update(dt);
  if (!pending_) return;
  // The flag is cleared before playing, so each load or restart plays the sound once.
  pending_ = false;
  PlaySound(soundname_, false, 0, 0);
}

void TSoundWidget::Restart() {
  TAbstractWidget::Restart();
  pending_ = true;
}

void TSoundWidget::SetPaused(bool paused) {
  if (paused == paused_) return;
  if (paused) {
    // Pausing also stops the sound. Unpausing goes through Restart, which plays the sound again on
    // the next Update.
    Pause();
    StopSound(soundname_);
  } else {
    Restart();
  }
}

}  // namespace kalio
