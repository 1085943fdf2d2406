/*
 * Stores float cells in columns of set lengths, packed into one flat buffer, and lets any cell be
 * redirected to a cell owned elsewhere. The constructor fixes where each column starts. RefAt
 * hands out a reference that keeps the owning buffer alive. Link redirects a cell and records the
 * outer reference. Copy duplicates the owned values but keeps linked cells shared.
 */
#include "framework/cell_matrix.h"

#include <algorithm>

namespace kalio {

TCellMatrix::TCellMatrix(const std::vector<int>& lengths) {
  cols_ = std::min(static_cast<int>(lengths.size()), kMaxColumns);
  // These are prefix sums of the clamped lengths: lengths {2, 3} give starts {0, 2, 5}, so 5
  // cells.
  auto start = std::make_shared<std::vector<int>>(size_t(cols_) + 1, 0);
  for (int c = 0; c < cols_; ++c)
    (*start)[size_t(c) + 1] = (*start)[size_t(c)] + std::clamp(lengths[size_t(c)], 0, kMaxColumnLength);
  const int total = (*start)[size_t(cols_)];
  start_ = std::move(start);
  own_ = std::shared_ptr<float[]>(new float[size_t(total) + 1]());
  cells_.resize(size_t(total));
  for (int i = 0; i < total; ++i) cells_[size_t(i)] = &own_[size_t(i)];
}

TCellRef TCellMatrix::RefAt(int col, int row) const {
  float* cell = Cell(col, row);
  if (!cell) return {};
  const int index = (*start_)[size_t(col)] + row;
  // A linked cell returns its stored outer reference, which keeps that cell's owner alive.
  for (const LinkEntry& link : links_)
    if (link.index == index) return link.ref;
  return TCellRef{cell, own_};
}

void TCellMatrix::Link(int col, int row, const TCellRef& outer) {
  if (!Cell(col, row) || !outer) return;
  const int index = (*start_)[size_t(col)] + row;
  cells_[size_t(index)] = outer.cell;
  // Relinking the same cell replaces its entry rather than adding a second one.
  for (LinkEntry& link : links_)
    if (link.index == index) {
      link.ref = outer;
      return;
    }
  links_.push_back(LinkEntry{index, outer});
}

bool TCellMatrix::IsLinked(int col, int row) const {
  if (!Cell(col, row)) return false;
  const int index = (*start_)[size_t(col)] + row;
  return std::any_of(links_.begin(), links_.end(), [index](const LinkEntry& l) { return l.index == index; });
}

TCellMatrix TCellMatrix::Copy() const {
  TCellMatrix copy;
  copy.cols_ = cols_;
  copy.start_ = start_;
  copy.links_ = links_;
  if (!start_) return copy;
  const size_t total = cells_.size();
  copy.own_ = std::shared_ptr<float[]>(new float[total + 1]());
  std::copy(own_.get(), own_.get() + total, copy.own_.get());
  copy.cells_.resize(total);
  for (size_t i = 0; i < total; ++i) copy.cells_[i] = &copy.own_[i];
  // Linked cells still point at the outer cells, so the copy and the original share them.
  for (const LinkEntry& link : links_) copy.cells_[size_t(link.index)] = link.ref.cell;
  return copy;
}

}  // namespace kalio
