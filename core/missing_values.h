// The missing value of every series and the action of a gap mode on it.
#pragma once
#include <cmath>
#include <cstdint>

namespace qx {

// -9999.999 in single precision, exactly -9999.9990234375 (bits C61C3FFF).
// A double set to the missing value receives this value widened.
inline constexpr float MISSING_VALUE = -9999.999f;
inline constexpr double MISSING_VALUE_WIDE = static_cast<double>(MISSING_VALUE);

// The single-precision tolerance 1e-6 and the single/double tolerance 0.001.
inline constexpr float TOL_REAL = 1e-6f;
inline constexpr double TOL_DBLE = static_cast<double>(TOL_REAL);  // 9.999999974752427e-7
inline constexpr float TOL_MIXED = 0.001f;

// Single test: a single-precision value is missing when it lies within 1e-6
// of the missing value, in single precision; that accepts only the value itself.
// A not-a-number is never missing.
inline bool is_missing_real(float v) { return std::fabs(v - MISSING_VALUE) <= TOL_REAL; }

// Double test: the value rounded to single precision lies less than 0.001
// from the missing value, so the two single neighbours (-9999.998046875 and
// -10000.0) count as missing too.
inline bool is_missing_dble(double x) {
  return std::fabs(static_cast<float>(x) - MISSING_VALUE) < TOL_MIXED;
}

// Gap-mode codes.
inline constexpr int16_t GAP_MODE_ORIGINAL = 0;
inline constexpr int16_t GAP_MODE_IGNORE = 1;
inline constexpr int16_t GAP_MODE_REPLACE = 2;
inline constexpr int16_t GAP_MODE_INTERPOLATION = 3;
inline constexpr int16_t GAP_MODE_CANCEL = 4;

// The action of a gap mode on one missing value: 0, 1 and 3 return the mode
// and leave the target, 2 copies the replacement and returns 1, 4 returns
// GAP_RC_CANCEL (-304), any other code returns 1.
int32_t GAP_MODE_APPLY(int16_t mode, float replacement, float& target);
int32_t GAP_MODE_APPLY_DBLE(int16_t mode, double replacement, double& target);

}  // namespace qx
