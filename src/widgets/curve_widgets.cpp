/*
 * Draws a path function by stamping an image of the first child, the brush, at each path step into
 * a private canvas, which is then blitted in one piece. DoLoad and SetOwner prepare the path,
 * count its steps (path length divided by draw_shift_) and request a redraw. When stepping, Update
 * advances currentT_ toward drawing a fraction of those steps. Setting redraw_ makes the next
 * CurveRect recompute the cached box and the next Render rebuild the canvas. Draw and HitTest both
 * call Render first, so the canvas is always current when it is read. The brush child itself is
 * never drawn in place.
 */
#include "widgets/curve_widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/antialiaser.h"
#include "framework/storage_values.h"
#include "widgets/transform_math.h"

namespace kalio {

void TCurveWidget::Create() {
  TGroupWidget::Create();
  timetolive_ = 100000;
}

void TCurveWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "fillcolor") {
      // The value is cut to 32 bits, so an ARGB colour written as a signed or wide number keeps
      // its low four bytes.
      const uint32_t colour = static_cast<uint32_t>(value.ToInt64());
      if (colour != fillcolor_) {
        fillcolor_ = colour;
        RequestRedraw();
      }
      return;
    }
    if (name == "drawmode") {
      const int mode = value.ToString() == "copyrect" ? CopyRect : FillColor;
      if (mode != drawmode_) {
        drawmode_ = mode;
        RequestRedraw();
      }
      return;
    }
    if (name == "stepping_direction") {
      const int direction = value.ToInt();
      // Any value other than 1 or -1 gives 0, which makes StepsForProgress draw no steps.
      stepping_direction_ = direction == 1 || direction == -1 ? direction : 0;
      return;
    }
    if (name == "currentT") {
      // Setting the progress directly recomputes the drawn steps. A redraw is requested only when
      // the step count changes.
      currentT_ = FiniteDouble(value);
      if (const int steps = StepsForProgress(); steps != drawsteps_) {
        drawsteps_ = steps;
        RequestRedraw();
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TCurveWidget", name, e.what());
    return;
  }
  TGroupWidget::SetPropertyValue(name, value);
}

Value TCurveWidget::GetPropertyValue(const std::string& name) {
  // The colour is read back as a signed 32-bit value, so 0xFFFFFFFF reads as -1, matching the
  // DoLoad default.
  if (name == "fillcolor") return Value(static_cast<int32_t>(fillcolor_));
  if (name == "drawmode") return Value(drawmode_);
  if (name == "state") return Value(state_);
  if (name == "currentT") return Value(currentT_);
  return TGroupWidget::GetPropertyValue(name);
}

void TCurveWidget::ClearContent() {
  TGroupWidget::ClearContent();
  if (path_) path_->Unbind();
  path_.reset();
  brushwidget_.reset();
}

void TCurveWidget::DoLoad(IHierStorage* node) {
  TGroupWidget::DoLoad(node);
  timetolive_ = ReadInt(node, "curve_time", 100000);
  draw_shift_ = ReadFloat(node, "draw_shift", 1);
  smooth_ = ReadBool(node, "smooth", true);
  stepping_ = ReadBool(node, "stepping", false);
  drawtime_ = ReadInt(node, "drawtime", 1000);
  drawmode_ = ReadEnum(node, "drawmode", kDrawModes, FillColor);
  blendingmode_ = ReadEnum(node, "blendingmode", kBlendModes, 0);
  // The default -1 becomes 0xFFFFFFFF.
  fillcolor_ = static_cast<uint32_t>(ReadInt(node, "fillcolor", -1));
  if (path_) path_->Unbind();
  path_.reset();
  if (node->GetChildCount("function") > 0) {
    Ref<TAbstractObject> object = CreateObjectFromChild(node, "function", 0);
    // A "function" child that does not implement IPathFunction leaves path_ null, and the widget
    // then draws nothing.
    path_ = Ref<IPathFunction>(dynamic_cast<IPathFunction*>(object.get()));
  }
  // A curve that is not stepping is finished at once. A stepping one starts unfinished.
  state_ = !stepping_;
  RequestRedraw();
}

void TCurveWidget::DoSave(IHierStorage* node) {
  TGroupWidget::DoSave(node);
  WriteInt(node, "curve_time", timetolive_, true);
  WriteFloat(node, "draw_shift", draw_shift_, true);
  WriteBool(node, "smooth", smooth_, true);
  WriteBool(node, "stepping", stepping_, true);
  WriteInt(node, "drawtime", drawtime_, true);
  WriteEnum(node, "drawmode", kDrawModes, drawmode_);
  WriteEnum(node, "blendingmode", kBlendModes, blendingmode_);
  WriteHex(node, "fillcolor", static_cast<int>(fillcolor_), true);
  if (path_) SaveObjectChild(path_.get(), node, "function");
}

// ---- The path ----

bool TCurveWidget::Drawable() const { return path_ && draw_shift_ != 0 && std::isfinite(draw_shift_); }

int TCurveWidget::CountSteps() {
  if (!Drawable()) return 0;
  const double steps = path_->GetLength() / draw_shift_;
  if (!std::isfinite(steps) || steps <= 0) return 0;
  // For a path 250 long with draw_shift 2, this gives 125 steps. A 10,000,000-long path with
  // draw_shift 0.5 is held at 100000.
  return RoundInt(std::min<double>(steps, kMaxSteps));
}

void TCurveWidget::ResetPath() {
  if (!path_) return;
  if (!path_->IsBound()) path_->Bind(nullptr);
  path_->Prepare();
  totalsteps_ = CountSteps();
  // Without stepping, every step is drawn. A stepping curve keeps its progress-based count.
  if (!stepping_) drawsteps_ = totalsteps_;
}

void TCurveWidget::SetOwner(IWidgetOwner* owner) {
  TGroupWidget::SetOwner(owner);
  if (!owner) return;
  ResetPath();
  TWidgetCollection* children = GetChildren();
  // The first child is the brush, and others are ignored. With no children, brushwidget_ stays
  // null and Render makes no canvas.
  brushwidget_ = children && children->WidgetCount() > 0 ? Ref<IWidget>(children->WidgetAt(0)) : nullptr;
  if (IEngine* engine = owner->GetEngine()) {
    screenWidth_ = static_cast<int>(engine->GetParam("ScreenWidth").AsInt(0));
    screenHeight_ = static_cast<int>(engine->GetParam("ScreenHeight").AsInt(0));
  }
  // Attaching always restarts a stepping curve forward.
  stepping_direction_ = 1;
  state_ = !stepping_;
  RequestRedraw();
}

void TCurveWidget::Detach() {
  if (path_) path_->Unbind();
  TGroupWidget::Detach();
}

void TCurveWidget::RequestRedraw() {
  redraw_ = true;
  SetChanged(true);
  geometrychanged_ = true;
}

int TCurveWidget::StepsForProgress() const {
  // Forward, the fraction is capped at 1. With 125 total steps and currentT_ 0.4, this gives 50.
  if (stepping_direction_ == 1) return RoundInt(totalsteps_ * std::min(1.0, currentT_));
  // Backward, the fraction is only floored at 0. Render later limits drawsteps_ to totalsteps_.
  if (stepping_direction_ == -1) return RoundInt(totalsteps_ * std::max(0.0, currentT_));
  return 0;
}

void TCurveWidget::Update(int dt) {
  TGroupWidget::Update(dt);
  if (!stepping_ || drawtime_ <= 0) return;
  // The finished flag uses currentT_ from before this frame's advance, so it turns true on the
  // frame after the progress leaves 0..1.
  state_ = currentT_ < 0 || currentT_ > 1;
  // The advance per frame is at most a full sweep. With dt 16 and drawtime 1000, currentT_ moves
  // by 0.016 in the current direction.
  currentT_ += std::min(1.0, double(dt) / drawtime_) * stepping_direction_;
  if (const int steps = StepsForProgress(); steps != drawsteps_) {
    drawsteps_ = steps;
    RequestRedraw();
  }
  // Its time to live does not end a curve that is still drawing.
  if (dead_ && !state_) dead_ = false;
}

// ---- Geometry and drawing ----

TRect TCurveWidget::CurveRect() {
  // The cached box is returned unless a redraw is pending, so it changes only when the curve is
  // redrawn.
  if (!redraw_ || !Drawable()) return rect_;
  const TPathBounds b = path_->GetBounds();
  int bw = 0, bh = 0, ax = 0, ay = 0;
  if (brushwidget_) {
    const TRect r = brushwidget_->GetRect();
    bw = r.Width();
    bh = r.Height();
    ax = RoundInt(brushwidget_->GetAnchorLeft());
    ay = RoundInt(brushwidget_->GetAnchorTop());
  }
  // Room for the brush on every side, wherever its anchor puts it.
  TRect r{b.left - bw - 1 + std::min(0, ax), b.top - bh - 1 + std::min(0, ay),
          b.right + bw + 1 + std::max(0, ax), b.bottom + bh + 1 + std::max(0, ay)};
  if (screenWidth_ > 0 && screenHeight_ > 0) {
    // The screen in this widget's coordinates.
    const TPoint parent = ScreenToParent(TPoint{0, 0});
    const int ox = RoundInt(anchorLeft_) - parent.x, oy = RoundInt(anchorTop_) - parent.y;
    r = Intersect(r, TRect{-ox, -oy, screenWidth_ - ox, screenHeight_ - oy});
  }
  // Each side is capped at 4096 pixels, measured from the top-left corner that is kept.
  r.right = std::min(r.right, r.left + kMaxCanvasSide);
  r.bottom = std::min(r.bottom, r.top + kMaxCanvasSide);
  rect_ = r.IsEmpty() ? TRect{} : r;
  return rect_;
}

double TCurveWidget::GetLeft() { return anchorLeft_ + CurveRect().left; }
double TCurveWidget::GetTop() { return anchorTop_ + CurveRect().top; }
int TCurveWidget::GetWidth() { return CurveRect().Width(); }
int TCurveWidget::GetHeight() { return CurveRect().Height(); }

void TCurveWidget::Stamp(int x, int y, int opacity) {
  const int w = brush_->GetWidth(), h = brush_->GetHeight();
  const TRect dest{x, y, x + w, y + h};
  const TRect source{0, 0, w, h};
  const auto mode = static_cast<BlendMode>(blendingmode_);
  if (drawmode_ == CopyRect)
    canvas_->Draw(brush_.get(), source, mode, opacity, dest);
  else
    canvas_->FillColor(fillcolor_, brush_.get(), mode, opacity, dest, source);
}

void TCurveWidget::Render() {
  if (!redraw_ || !Drawable()) return;
  const TRect r = CurveRect();
  // The flag is cleared before the empty-box exit, so an off-screen curve is not recomputed each
  // frame until something requests a redraw.
  redraw_ = false;
  if (r.IsEmpty()) return;
  if (!canvas_) {
    IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
    canvas_ = engine ? engine->CreateSurface() : nullptr;
    // Without an engine surface, a plain in-memory surface is used.
    if (!canvas_) canvas_ = Ref<ISurface>(MakeRef<TSurface>().get());
    canvas_->SetHasAlpha(true);
  }
  // The canvas only grows: a shorter curve uses its corner.
  if (canvas_->GetWidth() < r.Width() || canvas_->GetHeight() < r.Height()) {
    if (!canvas_->SetSize(std::max(canvas_->GetWidth(), r.Width()),
                          std::max(canvas_->GetHeight(), r.Height())))
      return;
  } else {
    canvas_->Clear();
  }
  // The brush picture is taken anew on each render, so changes to the brush widget show on the
  // next redraw.
  brush_ = brushwidget_ ? brushwidget_->CreateImage() : nullptr;
  if (!brush_) return;
  totalsteps_ = CountSteps();
  if (!stepping_) drawsteps_ = totalsteps_;
  drawsteps_ = std::min(drawsteps_, totalsteps_);
  // The path gets the step count in its "TotalTime" cell before any step is computed.
  path_->GetParamSpace()->SetValueByName(kTotalTimeCell, totalsteps_);
  const int bx = RoundInt(brushwidget_->GetAnchorLeft());
  const int by = RoundInt(brushwidget_->GetAnchorTop());
  if (smooth_) {
    // A one-pixel pen: each pixel near the path gets one stamp, as opaque
    // as the path covers it.
    TAntialiaser pen(1, 1.0f, [&](int px, int py, float coverage) {
      // Pen coordinates are relative to the canvas. The brush anchor is added so that each stamp
      // sits where the brush would be. Coverage 0.5 gives opacity 128.
      Stamp(px + bx, py + by, std::clamp(RoundInt(coverage * 255), 0, 255));
    });
    // The loop includes drawsteps_ itself, so n steps visit n + 1 points. Non-finite points are
    // skipped.
    for (int step = 0; step <= drawsteps_; ++step) {
      path_->SetStepAndCompute(step);
      const double x = path_->GetX() - r.left, y = path_->GetY() - r.top;
      if (std::isfinite(x) && std::isfinite(y)) pen.AddPoint(float(x), float(y));
    }
    pen.Flush();
    return;
  }
  for (int step = 0; step <= drawsteps_; ++step) {
    path_->SetStepAndCompute(step);
    const double x = path_->GetX(), y = path_->GetY();
    if (!std::isfinite(x) || !std::isfinite(y)) continue;
    // Unsmoothed stamps land on rounded path points and use the widget's own transparency as their
    // opacity.
    Stamp(RoundInt(x) - r.left + bx, RoundInt(y) - r.top + by, transparentLevel_);
  }
}

void TCurveWidget::Draw(ISurface* surface, int x, int y) {
  if (!surface || !Drawable()) return;
  Render();
  const TRect r = CurveRect();
  if (!canvas_ || r.IsEmpty()) return;
  // Only the corner of the canvas the size of the current box is copied, because the canvas may be
  // larger after an earlier, bigger curve.
  surface->Draw(canvas_.get(), TRect{0, 0, r.Width(), r.Height()}, BlendMode::Normal, transparentLevel_,
                TRect{x + r.left, y + r.top, x + r.right, y + r.bottom});
}

bool TCurveWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!TVisualWidget::HitTest(point, ignoreVisibility) || !Drawable()) return false;
  Render();
  if (!canvas_) return false;
  const TRect r = CurveRect();
  // The point is made relative to the canvas corner: the rounded anchor and the box's top-left are
  // both subtracted.
  const int cx = point.x - RoundInt(anchorLeft_) - r.left;
  const int cy = point.y - RoundInt(anchorTop_) - r.top;
  if (cx >= r.Width() || cy >= r.Height()) return false;
  // A point counts as a hit only where the canvas pixel's top (alpha) byte is non-zero.
  return (canvas_->GetPixel(cx, cy) >> 24) != 0;
}

void TCurveWidget::AddDirtyRects(bool forceOld, bool forceNew) {
  AddOwnDirtyRects(forceOld, forceNew);
  // The brush is never drawn in place; its clock still runs each frame.
  for (const Ref<IWidget>& child : widgets_->Snapshot()) child->SetUpdated(false);
}

}  // namespace kalio
