/*
 * Finds the extremes of a series in one pass, filling gaps on the way; the gap-mode scan shares
 * its replacement between calls, so its result can depend on earlier scans until the state is
 * reset.
 */
#include "core/array_scans.h"

#include <algorithm>
#include <cmath>

#include "core/missing_values.h"

namespace qx {

namespace {
ArrayScanState g_array_scan;
}  // namespace

ArrayScanState& array_scan_state() { return g_array_scan; }

void array_scan_reset() { array_scan_state() = ArrayScanState{}; }

void ARRAY_MINMAX_GAPS(int16_t mode, double error_value, float factor, int32_t n,
                       std::span<const float> RWERT, float& minimum, float& maximum) {
  // With nothing scanned these starts remain, leaving minimum above maximum.
  minimum = 1e15f;
  maximum = -1e15f;
  float last_valid = 0.0f;
  float& kept = array_scan_state().kept_replacement;
  const float e = static_cast<float>(error_value);
  const int64_t count = std::max<int64_t>(0, std::min<int64_t>(n, static_cast<int64_t>(RWERT.size())));
  for (int64_t i = 0; i < count; ++i) {
    float value = RWERT[i];
    if (std::fabs(value - e) < TOL_MIXED) {
      // Mode 2, factor 2, values 3, gap, 5: kept becomes 3, the gap counts as 6, the extremes are
      // 6 and 10. A negative return leaves the extremes of the values before the gap.
      if (GAP_MODE_APPLY(mode, last_valid, kept) < 0) return;
      value = kept;
    } else {
      last_valid = value;
    }
    const float scaled = value * factor;
    if (minimum > scaled) minimum = scaled;
    if (scaled > maximum) maximum = scaled;
  }
}

void ARRAY_XY_MINMAX(float missing, float replacement, float factor, bool cumulative,
                     double& x_minimum, double& x_maximum, float& y_minimum, float& y_maximum,
                     int32_t n, std::span<const double> XIN, std::span<const float> YIN,
                     std::span<double> X, std::span<float> Y) {
  x_minimum = 1e15;
  x_maximum = -1e15;
  y_minimum = 1e15f;
  y_maximum = -1e15f;
  const size_t size = std::min({XIN.size(), YIN.size(), X.size(), Y.size()});
  const int64_t count = std::max<int64_t>(0, std::min<int64_t>(n, static_cast<int64_t>(size)));
  for (int64_t i = 0; i < count; ++i) {
    X[i] = XIN[i];
    Y[i] = YIN[i];
    if (X[i] < x_minimum) x_minimum = X[i];
    if (X[i] > x_maximum) x_maximum = X[i];
    // Tested before scaling, so the replacement is scaled too.
    if (std::fabs(Y[i] - missing) < TOL_REAL) Y[i] = replacement;
    // Y[i - 1] is already scaled and summed: 1, 3 with factor 2 gives 2, 8.
    Y[i] = (i > 0 && cumulative) ? Y[i] * factor + Y[i - 1] : Y[i] * factor;
    if (Y[i] < y_minimum) y_minimum = Y[i];
    if (Y[i] > y_maximum) y_maximum = Y[i];
  }
}

}  // namespace qx
