#include "timeseries/period_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <stdexcept>
#include <string>

#include "core/arrays.h"
#include "core/file_units.h"
#include "core/lanes.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/step_integration.h"

namespace qx {

namespace {

BinSeriesState g_bin_series;

template <class T>
bool alloc_zeroed(std::vector<T>& v, int64_t n) {
  try {
    std::vector<T>(static_cast<size_t>(n), T{}).swap(v);
    return true;
  } catch (const std::bad_alloc&) {
  } catch (const std::length_error&) {
  }
  std::vector<T>().swap(v);
  return false;
}

char set_letter(std::optional<std::string_view> set) {
  if (!set) return 'Z';
  std::string_view s = trim_right_blanks(*set);
  return s.size() == 1 ? s[0] : '\0';
}

}  // namespace

BinSeriesState& bin_series_state() { return g_bin_series; }

void bin_series_reset() { g_bin_series = BinSeriesState{}; }

bool BIN_WORKALLOC(int64_t n, std::optional<std::string_view> set, bool int4, bool int2, bool int2b) {
  if (n < 0) n = 0;
  BinWorkArrays& w = bin_series_state().work;
  const char s = set_letter(set);
  if (s == 'M') {
    BIN_WORKFREE("M");
    w.m_allocated = true;
    return alloc_zeroed(w.M_R8DATUMARR, n) && alloc_zeroed(w.M_R4WERTARR, n);
  }
  if (s == 'Z') {
    BIN_WORKFREE("Z", true, true, true);
    w.z_allocated = true;
    if (!alloc_zeroed(w.ZRE_DBLE_ALLOC, n) || !alloc_zeroed(w.ZRE_SNGL_ALLOC, n)) return false;
    if (int4 && !alloc_zeroed(w.ZRE_INT4_ALLOC, n)) return false;
    if (int2 && !alloc_zeroed(w.ZRE_INT2_ALLOC, n)) return false;
    if (int2b && !alloc_zeroed(w.ZRE_INT2B_ALLOC, n)) return false;
    return true;
  }
  return true;
}

void BIN_WORKFREE(std::optional<std::string_view> set, bool int4, bool int2, bool int2b) {
  BinWorkArrays& w = bin_series_state().work;
  const char s = set_letter(set);
  if (s == 'M') {
    free_vectors(w.M_R8DATUMARR);
    free_vectors(w.M_R4WERTARR);
    w.m_allocated = false;
  } else if (s == 'Z') {
    free_vectors(w.ZRE_DBLE_ALLOC);
    free_vectors(w.ZRE_SNGL_ALLOC);
    if (int4) free_vectors(w.ZRE_INT4_ALLOC);
    if (int2) free_vectors(w.ZRE_INT2_ALLOC);
    if (int2b) free_vectors(w.ZRE_INT2B_ALLOC);
    w.z_allocated = false;
  }
}

// --- Gap handling -------------------------------------------------------------

namespace {

constexpr int32_t kGapStop = 0;
constexpr int32_t kGapSkip = 2;
constexpr int32_t kGapRestart = 3;
constexpr int32_t kGapNoPredecessor = 4;
constexpr int32_t kGapStore = 5;

int32_t interpolate_gap(int32_t unit, double error_value, GapContext& ctx) {
  const int32_t k = ctx.record, l = ctx.last;
  double pd = 0.0, d = 0.0;
  float pv = 0.0f, v = 0.0f;
  // The previous valid record: the last one stored, or searched backwards
  // (before the range if need be) while nothing has been stored.
  if (ctx.stored > 0) {
    pd = ctx.valid_date;
    pv = ctx.valid_value;
  } else {
    bool found = false;
    for (int32_t i = k - 1; i >= 1; --i) {
      if (!bin_read(unit, i, d, v)) return FILE_RC_LOOKUP_FAILED;
      if (!REAL_DBLE_EQUAL(v, error_value)) {
        found = true;
        break;
      }
    }
    if (!found) {
      ctx.no_predecessor = true;
      ctx.gap_count = 0;
      return kGapRestart;
    }
    pd = ctx.valid_date = d;
    pv = ctx.valid_value = v;
  }
  // The next valid record up to the end of the range; every record of one
  // gap has the same one, so the search of the gap's first record serves all.
  const bool cached = ctx.next_searched_from > 0 && ctx.next_searched_from < k &&
                      (ctx.next_found == 0 || ctx.next_found > k);
  if (!cached) {
    ctx.next_searched_from = k;
    ctx.next_found = 0;
    ctx.next_date = ctx.date;
    for (int32_t i = k + 1; i <= l; ++i) {
      if (!bin_read(unit, i, d, v)) return FILE_RC_LOOKUP_FAILED;
      ctx.next_date = d;
      if (!REAL_DBLE_EQUAL(v, error_value)) {
        ctx.next_found = i;
        ctx.next_value = v;
        break;
      }
    }
  }
  double nd = ctx.next_date;
  float nv = ctx.next_value;
  if (ctx.next_found == 0) {
    nv = pv;
    if (k >= l) nd = ctx.date;
  }
  const double r = DATE_DIFF(pd, ctx.date, "n");
  const double s = DATE_DIFF(ctx.date, nd, "n");
  const double len = DATE_DIFF(pd, nd, "n");
  ctx.out_date = ctx.date;
  ctx.out_value = TS_STEP_VALUE(false, TS_INTERPOL, false, pv, nv, r, s, len);
  return kGapStore;
}

}  // namespace

int32_t BIN_GAPVALUE(int32_t unit, int16_t interpretation, int16_t gap_mode, double error_value,
                     float replacement, GapContext& ctx) {
  ++ctx.gap_count;
  if (ctx.no_predecessor) return kGapNoPredecessor;
  switch (gap_mode) {
    case GAP_MODE_ORIGINAL:
      ctx.out_date = ctx.date;
      ctx.out_value = ctx.value;
      return kGapStore;
    case GAP_MODE_IGNORE:
      if (interpretation >= TS_INTERPOL && interpretation <= TS_SUMME) return kGapSkip;
      if (interpretation == TS_SUMDT) {
        ctx.out_date = ctx.date;
        ctx.out_value = 0.0f;
        return kGapStore;
      }
      return kGapStop;
    case GAP_MODE_REPLACE:
      ctx.out_date = ctx.date;
      ctx.out_value = replacement;
      return kGapStore;
    case GAP_MODE_INTERPOLATION:
      return interpolate_gap(unit, error_value, ctx);
    case GAP_MODE_CANCEL:
      return GAP_RC_CANCEL;
    default:
      return kGapStop;
  }
}

// --- Range readers --------------------------------------------------------------

namespace {

enum class MissingTest { MissingValue, ErrorValue };

int32_t read_range(int32_t unit, std::string_view name, int32_t first, int32_t last,
                   int16_t interpretation, int16_t gap_mode, double error_value, float replacement,
                   int32_t& gap_count, int32_t capacity, std::span<double> RDATUM, std::span<float> WERT,
                   std::optional<int32_t> month_filter, MissingTest test, bool compact,
                   const BinBlockWatch* watch = nullptr) {
  gap_count = 0;
  int32_t month = month_filter.value_or(0);
  if (month > 12) month = 12;
  if (month < 1) month = 0;
  const std::string work = bin_clean_name(name);
  if (work.empty()) return FILE_RC_BAD_ARGUMENT;
  int32_t rc = FILE_OPEN_CHECKED(unit, work, 1);
  if (rc < 0) return rc;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    return r;
  };
  const int32_t n = std::max(0, bin_count_open(unit, work));
  if (first > n) return finish(0);
  const int32_t last_used = std::min(last, n);
  const int64_t cap = std::max<int64_t>(
      0, std::min<int64_t>({capacity, static_cast<int64_t>(RDATUM.size()), static_cast<int64_t>(WERT.size())}));

  std::vector<char> raw;
  int64_t block_first = 0, block_count = 0;  // records held in `raw`
  GapContext ctx;
  ctx.last = last_used;
  int32_t stored = 0;
  int32_t candidates = 0;  // values offered for storing (compact readers)
  float prev1 = 0.0f, prev2 = 0.0f;
  // Without month filter and compaction a valid record is stored as read.
  const bool plain = month == 0 && !compact;
  const int32_t restart = std::max(first - 1, 0);
  int32_t p = restart;
  for (;;) {
    ++p;
    if (p < block_first || p >= block_first + block_count) {
      const int64_t want = std::clamp<int64_t>(int64_t{last_used} - p + 1, 1, BIN_BLOCK_RECORDS);
      raw.resize(static_cast<size_t>(want * BIN_RECL));
      const int64_t got = unit_stream_read(unit, int64_t{p} * BIN_RECL + 1, std::span<char>(raw.data(), raw.size()));
      block_first = p;
      block_count = got < 0 ? 0 : got / BIN_RECL;
      if (block_count < 1) return finish(FILE_RC_READ_FAILED);
      if (watch != nullptr && block_count == want && !watch->see(watch->context, p, block_count, raw.data())) {
        return finish(stored);
      }
    }
    if (plain) {
      // A run of valid records of the block is stored as it stands; the
      // record that ends the run (missing, not finite, or no room left) is
      // taken by the general step below.
      const int64_t end = std::min<int64_t>({block_first + block_count, int64_t{last_used} + 1,
                                             int64_t{p} + (cap - stored)});
      const char* rec = raw.data() + (p - block_first) * BIN_RECL;
      double* out_d = RDATUM.data() + stored;
      float* out_v = WERT.data() + stored;
      int64_t q = p;
      for (; q < end; ++q, rec += BIN_RECL) {
        double d;
        float v;
        std::memcpy(&d, rec, 8);
        std::memcpy(&v, rec + 8, 4);
        if (!std::isfinite(v)) break;
        if (test == MissingTest::MissingValue ? REAL_EQUAL(v, MISSING_VALUE) : REAL_DBLE_EQUAL(v, error_value)) break;
        *out_d++ = d;
        *out_v++ = v;
      }
      if (q > p) {
        const int32_t run = static_cast<int32_t>(q - p);
        stored += run;
        ctx.valid_date = RDATUM[static_cast<size_t>(stored - 1)];
        ctx.valid_value = WERT[static_cast<size_t>(stored - 1)];
        ctx.no_predecessor = false;
        if (q > last_used) break;
        p = static_cast<int32_t>(q) - 1;  // the next pass starts at record q
        continue;
      }
    }
    const char* rec = raw.data() + (p - block_first) * BIN_RECL;
    double d;
    float v;
    std::memcpy(&d, rec, 8);
    std::memcpy(&v, rec + 8, 4);
    if (!std::isfinite(v)) v = MISSING_VALUE;

    if (month == 0 || DATE_MONTH(d) == month) {
      const bool missing = test == MissingTest::MissingValue ? REAL_EQUAL(v, MISSING_VALUE)
                                                             : REAL_DBLE_EQUAL(v, error_value);
      bool store = true;
      if (missing) {
        ctx.record = p;
        ctx.date = d;
        ctx.value = v;
        ctx.stored = stored;
        ctx.gap_count = gap_count;
        const int32_t answer = BIN_GAPVALUE(unit, interpretation, gap_mode, error_value, replacement, ctx);
        gap_count = ctx.gap_count;
        if (answer == kGapSkip || answer == kGapNoPredecessor) {
          store = false;
        } else if (answer == kGapRestart) {
          p = restart;
          candidates = 0;
          continue;
        } else if (answer == kGapStore) {
          d = ctx.out_date;
          v = ctx.out_value;
        } else {
          return finish(answer);
        }
      } else {
        ctx.valid_date = d;
        ctx.valid_value = v;
        ctx.no_predecessor = false;
      }
      if (store && compact) {
        ++candidates;
        store = candidates <= 2 || std::fabs(v - prev1) > TOL_REAL || std::fabs(v - prev2) > TOL_REAL;
        prev2 = prev1;
        prev1 = v;
      }
      if (store) {
        if (stored >= cap) return finish(stored);
        RDATUM[static_cast<size_t>(stored)] = d;
        WERT[static_cast<size_t>(stored)] = v;
        ++stored;
      }
    }
    if (p >= last_used) break;
  }
  return finish(stored);
}

}  // namespace

int32_t BIN_READRANGE(int32_t unit, std::string_view name, int32_t first, int32_t last,
                      int16_t interpretation, int16_t gap_mode, double error_value, float replacement,
                      int32_t& gap_count, int32_t capacity, std::span<double> RDATUM, std::span<float> WERT,
                      std::optional<int32_t> month) {
  return read_range(unit, name, first, last, interpretation, gap_mode, error_value, replacement, gap_count,
                    capacity, RDATUM, WERT, month, MissingTest::MissingValue, false);
}

int32_t BIN_READRANGE_WATCHED(int32_t unit, std::string_view name, int32_t first, int32_t last,
                              int16_t interpretation, int16_t gap_mode, double error_value, float replacement,
                              int32_t& gap_count, int32_t capacity, std::span<double> RDATUM,
                              std::span<float> WERT, std::optional<int32_t> month, const BinBlockWatch& watch) {
  return read_range(unit, name, first, last, interpretation, gap_mode, error_value, replacement, gap_count,
                    capacity, RDATUM, WERT, month, MissingTest::MissingValue, false, &watch);
}

int32_t BIN_READRANGE_ERRVAL(int32_t unit, std::string_view name, int32_t first, int32_t last,
                             int16_t interpretation, int16_t gap_mode, double error_value,
                             float replacement, int32_t& gap_count, int32_t capacity,
                             std::span<double> RDATUM, std::span<float> WERT, std::optional<int32_t> month) {
  return read_range(unit, name, first, last, interpretation, gap_mode, error_value, replacement, gap_count,
                    capacity, RDATUM, WERT, month, MissingTest::ErrorValue, false);
}

int32_t BIN_READRANGE_COMPACT(int32_t unit, std::string_view name, int32_t first, int32_t last,
                              int16_t interpretation, int16_t gap_mode, double error_value,
                              float replacement, int32_t& gap_count, int32_t capacity,
                              std::span<double> RDATUM, std::span<float> WERT) {
  return read_range(unit, name, first, last, interpretation, gap_mode, error_value, replacement, gap_count,
                    capacity, RDATUM, WERT, std::nullopt, MissingTest::ErrorValue, true);
}

int32_t BIN_READRANGE_COMPACT2(int32_t unit, std::string_view name, int32_t first, int32_t last,
                               int16_t interpretation, int16_t gap_mode, double error_value,
                               float replacement, int32_t& gap_count, int32_t capacity,
                               std::span<double> RDATUM, std::span<float> WERT) {
  return BIN_READRANGE_COMPACT(unit, name, first, last, interpretation, gap_mode, error_value, replacement,
                               gap_count, capacity, RDATUM, WERT);
}

// --- Stretches without a record -----------------------------------------------------

namespace {

// The nearest whole second, halves away from zero (as llround, without its
// library call, which a per-value loop pays for); a value no 64-bit number
// holds takes llround's answer.
int64_t whole_seconds(double hours) {
  const double x = hours * 3600.0;
  if (!(std::fabs(x) < 4.0e18)) return std::llround(x);
  const int64_t whole = static_cast<int64_t>(x);  // toward zero
  const double part = x - static_cast<double>(whole);  // exact: the fraction of a double
  return part >= 0.5 ? whole + 1 : part <= -0.5 ? whole - 1 : whole;
}

// The first interval's length in whole seconds when more than half of the
// intervals have it (no two lengths can each have that share, so it is
// then the regular step), else 0; `longer` tells whether any interval is
// longer. An interval rounds to c > 0 seconds exactly when its seconds lie
// in [c - 0.5, c + 0.5) (both bounds exact doubles), so the count needs no
// rounding per value. A first interval beyond 2^40 seconds (far more than
// the calendar spans) is left to the count of every length.
int64_t first_interval_step(std::span<const double> dates, bool& longer) {
  longer = false;
  if (dates.size() < 2) return 0;
  const int64_t candidate = whole_seconds(dates[1] - dates[0]);
  if (candidate <= 0 || candidate >= (int64_t{1} << 40)) return 0;
  const double low = static_cast<double>(candidate) - 0.5;
  const double high = static_cast<double>(candidate) + 0.5;
  // Two intervals at a time where the processor has two double lanes (a
  // comparison with a NaN is false in either form).
  int64_t same = 0;
  lanes::band_counts(dates.data(), dates.size(), low, high, 3600.0, same, longer);
  return 2 * same > static_cast<int64_t>(dates.size()) - 1 ? candidate : 0;
}

// The regular step in hours from a count of every interval length.
double counted_step(std::span<const double> dates) {
  if (dates.size() < 2) return 0.0;
  const int64_t intervals = static_cast<int64_t>(dates.size()) - 1;
  std::map<int64_t, int64_t> counts;
  // Most intervals equal the one before: the last entry is tried first.
  auto at = counts.end();
  for (size_t i = 1; i < dates.size(); ++i) {
    const int64_t seconds = whole_seconds(dates[i] - dates[i - 1]);
    if (at == counts.end() || at->first != seconds) at = counts.try_emplace(seconds, 0).first;
    ++at->second;
  }
  for (const auto& [seconds, count] : counts)
    if (seconds > 0 && 2 * count > intervals) return static_cast<double>(seconds) / 3600.0;
  return 0.0;
}

}  // namespace

double bin_regular_step(std::span<const double> dates) {
  bool longer = false;
  if (const int64_t step = first_interval_step(dates, longer); step > 0) return static_cast<double>(step) / 3600.0;
  return counted_step(dates);
}

std::vector<BinDateGap> bin_date_gaps(std::span<const double> dates, double step) {
  std::vector<BinDateGap> gaps;
  const int64_t h = whole_seconds(step);
  if (h <= 0) return gaps;
  // An interval of fewer than h + 0.5 seconds rounds to at most h seconds
  // (h + 0.5 is an exact double for every step a series can have); only the
  // longer ones are rounded and examined.
  const double longest_plain = h < (int64_t{1} << 52) ? static_cast<double>(h) + 0.5 : 0.0;
  for (size_t i = 1; i < dates.size(); ++i) {
    if ((dates[i] - dates[i - 1]) * 3600.0 < longest_plain) continue;
    const int64_t interval = whole_seconds(dates[i] - dates[i - 1]);
    if (interval <= h || interval % h != 0) continue;
    gaps.push_back(BinDateGap{i - 1, dates[i - 1] + step, interval / h - 1});
  }
  return gaps;
}

namespace {

// The regular step of the dates and its stretches without a record, as
// bin_regular_step and bin_date_gaps find them; a series whose first interval
// is the step and none longer is passed over once.
double regular_step_and_gaps(std::span<const double> dates, std::vector<BinDateGap>& gaps) {
  gaps.clear();
  bool longer = false;
  if (const int64_t seconds = first_interval_step(dates, longer); seconds > 0) {
    // Rounded again, the step is these seconds, and only an interval of at
    // least seconds + 0.5 can be a stretch.
    const double step = static_cast<double>(seconds) / 3600.0;
    if (longer) gaps = bin_date_gaps(dates, step);
    return step;
  }
  const double step = counted_step(dates);
  gaps = bin_date_gaps(dates, step);
  return step;
}

}  // namespace

void bin_fill_date_gaps(std::span<const double> dates, std::span<const float> values, double step,
                        const std::vector<BinDateGap>& gaps, std::vector<double>& out_dates,
                        std::vector<float>& out_values) {
  size_t extra = 0;
  for (const BinDateGap& g : gaps) extra += static_cast<size_t>(g.steps);
  out_dates.clear();
  out_values.clear();
  out_dates.reserve(dates.size() + extra);
  out_values.reserve(dates.size() + extra);
  size_t next = 0;
  for (size_t i = 0; i < dates.size(); ++i) {
    out_dates.push_back(dates[i]);
    out_values.push_back(values[i]);
    if (next < gaps.size() && gaps[next].after == i) {
      for (int64_t j = 1; j <= gaps[next].steps; ++j) {
        out_dates.push_back(dates[i] + static_cast<double>(j) * step);
        out_values.push_back(MISSING_VALUE);
      }
      ++next;
    }
  }
}

std::optional<DATE_VALUE> bin_first_missing(int32_t unit, std::string_view name, DATE_VALUE from) {
  int32_t first = 0, last = 0;
  const int32_t n = BIN_OPEN(unit, name, DateParts{}, DateParts{}, first, last);
  if (n <= 0) return std::nullopt;
  std::vector<double> dates(static_cast<size_t>(n));
  std::vector<float> values(static_cast<size_t>(n));
  int32_t gaps = 0;
  const int32_t m = BIN_READRANGE(unit, name, first, last, TS_BLOCKR, GAP_MODE_ORIGINAL, MISSING_VALUE_WIDE, 0.0f,
                                  gaps, n, dates, values);
  if (m <= 0) return std::nullopt;
  dates.resize(static_cast<size_t>(m));
  values.resize(static_cast<size_t>(m));
  std::vector<double> all_dates;
  std::vector<float> all_values;
  std::vector<BinDateGap> stretches;
  const double step = regular_step_and_gaps(dates, stretches);
  bin_fill_date_gaps(dates, values, step, stretches, all_dates, all_values);
  for (size_t i = 0; i < all_dates.size(); ++i)
    if (all_dates[i] >= from && is_missing_real(all_values[i])) return all_dates[i];
  return std::nullopt;
}

// --- The step grid ----------------------------------------------------------------

char bin_step_letter(int32_t unit_code) {
  static constexpr char kLetters[] = {'y', 'm', 'w', 'd', 'h', 'n', 's'};
  return unit_code >= 1 && unit_code <= 7 ? kLetters[unit_code - 1] : '\0';
}

DATE_VALUE bin_date_add(DATE_VALUE date, int32_t n, char letter) {
  int32_t weekday = 0;
  return DATE_ADD(date, n, std::string_view(&letter, 1), weekday);
}

DATE_VALUE bin_step_align(DATE_VALUE from, int32_t unit_code) {
  const DateSplit f = date_split_fields(from);
  switch (unit_code) {
    case 1:
    case 2:
    case 3:
    case 4:
      return DATE_JOIN(f.year, f.month, f.day, 0, 0, f.second);
    case 5:
      return DATE_JOIN(f.year, f.month, f.day, f.hour, 0, f.second);
    case 6: {
      const int32_t minute = static_cast<int32_t>(std::lround(f.minute / 5.0)) * 5;
      if (minute == 60) return bin_date_add(DATE_JOIN(f.year, f.month, f.day, f.hour, 59, 0), 1, 'n');
      return DATE_JOIN(f.year, f.month, f.day, f.hour, minute, 0);
    }
    default: {
      const double whole = std::trunc(from);
      return whole + std::trunc((from - whole) * 100.0 / 5.0) * 5.0 / 100.0;
    }
  }
}

// --- Period reader with options ---------------------------------------------------

int32_t bin_gap_mode_in_memory(int16_t interpretation, int16_t gap_mode, float replacement, std::vector<double>& dates,
                           std::vector<float>& values) {
  const size_t n = dates.size();
  if (gap_mode == GAP_MODE_CANCEL) {
    for (float v : values)
      if (is_missing_real(v)) return GAP_RC_CANCEL;
  }
  if (gap_mode < GAP_MODE_ORIGINAL || gap_mode > GAP_MODE_CANCEL) return 0;
  if (gap_mode == GAP_MODE_IGNORE && !(interpretation >= TS_INTERPOL && interpretation <= TS_SUMDT)) {
    for (float v : values)
      if (is_missing_real(v)) return 0;
  }
  // The next valid record after each place, searched once from the end.
  std::vector<size_t> next_valid(n + 1, n);
  for (size_t i = n; i-- > 0;) next_valid[i] = is_missing_real(values[i]) ? next_valid[i + 1] : i;
  size_t kept = 0;
  bool any_valid = false;
  double pd = 0.0;
  float pv = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    double d = dates[i];
    float v = values[i];
    if (!is_missing_real(v)) {
      any_valid = true;
      pd = d;
      pv = v;
    } else if (gap_mode == GAP_MODE_IGNORE) {
      if (interpretation != TS_SUMDT) continue;
      v = 0.0f;
    } else if (gap_mode == GAP_MODE_REPLACE) {
      v = replacement;
    } else if (gap_mode == GAP_MODE_INTERPOLATION) {
      if (!any_valid) continue;
      const size_t q = next_valid[i + 1];
      const double nd = q < n ? dates[q] : d;
      const float nv = q < n ? values[q] : pv;
      v = TS_STEP_VALUE(false, TS_INTERPOL, false, pv, nv, DATE_DIFF(pd, d, "n"), DATE_DIFF(d, nd, "n"),
                        DATE_DIFF(pd, nd, "n"));
    }
    dates[kept] = d;
    values[kept] = v;
    ++kept;
  }
  dates.resize(kept);
  values.resize(kept);
  return static_cast<int32_t>(kept);
}

namespace {

// The value of the step [S, E] aggregated from the records (1-based `b` is
// the record pointer, moved on to the first record after S).
float aggregate_step(double S, double E, int64_t& b, std::span<const double> dates,
                     std::span<const float> values, int16_t interpretation) {
  const int64_t m = static_cast<int64_t>(dates.size());
  while (b <= m && dates[b - 1] <= S) ++b;
  if (b == 1) return values[0];
  const int64_t a = b - 1;
  // The step begins at or after the last record: the last value holds for a
  // rate, an amount has nothing left to add.
  if (b > m) return ts_is_amount(interpretation) ? 0.0f : values[m - 1];
  // A regular step takes each covered part at the value of its start; the
  // interval that holds E always adds its part up to E (the date after E
  // lies strictly later, so that part is never empty).
  return integrate_step(S, E, a, b, dates, values, interpretation, false, 0.0);
}

}  // namespace

int32_t BIN_READREGULAR(int32_t unit, std::string_view name, int32_t unit_code, int32_t unit_count,
                        int16_t gap_mode, int16_t interpretation, bool start_stamp, int32_t capacity,
                        std::span<double> R8DATUMARR, std::span<float> R4WERTARR,
                        std::optional<DATE_VALUE> from, std::optional<DATE_VALUE> to, float replacement) {
  const char letter = bin_step_letter(unit_code);
  if (letter != '\0' && unit_count < 1) return FILE_RC_BAD_ARGUMENT;
  const DateParts a = from ? date_parts(*from) : DateParts{};
  const DateParts z = to ? date_parts(*to) : DateParts{};
  int32_t first = 0, last = 0;
  const int32_t n = BIN_OPEN(unit, name, a, z, first, last);
  if (n <= 0) return n;
  BinWorkArrays& w = bin_series_state().work;
  auto finish = [&](int32_t r) {
    FILE_CLOSE(unit);
    BIN_WORKFREE("M");
    return r;
  };
  if (!BIN_WORKALLOC(n, "M")) return finish(FILE_RC_NO_MEMORY);
  int32_t gaps = 0;
  int32_t m = BIN_READRANGE(unit, name, first, last, interpretation, gap_mode, MISSING_VALUE_WIDE, replacement, gaps,
                            n, w.M_R8DATUMARR, w.M_R4WERTARR);
  if (m <= 0) return finish(m);
  std::span<const double> dates(w.M_R8DATUMARR.data(), static_cast<size_t>(m));
  std::span<const float> values(w.M_R4WERTARR.data(), static_cast<size_t>(m));
  // A regular series with stretches that no record covers gets records of
  // the missing value there, which the gap mode then treats as it has
  // treated the stored ones (records it left out make such stretches too;
  // filling them and leaving them out again changes nothing).
  std::vector<double> filled_dates;
  std::vector<float> filled_values;
  std::vector<BinDateGap> holes;
  const double file_step = regular_step_and_gaps(dates, holes);
  if (!holes.empty()) {
    try {
      bin_fill_date_gaps(dates, values, file_step, holes, filled_dates, filled_values);
    } catch (const std::bad_alloc&) {
      return finish(FILE_RC_NO_MEMORY);
    }
    m = bin_gap_mode_in_memory(interpretation, gap_mode, replacement, filled_dates, filled_values);
    if (m <= 0) return finish(m);
    dates = std::span<const double>(filled_dates.data(), filled_dates.size());
    values = std::span<const float>(filled_values.data(), filled_values.size());
  }
  const double f = from.value_or(dates[0]);
  if (f > dates[m - 1]) return finish(FILE_RC_AFTER_LAST);
  const double t = to.value_or(dates[m - 1]);
  if (t > dates[m - 1]) return finish(FILE_RC_END_AFTER_LAST);
  const int16_t rule = start_stamp ? TS_BLOCKR : interpretation;
  if (rule < TS_INTERPOL || rule > TS_SUMDT) return finish(0);

  int64_t b = 1;
  while (b <= m && dates[b - 1] <= f) ++b;
  b = b > m ? m : std::max<int64_t>(1, b - 1);

  const int32_t count = letter != '\0' ? unit_count : 1;
  // Steps of a fixed length are counted from the first step's start, so that
  // a long series of short steps does not drift by the rounding of repeated
  // additions; months and years follow the calendar.
  double fixed_hours = 0.0;
  switch (letter) {
    case 'w': fixed_hours = 168.0 * count; break;
    case 'd': fixed_hours = 24.0 * count; break;
    case 'h': fixed_hours = 1.0 * count; break;
    case 'n': fixed_hours = count / 60.0; break;
    case 's': fixed_hours = count / 3600.0; break;
    default: break;
  }
  double S = bin_step_align(f, unit_code);
  const double S0 = S;
  int64_t steps_made = 0;
  auto step_end = [&](double s) {
    if (fixed_hours > 0.0) return S0 + static_cast<double>(++steps_made) * fixed_hours;
    return letter != '\0' ? bin_date_add(s, count, letter) : s + 24.0;
  };
  double E = step_end(S);
  if (!(E > S)) return finish(FILE_RC_BAD_ARGUMENT);

  const int64_t cap = std::max<int64_t>(0, std::min<int64_t>({capacity, static_cast<int64_t>(R8DATUMARR.size()),
                                                              static_cast<int64_t>(R4WERTARR.size())}));
  int64_t places = 0;
  int32_t counted = 0;
  auto put = [&](double d, float v) {
    if (places >= cap) return false;
    R8DATUMARR[static_cast<size_t>(places)] = d;
    R4WERTARR[static_cast<size_t>(places)] = v;
    ++places;
    return true;
  };
  const bool leading = rule == TS_BLOCKL || rule == TS_SUMME || rule == TS_SUMDT;
  if (leading) {
    if (!put(S, 0.0f)) return finish(BIN_RC_NO_ROOM);
    ++counted;
  }
  double running = 0.0;
  bool running_missing = false;
  double last_date = S;
  float last_value = 0.0f;
  for (;;) {
    const float value = aggregate_step(S, E, b, dates, values, interpretation);
    double d = leading ? E : S;
    float v = value;
    if (rule == TS_SUMME) {
      // Once a step is missing the cumulative line stays missing.
      if (running_missing || is_missing_real(value)) {
        running_missing = true;
        v = MISSING_VALUE;
      } else {
        running += value;
        v = static_cast<float>(running);
      }
    }
    if (!put(d, v)) return finish(BIN_RC_NO_ROOM);
    ++counted;
    last_date = d;
    last_value = v;
    S = E;
    if (!(S < t)) break;
    E = step_end(S);
    if (!(E > S)) return finish(FILE_RC_BAD_ARGUMENT);
  }
  // The closing record: the end of the last step; it counts only when it is
  // later than the record before it.
  if (!put(E, last_value)) return finish(BIN_RC_NO_ROOM);
  if (DATE_DIFF(last_date, E, "s") > 0.0) ++counted;
  return finish(counted);
}

int32_t BIN_READPERIOD(int32_t unit, int32_t Y1, int32_t M1, int32_t D1, int32_t h1, int32_t m1,
                       int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2, std::string_view name,
                       int32_t unit_code, int32_t unit_count, int16_t interpretation, bool start_stamp,
                       int32_t capacity, std::span<double> R8DATUMARR, std::span<float> R4WERTARR) {
  return BIN_READPERIOD2(unit, Y1, M1, D1, h1, m1, Y2, M2, D2, h2, m2, name, unit_code, unit_count,
                         GAP_MODE_INTERPOLATION, interpretation, start_stamp, capacity, R8DATUMARR, R4WERTARR);
}

int32_t BIN_READPERIOD2(int32_t unit, int32_t Y1, int32_t M1, int32_t D1, int32_t h1, int32_t m1,
                        int32_t Y2, int32_t M2, int32_t D2, int32_t h2, int32_t m2, std::string_view name,
                        int32_t unit_code, int32_t unit_count, int16_t gap_mode, int16_t interpretation,
                        bool start_stamp, int32_t capacity, std::span<double> R8DATUMARR,
                        std::span<float> R4WERTARR, float replacement) {
  std::optional<DATE_VALUE> from, to;
  if (Y1 != 0) from = DATE_JOIN(Y1, M1, D1, h1, m1, 0);
  if (Y2 != 0) to = DATE_JOIN(Y2, M2, D2, h2, m2, 0);
  return BIN_READREGULAR(unit, name, unit_code, unit_count, gap_mode, interpretation, start_stamp, capacity,
                         R8DATUMARR, R4WERTARR, from, to, replacement);
}

}  // namespace qx
