/*
 * Finds the waves of a series and pairs such waves with the maxima of a second series.
 * TSALGO_EXTREMES scans forwards from each start value to the right limit, then backwards from the
 * dominant peak to the left limit, and resumes behind the wave. Its limits can serve as the
 * reference limits of TSALGO_PEAK_MATCH, which walks the second series once with a cursor shared
 * by all waves, so dates and limits must ascend. Both functions run the same scan when only
 * counting, so a first call with capacity 0 gives the room a second one needs.
 */
#include "stats/series_peaks.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "stats/series_support.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace series_peaks_detail {

// The list must not be empty, as std::min needs a first element.
size_t smallest(std::initializer_list<size_t> sizes) { return std::min(sizes); }

}  // namespace series_peaks_detail

using namespace series_peaks_detail;
using namespace series_support;

int32_t TSALGO_EXTREMES(float threshold, int32_t n, std::span<const DATE_VALUE> DBLEDATUM,
                        std::span<const float> SNGLWERT, float FactorLowerRight,
                        float FactorLowerLeft, float FactorPeakLower, float FactorPeakPeak,
                        int32_t capacity, std::span<DATE_VALUE> DBLEDATUMOUT,
                        std::span<float> SNGLWERTOUT, std::span<DATE_VALUE> DBLEDATUMGRENZERE,
                        std::span<float> SNGLWERTGRENZERE, std::span<DATE_VALUE> DBLEDATUMGRENZELI,
                        std::span<float> SNGLWERTGRENZELI) {
  // A negative count becomes 0 before the cast; cast directly it would turn into a huge size and
  // the array sizes would win.
  n = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(n, 0)),
                                            std::min(DBLEDATUM.size(), SNGLWERT.size())));
  // A peak needs a neighbour on both sides, so fewer than three values hold none.
  if (n <= 2) return 0;
  const bool writing = capacity > 0;
  const size_t room =
      writing ? std::min(static_cast<size_t>(capacity),
                         smallest({DBLEDATUMOUT.size(), SNGLWERTOUT.size(), DBLEDATUMGRENZERE.size(),
                                   SNGLWERTGRENZERE.size(), DBLEDATUMGRENZELI.size(),
                                   SNGLWERTGRENZELI.size()}))
              : 0;
  // 1-based access as the scan counts.
  const auto v = [&](int32_t i) { return SNGLWERT[static_cast<size_t>(i - 1)]; };
  const auto t = [&](int32_t i) { return DBLEDATUM[static_cast<size_t>(i - 1)]; };

  int32_t entries = 0;
  DATE_VALUE last_peak = 0.0;
  int32_t j = 2;
  while (j <= n - 1) {
    const float vj = v(j);
    // On a plateau only its first value can start a wave: it must exceed the value before but may
    // equal the one after.
    if (REAL_DBLE_EQUAL(vj, MISSING_VALUE_WIDE) || !(vj > v(j - 1) && vj >= v(j + 1) && vj > threshold)) {
      ++j;
      continue;
    }
    // P is the highest value so far with its lows R and L, S2 the dominant peak at S2I, where the
    // backward scan will begin, and T the lowest value since the start.
    float P = vj, R = v(j + 1), L = v(j - 1), S2 = vj, T = v(j + 1);
    DATE_VALUE PD = t(j), RD = t(j + 1), LD = t(j - 1);
    int32_t S2I = j;
    int32_t k = j + 1;
    for (;; ++k) {
      const float vk = v(k);
      // A value above P restarts both lows at its neighbours. Reading k + 1 stays in range: k can
      // be n only if the wave starts at n - 1, and then v(n) is not above P.
      if (vk > P) {
        P = vk;
        PD = t(k);
        R = v(k + 1);
        RD = t(k + 1);
        L = v(k - 1);
        LD = t(k - 1);
        // With S2 = 50, T = 20 and a factor of 2 the rise must exceed 60, so only a value above 80
        // becomes dominant; a lower one still raises P.
        if (vk - T > (S2 - T) * FactorPeakPeak) {
          S2 = vk;
          S2I = k;
        }
      }
      if (R > vk) {
        R = vk;
        RD = t(k);
      }
      if (T > vk) T = vk;
      // With a factor peak/lower of 1.5 and R = 20 the wave ends at a value above 30, provided R
      // is also below P times the lower-right factor.
      if (vk / FactorPeakLower > R && P * FactorLowerRight > R) {
        // Stepping back makes the value that ended the wave the next j, so it can start a wave
        // itself.
        --k;
        break;
      }
      if (k >= n - 1) break;
    }
    for (int32_t l = S2I - 1;; --l) {
      const float vl = v(l);
      // Equal values count here, so the peak moves to the earliest of them, and the left low is
      // searched anew from there.
      if (vl >= P) {
        P = vl;
        PD = t(l);
        // The first value has none before it: it is its own left limit.
        const int32_t before = l > 1 ? l - 1 : 1;
        L = v(before);
        LD = t(before);
        S2 = vl;
      }
      if (L > vl) {
        L = vl;
        LD = t(l);
      }
      if (l <= 1 || (vl / FactorPeakLower > L && S2 * FactorLowerLeft > L)) break;
    }
    // The backward scan can arrive at the peak of the previous wave again. The entry is then
    // overwritten with the new limits instead of being counted twice.
    if (entries == 0 || std::fabs(PD - last_peak) > kTolHours) ++entries;
    last_peak = PD;
    if (writing) {
      if (static_cast<size_t>(entries) > room) return STAT_RC_NO_ROOM;
      const size_t e = static_cast<size_t>(entries - 1);
      DBLEDATUMOUT[e] = PD;
      SNGLWERTOUT[e] = P;
      DBLEDATUMGRENZERE[e] = RD;
      SNGLWERTGRENZERE[e] = R;
      DBLEDATUMGRENZELI[e] = LD;
      SNGLWERTGRENZELI[e] = L;
    }
    if (k >= n - 1) break;
    j = k + 1;
  }
  return entries;
}

int32_t TSALGO_PEAK_MATCH(int32_t n_ref, std::span<const DATE_VALUE> DBLEDATUMMA,
                          std::span<const float> SNGLWERTMA, std::span<const DATE_VALUE> DBLEGRENZELI,
                          std::span<const DATE_VALUE> DBLEGRENZERE, int32_t n_sl,
                          std::span<const DATE_VALUE> DBLEDATUMSL, std::span<const float> SNGLWERTSL,
                          int16_t period_code, int32_t N, int32_t capacity,
                          std::span<DATE_VALUE> DBLEDATUMOUTMA, std::span<float> SNGLWERTOUTMA,
                          std::span<DATE_VALUE> DBLEDATUMOUTSL, std::span<float> SNGLWERTOUTSL) {
  n_ref = static_cast<int32_t>(std::min<size_t>(
      static_cast<size_t>(std::max(n_ref, 0)),
      smallest({DBLEDATUMMA.size(), SNGLWERTMA.size(), DBLEGRENZELI.size(), DBLEGRENZERE.size()})));
  n_sl = static_cast<int32_t>(std::min<size_t>(static_cast<size_t>(std::max(n_sl, 0)),
                                               std::min(DBLEDATUMSL.size(), SNGLWERTSL.size())));
  if (n_ref < 1) return 0;
  char letter[1] = {' '};
  // Turns the period code into the one-letter unit that DATE_ADD takes below.
  DATE_CODE2UNIT(period_code, MutableText(letter, 1));
  const std::string_view unit(letter, 1);
  const bool writing = capacity > 0;
  const size_t room =
      writing ? std::min(static_cast<size_t>(capacity),
                         smallest({DBLEDATUMOUTMA.size(), SNGLWERTOUTMA.size(),
                                   DBLEDATUMOUTSL.size(), SNGLWERTOUTSL.size()}))
              : 0;
  int32_t weekday = 0;
  int32_t s = 0;  // elements 1..s are behind the scan
  size_t entries = 0;
  for (int32_t w = 0; w < n_ref; ++w) {
    const DATE_VALUE left = DATE_ADD(DBLEGRENZELI[static_cast<size_t>(w)], N, unit, weekday);
    const DATE_VALUE right = DATE_ADD(DBLEGRENZERE[static_cast<size_t>(w)], N, unit, weekday);
    bool found = false;
    DATE_VALUE best_date = 0.0;
    float best = 0.0f;
    // The cursor is not reset per wave; elements it has passed are not looked at again.
    while (s < n_sl) {
      const int32_t x = s + 1;
      const DATE_VALUE dx = DBLEDATUMSL[static_cast<size_t>(x - 1)];
      const float vx = SNGLWERTSL[static_cast<size_t>(x - 1)];
      // The strict comparison keeps the earliest of equal values.
      if (dx >= left && dx <= right && (!found || vx > best)) {
        found = true;
        best = vx;
        best_date = dx;
      }
      // The last element looked at is not consumed, so the next wave sees it again: with dates 1,
      // 2, 3, 4 and limits 1 to 3 and 3 to 5, the first wave stops at date 3 and the second starts
      // with it.
      if (x == n_sl || DBLEDATUMSL[static_cast<size_t>(x)] > right) break;
      s = x;
    }
    if (!found) continue;
    ++entries;
    if (!writing) continue;
    // Entries written before the room ran out stay in the outputs.
    if (entries > room) return STAT_RC_NO_ROOM;
    DBLEDATUMOUTMA[entries - 1] = DBLEDATUMMA[static_cast<size_t>(w)];
    SNGLWERTOUTMA[entries - 1] = SNGLWERTMA[static_cast<size_t>(w)];
    DBLEDATUMOUTSL[entries - 1] = best_date;
    SNGLWERTOUTSL[entries - 1] = best;
  }
  return static_cast<int32_t>(entries);
}

}  // namespace qx
