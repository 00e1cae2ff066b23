// The value of a series over a time step from the values at its stored
// stamps, according to the series' interpretation. The routines are inline:
// the period readers call them for every value of a series.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/missing_values.h"

namespace qx {

// Interpretation codes (TS_INTERPRETATION). 4 and 5 are amounts; every other
// code, also one outside 1..5, is a rate.
inline constexpr int16_t TS_INTERPOL = 1;  // linear between stamps
inline constexpr int16_t TS_BLOCKR = 2;    // holds from its stamp to the next
inline constexpr int16_t TS_BLOCKL = 3;    // holds over the interval ending at its stamp
inline constexpr int16_t TS_SUMME = 4;     // cumulative amount line
inline constexpr int16_t TS_SUMDT = 5;     // amount of the interval ending at its stamp

inline bool ts_is_amount(int16_t interpretation) {
  return interpretation == TS_SUMME || interpretation == TS_SUMDT;
}

inline bool step_is_zero_length(double d) { return std::fabs(d) < TOL_DBLE; }

// The value of the part r..s of the interval of length d between a stamp
// with value A and the next with value B (offsets from the start stamp).
// single_point: the start value has no successor. mean (interpretation 1
// only): the mean over the part rather than the value at its start.
[[gnu::always_inline]] inline float TS_STEP_VALUE(bool single_point, int16_t interpretation, bool mean, float A, float B, double r,
                           double s, double d) {
  if (is_missing_real(A) || is_missing_real(B)) return MISSING_VALUE;
  switch (interpretation) {
    case TS_INTERPOL: {
      if (single_point) return B;
      if (step_is_zero_length(d)) return (A + B) * 0.5f;
      // The slope and both ends are rounded to single precision.
      const float c = static_cast<float>(static_cast<double>(B - A) / d);
      const float p = static_cast<float>(A + static_cast<double>(c) * r);
      if (!mean) return p;
      const float q = static_cast<float>(A + static_cast<double>(c) * s);
      return (p + q) * 0.5f;
    }
    case TS_SUMME: {
      if (single_point) return 0.0f;
      if (step_is_zero_length(d)) return B - A;
      const float c = static_cast<float>(static_cast<double>(B - A) / d);
      const float p = static_cast<float>(A + static_cast<double>(c) * r);
      const float q = static_cast<float>(A + static_cast<double>(c) * s);
      return q - p;
    }
    case TS_SUMDT: {
      if (single_point) return 0.0f;
      if (step_is_zero_length(d)) return B;
      const float c = static_cast<float>(static_cast<double>(B) / d);
      const float p = static_cast<float>(static_cast<double>(c) * r);
      const float q = static_cast<float>(static_cast<double>(c) * s);
      return q - p;
    }
    case TS_BLOCKL: return B;
    default: return A;  // TS_BLOCKR and every unknown code
  }
}

// Adds one part of length dt with value v to the running sum and total.
[[gnu::always_inline]] inline void TS_VALUE_ACCUM(int16_t interpretation, double dt, double& total, float v, double& sum) {
  if (is_missing_real(v) || is_missing_dble(sum)) {
    sum = MISSING_VALUE_WIDE;
    return;
  }
  total += dt;
  if (ts_is_amount(interpretation)) {
    sum += v;
  } else {
    sum += static_cast<double>(v) * dt;
  }
}

// The value of the whole step from the running sum: the time-weighted mean
// for rates, the sum for amounts.
[[gnu::always_inline]] inline float TS_VALUE_RATE(int16_t interpretation, double total, double sum) {
  if (is_missing_dble(sum)) return MISSING_VALUE;
  if (ts_is_amount(interpretation)) return static_cast<float>(sum);
  if (std::fabs(total) > TOL_DBLE) return static_cast<float>(sum / total);
  return 0.0f;
}

}  // namespace qx
