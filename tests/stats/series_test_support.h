// Small series for the tests of the series algorithms.
#pragma once
#include <cstdint>
#include <vector>

#include "core/missing_values.h"
#include "timeseries/date_value.h"

namespace qx::series_test {

inline constexpr float M = MISSING_VALUE;

// n stamps from start, step hours apart.
inline std::vector<DATE_VALUE> stamps(DATE_VALUE start, int32_t n, double step_hours) {
  std::vector<DATE_VALUE> t(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) t[static_cast<size_t>(i)] = start + step_hours * i;
  return t;
}

}  // namespace qx::series_test
