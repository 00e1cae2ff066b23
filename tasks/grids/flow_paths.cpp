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
  // The cells without inflow start the order; a cell joins it once all its
  // inflows have. The order itself is the queue.
  for (size_t c = 0; c < n; ++c)
    if (inflows_[c] == 0) order_.push_back(static_cast<int32_t>(c));
  for (size_t head = 0; head < order_.size(); ++head) {
    const int32_t d = next_[static_cast<size_t>(order_[head])];
    if (d >= 0 && --inflows_[static_cast<size_t>(d)] == 0) order_.push_back(d);
  }
  if (order_.size() == n) return true;
  // What is left holds an inflow still: the cells of the rings, each of
  // which its ring leads back to.
  try {
    ring_cells_.reserve(n - order_.size());
    for (size_t c = 0; c < n; ++c) {
      if (inflows_[c] == 0) continue;
      int32_t k = static_cast<int32_t>(c);
      do {
        inflows_[static_cast<size_t>(k)] = 0;
        ring_cells_.push_back(k);
        k = next_[static_cast<size_t>(k)];
      } while (inflows_[static_cast<size_t>(k)] != 0);
      ring_start_.push_back(static_cast<int32_t>(ring_cells_.size()));
    }
  } catch (const std::bad_alloc&) {
    release();
    return false;
  }
  return true;
}

}  // namespace qx
