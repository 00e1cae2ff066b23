// Small helpers shared by the series algorithms of this folder.
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "core/missing_values.h"
#include "core/numeric.h"

namespace qx::series_support {

// [h] the tolerance of date comparisons, the single-precision 1e-6 widened.
inline constexpr double kTolHours = static_cast<double>(1e-6f);

// A count bounded by the sizes of two arrays; 0 when it is not positive.
inline int32_t bounded(int32_t n, size_t a, size_t b) {
  const size_t lim = std::min(a, b);
  if (n <= 0) return 0;
  return static_cast<size_t>(n) > lim ? static_cast<int32_t>(lim) : n;
}

// The missing value by the mixed test (within 0.001) and by the single test.
inline bool missing_mixed(float v) { return REAL_DBLE_EQUAL(v, MISSING_VALUE_WIDE); }
inline bool missing_single(float v) { return REAL_EQUAL(v, MISSING_VALUE); }

}  // namespace qx::series_support
