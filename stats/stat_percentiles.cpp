#include "stats/stat_percentiles.h"

#include <algorithm>
#include <vector>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "stats/stat_plotpos.h"

namespace qx {

namespace {

// The order key of a value (that of the ascending sort, both zeros alike and
// a not-a-number last) in 32 bits.
uint32_t order_key(float v) { return static_cast<uint32_t>(stat_sort_key_of(v) >> 32); }

// Partially orders keys[from, to) so that each of the 0-based ranks of
// ranks[lo, hi) (ascending, unique, inside the range) holds the key that a
// full ascending sort puts there: the middle rank is selected first and the
// ranks below and above it in their parts only.
void select_ranks(std::vector<uint32_t>& keys, size_t from, size_t to, const std::vector<size_t>& ranks, size_t lo,
                  size_t hi) {
  while (lo < hi) {
    const size_t mid = lo + (hi - lo) / 2;
    const size_t k = ranks[mid];
    const auto first = keys.begin() + static_cast<std::ptrdiff_t>(from);
    const auto last = keys.begin() + static_cast<std::ptrdiff_t>(to);
    const auto nth = keys.begin() + static_cast<std::ptrdiff_t>(k);
    if (k == from) {
      std::iter_swap(nth, std::min_element(first, last));
    } else {
      std::nth_element(first, nth, last);
    }
    select_ranks(keys, from, k, ranks, lo, mid);
    from = k + 1;
    lo = mid + 1;
  }
}

// The value of 0-based rank k in the stable ascending order of `valid`, whose
// key `key` has been selected (keys: those of valid, in any order). A key names its value but for the two zeros
// and the not-a-numbers: among equal keys the stable order keeps series
// order, so the one taken is found by its place among them.
float value_at_rank(const std::vector<float>& valid, const std::vector<uint32_t>& keys, size_t k, uint32_t key) {
  const uint32_t zero_key = order_key(0.0f);
  const uint32_t nan_key = 0xFFFFFFFFu;
  if (key != zero_key && key != nan_key) return stat_sort_key_value(static_cast<uint64_t>(key) << 32);
  size_t below = 0;
  for (uint32_t x : keys) below += x < key ? 1 : 0;
  size_t place = k - below;
  for (float v : valid) {
    if (order_key(v) != key) continue;
    if (place == 0) return v;
    --place;
  }
  return valid.back();  // not reached: the key is one of the values'
}

}  // namespace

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
  const auto M = static_cast<int32_t>(valid.size());

  // The 0-based ranks each level reads (its rank and the one above), in
  // single precision as the interpolation below takes them.
  struct Level {
    size_t lo, hi;
    float f;
  };
  std::vector<Level> at(levels);
  std::vector<size_t> ranks;
  ranks.reserve(2 * levels);
  for (size_t j = 0; j < levels; ++j) {
    const float p = R4PIN[j];
    if (!(p > 0.0f && p < 1.0f)) continue;
    const float h = static_cast<float>(M - 1) * p;
    const auto whole = static_cast<int32_t>(h);
    const int32_t r = whole + 1;
    // With f = 0 the rank above still counts ((hi - lo) * 0 is not 0 for
    // every hi); a single value has none and reads itself.
    at[j] = Level{static_cast<size_t>(r - 1), static_cast<size_t>(r < M ? r : r - 1), h - static_cast<float>(whole)};
    ranks.push_back(at[j].lo);
    ranks.push_back(at[j].hi);
  }
  std::sort(ranks.begin(), ranks.end());
  ranks.erase(std::unique(ranks.begin(), ranks.end()), ranks.end());

  // Only the ranks read need their place: a selection, not a full sort,
  // gives each the value the ascending order puts there.
  std::vector<uint32_t> keys(valid.size());
  for (size_t i = 0; i < valid.size(); ++i) keys[i] = order_key(valid[i]);
  select_ranks(keys, 0, keys.size(), ranks, 0, ranks.size());
  std::vector<float> ranked(ranks.size());
  for (size_t i = 0; i < ranks.size(); ++i) ranked[i] = value_at_rank(valid, keys, ranks[i], keys[ranks[i]]);
  const auto value_of = [&](size_t rank) {
    return ranked[static_cast<size_t>(std::lower_bound(ranks.begin(), ranks.end(), rank) - ranks.begin())];
  };

  int32_t count = 0;
  for (size_t j = 0; j < levels; ++j) {
    const float p = R4PIN[j];
    if (!(p > 0.0f && p < 1.0f)) {
      R4POUT[j] = -9999.0f;
      continue;
    }
    const float lo = value_of(at[j].lo);
    const float hi = value_of(at[j].hi);
    R4POUT[j] = (hi - lo) * at[j].f + lo;
    ++count;
  }
  return count;
}

}  // namespace qx
