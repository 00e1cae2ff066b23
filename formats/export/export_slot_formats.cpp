#include "formats/export/export_slot_formats.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "formats/export/export_dispatch.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr int32_t kSlots = 12;       // 5-minute slots of an hour
constexpr int32_t kCells = 24;       // hourly cells of a SET day
constexpr std::string_view kMissingCell = "    *.***";

int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// A date as whole seconds since 1601-01-01 00:00, rounded as the date
// fields are.
int64_t seconds_of(double date) { return static_cast<int64_t>(std::llround(date * 3600.0)); }
// The full clock hour and the day of a date, as running numbers.
int64_t hour_key(double date) { return floor_div(seconds_of(date), 3600); }
int64_t day_key(double date) { return floor_div(seconds_of(date), 86400); }
// The 5-minute slot (0..11) of a date within its hour.
int32_t slot_of(double date) {
  const int64_t s = seconds_of(date);
  return static_cast<int32_t>((s - floor_div(s, 3600) * 3600) / 300);
}

// The number of values ending at `last` (not before `first`) whose key is
// that of `last`.
template <typename Key>
int32_t trailing_run(std::span<const double> RDATUM, int32_t first, int32_t last, Key key) {
  const int64_t k = key(RDATUM[last - 1]);
  int32_t i = last;
  while (i >= first && key(RDATUM[i - 1]) == k) --i;
  return last - i;
}

// The count of missing slots of a call, reported once at its end.
void warn_missing_slots(int32_t count, std::string_view routine) {
  if (count == 0) return;
  std::string text;
  put_I(text, count, 5);
  text.append(" fehlende Werte als 0 gezaehlt {");
  text.append(routine);
  text.append("}");
  LOG_WRITE(text, LOG_KIND_WARNING());
}

// One clock hour of values: their slots and the sum of the slot values.
struct HourGroup {
  int32_t begin = 0;  // index of its first value
  int32_t end = 0;    // index after its last value
  float slots[kSlots] = {};
  float sum = 0.0f;
};

// Gathers the values from `begin` (up to `last`) of the hour of value
// `begin`; a missing value counts 0 and is counted in `missing`.
HourGroup gather_hour(std::span<const double> RDATUM, std::span<const float> WERT, int32_t begin, int32_t last,
                      int32_t& missing) {
  HourGroup g;
  g.begin = begin;
  const int64_t hour = hour_key(RDATUM[begin - 1]);
  int32_t i = begin;
  for (; i <= last && hour_key(RDATUM[i - 1]) == hour; ++i) {
    float v = WERT[i - 1];
    if (REAL_EQUAL(v, MISSING_VALUE)) {
      ++missing;
      v = 0.0f;
    }
    g.slots[slot_of(RDATUM[i - 1])] = v;
  }
  g.end = i;
  for (float v : g.slots) g.sum += v;
  return g;
}

// Rounded to the nearest integer, halves away from zero.
int64_t nearest(double v) { return static_cast<int64_t>(std::llround(v)); }

// The station's first w characters, padded.
void put_station(std::string& b, const ZRE_EXPORT_OPTS& options, int w) { put_A(b, options.station.full(), w); }

// The array length the writers may read: n cut to the arrays.
int32_t readable(int32_t n, std::span<const double> RDATUM, std::span<const float> WERT) {
  return static_cast<int32_t>(
      std::min<int64_t>({n, static_cast<int64_t>(RDATUM.size()), static_cast<int64_t>(WERT.size())}));
}

// The M_D factor: 10^-exponent of the head's exponent (0 for a positive
// one); without a head (exponent 0) 10^decimals, so that a value keeps the
// decimals the text writers keep.
double md_factor() {
  const int32_t e = ts_constants_state().file_decimals;
  const int32_t k = e == 0 ? export_decimals(9) : -e;
  if (k < 0) return 0.0;
  double f = 1.0;
  for (int32_t i = 0; i < k; ++i) f *= 10.0;
  return f;
}

// (A5,I2,I2,I4,I2,' 0 0') of a date and hour: the start of every M_D line.
void md_line_start(std::string& b, const ZRE_EXPORT_OPTS& options, int32_t day, int32_t month, int32_t year,
                   int32_t hour) {
  put_station(b, options, 5);
  put_I(b, day, 2);
  put_I(b, month, 2);
  put_I(b, year, 4);
  put_I(b, hour, 2);
  b.append(" 0 0");
}

// A line of M_D that carries only a mark ("N" a day without values, "E" the end).
void md_mark_line(std::string& b, const ZRE_EXPORT_OPTS& options, double date, char mark) {
  int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
  DATE_SPLIT(date, y, m, d, h, mi);
  md_line_start(b, options, d, m, y, mark == 'N' ? 0 : h);
  b.push_back(mark);
  b.push_back('\n');
}

// A value closes its five minutes: the one dated 07:05 fills slot 1 of hour
// 7, the one dated 08:00 slot 12 of hour 7, as the REG and M_D readers date
// them. The slots and hours are taken from the dates five minutes earlier.
std::vector<double> slot_starts(std::span<const double> dates) {
  std::vector<double> starts(dates.begin(), dates.end());
  for (double& d : starts) d -= 300.0 / 3600.0;
  return starts;
}

}  // namespace

int32_t ZRE_WRITE_REG(int32_t unit, int32_t first, int32_t& last, const ZRE_EXPORT_OPTS& options, int32_t n,
                      std::span<const double> dates, std::span<const float> WERT) {
  const std::vector<double> starts = slot_starts(dates);
  const std::span<const double> RDATUM(starts);
  const int32_t size = readable(n, RDATUM, WERT);
  if (n < 1 || size < 1) return 0;
  first = std::max(first, 1);
  int32_t L = std::min({n, last, size});
  // A stretch that ends before n leaves its incomplete last hour to the next call.
  if (L < n && L >= first && slot_of(RDATUM[L - 1]) != kSlots - 1) {
    const int32_t run = trailing_run(RDATUM, first, L, hour_key);
    if (run < kSlots) L -= run;
  }
  std::string& b = export_state().line_buffer;
  b.clear();
  int32_t missing = 0;
  for (int32_t start = first; start <= L;) {
    const HourGroup g = gather_hour(RDATUM, WERT, start, L, missing);
    if (g.sum > 0.0f) {
      int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
      DATE_SPLIT(RDATUM[g.begin - 1], y, m, d, h, mi);
      put_station(b, options, 4);
      b.push_back(' ');
      put_I(b, d, 2);
      b.push_back(' ');
      put_I(b, m, 2);
      b.push_back(' ');
      put_I(b, y, 4);
      b.append("   ");
      put_I(b, h, 2);
      for (float v : g.slots) put_I(b, nearest(static_cast<double>(v) * 1000.0), 5);
      b.push_back('\n');
      // A gap of more than an hour before the next value is marked by an empty line.
      if (g.end <= size && hour_key(RDATUM[g.end - 1]) - hour_key(RDATUM[g.begin - 1]) > 1) b.push_back('\n');
      if (!export_drain(unit, false)) return EXPORT_RC_NOT_OPEN;
    }
    start = g.end;
  }
  warn_missing_slots(missing, "ZRE_WRITE_REG");
  if (!export_drain(unit, true)) return EXPORT_RC_NOT_OPEN;
  last = L;
  return L;
}

int32_t ZRE_WRITE_MD(int32_t unit, ZRE_EXPORT_OPTS& options, int32_t first, int32_t& last, int32_t n,
                     std::span<const double> dates, std::span<const float> WERT) {
  const std::vector<double> starts = slot_starts(dates);
  const std::span<const double> RDATUM(starts);
  const int32_t size = readable(n, RDATUM, WERT);
  if (n < 1 || size < 1) return 0;
  first = std::max(first, 1);
  last = std::min({n, last, size});
  // Before n, a trailing incomplete hour and then day wait for the next call;
  // their first value ends this one.
  bool cut = false;
  if (last < n && last >= first) {
    if (hour_key(RDATUM[first - 1]) != hour_key(RDATUM[last - 1])) {
      const int32_t run = trailing_run(RDATUM, first, last, hour_key);
      if (run < kSlots) last -= run - 1, cut = true;
    }
    if (day_key(RDATUM[first - 1]) != day_key(RDATUM[last - 1])) {
      const int32_t run = trailing_run(RDATUM, first, last, day_key);
      if (run < kSlots) last -= run - 1, cut = true;
    }
  }
  if (first > size) return last;
  double previous = options.last_day;
  if (previous <= 1e-6) {
    int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
    DATE_SPLIT(RDATUM[first - 1], y, m, d, h, mi);
    previous = DATE_JOIN(y, m, d, 0, 0, 0);
  }
  const double factor = md_factor();
  std::string& b = export_state().line_buffer;
  b.clear();
  int32_t missing = 0;
  // The value at a lowered last begins the next call's hour.
  const int32_t end = cut ? last - 1 : last;
  for (int32_t start = first; start <= end;) {
    const HourGroup g = gather_hour(RDATUM, WERT, start, end, missing);
    if (g.sum > 0.0f) {
      int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
      DATE_SPLIT(RDATUM[g.begin - 1], y, m, d, h, mi);
      const double line_day = DATE_JOIN(y, m, d, 0, 0, 0);
      const double gap = DATE_DIFF(previous, line_day, "h");
      if (gap - 24.0 >= 1e-6) {
        const int64_t fillers = nearest(gap / 24.0) - 1;
        int32_t weekday = 0;
        for (int64_t k = 1; k <= fillers; ++k) {
          md_mark_line(b, options, DATE_ADD(previous, static_cast<int32_t>(k), "d", weekday), 'N');
        }
      }
      md_line_start(b, options, d, m, y, h);
      b.push_back(' ');
      for (float v : g.slots) put_I(b, nearest(static_cast<double>(v) * factor), 5);
      b.push_back('\n');
      previous = line_day;
      if (!export_drain(unit, false)) return EXPORT_RC_NOT_OPEN;
    }
    start = g.end;
  }
  if (last == n) {
    int32_t weekday = 0;
    md_mark_line(b, options, DATE_ADD(RDATUM[n - 1], 1, "h", weekday), 'E');
  }
  warn_missing_slots(missing, "ZRE_WRITE_MD");
  options.last_day = previous;
  if (!export_drain(unit, true)) return EXPORT_RC_NOT_OPEN;
  return last;
}

int32_t ZRE_WRITE_SET(int32_t unit, const ZRE_EXPORT_OPTS& options, int32_t first, int32_t& last, int32_t n,
                      std::span<const double> RDATUM, std::span<const float> WERT) {
  const int32_t size = readable(n, RDATUM, WERT);
  if (n < 1 || size < 1) return 0;
  first = std::max(first, 1);
  last = std::min({n, last, size});
  bool cut = false;
  if (last < n && last >= first && day_key(RDATUM[first - 1]) != day_key(RDATUM[last - 1])) {
    const int32_t run = trailing_run(RDATUM, first, last, day_key);
    if (run < kCells) last -= run - 1, cut = true;
  }
  // The three head texts (4, 7 and 21 characters) of every day head.
  const ExportState& st = export_state();
  std::string head(32, ' ');
  if (st.set_head_set) {
    const std::string_view t = st.set_head.full();
    head.replace(0, 4, t.substr(0, 4));
    head.replace(4, 7, t.substr(5, 7));
    head.replace(11, 21, t.substr(13, 21));
  } else {
    // The exchange number as the SET reader joins it from the station text:
    // its first four characters, then those after the blank that follows them.
    const std::string_view s = options.station.full();
    head.replace(0, 4, s.substr(0, 4));
    head.replace(4, 7, s.substr(5, 7));
  }
  std::string& b = export_state().line_buffer;
  b.clear();
  const int32_t end = cut ? last - 1 : last;
  // The value each hour's cell shows (the last one of that hour), formatted
  // once the day is complete.
  float cells[kCells] = {};
  bool filled[kCells];
  std::string line;
  line.reserve(80);
  for (int32_t i = first; i <= end;) {
    std::fill(std::begin(filled), std::end(filled), false);
    const int64_t day = day_key(RDATUM[i - 1]);
    int32_t y = 0, m = 0, d = 0, h = 0, mi = 0;
    DATE_SPLIT(RDATUM[i - 1], y, m, d, h, mi);
    for (; i <= end && day_key(RDATUM[i - 1]) == day; ++i) {
      const int64_t cell = floor_div(seconds_of(RDATUM[i - 1]), 3600) - day * 24;
      cells[cell] = WERT[i - 1];
      filled[cell] = !REAL_EQUAL(WERT[i - 1], MISSING_VALUE);
    }
    line.assign(head);
    put_I(line, y, 4);
    put_I(line, m, 2, 2);
    put_I(line, d, 2, 2);
    b.append(trim_right_blanks(line));
    b.push_back('\n');
    for (int32_t row = 0; row < 3; ++row) {
      line.clear();
      for (int32_t k = row * 8; k < row * 8 + 8; ++k) {
        if (filled[k]) {
          put_F(line, cells[k], 9, 3);
        } else {
          line.append(kMissingCell);
        }
      }
      b.append(trim_right_blanks(line));
      b.push_back('\n');
    }
    export_drain(unit, false);
  }
  export_drain(unit, true);
  return last;
}

}  // namespace qx
