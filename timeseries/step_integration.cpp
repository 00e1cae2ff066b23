/*
 * Accumulates the step values between S and E over consecutive rows, numbered from 1, and turns
 * the sums into one result.
 */
#include "timeseries/step_integration.h"

#include "core/step_values.h"

namespace qx {

float integrate_step(double S, double E, int64_t a, int64_t b, std::span<const double> dates,
                     std::span<const float> values, int16_t interpretation, bool mean, double min_rest) {
  const int64_t m = static_cast<int64_t>(dates.size());
  const double o = (S - dates[a - 1]) * 60.0;
  double sum_d = 0.0, sum_v = 0.0;
  int64_t k = b;
  for (; k <= m && dates[k - 1] <= E; ++k) {
    const double len = (dates[k - 1] - dates[k - 2]) * 60.0;
    // Only the interval starting at row a is cut at its front. With dates 10, 11, 12, a = 1, b =
    // 2, S = 10.5, E = 11.75 and min_rest below 15, the weights are 60 - 30 = 30 here and 60 - 15
    // = 45 after the loop.
    const double r = k - 1 == a ? o : 0.0;
    const float part = TS_STEP_VALUE(false, interpretation, mean, values[k - 2], values[k - 1], r, len, len);
    TS_VALUE_ACCUM(interpretation, len - r, sum_d, part, sum_v);
  }
  if (k <= m) {
    const double len = (dates[k - 1] - dates[k - 2]) * 60.0;
    const double rest = (dates[k - 1] - E) * 60.0;
    if (rest > min_rest) {
      const double r = k - 1 == a ? o : 0.0;
      const float part =
          TS_STEP_VALUE(false, interpretation, mean, values[k - 2], values[k - 1], r, len - rest, len);
      TS_VALUE_ACCUM(interpretation, len - r - rest, sum_d, part, sum_v);
    }
  }
  return TS_VALUE_RATE(interpretation, sum_d, sum_v);
}

}  // namespace qx
