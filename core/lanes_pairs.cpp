#include "core/lanes_pairs.h"

namespace qx::lanes {

bool plain::rises_by(const double* x, int32_t n, double step) {
  bool falls = false;
  for (int32_t j = 1; j < n; ++j) falls |= !(x[j] - x[j - 1] >= step);
  return !falls;
}

// Four differences a round, in two pairs, then a last pair and a last
// difference.
bool wide::rises_by(const double* x, int32_t n, double step) {
  const Pair s = splat(step);
  PairBits bad = {0, 0}, bad2 = {0, 0};
  int32_t j = 1;
  for (; j + 3 < n; j += 4) {
    bad |= ~((load_pair(x + j) - load_pair(x + j - 1)) >= s);
    bad2 |= ~((load_pair(x + j + 2) - load_pair(x + j + 1)) >= s);
  }
  for (; j + 1 < n; j += 2) bad |= ~((load_pair(x + j) - load_pair(x + j - 1)) >= s);
  bool falls = any(bad | bad2);
  if (j < n) falls |= !(x[j] - x[j - 1] >= step);
  return !falls;
}

}  // namespace qx::lanes
