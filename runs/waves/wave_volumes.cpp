/*
 * Sums discharge values times the step length into volumes [m3], without any state kept between
 * calls. QWELLE_EXCEED follows one wave until it has fallen back near its base flow, while
 * QWELLE_VOLUMES adds fixed windows around position IP through volume_of.
 */
#include "runs/waves/wave_volumes.h"

#include <algorithm>

namespace qx {

namespace {

// Sum of step·60·value over positions first..last (1-based) that lie in the
// array, in order, in single precision.
float volume_of(float step_seconds, std::span<const float> q, int64_t first, int64_t last) {
  float v = 0.0f;
  // Positions outside the array add nothing, and an empty range gives 0.
  first = std::max<int64_t>(first, 1);
  last = std::min<int64_t>(last, static_cast<int64_t>(q.size()));
  for (int64_t i = first; i <= last; ++i) v = v + step_seconds * q[static_cast<size_t>(i - 1)];
  return v;
}

}  // namespace

int32_t QWELLE_EXCEED(int32_t step_minutes, float QMAX, float QB, int32_t peak, int32_t n, std::span<const float> RQ,
                      double& volume_above_base, double& volume_above_base_from_peak, double& volume_total) {
  volume_above_base = volume_above_base_from_peak = volume_total = 0.0;
  // The lower limit counts: QB = 10 and QMAX = 60 give min(11, 10.5) = 10.5.
  const float thr = std::min(1.1f * QB, QB + 0.01f * (QMAX - QB));
  if (QMAX <= QB) return 1;
  const int64_t last = std::min<int64_t>(n, static_cast<int64_t>(RQ.size()));
  const double qb = static_cast<double>(QB);
  double SE = 0.0, SP = 0.0, ST = 0.0;
  for (int64_t i = 1; i <= last; ++i) {
    const float q = RQ[static_cast<size_t>(i - 1)];
    // Low values up to the peak do not end the sums; the value that ends them is not counted.
    if (i > peak && q <= thr) break;
    SE += static_cast<double>(q) - qb;
    ST += static_cast<double>(q);
    if (i >= peak) SP += static_cast<double>(q) - qb;
  }
  const double dt = static_cast<double>(step_minutes);
  volume_above_base = dt * SE * 60.0;
  volume_above_base_from_peak = dt * SP * 60.0;
  volume_total = dt * ST * 60.0;
  return 1;
}

void QWELLE_VOLUMES(int32_t step_minutes, int32_t IP, int32_t NA, std::span<const float> R4QAN,
                    std::span<const float> R4QAB, float& V1, float& V2, float& V3, float& V4) {
  const float sec = static_cast<float>(step_minutes) * 60.0f;
  const int64_t ip = IP, na = NA, n = std::min(ip, na);
  // The 64-bit copies keep ip + na from overflowing. IP = 10 and NA = 4 give n = 4: V1 covers
  // positions 7 to 10, V3 1 to 10 and V4 11 to 14.
  V1 = n > 0 ? volume_of(sec, R4QAN, ip - n + 1, ip) : 0.0f;
  V2 = n >= 0 ? volume_of(sec, R4QAB, ip, ip + n) : 0.0f;
  V3 = ip > 0 ? volume_of(sec, R4QAN, 1, ip) : 0.0f;
  V4 = na > 0 ? volume_of(sec, R4QAN, ip + 1, ip + na) : 0.0f;
}

}  // namespace qx
