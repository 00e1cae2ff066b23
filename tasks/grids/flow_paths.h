// The flow paths of a D8 grid as a graph of cells, each with at most one
// downstream cell: the cells ordered so that every cell comes before the
// cell it drains into, and the rings (directions that lead round in a
// circle) taken out and listed once each. A quantity that is summed along
// the paths is then resolved once per cell, whatever the length of the
// paths: downstream first for a sum to the end of the path, upstream first
// for a load carried down it.
#pragma once
#include <cstdint>
#include <new>
#include <vector>

namespace qx {

class FlowGraph {
 public:
  // Cells are numbered 0..n-1 row by row; next[c] is the downstream cell of
  // c or -1 where the path ends. False when the work arrays cannot be had.
  template <class Next>
  bool build(int64_t n, Next&& next_of) {
    try {
      next_.resize(static_cast<size_t>(n));
      inflows_.assign(static_cast<size_t>(n), 0);
      order_.clear();
      order_.reserve(static_cast<size_t>(n));
    } catch (const std::bad_alloc&) {
      release();
      return false;
    }
    for (int64_t c = 0; c < n; ++c) {
      const int32_t d = next_of(static_cast<int32_t>(c));
      next_[static_cast<size_t>(c)] = d;
      if (d >= 0) ++inflows_[static_cast<size_t>(d)];
    }
    return order_and_rings();
  }
  void release();

  int32_t next(int32_t c) const { return next_[static_cast<size_t>(c)]; }
  // Every cell that is on no ring, each before its downstream cell.
  const std::vector<int32_t>& order() const { return order_; }
  // The rings: ring k holds the cells ring_cells()[ring_start()[k] ..
  // ring_start()[k+1]) in the order of flow, beginning with its cell of the
  // lowest number; the rings come in the order of those cells.
  int32_t ring_count() const { return static_cast<int32_t>(ring_start_.size()) - 1; }
  const std::vector<int32_t>& ring_cells() const { return ring_cells_; }
  const std::vector<int32_t>& ring_start() const { return ring_start_; }

 private:
  bool order_and_rings();
  std::vector<int32_t> next_;
  std::vector<uint8_t> inflows_;  // at most eight neighbours drain into a cell
  std::vector<int32_t> order_;
  std::vector<int32_t> ring_cells_;
  std::vector<int32_t> ring_start_{0};
};

// The cell (row, col) of grid row-major numbering, both from 1, and back.
inline int32_t flow_cell(int32_t row, int32_t col, int32_t ncols) { return (row - 1) * ncols + (col - 1); }

// The row and column steps of a D8 code; false for any other value.
inline bool d8_step(int32_t code, int32_t& dr, int32_t& dc) {
  switch (code) {
    case 1: dr = 0, dc = 1; return true;
    case 2: dr = 1, dc = 1; return true;
    case 4: dr = 1, dc = 0; return true;
    case 8: dr = 1, dc = -1; return true;
    case 16: dr = 0, dc = -1; return true;
    case 32: dr = -1, dc = -1; return true;
    case 64: dr = -1, dc = 0; return true;
    case 128: dr = -1, dc = 1; return true;
    default: return false;
  }
}

}  // namespace qx
