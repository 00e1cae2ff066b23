// Samples shared by the tests of the distribution fits.
#pragma once
#include <array>
#include <cmath>

namespace qx::stat_test {

// Thirty annual maxima [m3/s], positively skewed. Their moments (numpy,
// ddof=1; scipy.stats.skew(bias=False)): mean 136.4, SD 48.667485428477136,
// skew 1.8165768769887964.
inline constexpr std::array<float, 30> kAnnualMaxima = {
    112, 98, 143, 87, 210, 125, 101, 176, 95, 134, 158, 89, 119, 245, 107,
    131, 92, 166, 140, 104, 188, 115, 97, 152, 123, 301, 110, 129, 146, 99};

// The exact standard normal distribution function, independent of the
// approximation under test.
inline double exact_phi(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }

}  // namespace qx::stat_test
