#include "app/probability_report.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/report_header.h"
#include "core/edit_descriptor.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

constexpr std::string_view kHeading =
    "      X-Wert;    Jahr;     Jan;     Feb;     Mar;     Apr;     Mai;     Jun;     Jul;     Aug;"
    "     Sep;     Okt;     Nov;     Dez";

// The minutes a value stands for: one calendar month from its date with
// monthly steps, else the step length.
int64_t value_minutes(DATE_VALUE date, int32_t dtsec, bool monthstep) {
  if (!monthstep) return std::llround(static_cast<float>(dtsec) / 60.0f);
  int32_t weekday = 0;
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
  const size_t count = std::min({n < 0 ? size_t{0} : static_cast<size_t>(n), dates.size(), values.size()});
  float vmin = 1.0e15f, vmax = -1.0e15f;
  for (size_t i = 0; i < count; ++i) {
    vmin = std::min(vmin, values[i]);
    vmax = std::max(vmax, values[i]);
  }
  const float width = (vmax - vmin) / 25.0f;
  t = PrbTable{};

  for (size_t i = 0; i < count; ++i) {
    const int32_t m = DATE_MONTH(dates[i]);
    const float minutes = static_cast<float>(value_minutes(dates[i], dtsec, monthstep));
    const float a = std::fabs(values[i]);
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
    t.STAT_V[g][0] += minutes;
    if (m >= 1 && m <= 12) t.STAT_V[g][m] += minutes;
  }

  for (int32_t g = 0; g <= 25; ++g) t.bound[g] = vmin + static_cast<float>(g) * width;
  t.bound[26] = vmax;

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

}  // namespace qx
