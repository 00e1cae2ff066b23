// Tolerant comparisons of reals and decimal rounding.
#pragma once
#include <cmath>
#include <cstdint>

#include "core/missing_values.h"

namespace qx {

// Two doubles are equal when they differ by at most the single-precision
// 1e-6 widened (9.999999974752427e-7). A not-a-number equals nothing.
inline bool DBLE_EQUAL(double a, double b) { return std::fabs(a - b) <= TOL_DBLE; }

// Two singles are equal when they differ by at most 1e-6, in single precision.
inline bool REAL_EQUAL(float a, float b) { return std::fabs(a - b) <= TOL_REAL; }

// A single and a double are equal when the double, rounded to single
// precision, differs from the single by less than 0.001.
inline bool REAL_DBLE_EQUAL(float a, double b) {
  return std::fabs(a - static_cast<float>(b)) < TOL_MIXED;
}
inline bool DBLE_REAL_EQUAL(double a, float b) {
  return std::fabs(b - static_cast<float>(a)) < TOL_MIXED;
}

inline bool INT_EQUAL(int32_t a, int32_t b) { return a == b; }

// x rounded to n decimals: the double nearest to the decimal number that x
// becomes when written as a fixed-point field of 25 characters with n
// decimals. When the field cannot hold it (n outside 0..999, or too many
// digits), x comes back unchanged.
double ROUND_DECIMALS(double x, int32_t n);

}  // namespace qx
