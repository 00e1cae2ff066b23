#include "stats/stat_duration.h"

#include <algorithm>
#include <vector>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "stats/stat_keywords.h"
#include "stats/stat_plotpos.h"

namespace qx {
namespace {

bool duration_missing(float v) { return REAL_DBLE_EQUAL(v, MISSING_VALUE_WIDE); }

// True when the period takes every month, so no date needs splitting.
bool period_takes_all(int16_t period) {
  return period == TSALGO_PERIOD_ALL || period == TSALGO_PERIOD_HYO || period == TSALGO_PERIOD_KAL;
}

// Time weight [h] of the value at 0-based position J of N by the interpretation.
double duration_weight(int16_t interpretation, std::span<const DATE_VALUE> t, size_t J, size_t N) {
  const size_t lo = J > 0 ? J - 1 : 0;
  const size_t hi = J + 1 < N ? J + 1 : N - 1;
  switch (interpretation) {
    case TS_INTERPOL: return 0.5 * (t[hi] - t[J]) + 0.5 * (t[J] - t[lo]);
    case TS_BLOCKR: return t[hi] - t[J];
    case TS_BLOCKL:
    case TS_SUMDT: return t[J] - t[lo];
    default: return 1.0;
  }
}

// One value of the curve while it is sorted: the order key of its value
// (that of stat_sort_keys), its 0-based position in the series with the
// mark kLeftOut when the curve leaves it out, and its time weight [h].
struct DurationItem {
  uint32_t key;
  uint32_t pos;
  double weight;
};
constexpr uint32_t kLeftOut = 0x80000000u;

// The items of the first N values in series order, then sorted by value:
// a stable radix sort of the keys, three passes of 11 bits (a pass whose
// digit is the same for every value is skipped), so that equal values keep
// their series order and the cost grows linearly with N. The weights are
// taken while the dates are read in order.
void duration_items(int16_t interpretation, int16_t period, size_t N, std::span<const DATE_VALUE> t,
                    std::span<const float> values, std::vector<DurationItem>& items) {
  const bool all_months = period_takes_all(period);
  items.resize(N);
  constexpr int kBits = 11;
  constexpr uint32_t kBuckets = 1u << kBits;
  std::vector<uint32_t> counts(3 * kBuckets, 0);
  for (size_t i = 0; i < N; ++i) {
    const uint32_t key = static_cast<uint32_t>(stat_sort_key_of(values[i]) >> 32);
    uint32_t pos = static_cast<uint32_t>(i);
    double weight = 0.0;
    if (duration_missing(stat_sort_key_value(static_cast<uint64_t>(key) << 32)) ||
        (!all_months && !TSALGO_IN_PERIOD(period, DATE_MONTH(t[i])))) {
      pos |= kLeftOut;
    } else {
      weight = duration_weight(interpretation, t, i, N);
    }
    items[i] = {key, pos, weight};
    ++counts[key & (kBuckets - 1)];
    ++counts[kBuckets + ((key >> kBits) & (kBuckets - 1))];
    ++counts[2 * kBuckets + (key >> (2 * kBits))];
  }
  std::vector<DurationItem> work;
  for (int pass = 0; pass < 3; ++pass) {
    uint32_t* c = counts.data() + static_cast<size_t>(pass) * kBuckets;
    const int shift = pass * kBits;
    if (N == 0 || c[(items[0].key >> shift) & (kBuckets - 1)] == N) continue;
    uint32_t sum = 0;
    for (uint32_t b = 0; b < kBuckets; ++b) {
      const uint32_t n = c[b];
      c[b] = sum;
      sum += n;
    }
    work.resize(N);
    for (const DurationItem& it : items) work[c[(it.key >> shift) & (kBuckets - 1)]++] = it;
    items.swap(work);
  }
}

// The curve of the sorted items.
int32_t duration_curve(const std::vector<DurationItem>& items, int32_t& n, std::span<int32_t> IDX,
                       std::span<double> DBLEXPOS, std::span<float> RWERTOUT) {
  double S = 0.0;
  size_t count = 0;
  for (const DurationItem& it : items) {
    if ((it.pos & kLeftOut) != 0) continue;
    S += it.weight;
    IDX[count] = static_cast<int32_t>(it.pos) + 1;
    RWERTOUT[count] = stat_sort_key_value(static_cast<uint64_t>(it.key) << 32);
    DBLEXPOS[count] = S;
    ++count;
  }
  if (count > 0) {
    if (S == 0.0) {
      for (size_t k = 0; k < count; ++k) DBLEXPOS[k] = static_cast<double>(k + 1) / static_cast<double>(count);
    } else {
      for (size_t k = 0; k < count; ++k) DBLEXPOS[k] /= S;
    }
  }
  n = static_cast<int32_t>(count);
  return n;
}

bool duration_arrays_hold(int32_t N, size_t dates, size_t values, size_t idx, size_t x, size_t out) {
  const auto uN = static_cast<size_t>(N);
  return dates >= uN && values >= uN && idx >= uN && x >= uN && out >= uN;
}

}  // namespace

int32_t TSALGO_DURATION(int16_t calc_mode, int16_t interpretation, int16_t period, int32_t N,
                        std::span<const DATE_VALUE> DBLEDATUM, std::span<const float> RWERT, int32_t& n,
                        std::span<int32_t> IDX, std::span<double> DBLEXPOS, std::span<float> RWERTOUT) {
  if (calc_mode != 0) return STAT_RC_BAD_ARGUMENT;
  n = 0;
  if (interpretation == TS_SUMME) return STAT_RC_BAD_ARGUMENT;
  if (N < 0 || !duration_arrays_hold(N, DBLEDATUM.size(), RWERT.size(), IDX.size(), DBLEXPOS.size(), RWERTOUT.size()))
    return STAT_RC_BAD_ARGUMENT;
  const auto uN = static_cast<size_t>(N);
  std::vector<DurationItem> items;
  duration_items(interpretation, period, uN, DBLEDATUM, RWERT, items);
  return duration_curve(items, n, IDX, DBLEXPOS, RWERTOUT);
}

int32_t HYOJAHR_DURATION(int16_t interpretation, int16_t period, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                         std::span<float> RWERT, int32_t& n, std::span<int32_t> IDX, std::span<double> DBLEXPOS,
                         std::span<float> RWERTOUT) {
  n = 0;
  if (interpretation == TS_SUMME) return STAT_RC_BAD_ARGUMENT;
  if (N < 0 || !duration_arrays_hold(N, DBLEDATUM.size(), RWERT.size(), IDX.size(), DBLEXPOS.size(), RWERTOUT.size()))
    return STAT_RC_BAD_ARGUMENT;
  const auto uN = static_cast<size_t>(N);
  std::vector<DurationItem> items;
  duration_items(interpretation, period, uN, DBLEDATUM, RWERT, items);
  // The block itself comes back sorted, with its own values.
  std::vector<float> sorted(uN);
  for (size_t k = 0; k < uN; ++k) sorted[k] = RWERT[items[k].pos & ~kLeftOut];
  std::copy(sorted.begin(), sorted.end(), RWERT.begin());
  return duration_curve(items, n, IDX, DBLEXPOS, RWERTOUT);
}

int32_t TSALGO_DURATION_MAP(int32_t NIN, std::span<const double> DBLEXPUIN, std::span<const float> RWERTIN,
                            int32_t NOUT, std::span<double> DBLEXPUOUT, std::span<float> RWERTOUT) {
  if (NOUT < 1) return STAT_RC_BAD_ARGUMENT;
  if (NIN < 1) return 0;
  const auto nin = static_cast<size_t>(NIN);
  const auto nout = static_cast<size_t>(NOUT);
  if (DBLEXPUIN.size() < nin || RWERTIN.size() < nin || DBLEXPUOUT.size() < nout || RWERTOUT.size() < nout)
    return STAT_RC_BAD_ARGUMENT;
  if (NIN == NOUT) {
    std::copy_n(DBLEXPUIN.begin(), nin, DBLEXPUOUT.begin());
    std::copy_n(RWERTIN.begin(), nin, RWERTOUT.begin());
    return NIN;
  }
  const size_t last = nin - 1;
  if (NOUT == 1) {
    DBLEXPUOUT[0] = DBLEXPUIN[last];
    RWERTOUT[0] = RWERTIN[last];
    return 1;
  }
  DBLEXPUOUT[0] = DBLEXPUIN[0];
  RWERTOUT[0] = RWERTIN[0];
  DBLEXPUOUT[nout - 1] = DBLEXPUIN[last];
  RWERTOUT[nout - 1] = RWERTIN[last];
  const double s = static_cast<double>(1.0f / static_cast<float>(NOUT - 1));
  size_t scan = 0;
  size_t taken = 0;  // the input point of the place filled last (place 1: input 1)
  for (size_t k = 2; k < nout; ++k) {
    const double target = static_cast<double>(k - 1) * s;
    while (scan < nin && DBLEXPUIN[scan] < target) ++scan;
    if (scan >= nin) {
      // The input ran out: from here on every place holds the last input point.
      size_t first = k;
      if (taken == last) first = k - 1;
      for (size_t p = k; p <= nout; ++p) {
        DBLEXPUOUT[p - 1] = DBLEXPUIN[last];
        RWERTOUT[p - 1] = RWERTIN[last];
      }
      return static_cast<int32_t>(first);
    }
    DBLEXPUOUT[k - 1] = DBLEXPUIN[scan];
    RWERTOUT[k - 1] = RWERTIN[scan];
    taken = scan;
    ++scan;
  }
  return NOUT;
}

int32_t TSALGO_DURATION_CLASSES(int16_t period, float& lower, float& upper, int32_t N,
                                std::span<const DATE_VALUE> DBLEDATUM, std::span<const float> RWERT, int32_t NCLASS,
                                std::span<double> DBLEXPOS, std::span<int32_t> IANZAHL, std::span<float> RSUMME) {
  if (NCLASS < 1 || N < 0) return STAT_RC_BAD_ARGUMENT;
  const auto nc = static_cast<size_t>(NCLASS);
  const auto uN = static_cast<size_t>(N);
  if (DBLEXPOS.size() < nc + 1 || IANZAHL.size() < nc || RSUMME.size() < nc + 1 || DBLEDATUM.size() < uN ||
      RWERT.size() < uN)
    return STAT_RC_BAD_ARGUMENT;
  std::vector<float> upper_limits(nc);
  if (!(lower == 0.0f && upper == 0.0f)) {
    float smallest = 1e15f;
    float largest = -1e15f;
    for (size_t i = 0; i < uN; ++i) {
      if (duration_missing(RWERT[i])) continue;
      smallest = std::min(smallest, RWERT[i]);
      largest = std::max(largest, RWERT[i]);
    }
    if (duration_missing(lower)) lower = smallest;
    if (duration_missing(upper)) upper = largest;
    if (!(upper > lower)) return STAT_RC_BAD_ARGUMENT;
    const float width = (upper - lower) / static_cast<float>(NCLASS);
    DBLEXPOS[0] = lower;
    for (size_t j = 1; j <= nc; ++j) {
      upper_limits[j - 1] = static_cast<float>(j) * width + lower;
      DBLEXPOS[j] = upper_limits[j - 1];
    }
  } else {
    for (size_t j = 1; j <= nc; ++j) {
      if (!(DBLEXPOS[j] > DBLEXPOS[j - 1])) return STAT_RC_BAD_ARGUMENT;
      upper_limits[j - 1] = static_cast<float>(DBLEXPOS[j]);
    }
    lower = static_cast<float>(DBLEXPOS[0]);
    upper = static_cast<float>(DBLEXPOS[nc]);
  }
  std::fill_n(IANZAHL.begin(), nc, 0);
  std::fill_n(RSUMME.begin(), nc + 1, 0.0f);
  const bool all_months = period_takes_all(period);
  int32_t total = 0;
  for (size_t i = 0; i < uN; ++i) {
    const float v = RWERT[i];
    if (duration_missing(v)) continue;
    if (!all_months && !TSALGO_IN_PERIOD(period, DATE_MONTH(DBLEDATUM[i]))) continue;
    if (!(v >= lower && v <= upper)) continue;
    size_t j = nc;
    for (size_t c = 0; c < nc; ++c) {
      if (v < upper_limits[c]) {
        j = c + 1;
        break;
      }
    }
    ++IANZAHL[j - 1];
    ++total;
  }
  for (size_t j = 0; j < nc; ++j) RSUMME[j + 1] = RSUMME[j] + static_cast<float>(IANZAHL[j]);
  const float sum = RSUMME[nc];
  if (sum > 0.0f)
    for (size_t j = 0; j <= nc; ++j) RSUMME[j] /= sum;
  return total;
}

}  // namespace qx
