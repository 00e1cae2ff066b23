/*
 * Slides a window of X values along a dated series and keeps the extreme windows, one per year or
 * season or as independent events. The two annual functions do this in a single pass, each with
 * its own running sum and one running extreme per entry. The two partial-duration functions first
 * build all sums with window_sums, then gather events in an EventList, where a new peak opens an
 * event, replaces the last one or is dropped, and select_and_write filters, sorts and writes them.
 * The year, season and hour scans only move forwards, so the dates must ascend. No state outlives
 * a call.
 */
#include "stats/series_events.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <new>
#include <vector>

#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/sorting.h"
#include "stats/series_support.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace series_events_detail {

using namespace series_support;

constexpr int32_t kMinSeries = 1;
constexpr int32_t kMaxSeries = 2;
// The start values lie on the far side of the search, so the first compared sum replaces them as
// long as sums stay below 1e15 in size.
constexpr double kSeriesStartMax = -1e15;
constexpr double kSeriesStartMin = 1e15;

// Code 16 runs across the turn of the year, hence the "or" between its two month limits, where
// code 15 needs an "and". Codes 13 and 14 give false here; callers treat whole years themselves.
bool month_in_season(int32_t code, int32_t month) {
  if (code >= 1 && code <= 12) return month == code;
  if (code == 15) return month >= 5 && month <= 10;
  if (code == 16) return month >= 11 || month <= 4;
  return false;
}

// The months of the partial-duration series: the two years take every
// month, the half-years theirs, every other code none.
bool month_in_partial_period(int32_t code, int32_t month) {
  if (code == 13 || code == 14) return true;
  if (code == 15 || code == 16) return month_in_season(code, month);
  return false;
}

// Sums of the W = n - X + 1 windows of X values, a running sum in double
// precision (missing values count as nothing), stored in single precision.
void window_sums(int32_t n, int32_t X, std::span<const float> v, std::vector<float>& sums) {
  // Needs 1 <= X <= n, which the callers check first: n = 5 and X = 2 give 4 windows, the last one
  // covering v[3] and v[4].
  const int32_t w = n - X + 1;
  sums.assign(static_cast<size_t>(w), 0.0f);
  double s = 0.0;
  auto add = [&](int32_t i, double sign) {
    // The same test guards entry and exit. A missing value that was not added must not be
    // subtracted when it leaves the window, or every later sum would be off.
    if (!missing_single(v[i])) s += sign * static_cast<double>(v[i]);
  };
  for (int32_t i = 0; i < X; ++i) add(i, 1.0);
  sums[0] = static_cast<float>(s);
  for (int32_t k = 1; k < w; ++k) {
    add(k + X - 1, 1.0);
    add(k - 1, -1.0);
    sums[static_cast<size_t>(k)] = static_cast<float>(s);
  }
}

// Three parallel lists: index i means the same event in each, so they must grow and change
// together. The last element is the event that a new peak is measured against.
struct EventList {
  std::vector<DATE_VALUE> date;
  std::vector<float> value;
  std::vector<bool> in_period;
};

// The selection of the events and their output from the largest value down;
// a count of a minimum series takes the N smallest.
int32_t select_and_write(bool maximum, int16_t threshold_flag, float threshold, int32_t N,
                         const EventList& ev, std::span<DATE_VALUE> out_date,
                         std::span<float> out_value) {
  std::vector<DATE_VALUE> dates;
  std::vector<float> values;
  // Events outside the period, and with flag 1 those not strictly beyond the threshold, are
  // dropped before the sort, so N counts only events that passed.
  for (size_t i = 0; i < ev.value.size(); ++i) {
    if (!ev.in_period[i]) continue;
    const float x = ev.value[i];
    if (threshold_flag == 1 && !(maximum ? x > threshold : x < threshold)) continue;
    dates.push_back(ev.date[i]);
    values.push_back(x);
  }
  const int32_t e = static_cast<int32_t>(values.size());
  if (e == 0) return 0;
  std::vector<int32_t> idx(static_cast<size_t>(e), 0);
  // After the sort the values are read in ascending order, while idx holds the 1-based place each
  // one had before; the dates stay unsorted and are reached through idx.
  const int32_t rc = SORT_INDEX_REAL(e, values, idx);
  if (rc < 1) return rc;
  // With the threshold flag N is ignored and every remaining event is written. Otherwise a
  // negative N counts as 0 and N is cut to the number of events.
  const int32_t m = threshold_flag == 1 ? e : std::min(std::max(N, 0), e);
  // Tested before the first write, so the outputs stay untouched when they are too small.
  if (static_cast<size_t>(m) > std::min(out_date.size(), out_value.size())) return STAT_RC_NO_ROOM;
  for (int32_t u = 1; u <= m; ++u) {
    // Places in the ascending order, 1-based: the largest first; the N
    // smallest of a minimum count in descending order.
    const int32_t place = (maximum || threshold_flag == 1) ? e + 1 - u : m + 1 - u;
    out_value[static_cast<size_t>(u - 1)] = values[static_cast<size_t>(place - 1)];
    out_date[static_cast<size_t>(u - 1)] = dates[static_cast<size_t>(idx[static_cast<size_t>(place - 1)] - 1)];
  }
  return m;
}

// a more extreme than b in the series' direction.
bool beyond(bool maximum, float a, float b) { return maximum ? a > b : a < b; }

}  // namespace series_events_detail

using namespace series_events_detail;
using namespace series_support;

int32_t TSALGO_ANNUAL_SERIES(int32_t n, std::span<const DATE_VALUE> R8DATUM,
                             std::span<const float> R4WERTY, int32_t mode, int32_t period_code,
                             int32_t X, int32_t capacity, std::span<DATE_VALUE> R8DATEJ,
                             std::span<float> R4WERTJ, DATE_VALUE& extreme_date,
                             float& extreme_value) {
  const std::span<const DATE_VALUE> t = R8DATUM;
  const std::span<const float> v = R4WERTY;
  n = bounded(n, t.size(), v.size());
  // X must be below n, so at least two windows exist from here on and t[0] can be read.
  if (X < 1 || X >= n || (mode != kMinSeries && mode != kMaxSeries)) return 0;
  const int32_t room = bounded(capacity, R8DATEJ.size(), R4WERTJ.size());
  if (room < 1) return STAT_RC_NO_ROOM;
  const bool maximum = mode == kMaxSeries;
  const double start = maximum ? kSeriesStartMax : kSeriesStartMin;
  // Only the values are preset, and only up to room; dates are written together with a window, so
  // an entry without one leaves its date as the caller passed it.
  for (int32_t i = 0; i < room; ++i) R4WERTJ[i] = static_cast<float>(start);

  const bool years = period_code == 13 || period_code == 14;
  const bool seasons = (period_code >= 1 && period_code <= 12) || period_code == 15 ||
                       period_code == 16;
  const int32_t year_month = period_code == 13 ? 11 : 1;
  const DateSplit first = date_split_fields(t[0]);
  // The start of a year is looked for only near its boundary (1 January or 1
  // November at the time of day of the first stamp): splitting every window's
  // date would cost more than the sums.
  constexpr double kNear = 2.0 / 60.0;  // hours
  auto boundary = [&](int32_t year) {
    return DATE_JOIN(year, year_month, 1, first.hour, first.minute, 0);
  };
  int32_t boundary_year = first.year;
  DATE_VALUE next_boundary = boundary(boundary_year);
  // The stretch before the first boundary is entry 1, so j is the 1-based number of the current
  // entry from the start. A code that takes no window therefore still returns 1.
  int32_t j = 1;
  double year_extreme = start, overall = start;
  bool previous_in = false;
  const int32_t windows = n - X + 1;
  double sum = 0.0;
  for (int32_t i = 0; i < X; ++i)
    if (!missing_single(v[i])) sum += static_cast<double>(v[i]);
  for (int32_t i = 0; i < windows; ++i) {
    // The sum moves on before any test can skip the window; a continue placed ahead of this step
    // would spoil all later sums.
    if (i > 0) {
      if (!missing_single(v[i + X - 1])) sum += static_cast<double>(v[i + X - 1]);
      if (!missing_single(v[i - 1])) sum -= static_cast<double>(v[i - 1]);
    }
    bool in = false;
    if (years) {
      in = true;
      while (t[i] > next_boundary + kNear) next_boundary = boundary(++boundary_year);
      // The margin of two minutes only preselects, and the split fields then decide to the minute.
      // A boundary among the first X windows opens no entry: with X = 3 the earliest one that
      // counts is at i = 3.
      if (i + 1 > X && t[i] >= next_boundary - kNear) {
        const DateSplit f = date_split_fields(t[i]);
        if (f.day == 1 && f.month == year_month && f.hour == first.hour &&
            f.minute == first.minute) {
          if (++j > room) return STAT_RC_NO_ROOM;
          year_extreme = start;
        }
      }
    } else if (seasons) {
      in = month_in_season(period_code, DATE_MONTH(t[i]));
      // The entry number advances when a season ends, not when the next begins. With code 7 and
      // data from January 2000 to December 2001 it advances in August of both years, so the result
      // is 3, the third entry keeps its start value, and the capacity must allow for it.
      if (!in && previous_in) {
        if (++j > room) return STAT_RC_NO_ROOM;
        year_extreme = start;
      }
      previous_in = in;
    }
    // A window is dated at its first value, so it is no candidate when that value is missing,
    // although gaps further inside only add nothing.
    if (!in || missing_single(v[i])) continue;
    // The comparison is strict, so the earliest of equal sums keeps the entry.
    if (!(maximum ? sum > year_extreme : sum < year_extreme)) continue;
    R8DATEJ[j - 1] = t[i];
    R4WERTJ[j - 1] = static_cast<float>(sum);
    year_extreme = sum;
    // Testing the overall extreme only here is enough: it is at least as extreme as the current
    // entry's, so a sum that fails the entry's test cannot pass this one.
    if (maximum ? sum > overall : sum < overall) {
      overall = sum;
      extreme_date = t[i];
      extreme_value = static_cast<float>(sum);
    }
  }
  return j;
}

int32_t TSALGO_ANNUAL_SERIES_MEAN(int16_t mode, int16_t period_code, int32_t R, int32_t n,
                                  std::span<const DATE_VALUE> RDATUM, std::span<const float> WERT,
                                  int32_t& capacity, std::span<DATE_VALUE> RDATEJ,
                                  std::span<float> RWERTJ, DATE_VALUE& extreme_date,
                                  float& extreme_value) {
  const std::span<const DATE_VALUE> t = RDATUM;
  const std::span<const float> v = WERT;
  n = bounded(n, t.size(), v.size());
  if (R < 1 || R >= n) return STAT_RC_BAD_ARGUMENT;
  const int32_t room = bounded(capacity, RDATEJ.size(), RWERTJ.size());
  if (room < 1) return STAT_RC_NO_ROOM;
  if (mode != kMinSeries && mode != kMaxSeries) return STAT_RC_BAD_ARGUMENT;
  if (period_code < 0 || period_code > 16) return STAT_RC_BAD_ARGUMENT;
  const bool maximum = mode == kMaxSeries;
  const double start = maximum ? kSeriesStartMax : kSeriesStartMin;
  // season_sum holds each season's extreme undivided; buf_value and buf_date form a ring of the
  // last R valid values and their dates.
  std::vector<double> season_sum, buf_value;
  std::vector<DATE_VALUE> buf_date;
  try {
    season_sum.assign(static_cast<size_t>(room), 0.0);
    buf_value.assign(static_cast<size_t>(R), 0.0);
    buf_date.assign(static_cast<size_t>(R), 0.0);
  } catch (const std::bad_alloc&) {
    return STAT_RC_NO_MEMORY;
  }
  // Clearing up to room, not just the seasons found, is what leaves 0 at date 0 for a season that
  // never collects R valid values.
  for (int32_t i = 0; i < room; ++i) {
    RDATEJ[i] = 0.0;
    RWERTJ[i] = 0.0f;
  }
  extreme_date = 0.0;
  extreme_value = 0.0f;

  // The first season, from its start (included) to its end (excluded).
  const int32_t y = DATE_YEAR(t[0]), mo = DATE_MONTH(t[0]);
  // Each case picks the season that holds the first date or, if none does, the next one to come.
  // The end is excluded, so a value stamped exactly at hi belongs to what follows.
  DATE_VALUE lo = 0.0, hi = 0.0;
  int32_t weekday = 0;
  switch (period_code) {
    case 0:
      lo = t[0] - 1.0;
      hi = t[n - 1] + 1.0;
      break;
    case 13:
      // A series from March 2001 starts in the year from 1 November 2000, one from December 2001
      // in that from 1 November 2001.
      lo = DATE_JOIN(mo < 11 ? y - 1 : y, 11, 1, 0, 0);
      hi = DATE_ADD(lo, 1, "y", weekday);
      break;
    case 14:
      lo = DATE_JOIN(y, 1, 1, 0, 0);
      hi = DATE_JOIN(y + 1, 1, 1, 0, 0);
      break;
    case 15:
      lo = DATE_JOIN(mo > 10 ? y + 1 : y, 5, 1, 0, 0);
      hi = DATE_JOIN(mo > 10 ? y + 1 : y, 11, 1, 0, 0);
      break;
    case 16:
      // February 2001 gives 1 November 2000 to 1 May 2001; July 2001 lies outside and gives 1
      // November 2001 to 1 May 2002.
      lo = DATE_JOIN(mo < 5 ? y - 1 : y, 11, 1, 0, 0);
      hi = DATE_JOIN(mo < 5 ? y : y + 1, 5, 1, 0, 0);
      break;
    default:
      // Code 3 with a series starting in May 2001 gives March 2002, as the March of 2001 has
      // passed.
      lo = DATE_JOIN(period_code < mo ? y + 1 : y, period_code, 1, 0, 0);
      hi = DATE_ADD(lo, 1, "m", weekday);
      break;
  }

  bool open = false, compared = false;
  int32_t count = 0, valid = 0, pos = 0;
  double season_extreme = start, overall = start, s = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    bool inside = false;
    // Runs at most twice per value: leaving an open season moves the limits on by a year, and the
    // same value is then tested against the new ones. That second test matters for whole years,
    // where the value after the end already opens the next season.
    for (;;) {
      inside = period_code == 0 || (t[i] >= lo && t[i] < hi);
      if (inside) {
        if (!open) {
          open = true;
          // A season counts as soon as one date falls into it, even if that value is missing.
          if (++count > room) return STAT_RC_NO_ROOM;
        }
        break;
      }
      if (!open) break;
      // The season ends: the next one is the same dates a year later.
      open = false;
      season_extreme = start;
      // Resetting valid is enough to empty the ring: until R new values have entered, dropped is 0
      // and the old contents are overwritten unread.
      valid = 0;
      pos = 0;
      s = 0.0;
      lo = DATE_ADD(lo, 1, "y", weekday);
      hi = DATE_ADD(hi, 1, "y", weekday);
    }
    // Missing values never enter the ring, so a window of R valid values may span a gap.
    if (!inside || missing_single(v[i])) continue;
    // The oldest entry leaves the window once R values have entered it.
    const double dropped = valid >= R ? buf_value[static_cast<size_t>(pos)] : 0.0;
    s += static_cast<double>(v[i]) - dropped;
    buf_value[static_cast<size_t>(pos)] = static_cast<double>(v[i]);
    buf_date[static_cast<size_t>(pos)] = t[i];
    pos = (pos + 1) % R;
    ++valid;
    if (valid < R) continue;
    // pos has already moved on and points at the oldest entry: with R = 3 the third value goes to
    // place 2, pos returns to 0, and the window is dated at the first value.
    const DATE_VALUE oldest = buf_date[static_cast<size_t>(pos)];
    compared = true;
    if (!(maximum ? s > season_extreme : s < season_extreme)) continue;
    RDATEJ[count - 1] = oldest;
    season_sum[static_cast<size_t>(count - 1)] = s;
    season_extreme = s;
    if (maximum ? s > overall : s < overall) {
      overall = s;
      extreme_date = oldest;
    }
  }
  // Sums are compared undivided, since R is the same for all, and become means only here.
  for (int32_t i = 0; i < count; ++i)
    RWERTJ[i] = static_cast<float>(season_sum[static_cast<size_t>(i)] / static_cast<double>(R));
  extreme_value = compared ? static_cast<float>(overall / static_cast<double>(R)) : 0.0f;
  // Reached on success only; after an error code capacity still holds what the caller passed.
  capacity = count;
  return count;
}

int32_t TSALGO_PARTIAL_SERIES(int32_t n, std::span<const DATE_VALUE> R8DATUM,
                              std::span<const float> R4WERTY, int32_t mode, int32_t period_code,
                              int32_t X, int32_t Y, int16_t threshold_flag, float threshold,
                              int32_t N, std::span<DATE_VALUE> R8DATEJ, std::span<float> R4WERTJ) {
  const std::span<const DATE_VALUE> t = R8DATUM;
  n = bounded(n, t.size(), R4WERTY.size());
  // These size tests come first, so n = 0 with X = 0 returns STAT_RC_NO_ROOM, not
  // STAT_RC_BAD_ARGUMENT.
  if (n <= X || n < N) return STAT_RC_NO_ROOM;
  if (X < 1 || Y < 0 || n <= Y) return STAT_RC_BAD_ARGUMENT;
  const bool maximum = mode == kMaxSeries;
  try {
    const int32_t w = n - X + 1;
    std::vector<float> sums;
    window_sums(n, X, R4WERTY, sums);
    std::vector<bool> in(static_cast<size_t>(w), false);
    for (int32_t k = 0; k < w; ++k) {
      in[static_cast<size_t>(k)] = month_in_partial_period(period_code, DATE_MONTH(t[k]));
      // A window outside the period keeps its place in the spacing but enters the comparisons as
      // 0.
      if (!in[static_cast<size_t>(k)]) sums[static_cast<size_t>(k)] = 0.0f;
    }
    EventList ev;
    int32_t last = 0;
    // The windows between the candidate and window k, k-Y .. k-1, as a queue
    // of falling extremes: its front is their most extreme sum.
    std::deque<int32_t> between;
    for (int32_t k = 0; k < w; ++k) {
      const float wk = sums[static_cast<size_t>(k)];
      if (k >= Y + 1) {
        // The candidate lies Y + 1 windows back, so that all windows between are known: with Y = 2
        // and k = 5 it is window 2, with 3 and 4 between. With Y = 0 nothing lies between and
        // every window of the period passes.
        const int32_t c = k - Y - 1;
        const float wc = sums[static_cast<size_t>(c)];
        bool all_beyond_k = true, none_beyond_c = true;
        if (!between.empty()) {
          const float b = sums[static_cast<size_t>(between.front())];
          all_beyond_k = beyond(maximum, wk, b);  // every one strictly short of window k
          none_beyond_c = !beyond(maximum, b, wc);
        }
        if (in[static_cast<size_t>(c)] && (all_beyond_k || none_beyond_c)) {
          // With Y = 2 and the last event at window 4, window 6 can only replace it, while window
          // 7 stands on its own. After a replacement the distance counts from the new place.
          if (ev.value.empty() || c - last > Y) {
            ev.date.push_back(t[c]);
            ev.value.push_back(wc);
            ev.in_period.push_back(true);
            last = c;
          } else if (beyond(maximum, wc, ev.value.back())) {
            ev.date.back() = t[c];
            ev.value.back() = wc;
            last = c;
          }
        }
      }
      // Sums that are equal to or less extreme than the new one can never be the front again while
      // it is in the queue, so they go.
      while (!between.empty() && !beyond(maximum, sums[static_cast<size_t>(between.back())], wk))
        between.pop_back();
      between.push_back(k);
      while (!between.empty() && between.front() < k + 1 - Y) between.pop_front();
    }
    if (ev.value.empty()) return 0;
    return select_and_write(maximum, threshold_flag, threshold, N, ev, R8DATEJ, R4WERTJ);
  } catch (const std::bad_alloc&) {
    return STAT_RC_NO_MEMORY;
  }
}

int32_t TSALGO_PARTIAL_SERIES_H(int32_t n, std::span<const DATE_VALUE> R8DATUM,
                                std::span<const float> R4WERTY, int32_t mode, int32_t period_code,
                                int32_t X, int32_t H, float f, int16_t threshold_flag,
                                float threshold, int32_t N, std::span<DATE_VALUE> R8DATEJ,
                                std::span<float> R4WERTJ) {
  const std::span<const DATE_VALUE> t = R8DATUM;
  n = bounded(n, t.size(), R4WERTY.size());
  if (n <= X || n < N) return STAT_RC_NO_ROOM;
  if (X < 1) return STAT_RC_BAD_ARGUMENT;
  // A negative time holds no window in its own neighbourhood: no peak.
  if (H < 0) return 0;
  const bool maximum = mode == kMaxSeries;
  const float hours = static_cast<float>(H);
  // Halved in floating point, so H = 5 gives 2.5 hours on either side.
  const float half = hours / 2.0f;
  const float start = maximum ? -1e15f : 1e15f;
  try {
    const int32_t w = n - X + 1;
    std::vector<float> sums;
    window_sums(n, X, R4WERTY, sums);
    EventList ev;
    float trough = 1e15f;  // the smallest sum since the last event's window
    // The neighbourhood as a queue of falling extremes (the earlier of equal
    // sums stays in front), between the windows lower and upper - 1.
    std::deque<int32_t> hood;
    int32_t lower = 0, upper = 0;
    for (int32_t k = 0; k < w; ++k) {
      const float wk = sums[static_cast<size_t>(k)];
      if (!ev.value.empty()) trough = std::min(trough, wk);
      const DATE_VALUE top = t[k] + static_cast<double>(half);
      const DATE_VALUE bottom = t[k] - static_cast<double>(half);
      // Both edges only move forwards, so each window enters and leaves the queue at most once
      // over the whole scan.
      for (; upper < w && t[upper] <= top; ++upper) {
        const float x = sums[static_cast<size_t>(upper)];
        while (!hood.empty() && beyond(maximum, x, sums[static_cast<size_t>(hood.back())]))
          hood.pop_back();
        hood.push_back(upper);
      }
      for (; lower < upper && t[lower] < bottom; ++lower) {
      }
      while (!hood.empty() && hood.front() < lower) hood.pop_front();
      // Windows whose neighbourhood reaches back before the series are no peaks. The skip comes
      // after the queue and trough are updated, because later windows rely on both.
      if (bottom < t[0]) continue;
      const bool single = upper - lower == 1;
      // Window k is a peak when it leads the queue, that is, nothing within half the time on
      // either side is more extreme and no equal sum comes earlier.
      if (hood.empty() || hood.front() != k || !(single || beyond(maximum, wk, start))) continue;
      bool appended = false, replaced = false;
      if (ev.value.empty()) {
        appended = true;
      } else {
        const double d = t[k] - ev.date.back();
        bool dependent = d <= static_cast<double>(half);
        // With H = 48, f = 0.7 and a last event of 100, a peak up to 24 hours later is dependent,
        // one after 30 hours only if the sums stayed above 70 in between, and one after 50 hours
        // never.
        if (!dependent && d <= static_cast<double>(hours)) dependent = trough > f * ev.value.back();
        if (!dependent) {
          appended = true;
        } else if (beyond(maximum, wk, ev.value.back())) {
          replaced = true;
        }
      }
      if (appended) {
        ev.date.push_back(t[k]);
        ev.value.push_back(wk);
        ev.in_period.push_back(false);
      } else if (replaced) {
        ev.date.back() = t[k];
        ev.value.back() = wk;
      }
      // The trough restarts at the new event. A dependent peak that replaces nothing leaves it
      // running, so a fall before that peak still counts for the next one.
      if (appended || replaced) trough = std::min(1e15f, wk);
    }
    if (ev.value.empty()) return 0;
    // The period is applied only after the events are separated, so an event outside it can still
    // absorb a dependent peak inside it.
    for (size_t i = 0; i < ev.value.size(); ++i)
      ev.in_period[i] = month_in_partial_period(period_code, DATE_MONTH(ev.date[i]));
    return select_and_write(maximum, threshold_flag, threshold, N, ev, R8DATEJ, R4WERTJ);
  } catch (const std::bad_alloc&) {
    return STAT_RC_NO_MEMORY;
  }
}

}  // namespace qx
