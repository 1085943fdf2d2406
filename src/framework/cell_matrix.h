// The float cells that functions compute on, arranged in columns of their
// own lengths, and the conversions every computation uses between cells and
// the numbers it works in.
//
// A matrix gives every position a private cell; a position may instead be
// linked to a cell of another matrix (an outer parameter space). A link
// keeps that matrix's storage alive, so a cell never dangles, whatever order
// spaces are bound, rebound or freed in: a stale link reads the old storage,
// never freed memory.
#pragma once

#include <climits>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace kalio {

// Cells hold 32-bit floats; computations run in double. A double outside
// the float range becomes an infinity of its sign (a plain conversion would
// be undefined behaviour), NaN stays NaN.
inline float ToCell(double value) {
  constexpr double kMax = std::numeric_limits<float>::max();
  if (value > kMax) return std::numeric_limits<float>::infinity();
  if (value < -kMax) return -std::numeric_limits<float>::infinity();
  return static_cast<float>(value);
}
// A whole double clamped to the int range; NaN gives `nanValue`.
inline int ClampToInt(double whole, int nanValue) {
  if (std::isnan(whole)) return nanValue;
  if (whole >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (whole <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(whole);
}
// trunc toward zero, clamped to the int range; NaN gives `nanValue`.
inline int TruncToInt(double value, int nanValue = 0) { return ClampToInt(std::trunc(value), nanValue); }
// Halves to even, clamped to the int range; NaN gives `nanValue`.
inline int RoundToInt(double value, int nanValue = 0) { return ClampToInt(std::nearbyint(value), nanValue); }

// One cell and the storage it lives in.
struct TCellRef {
  float* cell = nullptr;
  std::shared_ptr<float[]> storage;
  explicit operator bool() const { return cell != nullptr; }
};

// Copying a matrix object shares its cells (a second handle that keeps
// them alive); Copy() makes private ones.
class TCellMatrix {
 public:
  // Sides past these are refused by the definitions (a file cannot make a
  // matrix of gigabytes).
  static constexpr int kMaxColumns = 256;
  static constexpr int kMaxColumnLength = 4096;

  TCellMatrix() = default;
  // Columns of the given lengths (clamped to the limits above), every cell
  // private and 0.
  explicit TCellMatrix(const std::vector<int>& lengths);

  int ColCount() const { return cols_; }
  int ColLength(int col) const {
    return col >= 0 && col < cols_ ? (*start_)[size_t(col) + 1] - (*start_)[size_t(col)] : 0;
  }
  int CellCount() const { return static_cast<int>(cells_.size()); }
  bool Empty() const { return cells_.empty(); }

  // The cell at a position, or null outside the columns.
  float* Cell(int col, int row) const {
    if (col < 0 || col >= cols_ || row < 0) return nullptr;
    const int first = (*start_)[size_t(col)];
    return row < (*start_)[size_t(col) + 1] - first ? cells_[size_t(first + row)] : nullptr;
  }
  // Reads outside the columns give 0; writes there are dropped.
  float Get(int col, int row) const {
    const float* c = Cell(col, row);
    return c ? *c : 0.0f;
  }
  void Set(int col, int row, double value) const {
    if (float* c = Cell(col, row)) *c = ToCell(value);
  }

  // The position's cell with its storage (for linking another matrix to it).
  TCellRef RefAt(int col, int row) const;
  // The position reads and writes the outer cell from now on.
  void Link(int col, int row, const TCellRef& outer);
  bool IsLinked(int col, int row) const;

  // A private copy: the private cells copied with their current contents,
  // linked positions still linked to the same outer cells.
  TCellMatrix Copy() const;

 private:
  int cols_ = 0;
  // Index of each column's first cell; one more entry than columns.
  std::shared_ptr<const std::vector<int>> start_;
  std::shared_ptr<float[]> own_;
  std::vector<float*> cells_;
  struct LinkEntry {
    int index;
    TCellRef ref;
  };
  std::vector<LinkEntry> links_;
};

}  // namespace kalio
