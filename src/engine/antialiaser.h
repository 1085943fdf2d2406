// Anti-aliased thick lines: points along a stroke are fed in order, and each
// pixel near the stroke is reported once with its coverage (0 … 1) as it
// falls out of a small window that follows the pen.
#pragma once

#include <functional>
#include <vector>

namespace kalio {

class TAntialiaser {
 public:
  using PixelCallback = std::function<void(int x, int y, float coverage)>;

  // thickness: the stroke's width in pixels (negative counts as 0); feather:
  // the width of the soft edge, clamped to 0 … 1.
  TAntialiaser(int thickness, float feather, PixelCallback callback);

  // The next point of the stroke.
  void AddPoint(float x, float y);
  // Reports every pixel still in the window and starts a new stroke.
  void Flush();

 private:
  float& Cell(int i, int j) { return cells_[size_t(j) * size_t(size_) + size_t(i)]; }
  void Emit(int i, int j);
  void SlideX(int step);
  void SlideY(int step);

  int thickness_;
  float feather_;
  PixelCallback callback_;
  int size_;       // thickness + 3 cells per side
  float initial_;  // squared distance that emits nothing: size²
  std::vector<float> cells_;
  bool anchored_ = false;
  int originX_ = 0;  // integer position of the pen
  int originY_ = 0;
};

}  // namespace kalio
