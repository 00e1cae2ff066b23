#include "timeseries/bin_copy_range.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/period_reader.h"
#include "timeseries/step_integration.h"

namespace qx {

namespace {

struct StepResult {
  bool written = false;  // false: the step begins before the first record
  float value = 0.0f;
  bool marked = false;
};

// Aggregates the step [S, E] over the records (1-based pointer b moved on
// to the first record after S).
StepResult copy_step(double S, double E, int64_t& b, std::span<const double> d, std::span<const float> v,
                     int16_t interp) {
  const int64_t m = static_cast<int64_t>(d.size());
  StepResult res;
  while (b <= m && d[b - 1] <= S) ++b;
  const int64_t a = b - 1;
  if (a < 1) return res;
  res.written = true;
  // Marks: a missing value on a record that the step covers.
  if (is_missing_real(v[a - 1]) && !(DBLE_EQUAL(d[a - 1], S) && interp >= TS_BLOCKL && interp <= TS_SUMDT)) {
    res.marked = true;
  }
  if (b <= m && d[b - 1] <= E && is_missing_real(v[b - 1]) && !(DBLE_EQUAL(d[b - 1], E) && interp == TS_BLOCKR)) {
    res.marked = true;
  }
  for (int64_t k = b + 1; k <= m && d[k - 1] <= E; ++k) {
    if (is_missing_real(v[k - 1])) res.marked = true;
  }
  // A copied step is the mean over each covered part; a remainder of the
  // last interval shorter than 1e-15 minutes adds nothing.
  res.value = res.marked ? MISSING_VALUE : integrate_step(S, E, a, b, d, v, interp, true, 1e-15);
  return res;
}

// The shortest step of the code in hours (a month at least 28 days).
double shortest_step_hours(int32_t unit_code, int32_t unit_count) {
  switch (unit_code) {
    case 2: return 28.0 * 24.0;
    case 3: return 168.0 * unit_count;
    case 5: return 1.0 * unit_count;
    case 6: return unit_count / 60.0;
    case 7: return unit_count / 3600.0;
    default: return 24.0 * unit_count;
  }
}

// The last day of the month after the month of `start`, at the given time.
double month_end_after(double start, const DateSplit& at) {
  const DateSplit s = date_split_fields(start);
  int32_t y = s.year, mo = s.month + 1;
  if (mo > 12) {
    mo = 1;
    ++y;
  }
  return DATE_JOIN(y, mo, DATE_MONTHDAYS(y, mo), at.hour, at.minute, at.second);
}

}  // namespace

int32_t BIN_COPYRANGE(int32_t source_unit, int32_t target_unit, std::string_view source_name,
                      std::string_view target_name, const DateParts& from, const DateParts& to,
                      int32_t unit_code, int32_t unit_count, int16_t interpretation, int16_t gap_mode,
                      double error_value, float replacement, int32_t& gap_count, bool start_stamp) {
  gap_count = 0;
  const std::string source = bin_clean_name(source_name);
  const std::string target = bin_clean_name(target_name);
  if (source.empty() || target.empty()) return FILE_RC_BAD_ARGUMENT;
  if (unit_code != 2 && unit_count < 1) return FILE_RC_BAD_ARGUMENT;
  int32_t rc = bin_replace_begin(target_unit, target);
  if (rc < 0) return rc;
  bool ok = true;
  int32_t written = 0;
  // The source unit is closed by the readers; the target is renamed into
  // place with what it holds.
  auto finish = [&](int32_t r) {
    BIN_WORKFREE("Z");
    if (bin_replace_commit(target_unit, target, ok) < 0) return FILE_RC_WRITE_FAILED;
    return r;
  };
  auto write = [&](double d, float v) {
    ++written;
    if (!BIN_WRITEREC(target_unit, written, d, v)) ok = false;
  };

  const double t_from = from.all_zero() ? 0.0 : from.value();
  const double t_to = to.all_zero() ? 1e15 : to.value();
  const bool month_end = unit_code == 2 && !from.all_zero() && !to.all_zero() &&
                         from.day == DATE_MONTHDAYS(from.year, from.month) &&
                         to.day == DATE_MONTHDAYS(to.year, to.month);
  int32_t first = 0, last = 0;
  const int32_t n = BIN_OPEN(source_unit, source, from, to, first, last);
  if (n <= 0) return finish(n);
  if (!BIN_WORKALLOC(n, "Z")) return finish(FILE_RC_NO_MEMORY);
  BinWorkArrays& w = bin_series_state().work;
  int32_t m = BIN_READRANGE_ERRVAL(source_unit, source, first, last, interpretation, gap_mode, error_value,
                                         replacement, gap_count, n, w.ZRE_DBLE_ALLOC, w.ZRE_SNGL_ALLOC);
  if (m < 0) return finish(FILE_RC_NO_MEMORY);
  if (m == 0) return finish(0);
  std::span<const double> d(w.ZRE_DBLE_ALLOC.data(), static_cast<size_t>(m));
  std::span<const float> v(w.ZRE_SNGL_ALLOC.data(), static_cast<size_t>(m));
  // A stretch of a regular series without records is missing data, which
  // the gap mode treats as it treats a record of the missing value.
  std::vector<double> filled_dates;
  std::vector<float> filled_values;
  const double file_step = bin_regular_step(d);
  const std::vector<BinDateGap> holes = bin_date_gaps(d, file_step);
  if (!holes.empty() && interpretation >= TS_INTERPOL && interpretation <= TS_SUMDT) {
    try {
      bin_fill_date_gaps(d, v, file_step, holes, filled_dates, filled_values);
    } catch (const std::bad_alloc&) {
      return finish(FILE_RC_NO_MEMORY);
    }
    const int32_t kept = bin_gap_mode_in_memory(interpretation, gap_mode, replacement, filled_dates, filled_values);
    // A refusal by the gap mode ends the copy as a failed read does.
    if (kept < 0) return finish(FILE_RC_NO_MEMORY);
    if (kept == 0) return finish(0);
    m = kept;
    d = std::span<const double>(filled_dates.data(), filled_dates.size());
    v = std::span<const float>(filled_values.data(), filled_values.size());
  }
  if (m == 1) {
    write(d[0], v[0]);
    return finish(written);
  }
  const int16_t rule = start_stamp ? TS_BLOCKR : interpretation;
  if (rule < TS_INTERPOL || rule > TS_SUMDT) return finish(0);

  const double f = from.all_zero() ? d[0] : t_from;
  const DateSplit at = date_split_fields(t_from);
  const double s0 = bin_step_align(f, unit_code);
  const char letter = unit_code == 3 || unit_code == 5 || unit_code == 6 || unit_code == 7
                          ? bin_step_letter(unit_code)
                          : 'd';
  // The steps run up to the to date or the last record, whichever is
  // earlier. A grid with more steps than a series file can hold (a record
  // dated far beyond the calendar) is refused before anything is written,
  // instead of writing on until the disk is full.
  const double grid_end = std::min(t_to, d[m - 1]);
  if (grid_end > s0 && !((grid_end - s0) / shortest_step_hours(unit_code, unit_count) < BIN_MAX_RECORDS - 1.0)) {
    return finish(BIN_RC_NO_ROOM);
  }
  int64_t b = 1;
  double S = s0, E = s0;
  bool leading = false;
  double running = 0.0;
  bool running_missing = false;
  for (int32_t k = 1; S < t_to && S < d[m - 1]; ++k) {
    if (unit_code == 2) {
      E = month_end ? month_end_after(S, at) : bin_date_add(E, 1, 'm');
    } else {
      const int64_t units = int64_t{unit_count} * k;
      if (units > INT32_MAX) return finish(FILE_RC_BAD_ARGUMENT);
      E = bin_date_add(s0, static_cast<int32_t>(units), letter);
    }
    if (!(E > S)) return finish(FILE_RC_BAD_ARGUMENT);
    if (b > m) break;
    const StepResult st = copy_step(S, E, b, d, v, interpretation);
    if (b > m && !st.written) break;
    if (st.written) {
      if (rule == TS_INTERPOL || rule == TS_BLOCKR) {
        write(S, st.value);
      } else {
        if (!leading) {
          write(S, st.marked ? MISSING_VALUE : 0.0f);
          leading = true;
        }
        float value = st.value;
        if (rule == TS_SUMME) {
          if (running_missing || is_missing_real(st.value)) {
            running_missing = true;
            value = MISSING_VALUE;
          } else {
            running += st.value;
            value = static_cast<float>(running);
          }
        }
        write(E, value);
      }
    }
    S = E;
  }
  return finish(written);
}

}  // namespace qx
