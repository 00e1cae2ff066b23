// The standard normal quantile as a reference: bisection on the exact
// distribution function 0.5 erfc(-z / sqrt 2).
#pragma once
#include <cmath>

namespace qx::test {

inline double normal_ppf(double p) {
  double lo = -10.0;
  double hi = 10.0;
  for (int i = 0; i < 200; ++i) {
    const double mid = 0.5 * (lo + hi);
    (0.5 * std::erfc(-mid / std::sqrt(2.0)) < p ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

}  // namespace qx::test
