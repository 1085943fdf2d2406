// Transform widgets that keep their widget's scale: the masked image, the
// outline, the cut sector, the scroll window and the cut-out mask.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/resource_interfaces.h"
#include "framework/storage_values.h"
#include "widgets/transform_math.h"
#include "widgets/transform_widgets.h"

namespace kalio {

namespace {

// The top byte of a 32-bit pixel is its alpha.
uint8_t AlphaOf(uint32_t pixel) { return static_cast<uint8_t>(pixel >> 24); }

uint32_t WithAlpha(uint32_t colour, int alpha) {
  // Callers pass an alpha of 0 to 255; the colour's own alpha byte is discarded.
  return (colour & 0x00FFFFFFu) | (static_cast<uint32_t>(alpha) << 24);
}

// Opaque for the outline: an alpha above the limit, inside the surface.
bool Opaque(const ISurface* s, int x, int y, int limit) {
  // Pixels outside the surface count as transparent, so shape pixels on the border are edge
  // pixels.
  if (x < 0 || y < 0 || x >= s->GetWidth() || y >= s->GetHeight()) return false;
  return AlphaOf(s->GetPixelFast(x, y)) > limit;
}

}  // namespace

// TMaskedSurfaceWidget

void TMaskedSurfaceWidget::Render() {
  IEngine* engine = owner_ ? owner_->GetEngine() : nullptr;
  // Returning early leaves the cleared cache empty, so nothing is drawn without a mask.
  if (!engine || resourcename_.empty()) return;
  Ref<IImageResource> resource = Supports<IImageResource>(engine->GetResource(resourcename_));
  Ref<ISurface> mask = resource ? resource->GetSurface() : nullptr;
  if (!mask) return;
  Ref<ISurface> image = InnerImage();
  if (!image) return;
  const TRect inner{0, 0, InnerWidth(), InnerHeight()};
  // The source and target are the same box at the origin; the mask rectangle spans the whole mask
  // image, whatever its size.
  cache_->MaskedCopy(image.get(), inner, inner, TRect{0, 0, mask->GetWidth(), mask->GetHeight()}, mask.get());
}

void TMaskedSurfaceWidget::DoLoad(IHierStorage* node) {
  TTransformWidget::DoLoad(node);
  resourcename_ = ReadString(node, "resourcename", "");
}

void TMaskedSurfaceWidget::DoSave(IHierStorage* node) {
  TTransformWidget::DoSave(node);
  WriteString(node, "resourcename", resourcename_, true);
}

// TBoxTransformWidget

TPoint TBoxTransformWidget::InnerOrigin() {
  // The decorated widget's anchor measured from its box corner, plus the margin. Example: left 10,
  // anchor 14, margin 2 gives x = 6. Without a widget only the margin remains.
  if (!widget_) return TPoint{Margin(), Margin()};
  return TPoint{RoundInt(widget_->GetAnchorLeft() - widget_->GetLeft()) + Margin(),
                RoundInt(widget_->GetAnchorTop() - widget_->GetTop()) + Margin()};
}

// The box's corner lies InnerOrigin before this widget's anchor.
double TBoxTransformWidget::GetLeft() { return anchorLeft_ - InnerOrigin().x; }
double TBoxTransformWidget::GetTop() { return anchorTop_ - InnerOrigin().y; }
// A margin on each side of the inner size; 0 without a decorated widget.
int TBoxTransformWidget::GetWidth() { return widget_ ? InnerWidth() + 2 * Margin() : 0; }
int TBoxTransformWidget::GetHeight() { return widget_ ? InnerHeight() + 2 * Margin() : 0; }

// The cache's corner is the box's corner: the decorated widget's anchor,
// which lies InnerOrigin into the cache, lands on this widget's anchor.
void TBoxTransformWidget::GetDrawOffset(int& x, int& y) {
  const TPoint o = InnerOrigin();
  x -= o.x;
  y -= o.y;
}

// TContourWidget

void TContourWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "showcontour") {
      Change(showcontour_, value.ToBool());
      return;
    }
    if (name == "smooth") {
      smooth_ = value.ToBool();
      return;
    }
    if (name == "contourcolor") {
      // Read as 64-bit and cast, so colours above the int32 range are accepted; GetPropertyValue
      // returns int32, so a value with alpha 0xFF reads back negative.
      Change(contourcolor_, static_cast<uint32_t>(value.ToInt64()));
      return;
    }
    if (name == "contourthickness") {
      // The clamp bounds the disc and the kernel at (2·kMaxThickness+1)² cells.
      Change(contourthickness_, std::clamp(value.ToInt(), 0, kMaxThickness));
      return;
    }
    if (name == "alphalimit") {
      Change(alphalimit_, value.ToInt());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TContourWidget", name, e.what());
    return;
  }
  TBoxTransformWidget::SetPropertyValue(name, value);
}

Value TContourWidget::GetPropertyValue(const std::string& name) {
  if (name == "showcontour") return Value(showcontour_);
  if (name == "smooth") return Value(smooth_);
  if (name == "contourcolor") return Value(static_cast<int32_t>(contourcolor_));
  if (name == "contourthickness") return Value(contourthickness_);
  if (name == "alphalimit") return Value(alphalimit_);
  return TBoxTransformWidget::GetPropertyValue(name);
}

void TContourWidget::DoLoad(IHierStorage* node) {
  TBoxTransformWidget::DoLoad(node);
  showcontour_ = ReadBool(node, "showcontour", true);
  smooth_ = ReadBool(node, "smooth", false);
  contourcolor_ = static_cast<uint32_t>(ReadInt(node, "contourcolor", 0));
  contourthickness_ = std::clamp(ReadInt(node, "contourthickness", 1), 0, kMaxThickness);
  // A pixel counts as opaque when its alpha is above this; 0 means any alpha that is not zero.
  alphalimit_ = ReadInt(node, "alphalimit", 0);
}

void TContourWidget::DoSave(IHierStorage* node) {
  TBoxTransformWidget::DoSave(node);
  WriteBool(node, "showcontour", showcontour_, true);
  // Written when set, so that a soft outline stays soft after a save.
  if (smooth_) WriteBool(node, "smooth", true, true);
  WriteHex(node, "contourcolor", static_cast<int>(contourcolor_), true);
  WriteInt(node, "contourthickness", contourthickness_, true);
  WriteInt(node, "alphalimit", alphalimit_, true);
}

// Only reached from PrepareCacheSurface, which Draw and HitTest call only with a decorated widget.
// The outline is traced on a separate shape surface, so it depends on the widget's pixels alone
// and not on outline pixels already in the cache.
void TContourWidget::Render() {
  const TPoint o = InnerOrigin();
  if (!showcontour_) {
    if (widget_->IsVisible()) widget_->Draw(cache_.get(), o.x, o.y);
    return;
  }
  const int w = cache_->GetWidth();
  const int h = cache_->GetHeight();
  Ref<ISurface> shape = NewSurface();
  // A shape surface that cannot be sized leaves the cache empty.
  if (!shape->SetSize(w, h)) return;
  widget_->Draw(shape.get(), o.x, o.y);
  // An invisible widget leaves its outline alone.
  if (widget_->IsVisible())
    cache_->Draw(shape.get(), TRect{0, 0, w, h}, BlendMode::BltFast, 255, TRect{0, 0, w, h});
  // Thickness 0 leaves only the widget's picture.
  if (contourthickness_ <= 0) return;
  if (smooth_)
    SmoothContour(shape.get());
  else
    HardContour(shape.get());
}

// Only edge pixels (opaque pixels with a non-opaque direct neighbour) spread the outline. paint
// never covers shape pixels and keeps the largest alpha already in the cache, so overlapping discs
// do not add up. The outline takes its colour from contourcolor_ and scales that colour's alpha by
// coverage.
void TContourWidget::HardContour(ISurface* shape) {
  const int t = contourthickness_;
  const int w = shape->GetWidth();
  const int h = shape->GetHeight();
  const int ka = AlphaOf(contourcolor_);
  auto paint = [&](int x, int y, double coverage) {
    if (x < 0 || y < 0 || x >= w || y >= h || Opaque(shape, x, y, alphalimit_)) return;
    const int alpha = std::max<int>(AlphaOf(cache_->GetPixelFast(x, y)), RoundInt(ka * coverage));
    if (alpha > 0) cache_->SetPixel(x, y, WithAlpha(contourcolor_, alpha));
  };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!Opaque(shape, x, y, alphalimit_)) continue;
      const bool left = Opaque(shape, x - 1, y, alphalimit_);
      const bool right = Opaque(shape, x + 1, y, alphalimit_);
      const bool up = Opaque(shape, x, y - 1, alphalimit_);
      const bool down = Opaque(shape, x, y + 1, alphalimit_);
      if (left && right && up && down) continue;
      // Thickness 1 paints the four direct neighbours fully and a diagonal one at half coverage
      // only when both sides next to it are open. With an opaque outline colour that is
      // RoundInt(127.5) = 128.
      if (t == 1) {
        paint(x - 1, y, 1);
        paint(x + 1, y, 1);
        paint(x, y - 1, 1);
        paint(x, y + 1, 1);
        // A diagonal neighbour next to an opaque side pixel is that
        // pixel's direct neighbour and gets its full coverage from it.
        if (!left && !up) paint(x - 1, y - 1, 0.5);
        if (!right && !up) paint(x + 1, y - 1, 0.5);
        if (!left && !down) paint(x - 1, y + 1, 0.5);
        if (!right && !down) paint(x + 1, y + 1, 0.5);
        continue;
      }
      // The disc of radius t, full inside and fading over its last half
      // pixel. The nearest opaque pixel of any transparent one is an edge
      // pixel, so the interior is skipped without changing the result.
      for (int dy = -t; dy <= t; ++dy)
        for (int dx = -t; dx <= t; ++dx) {
          // Coverage is 1 up to t − 0.5 and then falls to 0.5 at d = t. Example: t = 3, d = 2.9
          // gives 0.6.
          const double d = std::sqrt(double(dx * dx + dy * dy));
          if (d <= t) paint(x + dx, y + dy, std::min(1.0, t + 0.5 - d));
        }
    }
}

void TContourWidget::SmoothContour(ISurface* shape) {
  const int t = contourthickness_;
  // The kernel is rebuilt only when the thickness changes; kernelThickness_ records what it was
  // built for.
  if (kernelThickness_ != t) {
    kernel_.clear();
    for (int dy = -t; dy <= t; ++dy)
      for (int dx = -t; dx <= t; ++dx) {
        const double d = std::sqrt(double(dx * dx + dy * dy));
        if (d > t) continue;
        // The weight stays near 255 until close to the rim and then falls. Example: t = 4, d = 4:
        // (3.75 / 4)^8 ≈ 0.597, so 255 − 152.2 gives 103. At d = 0 it is 255.
        const int weight = std::clamp(RoundInt(255 - std::pow((d - 0.25) / t, 8) * 255), 0, 255);
        kernel_.push_back(KernelCell{dx, dy, weight});
      }
    kernelThickness_ = t;
  }
  const int w = shape->GetWidth();
  const int h = shape->GetHeight();
  // A pixel is interior when the pixels m away in all four directions are opaque, so pixels up to
  // two steps in from the edge also spread a soft outline.
  const int m = std::min(2, t);
  const uint32_t k = contourcolor_;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      if (!Opaque(shape, x, y, alphalimit_)) continue;
      if (Opaque(shape, x - m, y, alphalimit_) && Opaque(shape, x + m, y, alphalimit_) &&
          Opaque(shape, x, y - m, alphalimit_) && Opaque(shape, x, y + m, alphalimit_))
        continue;
      const int a = AlphaOf(shape->GetPixelFast(x, y));
      for (const KernelCell& cell : kernel_) {
        const int qx = x + cell.dx;
        const int qy = y + cell.dy;
        if (qx < 0 || qy < 0 || qx >= w || qy >= h || Opaque(shape, qx, qy, alphalimit_)) continue;
        const int alpha = std::max<int>(AlphaOf(cache_->GetPixelFast(qx, qy)),
                                        std::clamp(RoundInt(cell.weight * a / 100.0), 0, 255));
        cache_->SetPixel(qx, qy, WithAlpha(k, alpha));
      }
      // Fully opaque shape pixels keep the widget's colour.
      if (a >= 255) continue;
      // A soft edge pixel takes on the outline's colour by its
      // transparency.
      const int l = 255 - a;
      const uint32_t c = cache_->GetPixelFast(x, y);
      if (AlphaOf(c) == 0) {
        cache_->SetPixel(x, y, WithAlpha(k, l));
        continue;
      }
      // Each colour channel moves toward the outline colour by l/256, and the alpha grows by l.
      // Example: a = 128 gives l = 127. A cache alpha of 128 becomes (128 · 129 >> 8) + 127 = 191,
      // and a channel going from 0 toward 255 becomes 126.
      uint32_t mixed = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const int cc = int(c >> shift) & 0xFF;
        const int kc = int(k >> shift) & 0xFF;
        mixed |= static_cast<uint32_t>((cc + ((l * (kc - cc)) >> 8)) & 0xFF) << shift;
      }
      const int alpha = (((255 - l) * (AlphaOf(c) + 1)) >> 8) + l;
      cache_->SetPixel(x, y, WithAlpha(mixed, std::min(alpha, 255)));
    }
}

// TCutSectorWidget

void TCutSectorWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "centerx") {
      // Values that are not finite are refused and logged, and the old value stays.
      Change(centerx_, FiniteDouble(value));
      return;
    }
    if (name == "centery") {
      Change(centery_, FiniteDouble(value));
      return;
    }
    if (name == "startangle") {
      Change(startangle_, FiniteDouble(value));
      return;
    }
    if (name == "endangle") {
      Change(endangle_, FiniteDouble(value));
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TCutSectorWidget", name, e.what());
    return;
  }
  TBoxTransformWidget::SetPropertyValue(name, value);
}

Value TCutSectorWidget::GetPropertyValue(const std::string& name) {
  if (name == "centerx") return Value(centerx_);
  if (name == "centery") return Value(centery_);
  if (name == "startangle") return Value(startangle_);
  if (name == "endangle") return Value(endangle_);
  return TBoxTransformWidget::GetPropertyValue(name);
}

void TCutSectorWidget::DoLoad(IHierStorage* node) {
  TBoxTransformWidget::DoLoad(node);
  centerx_ = ReadFloat(node, "centerx", 0);
  centery_ = ReadFloat(node, "centery", 0);
  startangle_ = ReadFloat(node, "startangle", 0);
  endangle_ = ReadFloat(node, "endangle", 0);
}

void TCutSectorWidget::DoSave(IHierStorage* node) {
  TBoxTransformWidget::DoSave(node);
  // Zeros are left out; DoLoad reads a missing value as 0, so the values come back unchanged.
  if (centerx_ != 0) WriteFloat(node, "centerx", centerx_, true);
  if (centery_ != 0) WriteFloat(node, "centery", centery_, true);
  if (startangle_ != 0) WriteFloat(node, "startangle", startangle_, true);
  if (endangle_ != 0) WriteFloat(node, "endangle", endangle_, true);
}

bool TCutSectorWidget::InSector(int j, int i) const {
  // 0 points down, 90 to the right.
  double phi = std::atan2(j - centerx_, i - centery_) * 180.0 / std::numbers::pi;
  if (startangle_ >= 0) {
    // With a start of 0 or more the angle is taken from 0 to 360 and the sector is [start, end).
    // Example: 0 to 90 is the quadrant below and to the right of the centre.
    if (phi < 0) phi += 360;
    return startangle_ <= phi && phi < endangle_;
  }
  // For a negative start, angles below it are moved up a turn, so phi is never below the start and
  // only the end bound is tested. Example: −45 to 45 keeps −30 and rejects both 170 and −170
  // (moved to 190).
  if (phi < startangle_) phi += 360;
  return phi < endangle_;
}

// The widget is drawn in full, then every pixel inside the sector is set to 0, which is fully
// transparent, so the sector is cut out. Each pixel costs one atan2.
void TCutSectorWidget::Render() {
  const TPoint o = InnerOrigin();
  widget_->Draw(cache_.get(), o.x, o.y);
  const int w = cache_->GetWidth();
  const int h = cache_->GetHeight();
  for (int i = 0; i < h; ++i)
    for (int j = 0; j < w; ++j)
      if (InSector(j, i)) cache_->SetPixel(j, i, 0);
}

// TScrollAreaWidget

void TScrollAreaWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    // The size of the visible window belongs to this widget and is not passed to the decorated
    // one.
    if (name == "width") {
      SetWidth(value.ToInt());
      return;
    }
    if (name == "height") {
      SetHeight(value.ToInt());
      return;
    }
    if (name == "shiftleft") {
      Change(shiftleft_, value.ToInt());
      return;
    }
    if (name == "shifttop") {
      Change(shifttop_, value.ToInt());
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TScrollAreaWidget", name, e.what());
    return;
  }
  TTransformWidget::SetPropertyValue(name, value);
}

Value TScrollAreaWidget::GetPropertyValue(const std::string& name) {
  if (name == "shiftleft") return Value(shiftleft_);
  if (name == "shifttop") return Value(shifttop_);
  return TTransformWidget::GetPropertyValue(name);
}

void TScrollAreaWidget::SetWidth(int width) { Change(width_, std::max(0, width)); }
void TScrollAreaWidget::SetHeight(int height) { Change(height_, std::max(0, height)); }

void TScrollAreaWidget::InverseTransform(int& x, int& y) {
  // Turns a point in the window into a point in the content, which is drawn shifted by the same
  // amounts.
  x += shiftleft_;
  y += shifttop_;
}

void TScrollAreaWidget::Render() {
  // The content moves up and left by the shift: a shiftleft of 30 puts content column 30 at the
  // window's left edge.
  widget_->Draw(cache_.get(), RoundInt(widget_->GetAnchorLeft()) - shiftleft_,
                RoundInt(widget_->GetAnchorTop()) - shifttop_);
}

void TScrollAreaWidget::DoLoad(IHierStorage* node) {
  TTransformWidget::DoLoad(node);
  // Negative stored sizes load as 0, as in SetWidth and SetHeight.
  width_ = std::max(0, ReadInt(node, "width", 0));
  height_ = std::max(0, ReadInt(node, "height", 0));
  shiftleft_ = ReadInt(node, "shiftleft", 0);
  shifttop_ = ReadInt(node, "shifttop", 0);
}

void TScrollAreaWidget::DoSave(IHierStorage* node) {
  TTransformWidget::DoSave(node);
  WriteInt(node, "width", width_, true);
  WriteInt(node, "height", height_, true);
  if (shiftleft_ != 0) WriteInt(node, "shiftleft", shiftleft_, true);
  if (shifttop_ != 0) WriteInt(node, "shifttop", shifttop_, true);
}

// TMaskWidget

void TMaskWidget::SetPropertyValue(const std::string& name, const Value& value) {
  try {
    if (name == "alphalimit") {
      Change(alphalimit_, value.ToInt());
      return;
    }
    // This and the two subtractions are actions on the mask and store no value; reading these
    // names goes to the base class.
    if (name == "fillMaskWithLevel") {
      FillMask(std::clamp(value.ToInt(), 0, 255));
      return;
    }
    if (name == "substractFromMask" || name == "substractFromMaskRect") {
      Ref<IWidget> other = value.AsObjectOf<IWidget>();
      // Throwing here sends the refusal through the same log as a failed conversion.
      if (!other) throw ValueError("not a widget");
      SubtractFromMask(other.get(), name == "substractFromMaskRect");
      return;
    }
  } catch (const std::exception& e) {
    LogSetPropertyError("TMaskWidget", name, e.what());
    return;
  }
  TBoxTransformWidget::SetPropertyValue(name, value);
}

Value TMaskWidget::GetPropertyValue(const std::string& name) {
  if (name == "alphalimit") return Value(alphalimit_);
  return TBoxTransformWidget::GetPropertyValue(name);
}

// The mask is made once, at the decorated widget's size at that moment, starting fully opaque so
// that everything shows. It is not made for an empty or oversized box, or when sizing fails.
void TMaskWidget::EnsureMask() {
  if (mask_ || !widget_) return;
  const int w = InnerWidth();
  const int h = InnerHeight();
  if (w <= 0 || h <= 0 || int64_t(w) * h > kMaxCachePixels) return;
  Ref<ISurface> mask = NewSurface();
  if (!mask->SetSize(w, h)) return;
  mask_ = mask;
  FillPixels(255);
}

void TMaskWidget::MarkRepaint() {
  TBoxTransformWidget::MarkRepaint();
  // Makes a mask as soon as there is a decorated widget whose size allows one.
  EnsureMask();
}

void TMaskWidget::Notify(int code, TAbstractObject* object) {
  TBoxTransformWidget::Notify(code, object);
  // Dropping the caches also throws away the mask and every subtraction; the next EnsureMask
  // starts fully opaque again.
  if (code == kNotifyDropCache) mask_.reset();
}

// Requires mask_; it writes 32-bit rows directly, white with the given alpha.
void TMaskWidget::FillPixels(int level) {
  const uint32_t pixel = WithAlpha(0x00FFFFFFu, level);
  for (int y = 0; y < mask_->GetHeight(); ++y) {
    auto* row = reinterpret_cast<uint32_t*>(mask_->GetScanLine(y));
    std::fill(row, row + mask_->GetWidth(), pixel);
  }
}

void TMaskWidget::FillMask(int level) {
  EnsureMask();
  // A widget without a mask ignores the fill.
  if (!mask_) return;
  FillPixels(level);
  MarkRepaint();
}

void TMaskWidget::SubtractFromMask(IWidget* other, bool wholeBox) {
  EnsureMask();
  if (!mask_ || !other) return;
  // Both boxes on the screen: the mask's corner is this widget's box
  // corner, the other's is its own box corner.
  const TRect maskBox = ComputeScreenRect();
  // The screen origin in the other widget's parent coordinates; subtracting it from the other's
  // rectangle puts its box on the screen, like maskBox.
  const TPoint otherOrigin = other->ScreenToParent(TPoint{0, 0});
  const TRect otherRect = other->GetRect();
  const TRect otherBox{otherRect.left - otherOrigin.x, otherRect.top - otherOrigin.y,
                       otherRect.right - otherOrigin.x, otherRect.bottom - otherOrigin.y};
  const TRect mask{maskBox.left, maskBox.top, maskBox.left + mask_->GetWidth(),
                   maskBox.top + mask_->GetHeight()};
  // Only pixels covered by both boxes change. Example: mask at screen (100, 50), other box (120,
  // 60)–(140, 80): mask pixels 20–39 by 10–29.
  const TRect overlap = Intersect(mask, otherBox);
  if (overlap.IsEmpty()) return;
  Ref<ISurface> image = wholeBox ? nullptr : other->CreateImage();
  // An image that cannot be made leaves the mask unchanged.
  if (!wholeBox && !image) return;
  for (int y = overlap.top; y < overlap.bottom; ++y)
    for (int x = overlap.left; x < overlap.right; ++x) {
      // Without wholeBox, only the other's pixels above alphalimit_ clear the mask; the rest keep
      // their level.
      if (image && AlphaOf(image->GetPixel(x - otherBox.left, y - otherBox.top)) <= alphalimit_) continue;
      mask_->SetPixel(x - mask.left, y - mask.top, WithAlpha(0x00FFFFFFu, 0));
    }
  MarkRepaint();
}

void TMaskWidget::Render() {
  EnsureMask();
  if (!mask_) return;
  Ref<ISurface> image = InnerImage();
  if (!image) return;
  // The copied box follows the image's own size, while the mask rectangle keeps the size the mask
  // was made at.
  const TRect inner{0, 0, image->GetWidth(), image->GetHeight()};
  cache_->MaskedCopy(image.get(), inner, inner, TRect{0, 0, mask_->GetWidth(), mask_->GetHeight()},
                     mask_.get());
}

}  // namespace kalio
