#include "stats/series_periods.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "stats/stat_keywords.h"
#include "stats/series_support.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace series_periods_detail {

using namespace series_support;

// The constants are single-precision numbers used in double arithmetic.
constexpr double kJustAfter = static_cast<double>(0.0002777f);  // [h] the zero of SUM after a start; [min] the consumed overrun
constexpr float kStartMin = 1e15f;
constexpr float kStartMax = -1e15f;

// DATE_DIFF in minutes, spelt out for the loops that take it per value.
double minutes(DATE_VALUE from, DATE_VALUE to) { return (to - from) * 60.0; }

// x rounded to 7 decimals exactly as ROUND_DECIMALS does it, without the
// text round trip where the decimal digits are not in doubt: the scaled value
// then lies clearly away from a half, and the quotient of the rounded integer
// by 1e7 is the double nearest to the decimal number. The product x * 1e7 is
// off the exact one by at most half its last place (|p| * 2^-53), so the
// margin to the half grows with |p|; minute counts of long series (decades of
// 5-minute steps) reach 10^7 and more and still take the short way.
// round7_units gives that rounded integer (the number of 1e-7 units) when the
// short way decides it, false when the text round trip must.
bool round7_units(double x, double& units) {
  if (!(std::fabs(x) < 4.0e8)) return false;
  const double p = x * 1.0e7;
  const double fl = std::floor(p);
  const double frac = p - fl;
  const double margin = 0.01 + std::fabs(p) * 0x1p-51;
  if (!(std::fabs(frac - 0.5) > margin)) return false;
  // Without a branch: the side of the half is as likely one way as the
  // other for the stamps of a long series.
  units = fl + static_cast<double>(frac > 0.5);
  return true;
}

double round7(double x) {
  double units = 0.0;
  return round7_units(x, units) ? units / 1.0e7 : ROUND_DECIMALS(x, 7);
}

// An offset below this many minutes rounds to a negative number at 7
// decimals; the loops only ask the sign of such an offset.
constexpr double kClearlyBefore = -1.0e-3;

// True when every period end of the grid from start up to the first end not
// before last_stamp exists. Only month steps can meet a day the target month
// lacks; n_units is at least 1.
bool grid_formable(DATE_VALUE start, int32_t code, int32_t n_units, DATE_VALUE last_stamp) {
  if (start == DATE_ERROR_VALUE) return false;
  if (code > 2 || DATE_DAY(start) <= 28) return true;
  DATE_VALUE e = start;
  do {
    e = DATE_ADD_BYCODE(e, code, n_units);
    if (e == DATE_ERROR_VALUE) return false;
  } while (e < last_stamp);
  return true;
}

// Halves away from zero; -1 when the count does not fit a result.
int64_t nint_count(double d) {
  if (!(std::fabs(d) < 1.0e9)) return -1;
  return std::llround(d);
}

int32_t count_result(int64_t c) {
  if (c < 0 || c > std::numeric_limits<int32_t>::max()) return STAT_RC_NO_ROOM;
  return static_cast<int32_t>(c);
}

// The part of a step inside the period, as offsets from its start, and its
// duration (minutes). r is the offset of the period start, o the overrun of
// the step past the period end.
struct StepPart {
  double from, to, duration;
};
StepPart step_part(double& r, double d, double o) {
  StepPart s{};
  if (r > 0.0) {
    s = o > 0.0 ? StepPart{r, d - o, d - r - o} : StepPart{r, d, d - r};
    r = 0.0;
  } else {
    s = o > 0.0 ? StepPart{0.0, d - o, d - o} : StepPart{0.0, d, d};
  }
  return s;
}

void accumulate(bool rate_flag, int16_t interp, double duration_min, float x, double& durations,
                double& sum) {
  if (rate_flag) {
    TS_VALUE_ACCUM(interp, duration_min * 60.0, durations, x, sum);
  } else {
    sum += static_cast<double>(x);
    durations += duration_min * 60.0;
  }
}

// The unit letter and count of N periods of a code 1..7 for DATE_ADD.
struct Shift {
  const char* letter;
  int64_t count;
};
Shift period_shift(int32_t code, int32_t n_units) {
  switch (code) {
    case 1: return {"m", 12 * static_cast<int64_t>(n_units)};
    case 2: return {"m", n_units};
    case 3: return {"w", n_units};
    case 4: return {"d", n_units};
    case 5: return {"h", n_units};
    case 6: return {"n", n_units};
    default: return {"s", n_units};
  }
}

int32_t resample_lag(bool has_period, int32_t code, int32_t n_units, double factor, int32_t n,
                     std::span<const DATE_VALUE> t, std::span<const float> v, int32_t room,
                     std::span<DATE_VALUE> tout, std::span<float> vout) {
  if (n > room) return STAT_RC_NO_ROOM;
  const Shift sh = period_shift(code, n_units);
  const bool months = has_period && code <= 2;
  int32_t weekday = 0;
  for (int32_t i = 0; i < n; ++i) {
    const DATE_VALUE d = has_period ? DATE_ADD_R8(t[i], sh.count, sh.letter, weekday) : t[i];
    if (months && d == DATE_ERROR_VALUE) return STAT_RC_BAD_ARGUMENT;
    tout[i] = d;
    vout[i] = missing_mixed(v[i]) ? MISSING_VALUE
                                  : static_cast<float>(static_cast<double>(v[i]) * factor);
  }
  return n;
}

int32_t resample_extreme(bool minimum, double factor, DATE_VALUE start, int32_t code,
                         int32_t n_units, int16_t filter, int32_t n, std::span<const DATE_VALUE> t,
                         std::span<const float> v, int32_t room, std::span<DATE_VALUE> tout,
                         std::span<float> vout) {
  // Filters 0, 13 and 14 accept every month: no month need be formed.
  const bool every_month = filter == 0 || filter == 13 || filter == 14;
  int32_t i = 0, k = 0;
  DATE_VALUE s = start;
  while (i < n) {
    const DATE_VALUE e = DATE_ADD_BYCODE(s, code, n_units);
    float extreme = minimum ? kStartMin : kStartMax;
    DATE_VALUE at = 0.0;
    bool found = false;
    for (; i < n && t[i] <= e; ++i) {
      if (missing_mixed(v[i])) continue;
      const float x = static_cast<float>(static_cast<double>(v[i]) * factor);
      if (!(minimum ? x < extreme : x > extreme)) continue;
      if (!every_month && !TSALGO_IN_PERIOD(filter, DATE_MONTH(t[i]))) continue;
      extreme = x;
      at = t[i];
      found = true;
    }
    if (found) {
      if (k >= room) return STAT_RC_NO_ROOM;
      tout[k] = at;
      vout[k] = extreme;
      ++k;
    }
    s = e;
  }
  return k;
}

int32_t resample_moving_average(int16_t interp_out, int32_t n, std::span<const DATE_VALUE> t,
                                std::span<const float> v, int32_t m,
                                std::span<const float> weight, int32_t room,
                                std::span<DATE_VALUE> tout, std::span<float> vout) {
  if (m <= 0 || m % 2 == 0) return STAT_RC_NO_ROOM;
  if (static_cast<size_t>(m) > weight.size()) return STAT_RC_BAD_ARGUMENT;
  if (n < 2 || n < m) return STAT_RC_UNKNOWN_NAME;
  float w_sum = 0.0f;
  for (int32_t w = 0; w < m; ++w) w_sum += weight[w];
  if (std::fabs(static_cast<double>(w_sum)) < 1e-15) return STAT_RC_BAD_ARGUMENT;
  const int32_t windows = n - m + 1;
  if (windows > room) return STAT_RC_NO_ROOM;
  // Every spacing of the series must equal the first one.
  const double step0 = t[1] - t[0];
  for (int32_t i = 1; i + 1 < n; ++i) {
    if (std::fabs((t[i + 1] - t[i]) - step0) > kTolHours) return STAT_RC_UNEVEN_STEP;
  }
  for (int32_t j = 0; j < windows; ++j) {
    float y = 0.0f;
    bool gap = false;
    for (int32_t w = 0; w < m; ++w) {
      float x = v[j + w];
      if (missing_mixed(x)) {
        gap = true;
        x = 0.0f;
      }
      y += (weight[w] / w_sum) * x;
    }
    int32_t at = j + m / 2;  // the centre for 1, 4 and every other code
    if (interp_out == TS_BLOCKR) at = j;
    if (interp_out == TS_BLOCKL || interp_out == TS_SUMDT) at = j + m - 1;
    tout[j] = t[at];
    vout[j] = gap ? MISSING_VALUE : y;
  }
  return windows;
}

}  // namespace series_periods_detail

using namespace series_periods_detail;
using namespace series_support;

int32_t TSALGO_RESAMPLE(int16_t operation, bool& rate_flag, int16_t interp_in, int16_t interp_out,
                        double factor, DATE_VALUE& reference, int32_t period_code, int32_t n_units,
                        int16_t period_filter, int32_t n, std::span<const DATE_VALUE> RDATUMIN,
                        std::span<const float> WERTIN, int32_t m, std::span<const float> WEIGHT,
                        int32_t capacity, std::span<DATE_VALUE> RDATUMOUT,
                        std::span<float> WERTOUT) {
  n = bounded(n, RDATUMIN.size(), WERTIN.size());
  if (n < 2) return 0;
  if (period_code < 0 || period_code > 7) return STAT_RC_BAD_ARGUMENT;
  const bool has_period = period_code != 0 && n_units != 0;
  const DATE_VALUE t1 = RDATUMIN[0], tn = RDATUMIN[n - 1];
  DATE_VALUE aligned = t1;
  if (has_period) {
    aligned = DATE_PERIOD_ALIGN(reference, t1, period_code, n_units, true);
  } else if (operation == TSALGO_OP_MEAN || operation == TSALGO_OP_MIN || operation == TSALGO_OP_MAX ||
             operation == TSALGO_OP_DIFF) {
    return STAT_RC_BAD_ARGUMENT;
  }
  reference = aligned;
  const bool plain = operation == TSALGO_OP_LAG || operation == TSALGO_OP_MOVINGAVG;
  if (has_period && !plain) {
    if (n_units < 0) return STAT_RC_BAD_ARGUMENT;
    if (!grid_formable(aligned, period_code, n_units, tn)) return STAT_RC_BAD_ARGUMENT;
  }

  if (capacity <= 0) {
    if (!has_period || plain) return n;
    const int64_t d = nint_count(DATE_DIFF_BYCODE(aligned, tn, period_code, n_units));
    if (d < 0) return STAT_RC_NO_ROOM;
    return count_result(operation == TSALGO_OP_SUM ? n + 1 + 2 * d : d + 2);
  }

  const int32_t room = bounded(capacity, RDATUMOUT.size(), WERTOUT.size());
  switch (operation) {
    case TSALGO_OP_LAG:
      return resample_lag(has_period, period_code, n_units, factor, n, RDATUMIN, WERTIN, room,
                          RDATUMOUT, WERTOUT);
    case TSALGO_OP_MIN:
    case TSALGO_OP_MAX:
      return resample_extreme(operation == TSALGO_OP_MIN, factor, aligned, period_code, n_units,
                              period_filter, n, RDATUMIN, WERTIN, room, RDATUMOUT, WERTOUT);
    case TSALGO_OP_MOVINGAVG:
      return resample_moving_average(interp_out, n, RDATUMIN, WERTIN, m, WEIGHT, room, RDATUMOUT,
                                     WERTOUT);
    case TSALGO_OP_MEAN:
    case TSALGO_OP_INTEGRATION:
    case TSALGO_OP_SUM:
      return TSALGO_AGGREGATE(operation, period_filter, rate_flag, interp_in, interp_out, 1, n,
                              true, factor, aligned, period_code, n_units, n, RDATUMIN, WERTIN,
                              capacity, RDATUMOUT, WERTOUT);
    default: return STAT_RC_BAD_ARGUMENT;
  }
}

int32_t TSALGO_AGGREGATE(int16_t operation, int16_t reset_code, bool& rate_flag, int16_t interp_in,
                         int16_t interp_out, int32_t first, int32_t last, bool part_mean,
                         double factor, DATE_VALUE grid_start, int32_t period_code,
                         int32_t n_units, int32_t n, std::span<const DATE_VALUE> RDATUMIN,
                         std::span<const float> WERTIN, int32_t capacity,
                         std::span<DATE_VALUE> RDATUMOUT, std::span<float> WERTOUT) {
  const std::span<const DATE_VALUE> t = RDATUMIN;
  const std::span<const float> v = WERTIN;
  n = bounded(n, t.size(), v.size());
  const int32_t room = bounded(capacity, RDATUMOUT.size(), WERTOUT.size());
  if (operation == TSALGO_OP_MEAN) rate_flag = true;
  // Stamps first..last as 0-based indices f..l.
  const int32_t f = std::max(first, 1) - 1;
  const int32_t l = std::min(last, n) - 1;
  if (n < 1 || f > l) return 0;
  const bool has_grid = period_code != 0 && n_units != 0;
  if (has_grid) {
    if (period_code < 0 || period_code > 7 || n_units < 0) return STAT_RC_BAD_ARGUMENT;
    if (!grid_formable(grid_start, period_code, n_units, t[n - 1])) return STAT_RC_BAD_ARGUMENT;
  }
  const bool is_sum = operation == TSALGO_OP_SUM;
  const bool resets = is_sum && reset_code >= 1 && reset_code <= 14;
  DATE_VALUE reset_from = 1.0, reset_to = 0.0, reset = 0.0;  // no stamp lies in [1, 0)
  bool reset_after_write = false;

  DATE_VALUE e = t[f];  // start of the current step
  float u = v[f];       // its value
  int32_t p = f;        // its index
  DATE_VALUE s = t[f];  // period start
  int32_t k = 0;
  bool first_period = true;
  bool first_mean = true;
  // The last step length in 1e-7 minutes (its bits) and its rounding.
  bool have_step = false;
  uint64_t last_units = 0;
  double last_d = 0.0;
  for (;;) {
    double sum = 0.0, durations = 0.0;  // durations [s]
    bool missing = false;
    DATE_VALUE end;
    if (!has_grid) {
      end = t[n - 1];
    } else if (first_period) {
      // The first end after the first stamp: a weekly grid can start a month
      // before it.
      end = DATE_ADD_BYCODE(grid_start, period_code, n_units);
      while (end <= s) end = DATE_ADD_BYCODE(end, period_code, n_units);
    } else {
      end = DATE_ADD_BYCODE(s, period_code, n_units);
    }
    if (is_sum) {
      if (k >= room) return k;
      if (p < l && std::fabs(t[p + 1] - (s + kJustAfter)) > kTolHours) {
        RDATUMOUT[k] = s + kJustAfter;
        WERTOUT[k] = 0.0f;
        ++k;
      }
    }
    if (missing_mixed(u)) {
      missing = true;
      u = 0.0f;
    }
    double r = minutes(e, s);
    if (r < 0.0) e = s;
    bool exhausted = false;
    for (;;) {
      const int32_t q = p + 1;
      if (q > l) {
        exhausted = true;
        break;
      }
      const DATE_VALUE tq = t[q];
      float vq = v[q];
      if (missing_mixed(vq)) {
        missing = true;
        vq = 0.0f;
      }
      // An equidistant series gives the same rounded step length again and
      // again (its stamps differ in their last bits): the quotient is kept
      // for the next step of that many 1e-7 minutes.
      const double step = minutes(e, tq);
      double units = 0.0;
      double d = 0.0;
      if (round7_units(step, units)) {
        if (!have_step || std::bit_cast<uint64_t>(units) != last_units) {
          have_step = true;
          last_units = std::bit_cast<uint64_t>(units);
          last_d = units / 1.0e7;
        }
        d = last_d;
      } else {
        d = ROUND_DECIMALS(step, 7);
      }
      // The overrun past the period end: only its sign matters while the
      // stamp lies clearly before the end.
      const double before_end = minutes(end, tq);
      const double o = before_end < kClearlyBefore ? before_end : round7(before_end);
      const StepPart part = step_part(r, d, o);
      const float x = static_cast<float>(
          static_cast<double>(TS_STEP_VALUE(false, interp_in, part_mean, u, vq, part.from,
                                            part.to, d)) *
          factor);
      accumulate(rate_flag, interp_in, part.duration, x, durations, sum);
      if (resets) {
        // The reset date of the stamp's year (or month), formed again only
        // when a stamp leaves the year (or month) it was formed for.
        if (!(tq >= reset_from && tq < reset_to)) {
          const int32_t year = DATE_YEAR(tq);
          const int32_t month = reset_code >= 13 ? 1 : DATE_MONTH(tq);
          reset_from = DATE_JOIN(year, month, 1, 0, 0);
          reset_to = reset_code >= 13 ? DATE_JOIN(year + 1, 1, 1, 0, 0)
                                      : DATE_JOIN(month == 12 ? year + 1 : year, month == 12 ? 1 : month + 1, 1, 0, 0);
          reset = reset_code == 13 ? DATE_JOIN(year, 11, 1, 0, 0) : reset_from;
        }
        // The reset belongs to what follows it: a record at the reset date
        // ends the year (or month) and keeps its total, and a step across
        // the reset date starts the new sum with its part after that date.
        const double at = minutes(e, reset);
        if (at > 0.0 && minutes(reset, tq) >= 0.0) {
          if (at < part.to - kJustAfter) {
            const double from = std::max(part.from, at);
            const float y = static_cast<float>(
                static_cast<double>(TS_STEP_VALUE(false, interp_in, part_mean, u, vq, from, part.to, d)) * factor);
            double unused = 0.0;
            sum = 0.0;
            accumulate(rate_flag, interp_in, part.to - from, y, unused, sum);
          } else {
            reset_after_write = true;
          }
        }
      }
      if (o < kJustAfter) {
        u = vq;
        e = tq;
        p = q;
      }
      if (is_sum) {
        ++k;
        if (k > room) return k - 1;
        RDATUMOUT[k - 1] = o < 0.0 ? tq : end;
        WERTOUT[k - 1] = missing ? MISSING_VALUE : static_cast<float>(sum);
      }
      if (reset_after_write) {
        sum = 0.0;
        reset_after_write = false;
      }
      if (!(o < 0.0)) break;
    }

    if (operation == TSALGO_OP_MEAN) {
      ++k;
      if (k > room) return k - 1;
      const float value = (missing || std::fabs(durations) < 1e-15)
                              ? MISSING_VALUE
                              : static_cast<float>(sum / durations);
      switch (interp_out) {
        case TS_INTERPOL:
        case TS_SUMME:
        case TS_SUMDT:
          RDATUMOUT[k - 1] = (s + end) / 2.0;
          WERTOUT[k - 1] = value;
          break;
        case TS_BLOCKR:
          RDATUMOUT[k - 1] = s;
          WERTOUT[k - 1] = value;
          if (p >= l) {
            if (k < room) {
              RDATUMOUT[k] = t[l];
              WERTOUT[k] = MISSING_VALUE;
              ++k;
            }
            return k;
          }
          break;
        case TS_BLOCKL:
          if (first_mean) {
            RDATUMOUT[k - 1] = s;
            WERTOUT[k - 1] = MISSING_VALUE;
            ++k;
            if (k > room) return k - 1;
          }
          RDATUMOUT[k - 1] = end;
          WERTOUT[k - 1] = value;
          break;
        default: WERTOUT[k - 1] = value; break;
      }
      first_mean = false;
    } else if (operation == TSALGO_OP_INTEGRATION) {
      ++k;
      if (k > room) return k - 1;
      RDATUMOUT[k - 1] = end;
      WERTOUT[k - 1] = missing ? MISSING_VALUE : static_cast<float>(sum);
    }
    if (exhausted || p >= l) return k;
    s = end;
    first_period = false;
  }
}

int32_t TSALGO_RUNNING_SUM(int16_t interp_in, bool rate_flag, float factor, DATE_VALUE& reference,
                           int32_t period_code, int32_t n_units, float gap_value, int32_t n,
                           std::span<const DATE_VALUE> RDATUMIN, std::span<const float> WERTIN,
                           int32_t capacity, std::span<DATE_VALUE> RDATUMOUT,
                           std::span<float> WERTOUT) {
  const std::span<const DATE_VALUE> t = RDATUMIN;
  const std::span<const float> v = WERTIN;
  n = bounded(n, t.size(), v.size());
  if (n < 2) return 0;
  if (period_code < 1 || period_code > 6 || n_units < 1) return STAT_RC_BAD_ARGUMENT;
  const Shift sh = period_shift(period_code, n_units);
  int32_t weekday = 0;
  const DATE_VALUE start = DATE_PERIOD_ALIGN(reference, t[0], period_code, 0);
  if (!grid_formable(start, period_code, n_units, t[n - 1])) return STAT_RC_BAD_ARGUMENT;
  reference = start;
  // A grid that starts after the first stamp gets a first period from that
  // stamp to the grid start, so that no step lies before every period.
  const bool partial_first = start > t[0];

  if (capacity <= 0) {
    const int64_t d =
        nint_count(DATE_DIFF(t[0], t[n - 1], sh.letter) / static_cast<double>(sh.count));
    if (d < 0) return STAT_RC_NO_ROOM;
    return count_result(n + 1 + 2 * d + (partial_first ? 2 : 0));
  }
  const int32_t room = bounded(capacity, RDATUMOUT.size(), WERTOUT.size());
  DATE_VALUE s = partial_first ? t[0] : start, e = t[0];
  float u = v[0];
  int32_t p = 0, k = 0;
  bool first_period = true;
  for (;;) {
    double sum = 0.0, durations = 0.0;
    const DATE_VALUE end =
        first_period && partial_first ? start : DATE_ADD_R8(s, sh.count, sh.letter, weekday);
    first_period = false;
    ++k;
    if (k > room) return k - 1;
    RDATUMOUT[k - 1] = s + kJustAfter;
    WERTOUT[k - 1] = 0.0f;
    if (REAL_EQUAL(u, gap_value)) u = 0.0f;
    double r = minutes(e, s);
    if (r < 0.0) e = s;
    for (;;) {
      const int32_t q = p + 1;
      if (q >= n) return k;
      const DATE_VALUE tq = t[q];
      float vq = v[q];
      if (REAL_EQUAL(vq, gap_value)) vq = 0.0f;
      const double d = minutes(e, tq);
      const double o = minutes(end, tq);
      const StepPart part = step_part(r, d, o);
      const float x =
          TS_STEP_VALUE(false, interp_in, true, u, vq, part.from, part.to, d) * factor;
      accumulate(rate_flag, interp_in, part.duration, x, durations, sum);
      ++k;
      if (k > room) return k - 1;
      WERTOUT[k - 1] = static_cast<float>(sum);
      if (o <= 0.0) {
        RDATUMOUT[k - 1] = tq;
        u = vq;
        e = tq;
        p = q;
      } else {
        RDATUMOUT[k - 1] = end;
        break;
      }
    }
    s = end;
    if (p >= n - 1) return k;
  }
}

float TSALGO_INTEGRAL(int16_t interpretation, float factor, int32_t n,
                      std::span<const DATE_VALUE> RDATUM, std::span<const float> WERT) {
  n = bounded(n, RDATUM.size(), WERT.size());
  if (interpretation == TS_SUMME) return n < 2 ? 0.0f : WERT[n - 1] - WERT[0];
  double sum = 0.0;
  for (int32_t i = 0; i + 1 < n; ++i) {
    const double delta = minutes(RDATUM[i], RDATUM[i + 1]) * static_cast<double>(factor) * 60.0;
    switch (interpretation) {
      case TS_INTERPOL: sum += static_cast<double>((WERT[i] + WERT[i + 1]) / 2.0f) * delta; break;
      case TS_BLOCKR: sum += static_cast<double>(WERT[i]) * delta; break;
      case TS_BLOCKL: sum += static_cast<double>(WERT[i + 1]) * delta; break;
      default: return 0.0f;
    }
  }
  return static_cast<float>(sum);
}

}  // namespace qx
