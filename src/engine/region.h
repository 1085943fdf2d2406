// Rectangles and the invalid region of a surface.
#pragma once

#include <algorithm>
#include <cstddef>
#include <vector>

#include "framework/abstract_object.h"

namespace kalio {

// A rectangle in pixels: left and top inclusive, right and bottom exclusive.
// A rectangle whose right is not past its left (or bottom not past its top)
// is empty, whatever its corners say.
struct TRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right > left ? right - left : 0; }
  int Height() const { return bottom > top ? bottom - top : 0; }
  bool IsEmpty() const { return right <= left || bottom <= top; }

  friend bool operator==(const TRect&, const TRect&) = default;
};

inline TRect MakeRect(int left, int top, int right, int bottom) { return TRect{left, top, right, bottom}; }

// The overlap of two rectangles; empty (possibly inverted) when they do not
// overlap.
inline TRect Intersect(const TRect& a, const TRect& b) {
  return TRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
               std::min(a.bottom, b.bottom)};
}
// True when the two rectangles share an area of positive width and height;
// touching edges do not count.
inline bool Overlaps(const TRect& a, const TRect& b) {
  return !a.IsEmpty() && !b.IsEmpty() && !Intersect(a, b).IsEmpty();
}
inline TRect BoundingBox(const TRect& a, const TRect& b) {
  return TRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom)};
}

// An ordered list of rectangles that never overlap one another: adding a
// rectangle that overlaps stored ones fuses them into their bounding box, so
// a frame repaints each invalid pixel once.
class TRegion : public virtual TAbstractObject {
 public:
  // Adds the rectangle; empty rectangles are ignored.
  void Add(const TRect& rect);
  void Clear() { rects_.clear(); }
  int Count() const { return static_cast<int>(rects_.size()); }
  // Rectangle index (0 … Count()-1); an empty rectangle out of range.
  TRect Get(int index) const;
  bool IsEmpty() const { return rects_.empty(); }

  std::vector<TRect>::const_iterator begin() const { return rects_.begin(); }
  std::vector<TRect>::const_iterator end() const { return rects_.end(); }

 private:
  std::vector<TRect> rects_;
};

}  // namespace kalio
