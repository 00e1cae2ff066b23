#include "stats/stat_percentiles.h"

#include <algorithm>
#include <vector>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "stats/stat_plotpos.h"

namespace qx {

int32_t TSALGO_PERCENTILE(int32_t N, std::span<const float> R4VALUES, int32_t NP, std::span<const float> R4PIN,
                          std::span<float> R4POUT) {
  if (NP < 0 || R4PIN.size() < static_cast<size_t>(NP) || R4POUT.size() < static_cast<size_t>(NP))
    return STAT_RC_BAD_ARGUMENT;
  const auto levels = static_cast<size_t>(NP);
  std::fill_n(R4POUT.begin(), levels, 0.0f);
  if (N < 1) return STAT_RC_TOO_FEW_VALUES;
  const size_t n = std::min(static_cast<size_t>(N), R4VALUES.size());
  std::vector<float> valid;
  valid.reserve(n);
  for (size_t i = 0; i < n; ++i)
    if (!REAL_DBLE_EQUAL(R4VALUES[i], MISSING_VALUE_WIDE)) valid.push_back(R4VALUES[i]);
  if (valid.empty()) return STAT_RC_TOO_FEW_VALUES;
  stat_sort_values(valid);
  const auto M = static_cast<int32_t>(valid.size());
  int32_t count = 0;
  for (size_t j = 0; j < levels; ++j) {
    const float p = R4PIN[j];
    if (!(p > 0.0f && p < 1.0f)) {
      R4POUT[j] = -9999.0f;
      continue;
    }
    const float h = static_cast<float>(M - 1) * p;
    const auto whole = static_cast<int32_t>(h);
    const float f = h - static_cast<float>(whole);
    const int32_t r = whole + 1;
    const float lo = valid[static_cast<size_t>(r - 1)];
    // With f = 0 the rank above is not needed (a single value has none).
    const float hi = r < M ? valid[static_cast<size_t>(r)] : lo;
    R4POUT[j] = (hi - lo) * f + lo;
    ++count;
  }
  return count;
}

}  // namespace qx
