// Transform widgets: the common base, the sub-pixel move, the zoom and the
// rotations. The masking kinds are in transform_mask_widgets.cpp.
#include "widgets/transform_widgets.h"

#include <algorithm>
#include <cmath>

#include "framework/storage_values.h"
#include "platform/trace_log.h"
#include "widgets/transform_math.h"

namespace kalio {

// TTransformWidget

void TTransformWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "need_to_repaint") {
      // Setting it false only clears the flag; setting it true also marks the widget changed.
      needrepaint_ = value.ToBool();
      if (needrepaint_) SetChanged(true);
      return;
    }
    if (name == "widget") {
      TDecorateWidget::SetPropertyValue(name, value);
      // The caches and geometry follow the new decorated widget.
      MarkRepaint();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TTransformWidget", name, e.what());
    return;
  }
  TDecorateWidget::SetPropertyValue(name, value);
}

Value TTransformWidget::GetPropertyValue(const std::string& name) {
  if (name == "need_to_repaint") return Value(needrepaint_);
  return TDecorateWidget::GetPropertyValue(name);
}

void TTransformWidget::DoLoad(IHierStorage* node) {
  TDecorateWidget::DoLoad(node);
  blendingmode_ = ReadEnum(node, "blendingmode", kBlendModes, 0);
  // Any load makes the next PrepareCacheSurface render.
  needrepaint_ = true;
}

void TTransformWidget::DoSave(IHierStorage* node) {
  TDecorateWidget::DoSave(node);
  WriteEnum(node, "blendingmode", kBlendModes, blendingmode_);
}

// Unlike MarkRepaint, this does not flag the geometry as changed.
void TTransformWidget::Invalidate() {
  needrepaint_ = true;
  SetChanged(true);
}

void TTransformWidget::MarkRepaint() {
  SetChanged(true);
  geometrychanged_ = true;
  needrepaint_ = true;
}

int TTransformWidget::InnerWidth() { return widget_ ? widget_->GetRect().Width() : 0; }
int TTransformWidget::InnerHeight() { return widget_ ? widget_->GetRect().Height() : 0; }

Ref<ISurface> TTransformWidget::InnerImage() { return widget_ ? widget_->CreateImage() : nullptr; }

// The engine's surface when there is one, otherwise a plain TSurface, always with alpha, because
// transforms leave transparent pixels.
Ref<ISurface> TTransformWidget::NewSurface() {
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  Ref<ISurface> surface = engine ? engine->CreateSurface() : nullptr;
  if (!surface) surface = Ref<ISurface>(MakeRef<TSurface>().get());
  surface->SetHasAlpha(true);
  return surface;
}

int TTransformWidget::GetWidth() { return InnerWidth(); }
int TTransformWidget::GetHeight() { return InnerHeight(); }

TPoint TTransformWidget::DrawOffset() {
  TPoint offset{0, 0};
  GetDrawOffset(offset.x, offset.y);
  return offset;
}

TRect TTransformWidget::GetRect() {
  // Exactly the pixels Draw covers, so that dirty areas and the hit test's
  // box agree with the picture (the rotation's "left" may differ from the
  // drawn corner by the truncation of its radius and pivot).
  const TPoint o = DrawOffset();
  const int x = RoundHalfEven(anchorLeft_) + o.x;
  const int y = RoundHalfEven(anchorTop_) + o.y;
  // Negative sizes count as 0.
  return TRect{x, y, x + std::max(0, GetWidth()), y + std::max(0, GetHeight())};
}

void TTransformWidget::PrepareCacheSurface() {
  const int w = std::max(0, GetWidth());
  const int h = std::max(0, GetHeight());
  if (!cache_) {
    cache_ = NewSurface();
    needrepaint_ = true;
  }
  // A new size is refused above kMaxCachePixels or when SetSize fails. The cache is then left at 0
  // × 0, so Draw shows nothing, and the log entry is written once for each refused size.
  if (cache_->GetWidth() != w || cache_->GetHeight() != h) {
    if (int64_t(w) * h > kMaxCachePixels || !cache_->SetSize(w, h)) {
      cache_->SetSize(0, 0);
      if (w != refusedWidth_ || h != refusedHeight_) {
        refusedWidth_ = w;
        refusedHeight_ = h;
        WriteLog("TTransformWidget.PrepareCacheSurface: name=[" + name_ + "] Err = a cache of " +
                 std::to_string(w) + " x " + std::to_string(h) + " pixels is refused");
      }
      return;
    }
    needrepaint_ = true;
  }
  if (!needrepaint_ || w == 0 || h == 0) return;
  // The flag is cleared before Render, so anything Render marks schedules another pass. A Render
  // that throws is logged, and whatever it drew stays until the next mark.
  cache_->Clear();
  needrepaint_ = false;
  try {
    Render();
  } catch (const std::exception& e) {
    WriteLog("TTransformWidget.PrepareCacheSurface: name=[" + name_ + "] Err = " + e.what());
  }
}

void TTransformWidget::Draw(ISurface* surface, int x, int y) {
  if (!surface || !widget_) return;
  PrepareCacheSurface();
  const int w = cache_->GetWidth();
  const int h = cache_->GetHeight();
  if (w <= 0 || h <= 0) return;
  // Moves the target from the anchor to the cache's corner, as GetRect does.
  GetDrawOffset(x, y);
  surface->Draw(cache_.get(), TRect{0, 0, w, h}, BlendingMode(), transparentLevel_,
                TRect{x, y, x + w, y + h});
}

bool TTransformWidget::HitTest(TPoint point, bool ignoreVisibility) {
  if (!widget_ || !TVisualWidget::HitTest(point, ignoreVisibility)) return false;
  PrepareCacheSurface();
  // The anchor is rounded as Draw rounds it, so that the pixel tested is
  // the pixel shown even for a fractional anchor.
  const TPoint o = DrawOffset();
  const int cx = point.x - RoundHalfEven(anchorLeft_) - o.x;
  const int cy = point.y - RoundHalfEven(anchorTop_) - o.y;
  // Only pixels of the picture that are not fully transparent count as hits.
  return (cache_->GetPixel(cx, cy) >> 24) != 0;
}

void TTransformWidget::AddDirtyRects(bool forceOld, bool forceNew) {
  if (widget_) {
    // The decorated widget collects its own changes first; when it is dirty, this widget renders
    // again and reports only its own box.
    widget_->AddDirtyRects(false, false);
    if (widget_->IsDirty()) MarkRepaint();
  }
  AddOwnDirtyRects(forceOld, forceNew);
}

// Any dirty area reported here schedules a full render; the rectangle itself is not used.
void TTransformWidget::AddDirtyRect(const TRect&) { needrepaint_ = true; }

void TTransformWidget::Notify(int code, TAbstractObject* object) {
  TDecorateWidget::Notify(code, object);
  if (code != kNotifyDropCache) return;
  cache_.reset();
  needrepaint_ = true;
}

TPoint TTransformWidget::ScreenToLocal(TPoint point) {
  // Screen to this widget, then into cache coordinates, then through the subclass's inverse into
  // the decorated widget's coordinates.
  TPoint p = TDecorateWidget::ScreenToLocal(point);
  const TPoint o = DrawOffset();
  p.x -= o.x;
  p.y -= o.y;
  InverseTransform(p.x, p.y);
  return p;
}

// TSmoothMoveWidget

void TSmoothMoveWidget::Create() {
  TTransformWidget::Create();
  cachecount_ = CacheCountFor(samplingStep_);
}

// Steps per pixel, truncated: step 0.25 gives 4, 0.3 gives 3, and 0 gives no table.
int TSmoothMoveWidget::CacheCountFor(double step) { return step > 0 ? RoundInt(std::trunc(1 / step)) : 0; }

void TSmoothMoveWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "sampling_step") {
      SetSamplingStep(FiniteDouble(value));
      return;
    }
    if (name == "caching") {
      const bool caching = value.ToBool();
      if (caching != caching_) {
        caching_ = caching;
        DropSubPixelCache();
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TSmoothMoveWidget", name, e.what());
    return;
  }
  TTransformWidget::SetPropertyValue(name, value);
}

Value TSmoothMoveWidget::GetPropertyValue(const std::string& name) {
  if (name == "sampling_step") return Value(samplingStep_);
  if (name == "caching") return Value(caching_);
  // The full anchor with its fraction; anchorLeft_ holds only the integer part.
  if (name == "anchor_left") return Value(anchorLeft_ + fracx_);
  if (name == "anchor_top") return Value(anchorTop_ + fracy_);
  return TTransformWidget::GetPropertyValue(name);
}

void TSmoothMoveWidget::SetSamplingStep(double step) {
  // The same value returns early, so the table survives repeated sets.
  step = std::clamp(step, 0.0, 1.0);
  if (step == samplingStep_) return;
  samplingStep_ = step;
  cachecount_ = CacheCountFor(step);
  DropSubPixelCache();
  // The fractions already set are quantised anew.
  SetAnchorLeft(anchorLeft_ + fracx_);
  SetAnchorTop(anchorTop_ + fracy_);
}

void TSmoothMoveWidget::SplitAnchor(double value, double& anchor, double& frac) {
  // floor keeps the fraction positive for negative values: −1.3 becomes −2 and 0.7. With step
  // 0.25, 0.7 is then quantised down to 0.5.
  anchor = std::floor(value);
  frac = value - anchor;
  // A hair of tolerance: 0.3 in steps of 0.1 is three steps, not two.
  if (samplingStep_ > 0) frac = std::trunc(frac / samplingStep_ + 1e-9) * samplingStep_;
  // The tolerance can round a fraction up to a whole pixel; it is carried into the anchor.
  if (frac >= 1) {
    frac = 0;
    anchor += 1;
  }
}

void TSmoothMoveWidget::SetAnchorLeft(double value) {
  double anchor = 0, frac = 0;
  SplitAnchor(value, anchor, frac);
  // A whole-pixel move only changes the geometry; the cached picture is reused.
  if (anchor != anchorLeft_) {
    anchorLeft_ = anchor;
    geometrychanged_ = true;
  }
  if (frac != fracx_) {
    // Not MarkRepaint: that would empty the table of shifted pictures,
    // which exists for exactly this change.
    fracx_ = frac;
    needrepaint_ = true;
    geometrychanged_ = true;
  }
}

void TSmoothMoveWidget::SetAnchorTop(double value) {
  double anchor = 0, frac = 0;
  SplitAnchor(value, anchor, frac);
  if (anchor != anchorTop_) {
    anchorTop_ = anchor;
    geometrychanged_ = true;
  }
  if (frac != fracy_) {
    fracy_ = frac;
    needrepaint_ = true;
    geometrychanged_ = true;
  }
}

// One spare column and row, into which the sub-pixel shift can spill.
int TSmoothMoveWidget::GetWidth() { return widget_ ? InnerWidth() + 1 : 0; }
int TSmoothMoveWidget::GetHeight() { return widget_ ? InnerHeight() + 1 : 0; }

void TSmoothMoveWidget::MarkRepaint() {
  TTransformWidget::MarkRepaint();
  // A changed picture makes every shifted copy stale.
  DropSubPixelCache();
}

void TSmoothMoveWidget::Render() {
  if (!caching_ || cachecount_ <= 0) {
    if (Ref<ISurface> image = InnerImage()) cache_->DrawSubPixel(image.get(), fracx_, fracy_);
    return;
  }
  // The same tolerance as SplitAnchor, so a fraction maps to its own slot: 0.75 with step 0.25 is
  // slot 3.
  const int ix = static_cast<int>(std::trunc(fracx_ / samplingStep_ + 1e-9));
  const int iy = static_cast<int>(std::trunc(fracy_ / samplingStep_ + 1e-9));
  const int w = cache_->GetWidth();
  const int h = cache_->GetHeight();
  const TRect all{0, 0, w, h};
  // The list runs from the most recently used entry to the least recently used one.
  for (auto it = subpixelcache_.begin(); it != subpixelcache_.end(); ++it) {
    if (it->ix != ix || it->iy != iy) continue;
    if (it->picture->GetWidth() != w || it->picture->GetHeight() != h) {
      // Erasing invalidates it, so the loop ends and a fresh picture is made.
      subpixelcache_.erase(it);
      break;
    }
    subpixelcache_.splice(subpixelcache_.begin(), subpixelcache_, it);
    cache_->Draw(it->picture.get(), all, BlendMode::BltFast, 255, all);
    return;
  }
  Ref<ISurface> image = InnerImage();
  if (!image) return;
  const int64_t pixels = int64_t(w) * h;
  // A picture larger than the whole budget is drawn directly and never stored.
  if (pixels > kMaxSubPixelCachePixels) {
    cache_->DrawSubPixel(image.get(), fracx_, fracy_);
    return;
  }
  Ref<ISurface> picture = NewSurface();
  if (!picture->SetSize(w, h)) return;
  picture->DrawSubPixel(image.get(), fracx_, fracy_);
  subpixelcache_.push_front(SubPixelEntry{ix, iy, picture});
  // Eviction starts from the least recently used end. The new picture is drawn from its local
  // reference, whatever stays in the table.
  while (static_cast<int>(subpixelcache_.size()) > kMaxSubPixelEntries ||
         static_cast<int64_t>(subpixelcache_.size()) * pixels > kMaxSubPixelCachePixels)
    subpixelcache_.pop_back();
  cache_->Draw(picture.get(), all, BlendMode::BltFast, 255, all);
}

void TSmoothMoveWidget::DoLoad(IHierStorage* node) {
  TTransformWidget::DoLoad(node);
  // An impossible step, so SetSamplingStep cannot return early and always recomputes cachecount_.
  samplingStep_ = -1;
  fracx_ = fracy_ = 0;
  const double left = anchorLeft_;
  const double top = anchorTop_;
  // The anchors from the base load are set again through the split, so their fractions end up in
  // fracx_ and fracy_.
  anchorLeft_ = anchorTop_ = 0;
  // The step first: it quantises the anchors applied after it.
  SetSamplingStep(ReadFloat(node, "sampling_step", 0.25));
  caching_ = ReadBool(node, "caching", false);
  SetAnchorLeft(left);
  SetAnchorTop(top);
  // The table is emptied after every setting is in place.
  DropSubPixelCache();
}

void TSmoothMoveWidget::DoSave(IHierStorage* node) {
  TTransformWidget::DoSave(node);
  // The anchors with their fractions: the plain save wrote the integer
  // parts only.
  if (anchorLeft_ + fracx_ != 0 || anchorTop_ + fracy_ != 0) {
    WriteFloat(node, "anchor_left", anchorLeft_ + fracx_, true);
    WriteFloat(node, "anchor_top", anchorTop_ + fracy_, true);
  }
  if (samplingStep_ != 0.25) WriteFloat(node, "sampling_step", samplingStep_, true);
  if (caching_) WriteBool(node, "caching", true, true);
}

// TZoomWidget

void TZoomWidget::Create() {
  TSmoothMoveWidget::Create();
  // Widgets made by code are smooth; the files say so when they want it.
  smooth_ = true;
}

double TZoomWidget::ClampZoom(double zoom) {
  // Magnitudes below kMinZoom become ±kMinZoom, keeping the sign. Both 0 and −0 become +kMinZoom,
  // because of the != 0 test. The zoom is a divisor in InverseTransform and Render.
  if (std::fabs(zoom) >= kMinZoom) return zoom;
  return std::signbit(zoom) && zoom != 0 ? -kMinZoom : kMinZoom;
}

void TZoomWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "zoom") {
      const double zoom = FiniteDouble(value);
      SetZoomX(zoom);
      SetZoomY(zoom);
      return;
    }
    if (name == "zoomx") {
      SetZoomX(FiniteDouble(value));
      return;
    }
    if (name == "zoomy") {
      SetZoomY(FiniteDouble(value));
      return;
    }
    if (name == "centerx") {
      SetCenterX(FiniteDouble(value));
      return;
    }
    if (name == "centery") {
      SetCenterY(FiniteDouble(value));
      return;
    }
    if (name == "smooth") {
      const bool smooth = value.ToBool();
      if (smooth != smooth_) {
        smooth_ = smooth;
        // Only the picture changes, not the geometry.
        needrepaint_ = true;
      }
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TZoomWidget", name, e.what());
    return;
  }
  TSmoothMoveWidget::SetPropertyValue(name, value);
}

Value TZoomWidget::GetPropertyValue(const std::string& name) {
  if (name == "zoom" || name == "zoomx") return Value(zoomx_);
  if (name == "zoomy") return Value(zoomy_);
  if (name == "centerx") return Value(centerx_);
  if (name == "centery") return Value(centery_);
  if (name == "smooth") return Value(smooth_);
  return TSmoothMoveWidget::GetPropertyValue(name);
}

void TZoomWidget::SetZoomX(double zoom) { Change(zoomx_, ClampZoom(zoom)); }
void TZoomWidget::SetZoomY(double zoom) { Change(zoomy_, ClampZoom(zoom)); }
void TZoomWidget::SetCenterX(double centre) { Change(centerx_, centre); }
void TZoomWidget::SetCenterY(double centre) { Change(centery_, centre); }

// The centre point of the inner picture stays on the anchor. Example: anchor 100, zoom 2, centerx
// 10 gives a left of 80.
double TZoomWidget::GetLeft() { return TruncInt(anchorLeft_) - TruncInt(std::fabs(zoomx_) * centerx_); }
double TZoomWidget::GetTop() { return TruncInt(anchorTop_) - TruncInt(std::fabs(zoomy_) * centery_); }
// The scaled size truncated, plus one spare pixel: 50 at zoom 1.5 gives 76.
int TZoomWidget::GetWidth() { return widget_ ? TruncInt(InnerWidth() * std::fabs(zoomx_)) + 1 : 0; }
int TZoomWidget::GetHeight() { return widget_ ? TruncInt(InnerHeight() * std::fabs(zoomy_)) + 1 : 0; }

void TZoomWidget::GetDrawOffset(int& x, int& y) {
  x -= TruncInt(std::fabs(zoomx_) * centerx_);
  y -= TruncInt(std::fabs(zoomy_) * centery_);
}

void TZoomWidget::InverseTransform(int& x, int& y) {
  const double innerLeft = widget_ ? widget_->GetLeft() : 0;
  const double innerTop = widget_ ? widget_->GetTop() : 0;
  // Cache pixels divided by the zoom, back to inner pixels, then moved to the decorated widget's
  // coordinates: x 30 at zoom 2 gives 15 plus its left.
  x = RoundInt(x / zoomx_) + TruncInt(innerLeft);
  y = RoundInt(y / zoomy_) + TruncInt(innerTop);
}

void TZoomWidget::Render() {
  if (zoomx_ == 1 && zoomy_ == 1) {
    // At zoom 1 the sub-pixel move path and its table are used.
    TSmoothMoveWidget::Render();
    return;
  }
  Ref<ISurface> image = InnerImage();
  if (!image) return;
  // The fraction of the scaled centre lost by truncation in the draw offset, less the anchor's
  // fraction, in source units. Example: zoom 2, centerx 10.3 and fracx 0.25 give (0.6 − 0.25) / 2
  // = 0.175.
  const double ox = (Frac(std::fabs(zoomx_) * centerx_) - fracx_) / zoomx_;
  const double oy = (Frac(std::fabs(zoomy_) * centery_) - fracy_) / zoomy_;
  cache_->Stretch(image.get(), smooth_, ox, oy, zoomx_, zoomy_);
}

void TZoomWidget::DoLoad(IHierStorage* node) {
  TSmoothMoveWidget::DoLoad(node);
  // "zoom" is the default for both axes; "zoomx" and "zoomy" override it.
  const double zoom = ClampZoom(ReadFloat(node, "zoom", 1));
  zoomx_ = ClampZoom(ReadFloat(node, "zoomx", zoom));
  zoomy_ = ClampZoom(ReadFloat(node, "zoomy", zoom));
  centerx_ = ReadFloat(node, "centerx", 0);
  centery_ = ReadFloat(node, "centery", 0);
  smooth_ = ReadBool(node, "smooth", false);
  UpdateGeometry();
}

void TZoomWidget::DoSave(IHierStorage* node) {
  TSmoothMoveWidget::DoSave(node);
  if (smooth_) WriteBool(node, "smooth", true, true);
  // Equal zooms are saved as "zoom", which is left out at 1.
  if (zoomx_ == zoomy_) {
    if (zoomx_ != 1) WriteFloat(node, "zoom", zoomx_, true);
  } else {
    WriteFloat(node, "zoomx", zoomx_, true);
    WriteFloat(node, "zoomy", zoomy_, true);
  }
  if (centerx_ != 0) WriteFloat(node, "centerx", centerx_, true);
  if (centery_ != 0) WriteFloat(node, "centery", centery_, true);
}

// TRotateWidget

void TRotateWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "angle") {
      SetAngle(FiniteDouble(value));
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TRotateWidget", name, e.what());
    return;
  }
  TZoomWidget::SetPropertyValue(name, value);
}

Value TRotateWidget::GetPropertyValue(const std::string& name) {
  if (name == "angle") return Value(angle_);
  return TZoomWidget::GetPropertyValue(name);
}

void TRotateWidget::SetAngle(double angle) { Change(angle_, angle); }

void TRotateWidget::MarkRepaint() {
  TZoomWidget::MarkRepaint();
  // The radius and pivot follow the new content size.
  UpdateGeometry();
}

void TRotateWidget::UpdateGeometry() {
  const int w = InnerWidth();
  const int h = InnerHeight();
  // Half the diagonal at the larger zoom, the circle that holds any turn of the picture. Example:
  // 30 × 40 at zoom 1 gives a radius of 25 and a side of 51.
  radius_ = std::sqrt(double(w) * w + double(h) * h) * std::max(std::fabs(zoomx_), std::fabs(zoomy_)) / 2;
  // From the picture's centre (integer halves) to the zoom centre, scaled, then turned by −angle_.
  const TPointF pivot = RotatePoint(zoomx_ * (centerx_ - w / 2), zoomy_ * (centery_ - h / 2), -angle_);
  pivotx_ = pivot.x;
  pivoty_ = pivot.y;
}

// The decorated widget's size can change without a repaint mark reaching
// here first (before the first dirty pass), so every geometric answer
// refreshes the pivot and the radius.
int TRotateWidget::Side() {
  UpdateGeometry();
  return widget_ ? TruncInt(2 * radius_) + 1 : 0;
}

double TRotateWidget::GetLeft() {
  UpdateGeometry();
  return TruncInt(anchorLeft_ - radius_ - pivotx_);
}

double TRotateWidget::GetTop() {
  UpdateGeometry();
  return TruncInt(anchorTop_ - radius_ - pivoty_);
}

int TRotateWidget::GetWidth() { return Side(); }
int TRotateWidget::GetHeight() { return Side(); }

void TRotateWidget::GetDrawOffset(int& x, int& y) {
  UpdateGeometry();
  // The radius and pivot are truncated one by one here, while GetLeft truncates their sum.
  x -= TruncInt(radius_) + TruncInt(pivotx_);
  y -= TruncInt(radius_) + TruncInt(pivoty_);
}

void TRotateWidget::InverseTransform(int& x, int& y) {
  UpdateGeometry();
  const int r = TruncInt(radius_);
  // Relative to the square's centre (r, r), turned by +angle_ to undo the drawing turn, then
  // unzoomed and moved from centre-based to corner-based inner coordinates.
  const TPointF turned = RotatePoint(x - r, y - r, angle_);
  x = TruncInt(turned.x);
  y = TruncInt(turned.y);
  TZoomWidget::InverseTransform(x, y);
  x += InnerWidth() / 2;
  y += InnerHeight() / 2;
}

void TRotateWidget::Render() {
  UpdateGeometry();
  Ref<ISurface> image = InnerImage();
  if (!image) return;
  const int w = InnerWidth();
  const int h = InnerHeight();
  const int r = TruncInt(radius_);
  // fmod of a multiple of 360 is ±0, which compares equal to 0, so whole turns take the straight
  // paths below.
  if (std::fmod(angle_, 360.0) != 0) {
    const TPointF f = RotatePoint(Frac(pivotx_), Frac(pivoty_), angle_);
    // The surface turns its source clockwise on the screen for a positive
    // angle; this widget's angle counts the other way (its pivot and its
    // inverse transform assume so).
    cache_->DrawRotated(image.get(), TPointF{double(r), double(r)}, w / 2 - r + (f.x - fracx_) / zoomx_,
                        h / 2 - r + (f.y - fracy_) / zoomy_, zoomx_, zoomy_, smooth_, -angle_);
    return;
  }
  // A plain integer copy, centred in the square, when nothing is scaled or fractional.
  if (zoomx_ == 1 && zoomy_ == 1 && fracx_ == 0 && fracy_ == 0 && Frac(pivotx_) == 0 && Frac(pivoty_) == 0) {
    cache_->DrawSubPixel(image.get(), r - w / 2, r - h / 2);
    return;
  }
  // The surface's stretch walks a mirrored axis from its far edge, one step
  // inside it: the start is counted from there (size - half, not half, for
  // an odd size) and the step taken back, so that the centre point lands
  // where the turned picture of any other angle puts it.
  const auto start = [](int size, double zoom) {
    // Example: size 5 at zoom −1 gives 2 − 5 + 1 = −2; a positive zoom gives 2.
    return zoom < 0 ? size / 2 - size - 1 / zoom : double(size / 2);
  };
  cache_->Stretch(image.get(), smooth_, start(w, zoomx_) + (Frac(pivotx_) - fracx_ - r) / zoomx_,
                  start(h, zoomy_) + (Frac(pivoty_) - fracy_ - r) / zoomy_, zoomx_, zoomy_);
}

void TRotateWidget::DoLoad(IHierStorage* node) {
  TZoomWidget::DoLoad(node);
  angle_ = ReadFloat(node, "angle", 0);
  // A loaded angle refreshes the radius and pivot.
  UpdateGeometry();
}

void TRotateWidget::DoSave(IHierStorage* node) {
  TZoomWidget::DoSave(node);
  if (angle_ != 0) WriteFloat(node, "angle", angle_, true);
}

// TTimedRotateWidget

void TTimedRotateWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "rotate") {
      rotate_ = value.ToBool();
      return;
    }
    if (name == "startangle") {
      startangle_ = FiniteDouble(value);
      return;
    }
    if (name == "rotationtime") {
      rotationtime_ = value.ToInt();
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TTimedRotateWidget", name, e.what());
    return;
  }
  TRotateWidget::SetPropertyValue(name, value);
}

Value TTimedRotateWidget::GetPropertyValue(const std::string& name) {
  if (name == "rotate") return Value(rotate_);
  if (name == "startangle") return Value(startangle_);
  if (name == "rotationtime") return Value(rotationtime_);
  return TRotateWidget::GetPropertyValue(name);
}

void TTimedRotateWidget::Update(int dt) {
  TRotateWidget::Update(dt);
  // A "rotationtime" of 0 has no speed: the angle stays.
  if (rotate_ && rotationtime_ != 0) SetAngle(startangle_ - double(currenttime_) * 360.0 / rotationtime_);
}

void TTimedRotateWidget::DoLoad(IHierStorage* node) {
  TRotateWidget::DoLoad(node);
  rotate_ = ReadBool(node, "rotate", false);
  startangle_ = ReadFloat(node, "startangle", 0);
  rotationtime_ = ReadInt(node, "rotationtime", 1000);
  // The loaded "angle" is replaced by the start angle.
  angle_ = startangle_;
  UpdateGeometry();
}

void TTimedRotateWidget::DoSave(IHierStorage* node) {
  TRotateWidget::DoSave(node);
  if (rotate_) WriteBool(node, "rotate", true, true);
  if (startangle_ != 0) WriteFloat(node, "startangle", startangle_, true);
  if (rotationtime_ != 1000) WriteInt(node, "rotationtime", rotationtime_, true);
}

}  // namespace kalio
