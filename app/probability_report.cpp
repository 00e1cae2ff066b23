/*
 * Measures how long a result series stays in each of 27 value classes and prints the cumulative
 * shares. SYS_OUTPRB checks the switches, opens the report and writes the header; write_tables
 * then finds the wanted columns, reads them from the result file in one pass and calls
 * SYS_OUTPRB_TABLE for each. That function lets prb_table_compute do the arithmetic and only
 * formats the outcome. The reading callbacks in the shared state must be registered first, and the
 * result file must already hold the run's rows.
 */
#include "app/probability_report.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/report_header.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "timeseries/date_text.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

ProbabilityReportState g_prb;

constexpr std::string_view kHeading =
    "      X-Wert;    Jahr;     Jan;     Feb;     Mar;     Apr;     Mai;     Jun;     Jul;     Aug;"
    "     Sep;     Okt;     Nov;     Dez";

// The minutes a value stands for: one calendar month from its date with
// monthly steps, else the step length.
int64_t value_minutes(DATE_VALUE date, int32_t dtsec, bool monthstep) {
  // Rounded to whole minutes: 3600 seconds give 60, and 90 seconds give 2.
  if (!monthstep) return std::llround(static_cast<float>(dtsec) / 60.0f);
  int32_t weekday = 0;
  // From 15 January to 15 February, for example, are 31 days or 44640 minutes.
  const DATE_VALUE next = DATE_ADD(date, 1, "m", weekday);
  if (next == DATE_ERROR_VALUE) {
    // A day the next month lacks (31 January has no 31 February): the value
    // stands for the length of its own month.
    int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
    DATE_SPLIT(date, y, m, d, h, mi);
    return static_cast<int64_t>(DATE_MONTHDAYS(y, m)) * 1440;
  }
  return std::llround(DATE_DIFF(date, next, "n"));
}

}  // namespace

void prb_table_compute(int32_t dtsec, bool monthstep, std::span<const int32_t, 12> month_minutes,
                       int64_t elapsed_minutes, int32_t n, std::span<const DATE_VALUE> dates,
                       std::span<const float> values, PrbTable& t) {
  // The shortest of the three lengths counts, and a negative n counts as 0, so no index leaves the
  // arrays.
  const size_t count = std::min({n < 0 ? size_t{0} : static_cast<size_t>(n), dates.size(), values.size()});
  float vmin = 1.0e15f, vmax = -1.0e15f;
  for (size_t i = 0; i < count; ++i) {
    vmin = std::min(vmin, values[i]);
    vmax = std::max(vmax, values[i]);
  }
  // Classes 1 to 25 split the range evenly: values from 0 to 50 give a width of 2, and 3 falls
  // into class 2, which runs from 2 up to but not including 4.
  const float width = (vmax - vmin) / 25.0f;
  t = PrbTable{};

  for (size_t i = 0; i < count; ++i) {
    const int32_t m = DATE_MONTH(dates[i]);
    const float minutes = static_cast<float>(value_minutes(dates[i], dtsec, monthstep));
    const float a = std::fabs(values[i]);
    // Class 26 takes what no other class holds. The upper limits are exclusive, so in the example
    // the maximum 50 ends here, as do all values of a constant positive series, whose width is 0.
    int32_t g = 26;
    if (a >= 0.0f && a < vmin) {
      g = 0;
    } else {
      for (int32_t k = 1; k <= 25; ++k) {
        const float lower = vmin + static_cast<float>(k - 1) * width;
        const float upper = vmin + static_cast<float>(k) * width;
        if (a >= lower && a < upper) {
          g = k;
          break;
        }
      }
    }
    // Each value adds its minutes twice, to the whole period in column 0 and to the calendar month
    // of its date; the same month of different years shares one column.
    t.STAT_V[g][0] += minutes;
    if (m >= 1 && m <= 12) t.STAT_V[g][m] += minutes;
  }

  // The bound is the upper limit of its class: 0, 2, 4 and so on to 50 in the example. The last
  // one is set to the maximum itself, free of rounding.
  for (int32_t g = 0; g <= 25; ++g) t.bound[g] = vmin + static_cast<float>(g) * width;
  t.bound[26] = vmax;

  // Must run upwards, since each share adds its own part to that of the class before: of 1440
  // minutes, 360 in class 1 and 720 in class 2 give 0.25 and then 0.75.
  for (int32_t g = 0; g < PRB_CLASSES; ++g) {
    // A run without simulated time has no shares, as a month without it.
    if (elapsed_minutes >= 1) {
      const float before = g > 0 ? t.share[g - 1][0] : 0.0f;
      t.share[g][0] = t.STAT_V[g][0] / static_cast<float>(elapsed_minutes) + before;
    } else {
      t.share[g][0] = MISSING_VALUE;
    }
    for (int32_t m = 1; m <= 12; ++m) {
      const int32_t mm = month_minutes[static_cast<size_t>(m - 1)];
      // The test does not depend on the class, so a month's column holds either shares throughout
      // or the missing value throughout, and no share is ever added to a missing value.
      if (mm >= 1) {
        const float before = g > 0 ? t.share[g - 1][m] : 0.0f;
        t.share[g][m] = t.STAT_V[g][m] / static_cast<float>(mm) + before;
      } else {
        t.share[g][m] = MISSING_VALUE;
      }
    }
  }
}

void SYS_OUTPRB_TABLE(int32_t unit, int32_t dtsec, bool monthstep, std::span<const int32_t, 12> month_minutes,
                      int64_t elapsed_minutes, int32_t n, std::span<const DATE_VALUE> dates,
                      std::span<const float> values, std::string_view code) {
  PrbTable t;
  prb_table_compute(dtsec, monthstep, month_minutes, elapsed_minutes, n, dates, values, t);
  report_line(unit, kHeading);
  const int decimals = trim_right_blanks(code) == "VOL" ? 1 : 3;
  std::string line;
  for (int32_t g = 0; g < PRB_CLASSES; ++g) {
    line.clear();
    put_A(line, "+");
    put_X(line, 1);
    put_F(line, t.bound[g], 10, decimals);
    for (int32_t c = 0; c < PRB_COLUMNS; ++c) {
      put_A(line, ";");
      put_F(line, t.share[g][c], 8, 3);
    }
    report_line(unit, line);
  }
  report_line(unit, "");
}

ProbabilityReportState& probability_report_state() { return g_prb; }
void probability_report_reset() { g_prb = ProbabilityReportState{}; }
void probability_report_register(const PRB_SOURCES& sources) { g_prb.sources = sources; }

namespace {

// The tables of the page: every result column whose series key begins with
// the key of an element that has both flags, element by element.
void write_tables(const SYSCONT& sys, int32_t unit) {
  const PRB_SOURCES& src = g_prb.sources;
  // Any empty slot leaves a report with its header only, as do the other early returns below.
  if (!src.CWEL_ALLOC || !src.WEL_READSERIES_RANGE || !src.read_columns) return;
  // Releases the unit before the reader callbacks are given it.
  unit_disconnect(PRB_WEL_UNIT);
  int32_t y1 = 0, m1 = 0, d1 = 0, h1 = 0, mi1 = 0, s1 = 0, y2 = 0, m2 = 0, d2 = 0, h2 = 0, mi2 = 0, s2 = 0;
  DATE_TEXT_SPLIT(sys.SIMBEGINN.full(), y1, m1, d1, h1, mi1, &s1);
  DATE_TEXT_SPLIT(sys.SIMENDE.full(), y2, m2, d2, h2, mi2, &s2);
  const std::string wel = report_system_file(".WEL");
  int32_t first = 0, last = 0;
  // The number of rows in the simulation period sizes the buffers below; first and last pass the
  // same range on to the reading.
  const int32_t n = src.WEL_READSERIES_RANGE(PRB_WEL_UNIT, wel, y1, m1, d1, h1, mi1, s1, y2, m2, d2, h2, mi2, s2,
                                             first, last);
  if (n <= 0) return;

  const std::vector<FixedText<15>> heads = src.CWEL_ALLOC();
  // Columns in the order the page shows them (element by element), and the
  // distinct series keys to read.
  std::vector<size_t> shown;
  std::vector<std::string> keys;
  // SIZE_MAX marks a column not yet requested. A column is thus read once even if several elements
  // show it.
  std::vector<size_t> key_of_head(heads.size(), SIZE_MAX);
  const int32_t n_elem = std::min(sys.NELEM, ELEM_COUNT());
  for (int32_t i = 1; i <= n_elem; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !e->LKNGBIL || !e->LKNGWEL) continue;
    for (size_t c = 0; c < heads.size(); ++c) {
      // Counted from 0, the series key fills positions 7 to 14 of the head, and its first four
      // characters are the element key.
      if (heads[c].full().substr(7, 4) != e->KENSYS.full()) continue;
      if (key_of_head[c] == SIZE_MAX) {
        key_of_head[c] = keys.size();
        keys.emplace_back(heads[c].full().substr(7, 8));
      }
      shown.push_back(c);
    }
  }
  if (keys.empty()) return;

  std::vector<DATE_VALUE> dates;
  std::vector<float> values;
  // The buffer needs rows times keys: 8760 rows and 20 keys make 175200 values. If that much
  // memory is not to be had, the tables are left out and the run goes on.
  try {
    dates.resize(static_cast<size_t>(n));
    values.resize(static_cast<size_t>(n) * keys.size());
  } catch (const std::bad_alloc&) {
    return;
  } catch (const std::length_error&) {
    return;
  }
  const int32_t read = src.read_columns(PRB_WEL_UNIT, wel, keys, first, last, n, dates, values);
  // Fewer rows than expected may arrive; the limit to 0 to n keeps the spans below inside the
  // buffers.
  const int32_t rows = std::clamp(read, 0, n);
  const std::span<const DATE_VALUE> date_span(dates.data(), static_cast<size_t>(rows));
  for (size_t c : shown) {
    const std::string& key = keys[key_of_head[c]];
    // Columns lie n values apart, not rows: with n = 100 the third key starts at 200 even if only
    // 80 rows were read.
    const std::span<const float> column(values.data() + key_of_head[c] * static_cast<size_t>(n),
                                        static_cast<size_t>(rows));
    report_line(unit, "+ Wahrscheinlichkeitskeitsverteilung: " + key);
    // The last three characters of the eight-character key are the result code, which decides the
    // decimals of the bounds.
    SYS_OUTPRB_TABLE(unit, sys.DTSEC, sys.MONTHSTEP, std::span<const int32_t, 12>(sys.MONTHTAB), sys.ELAPSEDMIN,
                     rows, date_span, column, std::string_view(key).substr(5, 3));
  }
}

}  // namespace

void SYS_OUTPRB(int32_t sysidx, int32_t unit) {
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  // All three switches are needed because the tables draw on the balance and the result file;
  // otherwise an existing report is not touched.
  if (sys == nullptr || !(sys->OUT_PRB && sys->IsBIL && sys->IsWEL)) {
    unit_disconnect(unit);
    return;
  }
  report_console("   Auswertung-Wahrscheinlichkeiten");
  report_console("   -------------------------------");
  if (!report_open(unit, report_system_file(".PRB"))) {
    unit_disconnect(unit);
    return;
  }
  SYS_OUTHEADER(*sys, unit, "PRB", "emp. Wahrscheinlichkeitsvertlg.", 1, "1.0");
  write_tables(*sys, unit);
  unit_disconnect(unit);
}

}  // namespace qx
