/*
 * Clips each changed rectangle to the frame and drops the empty ones; more than kMaxUploadRects
 * survivors collapse into their bounding box, and `whole` skips the clipping for the full frame.
 */
#include "platform/present_rects.h"

#include <algorithm>

namespace kalio::platform {

std::vector<PresentRect> RectsToUpload(int width, int height, const std::vector<PresentRect>& changed,
                                       bool whole) {
  std::vector<PresentRect> out;
  // A non-positive size gives an empty list even when `whole` is set.
  if (width <= 0 || height <= 0) return out;
  if (whole) {
    out.push_back(PresentRect{0, 0, width, height});
    return out;
  }
  out.reserve(changed.size());
  for (const PresentRect& r : changed) {
    // In 64 bits: a rectangle far outside must not wrap into the frame.
    const int64_t left = std::max<int64_t>(r.x, 0);
    const int64_t top = std::max<int64_t>(r.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{r.x} + r.w, width);
    const int64_t bottom = std::min<int64_t>(int64_t{r.y} + r.h, height);
    // Zero-sized, negative-sized or wholly outside rectangles end here; {-10, 5, 20, 5} in a
    // 100x100 frame becomes {0, 5, 10, 5}.
    if (left >= right || top >= bottom) continue;
    out.push_back(PresentRect{static_cast<int>(left), static_cast<int>(top), static_cast<int>(right - left),
                              static_cast<int>(bottom - top)});
  }
  if (out.size() > kMaxUploadRects) {
    // Every rectangle here is already clipped, so the box stays inside the frame.
    int left = width, top = height, right = 0, bottom = 0;
    for (const PresentRect& r : out) {
      left = std::min(left, r.x);
      top = std::min(top, r.y);
      right = std::max(right, r.x + r.w);
      bottom = std::max(bottom, r.y + r.h);
    }
    out.assign(1, PresentRect{left, top, right - left, bottom - top});
  }
  return out;
}

}  // namespace kalio::platform
