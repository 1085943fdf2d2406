// 32-bit software surfaces: every picture of the program is drawn on these,
// in software, and the finished screen surface is handed to the display.
//
// Pixel layout: 4 bytes per pixel in the order blue, green, red, alpha (a
// colour written as an integer is 0xAARRGGBB); rows top-down, contiguous,
// stride = width * 4. Alpha 0 is transparent, 255 opaque.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/region.h"
#include "framework/abstract_object.h"
#include "framework/value.h"

namespace kalio {

// Blend modes by number; image widgets name them "normal", "screen",
// "overlay", "linearlight", "addition", "maxopaque", "bltfast". Numbers above
// BltFast are accepted by the draw calls and draw nothing.
enum class BlendMode : int {
  Normal = 0,
  Screen = 1,
  Overlay = 2,
  LinearLight = 3,
  Addition = 4,
  MaxOpaque = 5,
  BltFast = 6,
};
inline constexpr int kBlendModeCount = 7;

// The mode for its name (letter case ignored), or nothing.
std::optional<BlendMode> BlendModeFromName(std::string_view name);
const char* BlendModeName(BlendMode mode);

struct TPointF {
  double x = 0;
  double y = 0;
};

// Largest side accepted by SetSize; keeps width * height * 4 and every
// 16.16 fixed-point coordinate well inside their integer types.
inline constexpr int kMaxSurfaceSide = 16384;

// Receives the named results of GetStatistics (a parameter collection's
// SetParam, usually).
using StatisticsSink = std::function<void(const std::string& name, const Value& value)>;

class ISurface : public virtual TAbstractObject {
 public:
  virtual int GetWidth() const = 0;
  virtual int GetHeight() const = 0;
  // Bytes from one row to the next (width * 4).
  virtual int GetStride() const = 0;
  // (0, 0) frees the pixels; otherwise allocates width x height transparent
  // black pixels. Refuses (false, surface left empty) negative sizes and
  // sides above kMaxSurfaceSide. The invalid region is not touched.
  virtual bool SetSize(int width, int height) = 0;

  // First pixel of row y, or null outside 0 … height-1.
  virtual uint8_t* GetScanLine(int y) = 0;
  virtual const uint8_t* GetScanLine(int y) const = 0;
  // 0 outside the surface.
  virtual uint32_t GetPixel(int x, int y) const = 0;
  // Ignored outside the surface or (clipping on) outside the clip rect; alpha
  // forced to 255 when the surface has no alpha.
  virtual void SetPixel(int x, int y, uint32_t colour) = 0;
  // Unchecked access: the caller guarantees 0 <= x < width, 0 <= y < height.
  virtual uint8_t* GetPixelPtr(int x, int y) = 0;
  virtual uint32_t GetPixelFast(int x, int y) const = 0;
  // Every pixel byte to 0.
  virtual void Clear() = 0;

  virtual bool GetHasAlpha() const = 0;
  virtual void SetHasAlpha(bool hasAlpha) = 0;
  // Kept for callers that carry a surface-wide opacity; no routine here reads it.
  virtual uint8_t GetOpacity() const = 0;
  virtual void SetOpacity(uint8_t opacity) = 0;

  // Blends source's sourceRect onto destRect of this surface (no scaling;
  // the smaller size wins). False when nothing was drawn.
  virtual bool Draw(ISurface* source, const TRect& sourceRect, BlendMode mode, int opacity,
                    const TRect& destRect) = 0;
  // Paints a solid colour through the mask's sourceRect onto destRect.
  virtual bool FillColor(uint32_t colour, ISurface* mask, BlendMode mode, int opacity, const TRect& destRect,
                         const TRect& sourceRect) = 0;
  // Copies source pixels where the mask's alpha is not 0.
  virtual bool MaskedCopy(ISurface* source, const TRect& sourceRect, const TRect& destRect,
                          const TRect& maskRect, ISurface* mask) = 0;
  // Resamples the rotated and scaled source into this surface (replacing
  // pixels, no blending). Scales with |scale| < 1/65536 are refused.
  virtual bool DrawRotated(ISurface* source, TPointF centre, double offsetX, double offsetY, double scaleX,
                           double scaleY, bool smooth, double angleDegrees) = 0;
  // Resamples the scaled source into the whole surface (replacing pixels).
  // Negative scales mirror. Scales with |scale| < 1/65536 are refused.
  virtual bool Stretch(ISurface* source, bool smooth, double offsetX, double offsetY, double scaleX,
                       double scaleY) = 0;
  // Copies the source at a fractional position.
  virtual bool DrawSubPixel(ISurface* source, double x, double y) = 0;

  // Clipping on/off with that rect; region clipping off.
  virtual void SetClip(bool on, const TRect& rect) = 0;
  virtual bool GetClipping() const = 0;
  virtual TRect GetClipRect() const = 0;
  virtual bool GetRegionClipping() const = 0;
  // Adds to the invalid region; a non-empty region turns clipping and
  // region clipping on, so later draws touch only the invalid rectangles.
  virtual void AddInvalidRect(const TRect& rect) = 0;
  // Empties the region; clipping and region clipping off.
  virtual void ClearInvalid() = 0;
  virtual TRegion& GetInvalidRegion() = 0;

  // Writes "PixelsCount", "TransparentCount" (alpha <= threshold) and
  // "OpaqueCount" as integers; false when no sink is given.
  virtual bool GetStatistics(const StatisticsSink& params, int threshold) = 0;
};

// The software surface. Owns its pixels; a new surface is empty (0 x 0, no
// alpha, clipping off, empty invalid region).
class TSurface : public virtual TAbstractObject, public ISurface {
 public:
  int GetWidth() const override { return width_; }
  int GetHeight() const override { return height_; }
  int GetStride() const override { return width_ * 4; }
  bool SetSize(int width, int height) override;

  uint8_t* GetScanLine(int y) override;
  const uint8_t* GetScanLine(int y) const override;
  uint32_t GetPixel(int x, int y) const override;
  void SetPixel(int x, int y, uint32_t colour) override;
  uint8_t* GetPixelPtr(int x, int y) override { return pixels_.data() + RowOffset(y) + size_t(x) * 4; }
  uint32_t GetPixelFast(int x, int y) const override;
  void Clear() override;

  bool GetHasAlpha() const override { return hasAlpha_; }
  void SetHasAlpha(bool hasAlpha) override { hasAlpha_ = hasAlpha; }
  uint8_t GetOpacity() const override { return opacity_; }
  void SetOpacity(uint8_t opacity) override { opacity_ = opacity; }

  bool Draw(ISurface* source, const TRect& sourceRect, BlendMode mode, int opacity,
            const TRect& destRect) override;
  bool FillColor(uint32_t colour, ISurface* mask, BlendMode mode, int opacity, const TRect& destRect,
                 const TRect& sourceRect) override;
  bool MaskedCopy(ISurface* source, const TRect& sourceRect, const TRect& destRect, const TRect& maskRect,
                  ISurface* mask) override;
  bool DrawRotated(ISurface* source, TPointF centre, double offsetX, double offsetY, double scaleX,
                   double scaleY, bool smooth, double angleDegrees) override;
  bool Stretch(ISurface* source, bool smooth, double offsetX, double offsetY, double scaleX,
               double scaleY) override;
  bool DrawSubPixel(ISurface* source, double x, double y) override;

  void SetClip(bool on, const TRect& rect) override;
  bool GetClipping() const override { return clipping_; }
  TRect GetClipRect() const override { return clipRect_; }
  bool GetRegionClipping() const override { return regionClipping_; }
  void AddInvalidRect(const TRect& rect) override;
  void ClearInvalid() override;
  TRegion& GetInvalidRegion() override { return *region_; }

  bool GetStatistics(const StatisticsSink& params, int threshold) override;

 private:
  size_t RowOffset(int y) const { return size_t(y) * size_t(width_) * 4; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }
  // One pass of Draw / FillColor under the current clip rect.
  bool InClipPasses(const TRect& destRect, const std::function<bool()>& pass);
  bool DrawOnce(ISurface* source, const TRect& sourceRect, BlendMode mode, int opacity,
                const TRect& destRect);
  bool FillOnce(uint32_t colour, ISurface* mask, BlendMode mode, int opacity, const TRect& destRect,
                const TRect& sourceRect);
  // The source pixels of a resampling, read once rather than per pixel.
  struct SourceView {
    const uint8_t* pixels;
    int width, height, stride;
    uint32_t (*bilinear)(const uint8_t*, int, int, int, int64_t, int64_t, uint32_t);
    void (*bilinearRow)(uint8_t*, int, const uint8_t*, int, int64_t, int64_t, int64_t, int64_t);
  };
  static SourceView ViewOf(const ISurface* s);
  // Writes a resampled pixel: nearest or bilinear from the source at (u, v).
  void Resample(uint8_t* dst, const SourceView& source, int64_t u, int64_t v, bool smooth) const;
  // Writes count pixels sampled at (u, v), (u + du, v + dv), …: the runs
  // that lie wholly inside the source go to the row kernel, the rest pixel
  // by pixel; the bytes are Resample's either way.
  void ResampleRow(uint8_t* dst, const SourceView& source, int64_t u, int64_t v, int64_t du, int64_t dv,
                   int count, bool smooth) const;

  int width_ = 0;
  int height_ = 0;
  bool hasAlpha_ = false;
  std::vector<uint8_t> pixels_;
  uint8_t opacity_ = 255;
  bool clipping_ = false;
  TRect clipRect_{};
  Ref<TRegion> region_ = MakeRef<TRegion>();
  bool regionClipping_ = false;
};

}  // namespace kalio
