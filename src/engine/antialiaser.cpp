/*
 * Draws a thick, soft-edged line from a sequence of points by keeping a small square window of
 * cells around the latest point. Each cell holds the smallest squared distance from its pixel to
 * any point added so far. AddPoint slides the window one column or row at a time. Each cell that
 * leaves the window is turned into a coverage value and passed to the callback with its pixel
 * coordinates. Flush reports every cell still in the window and unanchors it, so it must be called
 * after the last point.
 */
#include "engine/antialiaser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kalio {

// The window is thickness + 3 cells a side; for thickness 4 that is 7 cells. Each cell starts at
// 49, a distance of 7, which is beyond r + feather (at most 3), so an untouched cell is never
// reported. Feather is clamped to 0..1, with NaN or infinity taken as 0.
TAntialiaser::TAntialiaser(int thickness, float feather, PixelCallback callback)
    : thickness_(std::max(thickness, 0)),
      feather_(std::clamp(std::isfinite(feather) ? feather : 0.0f, 0.0f, 1.0f)),
      callback_(std::move(callback)),
      size_(thickness_ + 3),
      initial_(float(size_) * float(size_)),
      cells_(size_t(size_) * size_t(size_), initial_) {}

void TAntialiaser::Emit(int i, int j) {
  const float q = Cell(i, j);
  const float r = thickness_ / 2.0f;
  const float dist = std::sqrt(q);
  float coverage;
  // With feather 0 this branch is never taken, so the division below never divides by zero.
  if (dist < r)
    coverage = 1.0f;
  else if (dist < r + feather_)
    coverage = (r + feather_ - dist) / feather_;
  else
    return;
  // For thickness 4, half is 3, so cell (0,0) is pixel (originX - 3, originY - 3).
  const int half = (thickness_ + 2) / 2;
  if (callback_) callback_(originX_ + i - half, originY_ + j - half, coverage);
}

// Moves the window one column: the column that leaves is reported, the one
// that enters starts fresh.
void TAntialiaser::SlideX(int step) {
  const int leaving = step > 0 ? 0 : size_ - 1;
  for (int j = 0; j < size_; ++j) Emit(leaving, j);
  for (int j = 0; j < size_; ++j) {
    float* row = &Cell(0, j);
    if (step > 0) {
      std::move(row + 1, row + size_, row);
      row[size_ - 1] = initial_;
    } else {
      std::move_backward(row, row + size_ - 1, row + size_);
      row[0] = initial_;
    }
  }
  originX_ += step;
}

void TAntialiaser::SlideY(int step) {
  const int leaving = step > 0 ? 0 : size_ - 1;
  for (int i = 0; i < size_; ++i) Emit(i, leaving);
  const size_t rowLen = size_t(size_);
  if (step > 0) {
    std::move(cells_.begin() + rowLen, cells_.end(), cells_.begin());
    std::fill(cells_.end() - rowLen, cells_.end(), initial_);
  } else {
    std::move_backward(cells_.begin(), cells_.end() - rowLen, cells_.end());
    std::fill(cells_.begin(), cells_.begin() + rowLen, initial_);
  }
  originY_ += step;
}

void TAntialiaser::AddPoint(float x, float y) {
  if (!std::isfinite(x) || !std::isfinite(y)) return;
  // The clamp keeps the floor within int range before the cast.
  const int ix = int(std::floor(std::clamp(x, -1e9f, 1e9f)));
  const int iy = int(std::floor(std::clamp(y, -1e9f, 1e9f)));
  if (!anchored_) {
    anchored_ = true;
    originX_ = ix;
    originY_ = iy;
  }
  // A jump further than the window reports everything and re-anchors
  // rather than sliding through empty columns one by one.
  if (std::abs(int64_t(ix) - originX_) >= size_ || std::abs(int64_t(iy) - originY_) >= size_) {
    Flush();
    anchored_ = true;
    originX_ = ix;
    originY_ = iy;
  }
  while (originX_ != ix) SlideX(ix > originX_ ? 1 : -1);
  while (originY_ != iy) SlideY(iy > originY_ ? 1 : -1);
  // Cell centres sit on whole pixel coordinates, and each cell keeps its minimum squared distance
  // to any point so far.
  const int half = (thickness_ + 2) / 2;
  for (int j = 0; j < size_; ++j) {
    const float py = float(originY_ + j - half) - y;
    for (int i = 0; i < size_; ++i) {
      const float px = float(originX_ + i - half) - x;
      float& cell = Cell(i, j);
      cell = std::min(cell, px * px + py * py);
    }
  }
}

void TAntialiaser::Flush() {
  if (anchored_)
    for (int j = 0; j < size_; ++j)
      for (int i = 0; i < size_; ++i) Emit(i, j);
  // Resetting the cells lets the next AddPoint anchor afresh.
  std::fill(cells_.begin(), cells_.end(), initial_);
  anchored_ = false;
}

}  // namespace kalio
