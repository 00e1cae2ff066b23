#include "model/system_series.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <map>
#include <new>
#include <optional>
#include <string>
#include <tuple>

#include "core/catalogue_lookups.h"
#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/settings_file.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "core/file_units.h"
#include "core/lanes_scan.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/platform/memory.h"
#include "core/result_codes.h"
#include "core/step_values.h"
#include "model/system_series_spatial.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_values_at.h"
#include "timeseries/step_integration.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx {

namespace {

SystemSeriesState g_series;  // the module's one state

// Largest value table the module sizes: beyond it a table is refused like a
// failed allocation.
constexpr int64_t VALUE_TABLE_MAX = int64_t{1} << 34;

// A line "text n" to the debug file while it is on and open.
void zre_debug(std::string_view text, int32_t n) {
  const int32_t unit = g_series.debug_unit;
  if (unit <= 0 || !unit_is_connected(unit)) return;
  std::string line;
  ListWriter(line).item(text).item(n);
  unit_write_line(unit, line);
}

void zre_debug(std::string_view text) {
  const int32_t unit = g_series.debug_unit;
  if (unit <= 0 || !unit_is_connected(unit)) return;
  std::string line;
  ListWriter(line).item(text);
  unit_write_line(unit, line);
}

ZRE_RECORD* rec(int32_t slot) {
  SystemSeriesState& st = g_series;
  if (slot < 1 || slot > st.ZRE_COUNT) return nullptr;
  return st.ZRECONT.GET(slot);
}

// A series value in the simulation's unit. A value that the factor carries
// beyond the single-precision range is missing, as a not-a-number or an
// infinity in the file is.
float scaled_value(float v, float factor) {
  if (REAL_EQUAL(v, MISSING_VALUE)) return v;
  const float s = v * factor;
  return std::isfinite(s) ? s : MISSING_VALUE;
}

// The log ERROR on a series that holds a missing value where a value is
// needed: its number and name, the file (of `file_of`, the series that
// loads it) and the file's first missing date from `from` on, and what
// follows.
void log_first_missing(const ZRE_RECORD& r, const ZRE_RECORD& file_of, DATE_VALUE from, std::string_view what) {
  if (file_of.FILEUNIT != 0) FILE_CLOSE(file_of.FILEUNIT);
  const std::optional<DATE_VALUE> first = bin_first_missing(file_of.FILEUNIT, file_of.FILENAME.view(), from);
  DateText17 first_text;
  if (first) DATE_R82TEXT17(*first, first_text);
  LOG_WRITE("Time series " + std::to_string(r.NUMBER) + " " + std::string(trim_right_blanks(r.NAME.view())) +
                ", file " + std::string(trim_right_blanks(file_of.FILENAME.view())) +
                (first ? ": first missing value at " + date_german_text(first_text.full()) : std::string()) + "; " +
                std::string(what) +
                ". Fill the gap or choose a treatment of missing values (item 7 of the .EXT) from 1 to 3.",
            LOG_KIND_ERROR());
}

// Whether the series takes its values from the table.
bool loads(const ZRE_RECORD& r) { return r.ACTIVE && r.READVALUES; }

// The per-step plan: every series that reads the table with its column and
// own factor, and every other series, which is 0 in every step.
void build_plan() {
  SystemSeriesState& st = g_series;
  st.plan.clear();
  st.zero_slots.clear();
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    if (r == nullptr) continue;
    int32_t column = 0;
    if (loads(*r)) {
      if (r->SAMEFILE == 0) {
        column = r->COLUMN;
      } else if (const ZRE_RECORD* first = st.ZRECONT.GET(r->SAMEFILE); first != nullptr) {
        column = first->COLUMN;
      }
    }
    if (column > 0) {
      st.plan.push_back(ZreStepEntry{r, column, r->FACTOR});
    } else {
      st.zero_slots.push_back(i);
    }
  }
}

float* table_row(int64_t row) {
  SystemSeriesState& st = g_series;
  return zre_table_cells() + (row - 1) * st.STRIDE;
}


// The dates of the last few date parts joined: the series of one
// preparation share the period's ends, whose joining would otherwise be
// repeated for every file.
class JoinedDates {
 public:
  DATE_VALUE of(const DateParts& p) {
    for (int k = 0; k < used_; ++k) {
      const DateParts& q = parts_[k];
      if (q.year == p.year && q.month == p.month && q.day == p.day && q.hour == p.hour && q.minute == p.minute &&
          q.second == p.second)
        return values_[k];
    }
    const DATE_VALUE v = p.value();
    parts_[next_] = p;
    values_[next_] = v;
    next_ = (next_ + 1) % kSlots;
    used_ = std::min(used_ + 1, kSlots);
    return v;
  }

 private:
  static constexpr int kSlots = 4;
  DateParts parts_[kSlots];
  DATE_VALUE values_[kSlots] = {};
  int used_ = 0, next_ = 0;
};

// The data records of one series file, read whole into memory, so that the
// searches and the period read of the preparation cost no further reads.
struct SeriesImage {
  std::vector<char> bytes;  // the records and up to a cache line before them
  char* records = nullptr;  // data records 1..n, 12 bytes each
  int32_t n = 0;
  mutable JoinedDates joined;
  const char* at(int32_t i) const { return records + static_cast<size_t>(i - 1) * BIN_RECL; }
  DATE_VALUE date(int32_t i) const {
    double d;
    std::memcpy(&d, at(i), 8);
    return d;
  }
  // A not-a-number or an infinity reads as the missing value, as the
  // record readers of the file give it.
  float value(int32_t i) const {
    float v;
    std::memcpy(&v, at(i) + 8, 4);
    return std::isfinite(v) ? v : MISSING_VALUE;
  }
  // The record search of the file (BIN_FINDREC) at the date's second.
  int32_t find(DATE_VALUE t, bool next = false) const {
    return bin_find_in_records(records, n, joined.of(date_parts(t)), next);
  }
  int32_t find(const DateParts& p, bool next = false) const {
    return bin_find_in_records(records, n, joined.of(p), next);
  }
};

// The value of the step [S, E] of a series whose first record lies after
// the period's start T0, as the series expanded with its first value at T0
// gives it: in monthly steps the first month holds the file's records of
// that month, and the time before the first record takes the first value.
float expanded_step_value(const SeriesImage& image, DATE_VALUE T0, DATE_VALUE S, DATE_VALUE E,
                          int16_t interpretation) {
  std::vector<double> dates = {T0};
  std::vector<float> values = {image.value(1)};
  for (int32_t i = 1; i <= image.n; ++i) {
    const DATE_VALUE d = image.date(i);
    if (d <= T0 + 1e-6) continue;
    dates.push_back(d);
    values.push_back(image.value(i));
    if (d > E) break;
  }
  const int64_t m = static_cast<int64_t>(dates.size());
  int64_t a = 1;  // the last record at or before S
  while (a < m && dates[static_cast<size_t>(a)] <= S + 1e-6) ++a;
  if (a >= m) return values.back();
  return integrate_step(S, E, a, a + 1, dates, values, interpretation, false, 0.0);
}

// The value of the step [S, E] from the records of the image, reading only
// the stored values the interpretation uses: the start of an amount of the
// interval ending at its stamp (5) or of a value held over the interval
// ending at its stamp (3) and the end of a value held from its stamp (2 and
// any other code) are not looked at, and the part of no length where the
// step ends at a stamp reads nothing. A step whose own values are there is
// then not missing for a missing value beside it. Interpretations 1 and 4
// read both ends: missing, as the reader gives it.
float used_values_step_value(const SeriesImage& image, DATE_VALUE S, DATE_VALUE E, int16_t interpretation) {
  if (interpretation == TS_INTERPOL || interpretation == TS_SUMME || image.n < 2) return MISSING_VALUE;
  // a: the last record at or before S.
  int32_t lo = 1, hi = image.n;
  if (image.date(1) > S + 1e-9) return MISSING_VALUE;
  while (lo < hi) {
    const int32_t mid = lo + (hi - lo + 1) / 2;
    if (image.date(mid) <= S + 1e-9) lo = mid; else hi = mid - 1;
  }
  const bool end_value = interpretation == TS_SUMDT || interpretation == TS_BLOCKL;
  double total = 0.0, sum = 0.0;
  bool beside = false;  // a record of the missing value that the step does not read
  for (int32_t k = lo + 1; k <= image.n; ++k) {
    const DATE_VALUE da = image.date(k - 1), db = image.date(k);
    const double from = std::max(da, S), to = std::min(db, E);
    if (to > from) {
      const double len = (db - da) * 60.0;
      float A = image.value(k - 1), B = image.value(k);
      if (end_value && is_missing_real(A)) A = 0.0f, beside = true;
      if (!end_value && is_missing_real(B)) B = 0.0f, beside = true;
      const float part = TS_STEP_VALUE(false, interpretation, false, A, B, (from - da) * 60.0, (to - da) * 60.0, len);
      TS_VALUE_ACCUM(interpretation, (to - from) * 60.0, total, part, sum);
    }
    if (db >= E - 1e-9) {
      // The record at or after the step's end, which the reader's part of
      // no length reads.
      beside = beside || is_missing_real(image.value(k)) || (k < image.n && is_missing_real(image.value(k + 1)));
      break;
    }
  }
  // A step that is missing for a stretch without records stays missing.
  if (!beside) return MISSING_VALUE;
  return TS_VALUE_RATE(interpretation, total, sum);
}

// Reads the n data records of the file open on the unit in one read: 1,
// 0 when fewer can be read, -1 when there is no memory for them.
int32_t read_image(int32_t unit, int32_t n, SeriesImage& image) {
  image.n = 0;
  const size_t bytes = static_cast<size_t>(n) * BIN_RECL;
  try {
    if (image.bytes.size() < bytes + 64) image.bytes.resize(bytes + 64);
  } catch (const std::bad_alloc&) {
    return -1;
  }
  // The records lie in their cache lines as in the file, from byte BIN_RECL.
  image.records = bin_place_in_lines(image.bytes.data(), BIN_RECL);
  const int64_t got = unit_stream_read(unit, BIN_RECL + 1, std::span<char>(image.records, bytes));
  if (got != static_cast<int64_t>(bytes)) return 0;
  image.n = n;
  return 1;
}

// The records that a file on the step grid S0 + i * h holds for i = 0 to
// count - 1, in the files' own layout: each date where a record holds its
// date, zero where it holds its value. The files of one preparation mostly
// share their grid, so that their dates are checked against these records,
// one exclusive or a word, instead of being gathered from the records and
// compared with dates computed anew for every file. The last grid asked for
// is kept.
struct GridRecords {
  double S0 = 0, h = 0;
  int32_t count = 0;
  std::vector<char> bytes;
  // Where the bits of every date of the grid are the first date's bits and
  // i times the step's (a step of whole last bits of the dates, as an hour,
  // a quarter of an hour or a day gives at the dates of our era), the
  // dates are checked as those numbers and no records are kept.
  bool linear = false;
  uint64_t first_bits = 0, step_bits = 0;
  // The grid for at least m steps: `linear` with its bits, or its records;
  // nullptr when neither (no memory for the records).
  const char* cover(double S0_, double h_, int32_t m) {
    if (count >= m && S0_ == S0 && h_ == h) return linear ? this->linear_mark() : bytes.data();
    count = 0;
    linear = false;
    S0 = S0_, h = h_;
    // Each date as the checks of scan_on_grid compute it: a product, then
    // a sum, each rounded (the build fuses no multiply-add).
    const auto bits = [this](int32_t i) { return std::bit_cast<uint64_t>(S0 + static_cast<double>(i) * h); };
    first_bits = bits(0);
    step_bits = bits(1) - first_bits;
    bool on_line = true;
    for (int32_t i = 2; on_line && i < m; ++i) on_line = bits(i) == first_bits + static_cast<uint64_t>(i) * step_bits;
    if (on_line) {
      bytes.clear();
      bytes.shrink_to_fit();
      linear = true;
      count = m;
      return linear_mark();
    }
    try {
      bytes.assign(static_cast<size_t>(m) * BIN_RECL, '\0');
    } catch (const std::bad_alloc&) {
      bytes.clear();
      return nullptr;
    }
    for (int32_t i = 0; i < m; ++i) {
      const double d = S0 + static_cast<double>(i) * h;
      std::memcpy(bytes.data() + static_cast<size_t>(i) * BIN_RECL, &d, 8);
    }
    count = m;
    return bytes.data();
  }

 private:
  // What cover returns for a linear grid: not null, and no records.
  const char* linear_mark() const { return reinterpret_cast<const char*>(this); }
};

// What a file on the step grid owes to the grid alone: once every record i
// of the period is known to lie at S0 + i * h, whether every interval is
// `minutes` long to the bit and how many steps start before the period end
// follow from S0, h, the end and the record count, which the series of one
// preparation share; the last answer is kept.
struct GridFacts {
  bool known = false;
  double S0 = 0, h = 0, minutes = 0, t = 0;
  int32_t m = 0;
  bool whole = false;
  int32_t steps = 1;
  GridRecords records;  // the dates of the grid, for the check of each file
  void settle(double S0_, double h_, double minutes_, double t_, int32_t m_) {
    if (known && S0_ == S0 && h_ == h && minutes_ == minutes && t_ == t && m_ == m) return;
    S0 = S0_, h = h_, minutes = minutes_, t = t_, m = m_;
    whole = minutes < (1 << 28);
    steps = 1;
    double previous = S0;
    for (int32_t i = 1; i < m; ++i) {
      const double d = S0 + static_cast<double>(i) * h;
      whole &= (d - previous) * 60.0 == minutes;
      steps += d < t;
      previous = d;
    }
    known = true;
  }
};

static_assert(BIN_RECL == lanes::kRecordBytes);

// Whether records first..first + m - 1 of the image lie on the grid
// S0 + i * h, hold no missing value and none beyond the single-precision
// range; on the way, the values of the first `put_to` records into `to`:
// a value that the step length carries onto the missing value is
// missing (the general reader's test of its sum v * minutes), and -0 is
// +0 (its sum's +0). Whole rounds of records first (lanes::grid_rounds*),
// then the rest one by one: v * minutes in single precision
// equals the sum rounded to single precision, as v * minutes is exact in
// double precision for minutes below 2^24.
[[gnu::noinline]] bool scan_on_grid(const SeriesImage& image, int32_t first, int32_t m, double S0, double h,
                                    float minutes, int32_t put_to, float* __restrict to, GridRecords& grid) {
  const char* __restrict rec = image.at(first);
  int32_t i = 0;
  bool ok = true;
  // The dates are compared by their bits, which for grid dates above zero
  // is their comparison as numbers.
  if (minutes < static_cast<float>(1 << 24) && S0 > 0.0 && h > 0.0) {
    bool off = false;
    // Sixteen or eight records a round first where the processor can.
    if (lanes::has_avx512f()) {
      const int32_t put16 = std::min(put_to, m) / 16 * 16;
      const lanes::RecordRounds rounds = lanes::wide::grid_rounds16(rec, m, S0, h, minutes, put16, put16 >= put_to, to);
      i = rounds.next;
      rec += static_cast<size_t>(i) * BIN_RECL;
      off = rounds.off;
    } else if (lanes::has_avx2()) {
      const int32_t put8 = std::min(put_to, m) / 8 * 8;
      const char* grid_records = grid.cover(S0, h, m);
      const lanes::RecordRounds rounds =
          grid_records == nullptr
              ? lanes::wide::grid_rounds8(rec, m, S0, h, minutes, put8, put8 >= put_to, to)
          : grid.linear ? lanes::wide::grid_rounds8_linear(rec, grid.first_bits, grid.step_bits, m, minutes, put8,
                                                           put8 >= put_to, to)
                        : lanes::wide::grid_rounds8_records(rec, grid_records, m, minutes, put8, put8 >= put_to, to);
      i = rounds.next;
      rec += static_cast<size_t>(i) * BIN_RECL;
      off = rounds.off;
    }
    const lanes::RecordRounds fours = lanes::wide::grid_rounds4(rec, i, m, S0, h, minutes, put_to, to);
    rec += static_cast<size_t>(fours.next - i) * BIN_RECL;
    i = fours.next;
    ok = !off && !fours.off;
  }
  const double step_minutes = minutes;
  for (; i < m; ++i, rec += BIN_RECL) {
    double d;
    float v;
    std::memcpy(&d, rec, 8);
    std::memcpy(&v, rec + 8, 4);
    ok &= (d == S0 + static_cast<double>(i) * h) & (std::fabs(v) <= FLT_MAX) & !is_missing_real(v);
    if (i < put_to) to[i] = is_missing_dble(static_cast<double>(v) * step_minutes) ? MISSING_VALUE : v + 0.0f;
  }
  return ok;
}

// The period read onto steps of `minutes` minutes (BIN_READPERIOD2 with
// the start stamp, the steps' values into `out`) for a file whose records
// of the period carry no missing value and lie exactly on the step grid from
// the period start: each step then covers one record interval and touches
// the next, and its value is computed from those two intervals by the same
// arithmetic as the general reader's. Nothing when the file is not such a
// file; the caller then uses the general reader.
std::optional<int32_t> read_period_on_grid(const SeriesImage& image, const DateParts& a, const DateParts& z,
                                           int32_t minutes, int16_t interpretation, int64_t capacity,
                                           std::span<float> out, GridFacts& facts) {
  if (minutes < 1 || a.year == 0 || z.year == 0) return std::nullopt;
  const double f = image.joined.of(DateParts{a.year, a.month, a.day, a.hour, a.minute, 0});
  const double t = image.joined.of(DateParts{z.year, z.month, z.day, z.hour, z.minute, 0});
  const DateParts from_parts = date_parts(f), to_parts = date_parts(t);
  const int32_t n = image.n;
  if (n < 1) return std::nullopt;
  // The records of the period, located as BIN_OPEN locates them.
  const double t0 = image.joined.of(from_parts), t1 = image.joined.of(to_parts);
  if (t0 > image.date(n) || image.date(1) > std::min(t1, image.date(n))) return std::nullopt;
  int32_t first = 1;
  if (t0 > 0.0) {
    first = image.find(from_parts);
    if (first == FILE_RC_BEFORE_FIRST) first = 1;
    if (first < 1) return std::nullopt;
  }
  int32_t last = image.find(to_parts, true);
  if (last == FILE_RC_AFTER_LAST) last = n;
  if (last < first) return std::nullopt;
  const double fixed_hours = minutes / 60.0;
  const double S0 = bin_step_align(f, 6);
  if (S0 != f || f > image.date(last) || t > image.date(last)) return std::nullopt;
  // Every record of the period on the grid and valid; `whole` when every
  // interval is `minutes` long to the bit. On the way, the values as a block
  // series whose intervals are whole minutes gives them: a step's value is
  // its record's, as the general reader's sum v * L over the length L gives
  // it back exactly (v has 24 significant bits, L at most 28); that sum's
  // test for the missing value, and its +0 for a -0, stay as they are. The
  // steps start at the records before t (at least at the first).
  const int32_t m = last - first + 1;
  const double step_minutes = minutes;
  const int64_t cap = std::min<int64_t>(capacity, static_cast<int64_t>(out.size()));
  const bool block = interpretation == TS_BLOCKR && m >= 2;
  const int32_t room = static_cast<int32_t>(std::min<int64_t>(m, cap));  // values `out` takes
  float* to = out.data();
  if (!scan_on_grid(image, first, m, S0, fixed_hours, static_cast<float>(minutes), block ? room : 0, to,
                    facts.records))
    return std::nullopt;
  facts.settle(S0, fixed_hours, step_minutes, t, m);
  const bool whole = facts.whole;
  const int32_t steps = facts.steps;
  if (block && whole) {
    if (steps + 1 > cap) return BIN_RC_NO_ROOM;
    // The closing record at the end of the last step, with its value.
    to[steps] = to[steps - 1];
    const double last_start = steps == 1 ? S0 : S0 + static_cast<double>(steps - 1) * fixed_hours;
    const double end = S0 + static_cast<double>(steps) * fixed_hours;
    return steps + (DATE_DIFF(last_start, end, "s") > 0.0 ? 1 : 0);
  }
  int64_t places = 0;
  float value = 0.0f;
  double S = S0, E = S0 + fixed_hours, last_start = S0;
  for (int64_t j = 0;; ++j) {
    // Step j runs from record j to record j + 1 of the period.
    const int32_t ra = first + static_cast<int32_t>(j);
    if (ra + 1 > last) {
      value = ts_is_amount(interpretation) ? 0.0f : image.value(last);
    } else {
      const double da = image.date(ra), db = image.date(ra + 1);
      const float va = image.value(ra), vb = image.value(ra + 1);
      double total = 0.0, sum = 0.0;
      const double len = (db - da) * 60.0;
      const double r = 0.0;
      TS_VALUE_ACCUM(interpretation, len - r, total, TS_STEP_VALUE(false, interpretation, false, va, vb, r, len, len),
                     sum);
      if (ra + 2 <= last) {
        const double dc = image.date(ra + 2);
        const double len2 = (dc - db) * 60.0;
        const double rest = (dc - E) * 60.0;
        if (rest > 0.0) {
          const float part =
              TS_STEP_VALUE(false, interpretation, false, vb, image.value(ra + 2), r, len2 - rest, len2);
          TS_VALUE_ACCUM(interpretation, len2 - r - rest, total, part, sum);
        }
      }
      value = TS_VALUE_RATE(interpretation, total, sum);
    }
    if (places >= cap) return BIN_RC_NO_ROOM;
    out[static_cast<size_t>(places++)] = value;
    last_start = S;
    S = E;
    if (!(S < t)) break;
    E = S0 + static_cast<double>(j + 2) * fixed_hours;
  }
  // The closing record at the end of the last step, with its value; it
  // counts when it lies after the last step's start.
  if (places >= cap) return BIN_RC_NO_ROOM;
  out[static_cast<size_t>(places++)] = value;
  return static_cast<int32_t>(places - 1) + (DATE_DIFF(last_start, E, "s") > 0.0 ? 1 : 0);
}

// Columns of the value table gathered before they are written: the table
// holds one row per step, so a group of columns is written row by row in one
// pass rather than each column across every row. A new table's cells are
// written only by the columns written whole: the other columns take the
// missing value when the batch is done (zre_table_cells), so that no row is
// written whole first and once more for every batch of columns.
class ColumnBatch {
 public:
  static constexpr int32_t kWidth = 16;
  // A table at least this large is written past the caches where its rows
  // are whole cache lines: nothing reads its lines again while it is
  // prepared, so that a line is written without being read first.
  static constexpr int64_t kStreamBytes = int64_t{16} << 20;
  ColumnBatch(float* table, int64_t rows, int64_t stride, SystemSeriesState& state)
      : table_(table),
        rows_(rows),
        stride_(stride),
        lines_(stride % kWidth == 0 && reinterpret_cast<uintptr_t>(table) % (kWidth * sizeof(float)) == 0),
        stream_(lines_ && rows * stride * static_cast<int64_t>(sizeof(float)) >= kStreamBytes),
        state_(state) {}
  ColumnBatch(const ColumnBatch&) = delete;
  ColumnBatch& operator=(const ColumnBatch&) = delete;
  // Every return of the preparation that wrote a column leaves a complete
  // table.
  ~ColumnBatch() {
    flush();
    if (wrote_) zre_table_cells();
  }
  // The buffer of the rows of `column`, written into the table by flush;
  // its cells are written before they are read.
  void reserve() { values_.reset(new float[static_cast<size_t>(kWidth * rows_)]); }
  // The column taken last is not written after all.
  void give_back() {
    if (count_ > 0) --count_;
  }
  float* take(int32_t column) {
    if (count_ == kWidth) flush();
    columns_[count_] = column;
    return values_.get() + static_cast<size_t>(count_++) * static_cast<size_t>(rows_);
  }
  [[gnu::noinline]] void flush() {
    if (count_ == 0) return;
    // The sizes and places in locals: the stores below could otherwise
    // write the members, which would be read again after every store.
    const float* __restrict values = values_.get();
    float* __restrict table = table_;
    const int64_t rows = rows_, ncols = stride_;
    const int32_t count = count_;
    int32_t columns[kWidth] = {};
    std::copy_n(columns_, count, columns);
    static_assert(kWidth == 16, "the batch's rows are turned 16 columns at a time");
    // A full batch of adjacent columns is written four rows at a time: four
    // values of each of four columns, turned into four values of each of
    // four rows, one store of a row's four cells.
    bool run = true;
    for (int32_t c = 1; run && c < count; ++c) run = columns[c] == columns[0] + c;
    const bool adjacent = run && count == kWidth;
    int64_t k = 0;
    // The batch's cells of a row are one whole cache line; a last batch of
    // fewer columns fills its line with the cells past NCOLS, which nobody
    // reads, as the missing value.
    const bool line = run && lines_ && (columns[0] - 1) % kWidth == 0 &&
                      (count == kWidth || columns[count - 1] == state_.NCOLS);
    if (line && stream_) {
      k = lanes::lines_of_columns16(values, count, table + (columns[0] - 1), rows, ncols);
    } else if (adjacent) {
      k = lanes::rows_of_columns16(values, rows, table + (columns[0] - 1), ncols);
    }
    for (; k < rows; ++k) {
      float* row = table + k * ncols;
      for (int32_t c = 0; c < count; ++c) row[columns[c] - 1] = values[static_cast<size_t>(c * rows + k)];
    }
    if (state_.table_unwritten) {
      for (int32_t c = 0; c < count_; ++c) {
        const size_t at = static_cast<size_t>(columns_[c] - 1);
        if (at < state_.column_written.size()) state_.column_written[at] = 1;
      }
    }
    wrote_ = true;
    count_ = 0;
  }

 private:
  float* table_;
  int64_t rows_, stride_;
  bool lines_, stream_;
  SystemSeriesState& state_;
  std::unique_ptr<float[]> values_;
  int32_t columns_[kWidth] = {};
  int32_t count_ = 0;
  bool wrote_ = false;
};

}  // namespace

SystemSeriesState& system_series_state() { return g_series; }

float* zre_table_cells() {
  SystemSeriesState& st = g_series;
  if (st.table_unwritten) {
    // The columns not written whole, in one pass over the rows.
    std::vector<int64_t> open;
    for (size_t c = 0; c < st.column_written.size(); ++c)
      if (st.column_written[c] == 0) open.push_back(static_cast<int64_t>(c));
    if (open.size() == st.column_written.size()) {
      std::fill(st.ZRE_VALALLOC.begin(), st.ZRE_VALALLOC.end(), MISSING_VALUE);
    } else if (!open.empty()) {
      float* cells = st.ZRE_VALALLOC.data();
      for (int64_t k = 0; k < st.NROWS; ++k)
        for (int64_t c : open) cells[k * st.STRIDE + c] = MISSING_VALUE;
    }
    st.table_unwritten = false;
    st.column_written.clear();
  }
  return st.ZRE_VALALLOC.data();
}

void system_series_reset() {
  for (int32_t i = 1; i <= g_series.ZRE_COUNT; ++i) FILE_CLOSE(ZRE_UNIT_BASE + i);
  g_series = SystemSeriesState();
}

// --- Container -------------------------------------------------------------

bool ZRE_ALLOCATE(int32_t n) {
  SystemSeriesState& st = g_series;
  st.ZRE_MAX = std::max(n, 0);
  st.ZRE_COUNT = 0;
  if (!st.ZRECONT.ALLOCATE(st.ZRE_MAX, "ZRE ")) {
    st.ZRE_MAX = 0;
    return false;
  }
  return true;
}

int32_t ZRE_NEWSLOT() {
  const int32_t slot = g_series.ZRECONT.NEWID();
  if (slot == 0) MSG_ERROR(MSG_NO_MEMORY, "ZRE ", "    ", 0);
  return slot;
}

bool ZRE_CREATE(int32_t slot, const ZRE_DEFINITION& d) {
  SystemSeriesState& st = g_series;
  ZRE_RECORD* r = st.ZRECONT.CREATE(slot);
  if (r == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, "ZRE ", "    ", 0);
    return false;
  }
  st.ZRE_COUNT = st.ZRECONT.count();
  r->FACTOR = d.factor;
  r->ELEVATION = d.elevation;
  r->NUMBER = d.number;
  r->FILEUNIT = d.unit;
  r->INTERPRETATION = d.interpretation == 0 ? 2 : d.interpretation;
  r->COLUMN = slot;
  r->GAPMODE = d.gap_mode;
  r->ACTIVE = d.active;
  r->READVALUES = d.read_values;
  r->FILENAME = d.file_name;
  r->NAME = trim_right_blanks(d.name);
  r->UNITKEY = d.unit_text.substr(0, std::min<size_t>(5, d.unit_text.size()));
  r->UNITPOS = d.unit_position;
  return true;
}

ZRE_RECORD* ZRE_GETRECORD(int32_t slot) { return rec(slot); }

// --- Loading -------------------------------------------------------------------

int32_t ZRE_GROUPFILES(int32_t nsteps, int32_t nmin, bool dogroup) {
  SystemSeriesState& st = g_series;
  int64_t groups = 0;
  if (dogroup) {
    // Series that are not loaded take no part; series of one file group
    // only when they read it alike (interpretation and gap mode), with the
    // first loaded series that reads the file so: the first of each file
    // and reading is kept by its name, so that a series finds its group by
    // one look-up rather than by comparing names with every earlier one.
    std::map<std::tuple<std::string_view, int32_t, int16_t>, int32_t> first_of;
    for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
      ZRE_RECORD* r = st.ZRECONT.GET(i);
      if (r == nullptr) continue;
      r->SAMEFILE = 0;
      r->COLUMN = 0;
      if (!loads(*r)) continue;
      const auto [at, first] = first_of.try_emplace({r->FILENAME.view(), r->INTERPRETATION, r->GAPMODE}, i);
      if (first) {
        r->COLUMN = static_cast<int32_t>(++groups);
      } else {
        r->SAMEFILE = at->second;
      }
    }
    st.NCOLS = std::max<int64_t>(groups, nmin);
  } else {
    st.NCOLS = std::max(nmin, 0);
  }
  st.NROWS = static_cast<int64_t>(std::max(nsteps, 0)) + 1;
  st.ZRE_VALALLOC.clear();
  st.ZRE_VALALLOC.shrink_to_fit();
  st.table_exists = false;
  st.table_unwritten = false;
  st.column_written.clear();
  // A wide table's rows are whole cache lines where that adds at most an
  // eighth.
  const int64_t lines = (st.NCOLS + 15) / 16 * 16;
  st.STRIDE = (lines - st.NCOLS) * 8 <= st.NCOLS ? lines : st.NCOLS;
  const int64_t cells = st.NROWS * st.STRIDE;
  try {
    if (cells > VALUE_TABLE_MAX) throw std::bad_alloc();
    // Large pages: a run fills the table once, and its first touch of a
    // large table costs about a third of what small pages cost where the
    // system has large pages free (more, now and then, where it must first
    // make them free).
    st.ZRE_VALALLOC.reserve(static_cast<size_t>(cells));
    memory_advise_large_pages(st.ZRE_VALALLOC.data(), static_cast<size_t>(cells) * sizeof(float));
    // The cells are the missing value; they are written when the columns are.
    st.ZRE_VALALLOC.resize(static_cast<size_t>(cells));
    st.column_written.assign(static_cast<size_t>(st.NCOLS), 0);
    st.table_unwritten = true;
  } catch (const std::bad_alloc&) {
    MSG_ERROR(MSG_NO_MEMORY, "ZRE ", "    ", 0);
    st.NROWS = st.NCOLS = st.STRIDE = 0;
    return 0;
  }
  st.table_exists = true;
  st.plan.clear();
  st.zero_slots.clear();
  return 1;
}

bool ZRE_PREPARE(int32_t which, int32_t timestep_min, bool monthly, int32_t nsteps, std::string_view csimstart,
                 std::string_view csimend) {
  SystemSeriesState& st = g_series;
  const int32_t unit_code = monthly ? 2 : 6;
  const int32_t unit_count = monthly ? 1 : timestep_min;
  const char letter = monthly ? 'm' : 'n';
  bool failure = false;
  nsteps = std::max(nsteps, 0);
  std::vector<double> dates;
  std::vector<float> column;
  if (!st.table_exists) {
    MSG_ERROR(MSG_ZRE_NOT_ALLOCATED, "", "", 0);
    st.system_status = -5;
    return false;
  }
  ColumnBatch batch(st.ZRE_VALALLOC.data(), st.NROWS, st.STRIDE, st);
  SeriesImage image;
  GridFacts grid_facts;
  try {
    column.resize(static_cast<size_t>(nsteps) + 1);
    batch.reserve();
  } catch (const std::bad_alloc&) {
    st.system_status = -5;
    return false;
  }
  int32_t first = 1, last = st.ZRE_COUNT;
  if (which != 0) {
    const ZRE_RECORD* r = rec(which);
    if (r == nullptr || r->SAMEFILE != 0) return true;
    first = last = which;
  }
  int32_t open_unit = 0;
  auto fail_now = [&]() {
    if (open_unit != 0) FILE_CLOSE(open_unit);
    st.system_status = -5;
    return false;
  };

  // The period's ends as dates once; each series narrows its own copies.
  const DATE_VALUE period_start = DATE_TEXT2R8(csimstart), period_end = DATE_TEXT2R8(csimend);
  for (int32_t i = first; i <= last; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    if (r == nullptr) continue;
    DATE_VALUE t0 = period_start;
    DATE_VALUE t1 = period_end;
    CONSOLE_PROGRESS("TS - Preparing TimeSeries: ", i, st.ZRE_COUNT, 15, 0, false, false);
    const std::string_view name = r->NAME.view();
    const bool load = r->ACTIVE && r->SAMEFILE == 0 && r->READVALUES && r->COLUMN > 0;
    if (!load) {
      r->AKTREC = r->OLDREC = r->STARTREC;
    } else if (r->STARTREC == 0) {
      const int32_t unit = r->FILEUNIT;
      const std::string file(r->FILENAME.view());
      if (FILE_OPEN_BINARY(unit, file, 1) != FILE_RC_OK) {
        MSG_ERROR(MSG_ZRE_NOT_OPENED, name, "", i);
        return fail_now();
      }
      open_unit = unit;
      const int32_t n = BIN_COUNT(unit, file, true);
      if (n < 1) {
        MSG_ERROR(MSG_ZRE_NO_VALUES, name, "", i);
        return fail_now();
      }
      // The whole file in one read; the searches below work on it.
      if (const int32_t got_image = read_image(unit, n, image); got_image < 1) {
        if (got_image < 0) {
          MSG_ERROR(MSG_NO_MEMORY, "ZRE ", "    ", 0);
        } else {
          MSG_ERROR(MSG_ZRE_NOT_EQUIDISTANT, name, "", i);
        }
        return fail_now();
      }
      FILE_CLOSE(unit);
      open_unit = 0;
      const DATE_VALUE first_date = image.date(1), last_date = image.date(n);
      const float first_value = image.value(1), last_value = image.value(n);
      auto find = [&](DATE_VALUE t) { return image.find(t); };
      // The period start.
      int32_t start_pos = find(t0);
      int64_t lead = 0;          // rows before the file's first record
      bool fill_first = false;   // the period ends before the file begins
      if (start_pos < 1) {
        if (start_pos != FILE_RC_BEFORE_FIRST && start_pos != FILE_RC_AFTER_LAST) {
          MSG_ERROR(MSG_ZRE_NOT_EQUIDISTANT, name, "", i);
          return fail_now();
        }
        if (!st.ExtentZre) {
          MSG_ERROR(MSG_ZRE_START_OUTSIDE, name, "", 0);
          failure = true;
        } else {
          MSG_WARNING(WRN_ZRE_START_EXTENDED, name, "", 0);
          if (start_pos == FILE_RC_AFTER_LAST) {
            start_pos = n;
            t0 = last_date;
          } else {
            // Read from the first grid date at or after the first record;
            // the rows before it take the first value.
            DATE_VALUE g = t0;
            while (g < first_date - 1e-6 && lead < nsteps) {
              g = bin_date_add(g, unit_count, letter);
              ++lead;
            }
            if (g < first_date - 1e-6 || g > t1 + 1e-6) {
              fill_first = true;
            } else {
              t0 = g;
              start_pos = find(t0);
            }
          }
        }
      }
      // The period end.
      int32_t end_pos = fill_first ? 1 : find(t1);
      bool end_extended = false;  // the period end moved to the file's last record
      if (end_pos < 1) {
        if (end_pos != FILE_RC_BEFORE_FIRST && end_pos != FILE_RC_AFTER_LAST) {
          MSG_ERROR(MSG_ZRE_NOT_EQUIDISTANT, name, "", i);
          return fail_now();
        }
        if (!st.ExtentZre) {
          MSG_ERROR(MSG_ZRE_END_OUTSIDE, name, "", 0);
          failure = true;
        } else {
          MSG_WARNING(WRN_ZRE_END_EXTENDED, name, "", 0);
          if (end_pos == FILE_RC_AFTER_LAST) {
            end_pos = n;
            t1 = last_date;
            end_extended = true;
          } else {
            fill_first = true;
            end_pos = 1;
          }
        }
      }
      int32_t nread = 0;
      if (fill_first) {
        std::fill_n(batch.take(r->COLUMN), st.NROWS, first_value);
        nread = nsteps;
      } else if (st.ExtentZre && start_pos == n && end_pos <= start_pos) {
        // The file ends at or before the period start: its last value in every row.
        std::fill_n(batch.take(r->COLUMN), st.NROWS, last_value);
        nread = nsteps;
      } else if (start_pos >= 1 && end_pos >= 1) {
        // The row of the period end holds the value over the step that
        // begins there. The reader closes a period with the value of its
        // last step, so it reads one step past the end where the file
        // covers that step; where the file ends at the period end, the end
        // row keeps the value of the step before, as the reader closes it.
        bool past_end = false;
        if (!end_extended) {
          const DATE_VALUE beyond = bin_date_add(t1, unit_count, letter);
          if (find(beyond) >= 1) {
            t1 = beyond;
            past_end = true;
          }
        }
        const DateParts a = date_parts(t0), z = date_parts(t1);
        const int32_t capacity = static_cast<int32_t>(st.NROWS - lead);
        // A file on the step grid is read straight into the column's rows
        // from row lead + 1; the general reader reads into `column`.
        float* rows = batch.take(r->COLUMN);  // rows[k - 1] is row k
        const size_t room = static_cast<size_t>(
            std::clamp<int64_t>(st.NROWS - lead, 0, static_cast<int64_t>(column.size())));
        std::optional<int32_t> on_grid;
        if (!monthly)
          on_grid = read_period_on_grid(image, a, z, unit_count, static_cast<int16_t>(r->INTERPRETATION), capacity,
                                        std::span<float>(rows + lead, room), grid_facts);
        int32_t got = 0;
        if (on_grid) {
          got = *on_grid;
        } else {
          try {
            dates.resize(static_cast<size_t>(nsteps) + 1);
          } catch (const std::bad_alloc&) {
            batch.give_back();
            st.system_status = -5;
            return false;
          }
          got = BIN_READPERIOD2(unit, a.year, a.month, a.day, a.hour, a.minute, z.year, z.month, z.day, z.hour,
                                z.minute, file, unit_code, unit_count, r->GAPMODE,
                                static_cast<int16_t>(r->INTERPRETATION), true, capacity,
                                std::span<double>(dates.data(), dates.size()),
                                std::span<float>(column.data(), column.size()));
        }
        if (got < 1) {
          batch.give_back();
          if (got == FILE_RC_BEFORE_FIRST || got == FILE_RC_AFTER_LAST) {
            MSG_ERROR(MSG_ZRE_START_OUTSIDE, name, "", 0);
          } else if (got == FILE_RC_END_AFTER_LAST || got == FILE_RC_SEARCH_READ) {
            MSG_ERROR(MSG_ZRE_END_OUTSIDE, name, "", 0);
          } else if (got == GAP_RC_CANCEL) {
            MSG_ERROR(MSG_ZRE_ERROR_VALUES, name, "", i);
            log_first_missing(*r, *r, period_start, "the treatment of missing values 4 refuses the series");
          } else {
            MSG_ERROR(MSG_ZRE_NOT_EQUIDISTANT, name, "", 0);
          }
          return fail_now();
        }
        // The rows the reader filled, then the first value before them and
        // the last value after them.
        const int64_t filled = std::min<int64_t>(got, st.NROWS - lead);
        if (!on_grid) {
          std::copy_n(column.data(), filled, rows + lead);
          // A missing value ends a run only in the step that reads it.
          for (int64_t k = 0; k < filled; ++k)
            if (is_missing_real(rows[lead + k]))
              rows[lead + k] = used_values_step_value(image, dates[static_cast<size_t>(k)],
                                                      bin_date_add(dates[static_cast<size_t>(k)], unit_count, letter),
                                                      static_cast<int16_t>(r->INTERPRETATION));
        }
        std::fill_n(rows, lead, rows[lead]);
        // A month before the first grid date holds the file's records too.
        if (monthly) {
          DATE_VALUE from = period_start;
          for (int64_t k = 0; k < lead; ++k) {
            const DATE_VALUE to = bin_date_add(from, unit_count, letter);
            rows[k] = expanded_step_value(image, period_start, from, to, static_cast<int16_t>(r->INTERPRETATION));
            from = to;
          }
        }
        // After a moved end, the row of the last record's date and every row
        // after it take the file's last value.
        const float tail = end_extended ? last_value : rows[lead + filled - 1];
        for (int64_t k = lead + filled + (end_extended ? 0 : 1); k <= st.NROWS; ++k) rows[k - 1] = tail;
        nread = got;
        if (got > nsteps + (past_end ? 1 : 0)) MSG_WARNING(WRN_ZRE_NOT_EQUIDISTANT, "", "", 0);
      }
      if (open_unit != 0) {
        FILE_CLOSE(open_unit);
        open_unit = 0;
      }
      if (nread > 0) {
        r->STARTREC = 1;
        r->NREC = nsteps;
        r->NREAD = nread;
      }
    }
    zre_debug("ZRE Start", r->STARTREC);
    if ((r->NREC == 0 || r->NREAD == 0) && r->SAMEFILE == 0) MSG_WARNING(WRN_ZRE_COUNT_NOT_SET, name, "", 0);
  }
  build_plan();
  return !failure;
}

namespace {

// The direct reading's grouping: a series that loads shares the file of the
// first earlier one whose file name is the same without regard to case and
// which reads it alike (interpretation and gap mode); only SAMEFILE is set.
void group_files_by_name() {
  SystemSeriesState& st = g_series;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    if (r == nullptr) continue;
    r->SAMEFILE = 0;
    if (!loads(*r)) continue;
    for (int32_t j = 1; j < i; ++j) {
      const ZRE_RECORD* o = st.ZRECONT.GET(j);
      if (o == nullptr || !loads(*o) || o->SAMEFILE != 0) continue;
      if (INI_TEXT_EQUAL(o->FILENAME.view(), r->FILENAME.view(), false) && o->INTERPRETATION == r->INTERPRETATION &&
          o->GAPMODE == r->GAPMODE) {
        r->SAMEFILE = j;
        break;
      }
    }
  }
}

// Positions every active series with a file of its own at the date; the
// files stay open on their units for the steps.
bool position_directly(std::string_view csimstartzre) {
  SystemSeriesState& st = g_series;
  group_files_by_name();
  const DateParts p = date_parts(DATE_TEXT2R8(csimstartzre));
  bool all = true;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    // A series without a file name has no file of its own to position.
    if (r == nullptr || !r->ACTIVE || r->SAMEFILE != 0 || r->FILENAME.empty()) continue;
    const int32_t unit = r->FILEUNIT;
    const std::string file(r->FILENAME.view());
    if (r->STARTREC == 0) {
      if (FILE_OPEN_BINARY(unit, file, 1) != FILE_RC_OK) {
        st.system_status = -5;
        return false;
      }
      const int32_t at = BIN_FINDREC(unit, true, p.year, p.month, p.day, p.hour, p.minute, p.second, file);
      if (at <= 0) {
        st.system_status = -5;
        return false;
      }
      r->STARTREC = at;
      r->NREC = BIN_COUNT(unit, file, true);
    } else if (!unit_is_connected(unit) && !unit_of_file(file)) {
      if (FILE_OPEN_BINARY(unit, file, 1) != FILE_RC_OK) return false;
    }
    r->AKTREC = r->OLDREC = r->STARTREC;
    zre_debug("ZRE Start", r->STARTREC);
    if (r->STARTREC < 1) all = false;
  }
  return all;
}

}  // namespace

void zre_set_debug_unit(int32_t unit) { g_series.debug_unit = unit > 0 ? unit : 0; }

bool ZRE_SIMSTART(std::string_view csimstart, std::string_view csimstartzre) {
  SystemSeriesState& st = g_series;
  bool ok = true;
  st.step_date = csimstartzre;
  st.period_start = csimstartzre;
  st.missing_slot = 0;
  if (st.table_exists) {
    const double date[1] = {DATE_TEXT2R8(csimstart)};
    for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
      ZRE_RECORD* r = st.ZRECONT.GET(i);
      if (r == nullptr) continue;
      float v[1] = {MISSING_VALUE};
      int32_t rc = 0;
      if (!r->FILENAME.empty())
        rc = BIN_VALUES_AT(ZRE_UNIT_BASE + i, r->FILENAME.view(), static_cast<int16_t>(r->INTERPRETATION), false,
                           false, 1, date, v);
      r->VALUE = rc < 1 ? MISSING_VALUE : scaled_value(v[0], r->FACTOR);
    }
  } else {
    ok = position_directly(csimstartzre);
  }
  ZRED_RELEASEROWS();
  return ok;
}

// --- Text-format series files ---------------------------------------------------

namespace {

// The century (a multiple of 100) that puts the two-digit year nearest the
// year of the simulation start; a tie takes the earlier one.
int32_t century_nearest(int32_t yy, int32_t start_year) {
  const int32_t base = start_year - start_year % 100;
  int32_t best = base - 100;
  for (int32_t c : {base, base + 100})
    if (std::abs(yy + c - start_year) < std::abs(yy + best - start_year)) best = c;
  return best;
}

}  // namespace

bool ZRE_POSITIONTEXT1(int32_t unit, std::string_view file, std::string_view SIMBEGINN, DateText17& DATUM,
                       std::string_view name, int32_t* line) {
  DATUM.clear();
  if (line != nullptr) *line = 0;
  const auto fail = [&](int32_t number) {
    MSG_ERROR(number, name, "", 0);
    FILE_CLOSE(unit);
    return false;
  };
  if (FILE_OPEN_TEXT(unit, trim_right_blanks(file), 1) != FILE_RC_OK) return fail(MSG_ZRE_HEADER_UNREADABLE);
  std::string_view text;
  if (!unit_read_line_view(unit, text)) return fail(MSG_ZRE_HEADER_UNREADABLE);
  std::string head(text.substr(0, std::min<size_t>(4, text.size())));
  STR_UPPER(head, head);
  if (head.substr(0, 2) != "*Z") return fail(MSG_ZRE_HEADER_UNREADABLE);
  const bool internal = head == "*ZRE";
  const DATE_VALUE start = DATE_TEXT2R8(SIMBEGINN);
  if (start == DATE_ERROR_VALUE) return fail(MSG_ZRE_VALUES_UNREADABLE);
  const int32_t start_year = DATE_YEAR(start);
  for (;;) {
    const size_t before = unit_line_pos(unit);
    if (!unit_read_line_view(unit, text)) return fail(MSG_ZRE_VALUES_UNREADABLE);
    std::string mark(text.substr(0, std::min<size_t>(2, text.size())));
    STR_UPPER(mark, mark);
    if (mark == "*Z") continue;
    DateText17 date("00000000 00:00:00");
    if (internal) {
      date = text.substr(0, std::min<size_t>(17, text.size()));
    } else {
      int32_t yy = 0;
      if (text.size() < 10 || !date_read_field_at(text, 1, 2, yy)) return fail(MSG_ZRE_VALUES_UNREADABLE);
      DATE_UVF2INTERN(text.substr(0, 10), date, century_nearest(yy, start_year));
    }
    const DATE_VALUE d = DATE_TEXT2R8(date.full());
    if (d == DATE_ERROR_VALUE) return fail(MSG_ZRE_VALUES_UNREADABLE);
    if (d < start) continue;
    // The line found is read again by the first read after this one.
    unit_set_line_pos(unit, before);
    DATE_R82TEXT17(d, DATUM);
    if (line != nullptr) *line = static_cast<int32_t>(before) + 1;
    return true;
  }
}

bool ZRE_POSITIONTEXT(std::string_view SIMBEGINN, DateText17& DATUM) {
  SystemSeriesState& st = g_series;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    if (r == nullptr || !r->ACTIVE || r->SAMEFILE != 0 || r->FILENAME.empty()) continue;
    int32_t line = 0;
    if (!ZRE_POSITIONTEXT1(r->FILEUNIT, r->FILENAME.view(), SIMBEGINN, DATUM, r->NAME.view(), &line)) return false;
    r->STARTREC = r->AKTREC = r->OLDREC = line;
  }
  return true;
}

// --- Per step and accessors -------------------------------------------------------

namespace {

// The value of one series over the step [t0, t1] from the records of its
// file, which is open on its unit and positioned at AKTREC. False on a read
// error.
bool read_step_directly(ZRE_RECORD& r, DATE_VALUE t0, DATE_VALUE t1) {
  const int16_t interpretation = static_cast<int16_t>(r.INTERPRETATION);
  int32_t error = 0;
  DATE_VALUE dp = 0.0;
  float p = BIN_READREC(r.FILEUNIT, r.AKTREC, dp, error);
  if (error != 0) return false;
  zre_debug("ZRE Wel Wert", static_cast<int32_t>(&r - g_series.ZRECONT.records().data()) + 1);
  if (is_missing_real(p)) {
    // The previous step's value stands in, taken back to the file's unit so
    // that the factor is applied once.
    if (is_missing_real(r.VALUE) || r.FACTOR == 0.0f)
      p = r.VALUE;
    else
      p = r.VALUE / r.FACTOR;
  }
  double before = DATE_DIFF(dp, t0, "n");  // part of the first interval before the step [min]
  int32_t pos = r.AKTREC;
  double total = 0.0, sum = 0.0;
  int32_t weekday = 0;
  for (;;) {
    ++pos;
    float q = p;
    DATE_VALUE dq = 0.0;
    if (pos > r.NREC) {
      dq = DATE_ADD(t1, 1, "h", weekday);
    } else {
      q = BIN_READREC(r.FILEUNIT, pos, dq, error);
      if (error != 0) return false;
      if (is_missing_real(q)) q = p;
    }
    const double length = DATE_DIFF(dp, dq, "n");
    const double after = DATE_DIFF(t1, dq, "n");  // part of the interval after the step [min]
    const double from = before > 0.0 ? before : 0.0;
    const double to = after > 0.0 ? length - after : length;
    // An interval that ends before the step begins adds nothing.
    if (to >= from) {
      const float w = TS_STEP_VALUE(false, interpretation, true, p, q, from, to, length);
      TS_VALUE_ACCUM(interpretation, to - from, total, w, sum);
    }
    before = 0.0;
    p = q;
    dp = dq;
    if (after > 0.0) break;
  }
  const float v = TS_VALUE_RATE(interpretation, total, sum);
  r.VALUE = scaled_value(v, r.FACTOR);
  // The next step starts at the record that opened the last interval.
  r.AKTREC = pos - 1;
  return true;
}

// The step without a value table: every series reads its own file.
bool step_directly(std::string_view aktdatum, int32_t dtsec) {
  SystemSeriesState& st = g_series;
  const DATE_VALUE t0 = DATE_TEXT2R8(aktdatum);
  int32_t weekday = 0;
  const DATE_VALUE t1 = DATE_ADD(t0, static_cast<int32_t>(std::lround(dtsec / 60.0)), "n", weekday);
  zre_debug("ZRE Wel");
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    if (r == nullptr) continue;
    zre_debug("ZRE Wel Zre:", i);
    if (r->ACTIVE && r->SAMEFILE == 0 && r->READVALUES) {
      if (!read_step_directly(*r, t0, t1)) {
        st.system_status = -6;
        return false;
      }
      zre_debug("ZRE Wel fertig", i);
    } else if (r->SAMEFILE > 0) {
      if (const ZRE_RECORD* o = st.ZRECONT.GET(r->SAMEFILE); o != nullptr) r->VALUE = o->VALUE;
    }
  }
  return true;
}

}  // namespace

namespace {

// The factors of the series for a step of `dtsec` seconds: a unit that the
// catalogue marks as depending on the step gets the factor of that length.
void step_factors(int32_t dtsec) {
  SystemSeriesState& st = g_series;
  for (ZreStepEntry& e : st.plan) {
    ZRE_RECORD& r = *e.record;
    if (r.UNITPOS <= 0) continue;
    int32_t position = r.UNITPOS;
    const float f = UNIT_SIMFACTOR(position, "", dtsec);
    if (position != r.UNITPOS || std::fabs(f + 9999.0f) <= 1e-6f) continue;
    e.factor = f;
    r.FACTOR = f;
  }
  st.factor_dtsec = dtsec;
}

}  // namespace

bool ZRE_STEP(int32_t nstep, std::string_view aktdatum, int32_t dtsec) {
  SystemSeriesState& st = g_series;
  st.step_date = aktdatum;
  if (dtsec > 0 && dtsec != st.factor_dtsec) step_factors(dtsec);
  if (!st.table_exists) return step_directly(aktdatum, dtsec);
  for (int32_t slot : st.zero_slots) st.ZRECONT.records()[static_cast<size_t>(slot - 1)].VALUE = 0.0f;
  if (st.plan.empty()) return true;
  const int64_t k = std::clamp<int64_t>(nstep, 1, st.NROWS);
  const float* row = table_row(k);
  for (const ZreStepEntry& e : st.plan) {
    if (e.column > st.NCOLS) {
      e.record->VALUE = 0.0f;
      MSG_ERROR(MSG_ZRE_RANGE_EXCEEDED, "", "", static_cast<int32_t>(e.record - st.ZRECONT.records().data()) + 1);
      return false;
    }
    e.record->VALUE = scaled_value(row[e.column - 1], e.factor);
  }
  if (st.debug_unit > 0 && unit_is_connected(st.debug_unit)) {
    // Every series in slot order, and after each that took a value from the
    // table its slot once more.
    zre_debug("ZRE Wel");
    size_t next = 0;
    for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
      zre_debug("ZRE Wel Zre:", i);
      if (next < st.plan.size() && st.plan[next].record == st.ZRECONT.GET(i)) {
        zre_debug("ZRE Wel Wert", i);
        ++next;
      }
    }
  }
  return true;
}

bool ZRE_SAVEPREV(bool /*state_file*/) {
  SystemSeriesState& st = g_series;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    ZRE_RECORD* r = st.ZRECONT.GET(i);
    if (r == nullptr) continue;
    r->VALUE_OLD = r->VALUE;
    r->OLDREC = r->AKTREC;
  }
  return true;
}

void ZRE_RESET() {
  SystemSeriesState& st = g_series;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i)
    if (const ZRE_RECORD* r = st.ZRECONT.GET(i); r != nullptr && r->FILEUNIT != 0) FILE_CLOSE(r->FILEUNIT);
}

void ZRE_DEALLOCATE() {
  SystemSeriesState& st = g_series;
  st.ZRE_VALALLOC.clear();
  st.ZRE_VALALLOC.shrink_to_fit();
  st.table_exists = false;
  st.table_unwritten = false;
  st.column_written.clear();
  st.NROWS = st.NCOLS = st.STRIDE = 0;
  st.plan.clear();
  st.zero_slots.clear();
  st.ZRECONT.FREE();
  st.ZRE_MAX = 0;
  st.ZRE_COUNT = 0;
}

float ZRE_GETVALUE(int32_t slot) {
  const ZRE_RECORD* r = rec(slot);
  return r != nullptr ? r->VALUE : 0.0f;
}

namespace {

float step_value(const ZRE_RECORD& r, int32_t slot) {
  if (!is_missing_real(r.VALUE)) return r.VALUE;
  SystemSeriesState& st = g_series;
  if (st.missing_slot == 0) {
    st.missing_slot = slot;
    st.missing_date = st.step_date.view();
  }
  return 0.0f;
}

}  // namespace

float ZRE_STEPVALUE(int32_t slot) {
  const ZRE_RECORD* r = rec(slot);
  return r != nullptr ? step_value(*r, slot) : 0.0f;
}

float ZRE_STEPVALUE_PARAM(int32_t slot, float& param) {
  const ZRE_RECORD* r = rec(slot);
  if (r == nullptr) {
    param = -777.0f;
    return 0.0f;
  }
  param = r->ELEVATION;
  return step_value(*r, slot);
}

bool ZRE_CHECKSTEP() {
  SystemSeriesState& st = g_series;
  if (st.missing_slot == 0) return true;
  const ZRE_RECORD* r = rec(st.missing_slot);
  st.missing_slot = 0;
  if (r == nullptr) return true;
  MSG_ERROR(MSG_ZRE_ERROR_VALUES, r->NAME.view(), "", r->NUMBER);
  // The file's own first missing date from the series period on; the step
  // named is the first that reads a missing value.
  const ZRE_RECORD* owner = r->SAMEFILE > 0 ? rec(r->SAMEFILE) : r;
  log_first_missing(*r, owner != nullptr ? *owner : *r, DATE_TEXT2R8(st.period_start.full()),
                    "the step of " + date_german_text(st.missing_date.full()) +
                        " would compute with a missing value, the run ends");
  return false;
}

float ZRE_GETPARAM(int32_t slot) {
  const ZRE_RECORD* r = rec(slot);
  return r != nullptr ? r->ELEVATION : -777.0f;
}

void ZRE_GETNAME(int32_t slot, Text512& CRESULT) {
  const ZRE_RECORD* r = rec(slot);
  CRESULT = r != nullptr ? r->NAME.view() : std::string_view();
}

int32_t ZRE_FINDBYNUMBER(int32_t number) {
  SystemSeriesState& st = g_series;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i)
    if (const ZRE_RECORD* r = st.ZRECONT.GET(i); r != nullptr && r->NUMBER == number) return i;
  return 0;
}

bool ZRE_CHECKACTIVE(int32_t number) {
  const ZRE_RECORD* r = rec(ZRE_FINDBYNUMBER(number));
  if (r == nullptr) return false;
  if (!r->ACTIVE) {
    MSG_ERROR(MSG_ZRE_INACTIVE, "", "", number);
    return false;
  }
  return true;
}

void ZRE_SETEXTENT(bool extent) { g_series.ExtentZre = extent; }

int32_t ZRE_STOREVALUES(int32_t column, int32_t n, std::span<const float> R4VALUE) {
  SystemSeriesState& st = g_series;
  // A column outside the table, or more values than it has rows, would
  // write beyond it.
  if (!st.table_exists || column < 1 || column > st.ZRE_MAX || column > st.NCOLS || n < 0 || n > st.NROWS ||
      static_cast<size_t>(n) > R4VALUE.size()) {
    st.system_status = -5;
    return 0;
  }
  float* cells = zre_table_cells();
  for (int64_t k = 0; k < n; ++k) cells[zre_cell_index(st, k + 1, column)] = R4VALUE[static_cast<size_t>(k)];
  return 1;
}

void ZRE_SETACTIVE(int32_t number, bool active) {
  if (number <= 0) return;
  if (ZRE_RECORD* r = rec(ZRE_FINDBYNUMBER(number))) r->ACTIVE = active;
}

void ZRE_SETVALUE(int32_t number, float value) {
  if (number <= 0) return;
  if (ZRE_RECORD* r = rec(ZRE_FINDBYNUMBER(number))) r->VALUE = value;
}

float ZRE_GETFACTOR(int32_t slot) {
  const ZRE_RECORD* r = rec(slot);
  return r != nullptr ? r->FACTOR : -777.0f;
}

void ZRE_GETPATH(int32_t slot, Text512& CRESP) {
  const ZRE_RECORD* r = rec(slot);
  CRESP = r != nullptr ? r->FILENAME.view() : std::string_view();
}

int32_t ZRE_MAXNUMBER() {
  SystemSeriesState& st = g_series;
  bool any = false;
  int32_t largest = 0;
  for (int32_t i = 1; i <= st.ZRE_COUNT; ++i) {
    const ZRE_RECORD* r = rec(i);
    if (r == nullptr) continue;
    largest = any ? std::max(largest, r->NUMBER) : r->NUMBER;
    any = true;
  }
  return largest;
}

bool ZRE_EXISTS(int32_t number) { return ZRE_FINDBYNUMBER(number) > 0; }

float ZRE_FIRSTVALUE() {
  const ZRE_RECORD* r = rec(1);
  return r != nullptr ? r->VALUE : 0.0f;
}

void ZRE_UNPOSITION(int32_t number) {
  if (number <= 0) return;
  if (ZRE_RECORD* r = rec(ZRE_FINDBYNUMBER(number))) r->STARTREC = 0;
}

float ZRE_CONST1000() { return 1000.0f; }
float ZRE_CONST1_5() { return 1.5f; }

}  // namespace qx
