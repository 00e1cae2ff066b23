// Volume measures of a discharge wave [m3]: each value [m3/s] counts its
// step length in minutes times 60. Positions are 1-based; a position outside
// an array is not summed.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// Volumes while the wave stays above the threshold
// min(1.1·QB, QB + 0.01·(QMAX − QB)): the positions from 1 on, ending at the
// first one beyond the peak position whose value is at or below the
// threshold, or after the last value. Volume above base, above base from
// the peak position on, and the whole volume; all 0 when QMAX ≤ QB. Sums in
// double precision. Returns 1.
int32_t QWELLE_EXCEED(int32_t step_minutes, float QMAX, float QB, int32_t peak, int32_t n, std::span<const float> RQ,
                      double& volume_above_base, double& volume_above_base_from_peak, double& volume_total);

// Partial volumes around the peak position IP with NA values after it, with
// n = min(IP, NA): V1 the last n values of the rise, the peak included
// (R4QAN); V2 n + 1 values from the peak on (R4QAB); V3 the whole rise
// (R4QAN); V4 the NA values after the peak (R4QAN). Sums in single
// precision, in order.
void QWELLE_VOLUMES(int32_t step_minutes, int32_t IP, int32_t NA, std::span<const float> R4QAN,
                    std::span<const float> R4QAB, float& V1, float& V2, float& V3, float& V4);

}  // namespace qx
