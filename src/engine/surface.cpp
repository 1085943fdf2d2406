/*
 * Implements a software surface of four bytes per pixel and its drawing operations: clipped blits
 * and colour fills in several blend modes, masked copies, and resampled stretching, rotation and
 * sub-pixel placement. Blits and fills clip both rectangles through ClipAreas and hand each row to
 * kernels from blend::ActiveKernels(). With an invalid region set, InClipPasses repeats a draw
 * once per region rectangle through clipRect_. The resampling paths walk the source in 16.16 fixed
 * point through ResampleRow, which sends runs wholly inside the source to a row kernel and samples
 * edge pixels one by one. Each operation whose source or mask is this surface works from a private
 * copy.
 */
#include "engine/surface.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>

#include "engine/blend.h"

namespace kalio {
namespace {

// Indexed by BlendMode value, since BlendModeFromName casts the index back: Normal is 0 and
// BltFast is 6.
constexpr const char* kModeNames[kBlendModeCount] = {"normal",   "screen",    "overlay", "linearlight",
                                                     "addition", "maxopaque", "bltfast"};

// A clipped draw: copy w x h pixels from (sx, sy) of the source to (dx, dy).
struct Area {
  // Destination and source origins and the shared size, all already within both surfaces.
  int dx, dy, sx, sy, w, h;
};

// Clips a source area against a destination area, the clip rect and both
// surfaces. Computed in 64 bits so that extreme rectangles cannot wrap.
bool ClipAreas(int dstW, int dstH, const TRect* clip, int srcW, int srcH, const TRect& sourceRect,
               const TRect& destRect, Area& out) {
  // Empty surfaces or rects, or rects wholly off their surface, draw nothing.
  if (dstW <= 0 || dstH <= 0 || srcW <= 0 || srcH <= 0) return false;
  if (sourceRect.IsEmpty() || destRect.IsEmpty()) return false;
  if (destRect.top >= dstH || destRect.bottom <= 0 || destRect.right <= 0 || destRect.left >= dstW)
    return false;
  if (sourceRect.top >= srcH || sourceRect.bottom <= 0 || sourceRect.right <= 0 || sourceRect.left >= srcW)
    return false;
  int64_t dl = destRect.left, dt = destRect.top, dr = destRect.right, db = destRect.bottom;
  int64_t sl = sourceRect.left, st = sourceRect.top, sr = sourceRect.right, sb = sourceRect.bottom;
  if (clip) {
    // Each side moved onto the clip rect takes the same amount off the same
    // side of the source.
    if (dl < clip->left) sl += clip->left - dl, dl = clip->left;
    if (dt < clip->top) st += clip->top - dt, dt = clip->top;
    if (dr > clip->right) sr -= dr - clip->right, dr = clip->right;
    if (db > clip->bottom) sb -= db - clip->bottom, db = clip->bottom;
  }
  // The copy size is the smaller of the two rects, so a source rect larger than the destination
  // rect is cropped, never scaled.
  int64_t w = std::min(dr - dl, sr - sl);
  int64_t h = std::min(db - dt, sb - st);
  // For example, take a 100x100 destination, a 50x50 source, destRect {-10,5,40,55} and sourceRect
  // {0,0,50,50}. cutX=10 moves dl to 0 and sl to 10 and leaves w=40. The result is
  // Area{0,5,10,0,40,50}.
  const int64_t cutX = std::max<int64_t>({0, -dl, -sl});
  const int64_t cutY = std::max<int64_t>({0, -dt, -st});
  dl += cutX, sl += cutX, w -= cutX;
  dt += cutY, st += cutY, h -= cutY;
  // Trims the size to what fits on both surfaces from the new origins.
  w = std::min({w, dstW - dl, srcW - sl});
  h = std::min({h, dstH - dt, srcH - st});
  if (w <= 0 || h <= 0) return false;
  out = Area{int(dl), int(dt), int(sl), int(st), int(w), int(h)};
  return true;
}

// Below 1/65536 the 16.16 step 65536/scale would exceed 2^32.
bool ValidScale(double s) { return std::isfinite(s) && std::fabs(s) >= 1.0 / 65536.0; }
// Offsets and positions beyond a million pixels are refused: they cannot map
// any pixel of a surface, and refusing them keeps the 16.16 walk far from
// overflowing 64 bits.
bool ValidCoord(double v) { return std::isfinite(v) && std::fabs(v) < 1e6; }

// 16.16 fixed point rounded to nearest, e.g. 1.5 gives 98304.
int64_t Fixed(double v) { return static_cast<int64_t>(std::nearbyint(v * 65536.0)); }

// Keeps each written pixel opaque on surfaces without alpha, using byte 3 as alpha.
inline void Force(uint8_t* p, bool hasAlpha) {
  if (!hasAlpha) p[3] = 255;
}

// A private copy of a surface, for operations whose source is the surface
// being written.
Ref<TSurface> CopyOf(ISurface* s) {
  // The copy has the same size and alpha flag, and its rows are copied as one block of stride
  // times height bytes.
  Ref<TSurface> copy = MakeRef<TSurface>();
  copy->SetHasAlpha(s->GetHasAlpha());
  if (copy->SetSize(s->GetWidth(), s->GetHeight()) && s->GetWidth() > 0 && s->GetHeight() > 0)
    std::memcpy(copy->GetScanLine(0), s->GetScanLine(0), size_t(s->GetStride()) * size_t(s->GetHeight()));
  return copy;
}

// Besides a nonzero size, the first scan line must exist, i.e. pixel storage is present.
bool HasPixels(const ISurface* s) {
  return s && s->GetWidth() > 0 && s->GetHeight() > 0 && s->GetScanLine(0);
}

}  // namespace

std::optional<BlendMode> BlendModeFromName(std::string_view name) {
  for (int i = 0; i < kBlendModeCount; ++i) {
    const std::string_view n = kModeNames[i];
    // Only the argument is folded to lower case, in ASCII, because the table is all lower case;
    // e.g. "LinearLight" gives index 3.
    if (n.size() == name.size() && std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
          return a == (b >= 'A' && b <= 'Z' ? char(b - 'A' + 'a') : b);
        }))
      return static_cast<BlendMode>(i);
  }
  return std::nullopt;
}

const char* BlendModeName(BlendMode mode) {
  const int i = static_cast<int>(mode);
  // Out-of-range modes give an empty string instead of reading past the table.
  return i >= 0 && i < kBlendModeCount ? kModeNames[i] : "";
}

// Old pixels are released first, so a failed call leaves an empty 0x0 surface.
bool TSurface::SetSize(int width, int height) {
  pixels_.clear();
  pixels_.shrink_to_fit();
  width_ = height_ = 0;
  if (width < 0 || height < 0 || width > kMaxSurfaceSide || height > kMaxSurfaceSide) return false;
  // 0x0 succeeds as an empty surface, but one zero side alone, e.g. 0x5, fails.
  if (width == 0 || height == 0) return width == 0 && height == 0;
  // New pixels are zero in all four bytes.
  pixels_.assign(size_t(width) * size_t(height) * 4, 0);
  width_ = width;
  height_ = height;
  return true;
}

uint8_t* TSurface::GetScanLine(int y) {
  // Null for rows outside the surface and for an empty surface.
  if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
  return pixels_.data() + RowOffset(y);
}

const uint8_t* TSurface::GetScanLine(int y) const {
  if (y < 0 || y >= height_ || pixels_.empty()) return nullptr;
  return pixels_.data() + RowOffset(y);
}

uint32_t TSurface::GetPixel(int x, int y) const {
  // Out-of-range reads give 0. GetPixelFast skips this check and needs valid coordinates.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return GetPixelFast(x, y);
}

uint32_t TSurface::GetPixelFast(int x, int y) const {
  uint32_t c;
  std::memcpy(&c, pixels_.data() + RowOffset(y) + size_t(x) * 4, 4);
  return c;
}

void TSurface::SetPixel(int x, int y, uint32_t colour) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  // SetPixel honours the clip rect; the reads above do not.
  if (clipping_ && (x < clipRect_.left || x >= clipRect_.right || y < clipRect_.top || y >= clipRect_.bottom))
    return;
  // Without alpha the top byte of the colour is forced to 0xFF, as Force does for pixels written
  // by the drawing paths.
  if (!hasAlpha_) colour |= 0xFF000000u;
  std::memcpy(GetPixelPtr(x, y), &colour, 4);
}

// Zeroes every byte, alpha included, regardless of clipping.
void TSurface::Clear() { std::fill(pixels_.begin(), pixels_.end(), uint8_t{0}); }

// A plain clip rect turns off region clipping set by AddInvalidRect, but the region itself is
// kept.
void TSurface::SetClip(bool on, const TRect& rect) {
  clipping_ = on;
  clipRect_ = rect;
  regionClipping_ = false;
}

void TSurface::AddInvalidRect(const TRect& rect) {
  // A non-empty region turns on region clipping, which Draw and FillColor then apply one rectangle
  // at a time.
  region_->Add(rect);
  if (!region_->IsEmpty()) clipping_ = regionClipping_ = true;
}

// Turns off all clipping, including a clip rect set by SetClip.
void TSurface::ClearInvalid() {
  region_->Clear();
  clipping_ = regionClipping_ = false;
}

bool TSurface::GetStatistics(const StatisticsSink& params, int threshold) {
  if (!params) return false;
  int64_t transparent = 0;
  const int64_t total = int64_t(width_) * height_;
  // Byte 3 of each pixel is the alpha, and values at or below threshold count as transparent; e.g.
  // threshold 0 counts only fully transparent pixels.
  for (size_t i = 3; i < pixels_.size(); i += 4)
    if (pixels_[i] <= threshold) ++transparent;
  // The counts go to the sink as name/value pairs; a null sink returns false above with nothing
  // counted.
  params("PixelsCount", Value(total));
  params("TransparentCount", Value(transparent));
  params("OpaqueCount", Value(total - transparent));
  return true;
}

// ---- Draw and FillColor ----

// With region clipping, one pass per invalid rectangle, each clipped to it;
// otherwise one pass.
bool TSurface::InClipPasses(const TRect& destRect, const std::function<bool()>& pass) {
  // Without region clipping the single pass uses clipRect_ as set by SetClip, if clipping is on.
  if (!(clipping_ && regionClipping_)) return pass();
  bool drew = false;
  for (const TRect& r : *region_) {
    const TRect clip = Intersect(r, destRect);
    if (clip.IsEmpty()) continue;
    // clipRect_ is overwritten with each region piece and still holds the last one after the loop.
    // The result is true if any pass drew.
    clipRect_ = clip;
    drew |= pass();
  }
  return drew;
}

bool TSurface::Draw(ISurface* source, const TRect& sourceRect, BlendMode mode, int opacity,
                    const TRect& destRect) {
  const int m = static_cast<int>(mode);
  // Invalid modes, a source with no pixels or an empty destination fail before any work.
  if (m < 0 || m >= kBlendModeCount || !HasPixels(source) || Empty()) return false;
  // Blending a surface onto itself must read the pixels as they were.
  Ref<TSurface> copy;
  if (source == static_cast<ISurface*>(this)) {
    copy = CopyOf(source);
    source = copy.get();
  }
  return InClipPasses(destRect, [&] { return DrawOnce(source, sourceRect, mode, opacity, destRect); });
}

bool TSurface::DrawOnce(ISurface* source, const TRect& sourceRect, BlendMode mode, int opacity,
                        const TRect& destRect) {
  // clipRect_ applies only while clipping_ is set; with region clipping it is the piece
  // InClipPasses chose.
  Area a;
  if (!ClipAreas(width_, height_, clipping_ ? &clipRect_ : nullptr, source->GetWidth(), source->GetHeight(),
                 sourceRect, destRect, a))
    return false;
  const int op = std::clamp(opacity, 0, 255);
  // Opacity is clamped to 0…255, and a fully transparent draw succeeds without touching pixels.
  if (op == 0) return true;
  const blend::Kernels& k = blend::ActiveKernels();
  blend::DrawKind kind;
  switch (mode) {
    case BlendMode::BltFast:
      kind = blend::kDrawCopy;
      break;
    case BlendMode::Normal:
      // An opaque source at full opacity is a plain copy. The alpha-aware kernels are used only
      // for partial opacity or a source with alpha.
      if (!source->GetHasAlpha())
        kind = op == 255 ? blend::kDrawCopy : blend::kDrawNormalOpaqueSrc;
      else
        kind = op == 255 ? blend::kDrawNormalAlpha : blend::kDrawNormalAlphaOp;
      break;
    case BlendMode::MaxOpaque:
      kind = blend::kDrawMaxOpaque;
      break;
    default:
      // Screen, Overlay, LinearLight and Addition map in enum order onto the draw kinds from
      // kDrawScreen on; e.g. Overlay (2) gives kDrawScreen + 1.
      kind = static_cast<blend::DrawKind>(blend::kDrawScreen + static_cast<int>(mode) - 1);
      break;
  }
  blend::RowArgs args;
  args.op = op;
  args.dstAlpha = hasAlpha_;
  const int srcStride = source->GetStride();
  // Rows advance by each surface's own stride: the source's GetStride, and this surface's width
  // times 4.
  const uint8_t* src = source->GetScanLine(a.sy) + size_t(a.sx) * 4;
  uint8_t* dst = GetPixelPtr(a.dx, a.dy);
  for (int row = 0; row < a.h; ++row) {
    k.draw[kind](dst, src, a.w, args);
    dst += size_t(width_) * 4;
    src += srcStride;
  }
  return true;
}

bool TSurface::FillColor(uint32_t colour, ISurface* mask, BlendMode mode, int opacity, const TRect& destRect,
                         const TRect& sourceRect) {
  const int m = static_cast<int>(mode);
  // The mask must have pixels even for BltFast, which does not read it. A mask that is this
  // surface is copied first, as in Draw.
  if (m < 0 || m >= kBlendModeCount || !HasPixels(mask) || Empty()) return false;
  Ref<TSurface> copy;
  if (mask == static_cast<ISurface*>(this)) {
    copy = CopyOf(mask);
    mask = copy.get();
  }
  return InClipPasses(destRect, [&] { return FillOnce(colour, mask, mode, opacity, destRect, sourceRect); });
}

bool TSurface::FillOnce(uint32_t colour, ISurface* mask, BlendMode mode, int opacity, const TRect& destRect,
                        const TRect& sourceRect) {
  Area a;
  if (!ClipAreas(width_, height_, clipping_ ? &clipRect_ : nullptr, mask->GetWidth(), mask->GetHeight(),
                 sourceRect, destRect, a))
    return false;
  const int op = std::clamp(opacity, 0, 255);
  // The colour's top byte is used as its alpha.
  const int ka = static_cast<int>(colour >> 24);
  blend::RowArgs args;
  args.op = op;
  args.dstAlpha = hasAlpha_;
  args.colour = colour;
  uint8_t* dst = GetPixelPtr(a.dx, a.dy);
  // BltFast writes the colour as it is, ignoring opacity, the mask's pixels and this surface's
  // alpha flag.
  if (mode == BlendMode::BltFast) {
    // The colour's four bytes, like the fast copy of Draw.
    for (int row = 0; row < a.h; ++row, dst += size_t(width_) * 4)
      for (int i = 0; i < a.w; ++i) std::memcpy(dst + 4 * i, &colour, 4);
    return true;
  }
  blend::FillKind kind;
  switch (mode) {
    case BlendMode::Normal:
      // Effective alpha; e.g. opacity 128 and colour alpha 255 give 128. The solid fill is used
      // only at 255 with a mask that lacks alpha.
      args.e = op * ka / 255;
      if (mask->GetHasAlpha())
        kind = blend::kFillMask;
      else
        kind = args.e == 255 ? blend::kFillSolid : blend::kFillNoMask;
      break;
    case BlendMode::MaxOpaque:
      kind = blend::kFillMaxOpaque;
      break;
    default:
      // The other modes scale with >>8 instead of /255, so 255 and 255 give 254.
      args.e = (op * ka) >> 8;
      kind = static_cast<blend::FillKind>(blend::kFillScreen + static_cast<int>(mode) - 1);
      break;
  }
  const blend::Kernels& k = blend::ActiveKernels();
  const int maskStride = mask->GetStride();
  // The mask is read from the clipped source position and moves by its own stride per row.
  const uint8_t* mp = mask->GetScanLine(a.sy) + size_t(a.sx) * 4;
  for (int row = 0; row < a.h; ++row) {
    k.fill[kind](dst, mp, a.w, args);
    dst += size_t(width_) * 4;
    mp += maskStride;
  }
  return true;
}

bool TSurface::MaskedCopy(ISurface* source, const TRect& sourceRect, const TRect& destRect,
                          const TRect& maskRect, ISurface* mask) {
  // Source and mask both need pixels, and either one that is this surface is copied first.
  if (!HasPixels(source) || !HasPixels(mask) || Empty()) return false;
  Ref<TSurface> srcCopy, maskCopy;
  if (source == static_cast<ISurface*>(this)) source = (srcCopy = CopyOf(source)).get();
  if (mask == static_cast<ISurface*>(this)) mask = (maskCopy = CopyOf(mask)).get();
  Area a;
  if (!ClipAreas(width_, height_, clipping_ ? &clipRect_ : nullptr, source->GetWidth(), source->GetHeight(),
                 sourceRect, destRect, a))
    return false;
  // The mask rect is laid over the destination rect from its top-left
  // corner; destination pixels off the mask rect or off the mask are not
  // copied.
  const TRect maskArea = Intersect(maskRect, TRect{0, 0, mask->GetWidth(), mask->GetHeight()});
  for (int row = 0; row < a.h; ++row) {
    // The mask row for a destination row; e.g. maskRect.top 0, destRect.top 10 and destination row
    // 12 give mask row 2.
    const int64_t my = int64_t(maskRect.top) + (a.dy + row) - destRect.top;
    if (my < maskArea.top || my >= maskArea.bottom) continue;
    const uint8_t* mrow = mask->GetScanLine(int(my));
    const uint8_t* srow = source->GetScanLine(a.sy + row) + size_t(a.sx) * 4;
    uint8_t* drow = GetPixelPtr(a.dx, a.dy + row);
    for (int i = 0; i < a.w; ++i) {
      const int64_t mx = int64_t(maskRect.left) + (a.dx + i) - destRect.left;
      // A pixel is copied only where the mask's alpha byte is nonzero, and the copy replaces the
      // destination pixel without blending.
      if (mx < maskArea.left || mx >= maskArea.right || mrow[mx * 4 + 3] == 0) continue;
      std::memcpy(drow + 4 * i, srow + 4 * i, 4);
      Force(drow + 4 * i, hasAlpha_);
    }
  }
  return true;
}

// ---- Resampling ----

TSurface::SourceView TSurface::ViewOf(const ISurface* s) {
  // Bundles the active bilinear kernels with the source's pixels, so row calls need no further
  // lookup.
  const blend::Kernels& k = blend::ActiveKernels();
  const int w = s->GetWidth(), h = s->GetHeight();
  return SourceView{s->GetScanLine(0), w, h, s->GetStride(), k.bilinear, k.bilinearRow};
}

void TSurface::Resample(uint8_t* dst, const SourceView& src, int64_t u, int64_t v, bool smooth) const {
  // Integer parts of the 16.16 coordinates. The arithmetic shift floors, so -0.5 gives -1.
  const int64_t x0 = u >> 16, y0 = v >> 16;
  if (!smooth) {
    // With nearest sampling, positions off the source clear only the alpha byte and leave the
    // other three bytes as they were.
    if (x0 >= 0 && y0 >= 0 && x0 < src.width && y0 < src.height)
      std::memcpy(dst, src.pixels + y0 * src.stride + x0 * 4, 4);
    else
      dst[3] = 0;
  } else if (x0 < -1 || y0 < -1 || x0 >= src.width || y0 >= src.height) {
    // None of the four neighbours is a source pixel.
    dst[3] = 0;
  } else {
    // The bilinear kernel is given the current destination pixel along with the position.
    uint32_t here;
    std::memcpy(&here, dst, 4);
    const uint32_t p = src.bilinear(src.pixels, src.width, src.height, src.stride, u, v, here);
    std::memcpy(dst, &p, 4);
  }
  Force(dst, hasAlpha_);
}

void TSurface::ResampleRow(uint8_t* dst, const SourceView& src, int64_t u, int64_t v, int64_t du, int64_t dv,
                           int count, bool smooth) const {
  // Nearest sampling has no neighbours to check, so it goes pixel by pixel.
  if (!smooth) {
    for (int i = 0; i < count; ++i, u += du, v += dv, dst += 4) Resample(dst, src, u, v, false);
    return;
  }
  // Inside: x0 in 0 … width - 2 and y0 in 0 … height - 2, so that all four
  // neighbours are source pixels.
  const uint64_t lastX = uint64_t(src.width) - 1, lastY = uint64_t(src.height) - 1;
  // Casting to unsigned makes negative integer parts huge, so one comparison per axis rejects both
  // ends. A source 1 pixel wide has lastX 0 and is never inside.
  auto inside = [&](int64_t uu, int64_t vv) {
    return uint64_t(uu >> 16) < lastX && uint64_t(vv >> 16) < lastY;
  };
  // None of the four neighbours is a source pixel (as in Resample).
  auto beyond = [&](int64_t uu, int64_t vv) {
    const int64_t x0 = uu >> 16, y0 = vv >> 16;
    return x0 < -1 || y0 < -1 || x0 >= src.width || y0 >= src.height;
  };
  int i = 0;
  while (i < count) {
    if (!inside(u, v)) {
      if (beyond(u, v)) {
        dst[3] = 0;
        Force(dst, hasAlpha_);
      } else {
        Resample(dst, src, u, v, true);
      }
      ++i, u += du, v += dv, dst += 4;
      continue;
    }
    // Extends the run while the next position is still inside, then hands the whole run to the row
    // kernel.
    int n = 1;
    int64_t nu = u + du, nv = v + dv;
    while (i + n < count && inside(nu, nv)) ++n, nu += du, nv += dv;
    src.bilinearRow(dst, n, src.pixels, src.stride, u, v, du, dv);
    // Surfaces without alpha get byte 3 set to 255 across the run, as Force does per pixel.
    if (!hasAlpha_)
      for (int k = 0; k < n; ++k) dst[4 * k + 3] = 255;
    i += n, u = nu, v = nv, dst += size_t(n) * 4;
  }
}

bool TSurface::Stretch(ISurface* source, bool smooth, double offsetX, double offsetY, double scaleX,
                       double scaleY) {
  if (!HasPixels(source) || Empty()) return false;
  // A scale this close to 0 has no inverse step (and 0 would divide by zero).
  if (!ValidScale(scaleX) || !ValidScale(scaleY) || !ValidCoord(offsetX) || !ValidCoord(offsetY))
    return false;
  Ref<TSurface> copy;
  if (source == static_cast<ISurface*>(this)) source = (copy = CopyOf(source)).get();
  // The inverse step per destination pixel in 16.16, truncated toward 0. For example, scale 2
  // gives 32768, so each destination pixel moves half a source pixel.
  const int64_t stepX = static_cast<int64_t>(65536.0 / scaleX);
  const int64_t stepY = static_cast<int64_t>(65536.0 / scaleY);
  // At scale ±1 with no offset each destination pixel lands on a whole source pixel, so nearest
  // sampling is used even when smooth is requested.
  const bool useSmooth =
      smooth && (std::fabs(scaleX) != 1 || std::fabs(scaleY) != 1 || offsetX != 0 || offsetY != 0);
  // A negative step walks the source backwards from its far edge; starting
  // one step inside it makes scale -1 map column x to width - 1 - x.
  int64_t u0 = Fixed(offsetX), v0 = Fixed(offsetY);
  if (stepX < 0) u0 += int64_t(source->GetWidth()) * 65536 + stepX;
  if (stepY < 0) v0 += int64_t(source->GetHeight()) * 65536 + stepY;
  const SourceView view = ViewOf(source);
  // Every destination pixel is written; pixels mapping off the source get alpha byte 0, then
  // Force.
  for (int y = 0; y < height_; ++y) {
    const int64_t v = v0 + int64_t(y) * stepY;
    ResampleRow(GetPixelPtr(0, y), view, u0, v, stepX, 0, width_, useSmooth);
  }
  return true;
}

bool TSurface::DrawRotated(ISurface* source, TPointF centre, double offsetX, double offsetY, double scaleX,
                           double scaleY, bool smooth, double angleDegrees) {
  if (!HasPixels(source) || Empty()) return false;
  if (!ValidScale(scaleX) || !ValidScale(scaleY) || !ValidCoord(offsetX) || !ValidCoord(offsetY) ||
      !ValidCoord(centre.x) || !ValidCoord(centre.y) || !std::isfinite(angleDegrees))
    return false;
  Ref<TSurface> copy;
  if (source == static_cast<ISurface*>(this)) source = (copy = CopyOf(source)).get();
  // Converts the angle to radians; the sine and cosine are computed once for all pixels.
  const double rad = angleDegrees * std::numbers::pi / 180.0;
  const double cs = std::cos(rad), sn = std::sin(rad);
  // Steps are truncated as in Stretch, then rotated and truncated again to whole 16.16 units per
  // destination pixel.
  const double stepX = std::trunc(65536.0 / scaleX), stepY = std::trunc(65536.0 / scaleY);
  // Inverse mapping: destination (x, y) relative to the centre, rotated back
  // by the angle and divided by the scale, plus the offset, in 16.16 with
  // whole fixed-point steps.
  const int64_t uxStep = static_cast<int64_t>(stepX * cs), uyStep = static_cast<int64_t>(stepX * sn);
  const int64_t vxStep = static_cast<int64_t>(-stepY * sn), vyStep = static_cast<int64_t>(stepY * cs);
  const int64_t baseU = Fixed(offsetX + centre.x), baseV = Fixed(offsetY + centre.y);
  // Multiples of 90 degrees, with scale 1 and no offset, keep nearest sampling; an angle such as
  // 45 switches to smooth when smooth is requested.
  const bool quarterTurn = std::fmod(angleDegrees, 90.0) == 0;
  const bool useSmooth =
      smooth && (scaleX != 1 || scaleY != 1 || offsetX != 0 || offsetY != 0 || !quarterTurn);

  // Non-uniform or negative scales process the whole surface. A uniform positive scale limits the
  // loop to the source's forward-mapped bounds.
  TRect box{0, 0, width_, height_};
  if (scaleX == scaleY && scaleX > 0) {
    // Forward-map the source corners to bound the written pixels.
    double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
    const double sw = source->GetWidth(), sh = source->GetHeight();
    for (const auto& [cu, cv] : {std::pair{0.0, 0.0}, {sw, 0.0}, {0.0, sh}, {sw, sh}}) {
      const double pu = (cu - offsetX - centre.x) * scaleX, pv = (cv - offsetY - centre.y) * scaleY;
      const double x = centre.x + pu * cs - pv * sn, y = centre.y + pu * sn + pv * cs;
      minX = std::min(minX, x), maxX = std::max(maxX, x);
      minY = std::min(minY, y), maxY = std::max(maxY, y);
    }
    const auto toInt = [](double v) { return int(std::clamp(v, -1e6, 1e6)); };
    // A 2-pixel margin is added on each side, and coordinates are clamped to ±1e6 before the int
    // conversion.
    box = Intersect(TRect{toInt(std::floor(minX)) - 2, toInt(std::floor(minY)) - 2,
                          toInt(std::ceil(maxX)) + 2, toInt(std::ceil(maxY)) + 2},
                    box);
    // A bounding box that misses the surface returns false with nothing written.
    if (box.IsEmpty()) return false;
  }
  const SourceView view = ViewOf(source);
  for (int y = box.top; y < box.bottom; ++y) {
    const double dx0 = box.left - centre.x, dy = y - centre.y;
    // Each row start is computed anew from the box corner, so rounding does not build up from row
    // to row; along the row, ResampleRow adds uxStep and vxStep.
    const int64_t u =
        baseU + static_cast<int64_t>(std::nearbyint(dx0 * double(uxStep) + dy * double(uyStep)));
    const int64_t v =
        baseV + static_cast<int64_t>(std::nearbyint(dx0 * double(vxStep) + dy * double(vyStep)));
    ResampleRow(GetPixelPtr(box.left, y), view, u, v, uxStep, vxStep, box.right - box.left, useSmooth);
  }
  return true;
}

bool TSurface::DrawSubPixel(ISurface* source, double x, double y) {
  if (!HasPixels(source) || Empty() || !ValidCoord(x) || !ValidCoord(y)) return false;
  Ref<TSurface> copy;
  if (source == static_cast<ISurface*>(this)) source = (copy = CopyOf(source)).get();
  // Splits each coordinate into whole and fractional parts. floor keeps the fraction in [0, 1) for
  // negatives, e.g. -1.25 gives -2 and 0.75.
  const double ix = std::floor(x), iy = std::floor(y);
  const double fx = x - ix, fy = y - iy;
  const int sw = source->GetWidth(), sh = source->GetHeight();
  // Whole-pixel positions are a clipped row copy, with no blending and no alpha forcing.
  if (fx == 0 && fy == 0) {
    Area a;
    if (!ClipAreas(width_, height_, clipping_ ? &clipRect_ : nullptr, sw, sh, TRect{0, 0, sw, sh},
                   TRect{int(ix), int(iy), int(ix) + sw, int(iy) + sh}, a))
      return false;
    for (int row = 0; row < a.h; ++row)
      std::memcpy(GetPixelPtr(a.dx, a.dy + row), source->GetScanLine(a.sy + row) + size_t(a.sx) * 4,
                  size_t(a.w) * 4);
    return true;
  }
  // For example, with x 5.25 and y 3, the source is first drawn at (0.25, 0) on a scratch surface.
  // The scratch is then copied whole at (5, 3) through the path above.
  if (ix != 0 || iy != 0) {
    // Shift by the fraction on a scratch surface, then place it whole.
    Ref<TSurface> shifted = MakeRef<TSurface>();
    shifted->SetHasAlpha(source->GetHasAlpha());
    // The scratch is 3 pixels larger each way and starts zeroed, leaving room for the extra
    // fractional column and row.
    if (!shifted->SetSize(sw + 3, sh + 3)) return false;
    shifted->DrawSubPixel(source, fx, fy);
    return DrawSubPixel(shifted.get(), ix, iy);
  }
  // 0 <= x, y < 1: every destination pixel the shifted source touches,
  // blending its edges with what is already there.
  const int64_t fu = Fixed(fx), fv = Fixed(fy);
  // With no fraction along an axis the extra row (column) would map wholly
  // outside the source and be cleared for nothing.
  TRect box =
      Intersect(TRect{0, 0, sw + (fu > 0 ? 1 : 0), sh + (fv > 0 ? 1 : 0)}, TRect{0, 0, width_, height_});
  // Only clipRect_ limits this path; unlike Draw and FillColor, no pass is made per region
  // rectangle.
  if (clipping_) box = Intersect(box, clipRect_);
  if (box.IsEmpty()) return false;
  const SourceView view = ViewOf(source);
  // Destination column x samples source x - fx. For example, fx 0.25 makes column 0 read at -0.25,
  // an edge position that ResampleRow hands to Resample together with the existing pixel.
  for (int row = box.top; row < box.bottom; ++row)
    ResampleRow(GetPixelPtr(box.left, row), view, int64_t(box.left) * 65536 - fu, int64_t(row) * 65536 - fv,
                65536, 0, box.right - box.left, true);
  return true;
}

}  // namespace kalio
