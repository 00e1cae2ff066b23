#include "tasks/grids/flow_paths.h"

#include <new>

namespace qx {

void FlowGraph::release() {
  std::vector<int32_t>().swap(next_);
  std::vector<uint8_t>().swap(inflows_);
  std::vector<int32_t>().swap(order_);
  std::vector<int32_t>().swap(ring_cells_);
  ring_start_.assign(1, 0);
}

bool FlowGraph::order_and_rings() {
  const size_t n = next_.size();
  ring_cells_.clear();
  ring_start_.assign(1, 0);
  // A cell joins the order once all its inflows have: row by row, each cell
  // without inflow starts a run down its path that goes on as long as the
  // next cell has no inflow left. The runs keep the order along the paths,
  // close in memory. A cell in the order is marked done.
  constexpr uint8_t kDone = 0xFF;
  for (size_t c = 0; c < n; ++c) {
    if (inflows_[c] != 0) continue;
    size_t k = c;
    while (true) {
      inflows_[k] = kDone;
      order_.push_back(static_cast<int32_t>(k));
      const int32_t d = next_[k];
      if (d < 0 || --inflows_[static_cast<size_t>(d)] != 0) break;
      k = static_cast<size_t>(d);
    }
  }
  if (order_.size() == n) return true;
  // What is left still has an inflow: the cells of the rings, each of which
  // its ring leads back to.
  try {
    ring_cells_.reserve(n - order_.size());
    for (size_t c = 0; c < n; ++c) {
      if (inflows_[c] == kDone) continue;
      int32_t k = static_cast<int32_t>(c);
      do {
        inflows_[static_cast<size_t>(k)] = kDone;
        ring_cells_.push_back(k);
        k = next_[static_cast<size_t>(k)];
      } while (inflows_[static_cast<size_t>(k)] != kDone);
      ring_start_.push_back(static_cast<int32_t>(ring_cells_.size()));
    }
  } catch (const std::bad_alloc&) {
    release();
    return false;
  }
  return true;
}

}  // namespace qx
