// Linear interpolation in a table of support points (XK ascending), with the
// first segment extended below the table (never below 0) and the last one
// beyond it. XK[k-1] and YK[k-1] hold point k.
//
// A table of one point gives that point's value, an empty one none_value. An
// end segment of zero width gives its end point's value. n is bounded by the
// sizes of the arrays.
#pragma once
#include <cstdint>
#include <span>

#include "core/missing_values.h"

namespace qx {

// Single values, double abscissae; double arithmetic, the difference of two
// values formed in single precision.
float NUM_TAB_INTERPOL(int32_t n, std::span<const float> YK, std::span<const double> XK, double x,
                       float none_value = MISSING_VALUE);
// All single precision.
float NUM_TAB_INTERPOL_R4(int32_t n, std::span<const float> YK, std::span<const float> XK, float x,
                          float none_value = MISSING_VALUE);
// Double values, single abscissae; double arithmetic, the differences of
// abscissae formed in single precision.
double NUM_TAB_INTERPOL_R8R4(int32_t n, std::span<const double> YK, std::span<const float> XK,
                             float x, double none_value = MISSING_VALUE_WIDE);
// All double precision.
double NUM_TAB_INTERPOL_R8(int32_t n, std::span<const double> YK, std::span<const double> XK,
                           double x, double none_value = MISSING_VALUE_WIDE);

}  // namespace qx
