// Minimum and maximum of a series, with missing values treated by a gap
// mode or a replacement. Arrays hold element k at [k-1]; n is bounded by
// the sizes of the arrays passed.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// The one value kept from call to call: the replacement of ARRAY_MINMAX_GAPS.
struct ArrayScanState {
  float kept_replacement = 0.0f;
};
ArrayScanState& array_scan_state();
void array_scan_reset();

// Minimum and maximum of the values times the factor, starting from 1e15 and
// -1e15. A value within 0.001 of the error value is missing: mode 4 ends the
// scan, mode 2 first sets the kept replacement to the last valid value of
// this call (0 at first), and every mode but 4 then uses the kept replacement.
void ARRAY_MINMAX_GAPS(int16_t mode, double error_value, float factor, int32_t n,
                       std::span<const float> RWERT, float& minimum, float& maximum);

// Copies XIN and YIN to X and Y, Y with a missing value (within 1e-6) taken
// as the replacement and scaled by the factor, as a running sum when
// cumulative; reports the extremes of X and of the new Y.
void ARRAY_XY_MINMAX(float missing, float replacement, float factor, bool cumulative,
                     double& x_minimum, double& x_maximum, float& y_minimum, float& y_maximum,
                     int32_t n, std::span<const double> XIN, std::span<const float> YIN,
                     std::span<double> X, std::span<float> Y);

}  // namespace qx
