#include "engine/region.h"

namespace kalio {

void TRegion::Add(const TRect& rect) {
  if (rect.IsEmpty()) return;
  TRect fresh = rect;
  bool merged = true;
  // Fusing can make the grown rectangle overlap ones already scanned, so scan
  // again until a pass fuses nothing.
  while (merged) {
    merged = false;
    for (size_t i = rects_.size(); i-- > 0;) {
      if (!Overlaps(rects_[i], fresh)) continue;
      TRect box = BoundingBox(rects_[i], fresh);
      if (box == rects_[i]) return;  // already covered
      rects_.erase(rects_.begin() + static_cast<std::ptrdiff_t>(i));
      fresh = box;
      merged = true;
    }
  }
  rects_.push_back(fresh);
}

TRect TRegion::Get(int index) const {
  if (index < 0 || index >= Count()) return TRect{};
  return rects_[static_cast<size_t>(index)];
}

}  // namespace kalio
