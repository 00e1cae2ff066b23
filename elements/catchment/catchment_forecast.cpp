/*
 * Reads the forecast lines of section [EZG] in a design-storm file and gives each catchment its
 * storm values. A line is matched by forecast id and catchment key; its single values go into the
 * catchment's record, and tabulated ones into tables in the shared catchment state, which the row
 * functions hand out as spans. The catchments have to be entered beforehand, because the reader
 * walks over the records that exist when it starts. A catchment without a line keeps zero values
 * and gets a warning, while an unreadable line or an unusable table ends the reading with a
 * status.
 */
#include "elements/catchment/catchment_forecast.h"

#include <algorithm>
#include <limits>
#include <new>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "elements/catchment/catchment.h"
#include "elements/hydrology/design_storm_tables.h"
#include "model/design_storm.h"

namespace qx {

namespace {

constexpr size_t kLineMax = 512;
constexpr std::string_view kSection = "EZG";

bool is_comment(std::string_view line) { return !line.empty() && (line[0] == '*' || line[0] == '#'); }

// The values of a record line after its identifier and key.
struct ForecastLine {
  int32_t type = 0, start = 0;
  float factor = 0.0f, temp = 0.0f, etp = 0.0f;
};

// Stops at the first unreadable field and may leave v partly filled, so v is of use only after
// true.
bool parse_values(std::string_view line, ForecastLine& v) {
  return int_at(line, 16, 4, v.type) && real_at(line, 21, 6, v.factor) && int_at(line, 28, 6, v.start) &&
         real_at(line, 35, 6, v.temp) && real_at(line, 42, 6, v.etp);
}

void log_error(const std::string& text) { LOG_WRITE(std::string(LOG_SEPARATOR()) + "Forecast - " + text, LOG_KIND_ERROR()); }
void log_warning(const std::string& text) {
  LOG_WRITE(std::string(LOG_SEPARATOR()) + "Forecast - " + text, LOG_KIND_WARNING());
}

// The four tables for `rows` rows and n catchments, an existing allocation
// released first. False when they cannot be had (nothing is then allocated).
bool allocate_tables(CatchmentState& s, int32_t rows, int32_t n) {
  // Swapping with an empty vector gives the memory back before the new request, where clear()
  // would keep the capacity.
  std::vector<float>* tables[] = {&s.EZG_PROG_NIED_SNGLALLOC, &s.EZG_PROG_DT_SNGLALLOC, &s.EZG_PROG_TAB3,
                                  &s.EZG_PROG_TAB4};
  for (std::vector<float>* t : tables) std::vector<float>().swap(*t);
  s.forecast_allocated.fill(false);
  s.prog_rows = 0;
  // The product is formed in 64 bits, so that it can be compared with the 32-bit limit before
  // anything is allocated.
  const int64_t size = static_cast<int64_t>(std::max(rows, 0)) * std::max(n, 0);
  // A table beyond the reach of one 32-bit index cannot be held.
  bool ok = size <= std::numeric_limits<int32_t>::max();
  for (size_t k = 0; ok && k < 4; ++k) {
    try {
      tables[k]->assign(static_cast<size_t>(size), 0.0f);
      s.forecast_allocated[k] = true;
    } catch (const std::bad_alloc&) {
      ok = false;
    }
  }
  if (!ok) {
    for (std::vector<float>* t : tables) std::vector<float>().swap(*t);
    s.forecast_allocated.fill(false);
    return false;
  }
  s.prog_rows = rows;
  return true;
}

// The tables hold one block of prog_rows values per catchment: with prog_rows = 25, catchment 3
// starts at offset 50. The span covers only the PROGNVAL values in use, and it is empty when there
// are none or when they would reach beyond the table. A new allocation of the tables invalidates
// it.
std::span<const float> column(const std::vector<float>& table, int32_t idx) {
  const CatchmentState& s = catchment_state();
  const EZG_RECORD* e = EZG_GET(idx);
  if (e == nullptr || e->PROGNVAL < 1 || s.prog_rows < e->PROGNVAL) return {};
  const size_t at = static_cast<size_t>(idx - 1) * static_cast<size_t>(s.prog_rows);
  if (at + static_cast<size_t>(e->PROGNVAL) > table.size()) return {};
  return std::span<const float>(table).subspan(at, static_cast<size_t>(e->PROGNVAL));
}

// The reading of one call: the tabulated values of a line land in `dt` and
// `depth` (capacity values each) before they are copied into the tables.
class ForecastReader {
 public:
  // Both ends of the window count, so dtA = 1 and dtE = 24 give 24 steps; a reversed window gives
  // 0. The arguments are held by reference and must outlive the reader.
  explicit ForecastReader(const ForecastReadArgs& a)
      : a_(a), window_(std::max(a.dtE - a.dtA + 1, 0)), n_(catchment_state().NEZGREC) {}

  int32_t run() {
    CatchmentState& s = catchment_state();
    // All records are reset before the file is touched, so that no values of an earlier forecast
    // survive a failed reading or a missing line.
    for (int32_t i = 1; i <= n_; ++i) {
      EZG_RECORD* e = EZG_GET(i);
      if (e == nullptr) continue;
      e->ISPROG = true;
      e->PROGSTART = EZG_PROG_NOSTART;
      e->PROGN = e->PROGFAK = e->PROGETP = e->PROGTEMP = 0.0f;
      e->PROGNVAL = e->PROGTYP = e->PROGDAUER = e->PROGOFFSET = e->PROGEND = 0;
    }
    FixedText<512> value;
    const int32_t rc = INI_FIND_KEY(a_.unit, a_.file_name, kSection, "N", " ", value);
    // N is only required to be present; its value is not used. The loop below goes by the number
    // of records and reads on from where the key search left the unit.
    if (rc <= 0 || value.empty()) {
      log_error("section [EZG] with its key N is missing in the design-storm file");
      return EZG_PROG_BAD_SECTION;
    }
    try {
      taken_.assign(static_cast<size_t>(n_), false);
    } catch (const std::bad_alloc&) {
      MSG_ERROR(MSG_NO_MEMORY, "PEZG", "    ", 0);
      return EZG_PROG_NO_MEMORY;
    }
    int32_t count = 0;
    std::string_view line;
    while (count < n_) {
      // The end of the file is an error here, whereas a line without a readable id ends the list
      // normally and leaves the remaining catchments to the warnings of finish().
      if (!unit_read_line_view(a_.unit, line)) {
        log_error("the design-storm file ends before every catchment has a line in section [EZG]");
        return EZG_PROG_END_OF_FILE;
      }
      if (line.size() > kLineMax) line = line.substr(0, kLineMax);
      if (is_comment(line)) continue;
      int32_t id = 0;
      if (!int_at(line, 4, 4, id)) break;  // the next section's line ends the list
      if (id != a_.forecast_id) continue;
      const std::string_view key = trim_right_blanks(field_at(line, 9, 4));
      // The search does not stop at the first match: catchments with the same key all take the
      // line.
      for (int32_t i = 1; i <= n_; ++i) {
        EZG_RECORD* e = EZG_GET(i);
        if (e == nullptr || !(e->KENSYS == key)) continue;
        ++count;
        const int32_t status = take(s, i, *e, line);
        if (status != EZG_PROG_OK) return status;
      }
    }
    finish();
    return EZG_PROG_OK;
  }

 private:
  // The line's values for catchment i.
  int32_t take(CatchmentState& s, int32_t i, EZG_RECORD& e, std::string_view line) {
    ForecastLine v;
    if (!parse_values(line, v)) {
      log_error("the line of catchment " + e.KENSYS.str() + " in section [EZG] cannot be read");
      return EZG_PROG_BAD_SECTION;
    }
    // Type 0 on the line means the run's own type NID.
    int32_t t = v.type != 0 ? v.type : a_.NID;
    int32_t c = 0;
    if (tabulated(t)) {
      // values() sets c to the table's length, and 0 means that no table exists. If the line names
      // one tabulated type without values and NID is the other, the table of NID is tried, and t
      // changes only if that one has values.
      if (!values(t, c)) return EZG_PROG_NO_MEMORY;
      // A type of the line's own without a table falls back on the default.
      if (c == 0 && v.type != 0 && tabulated(a_.NID)) {
        if (!values(a_.NID, c)) return EZG_PROG_NO_MEMORY;
        if (c > 0) t = a_.NID;
      }
      if (c == 0) {
        log_error("no tabulated values of type " + std::to_string(t) + " for catchment " + e.KENSYS.str());
        return EZG_PROG_BAD_TABLE;
      }
    }
    e.PROGTYP = t;
    e.PROGEND = a_.dtE;
    e.PROGSTART = v.start;
    e.PROGETP = v.etp;
    e.PROGTEMP = v.temp;
    e.PROGN = a_.N;
    e.PROGDAUER = a_.D;
    e.PROGFAK = v.factor;
    e.PROGOFFSET = a_.dtA;
    e.ISPROG = true;
    // Stays 0 until the length has been checked, so the row functions return an empty span for a
    // rejected table.
    e.PROGNVAL = 0;
    taken_[static_cast<size_t>(i - 1)] = true;
    if (c <= 0) return EZG_PROG_OK;
    // The tables are made once per reading, at the first line with tabulated values. A second
    // allocation would wipe the rows already copied.
    if (!tables_made_) {
      if (!allocate_tables(s, window_ + 1, s.NEZG)) {
        MSG_ERROR(MSG_NO_MEMORY, "PEZG", "    ", 0);
        return EZG_PROG_NO_MEMORY;
      }
      tables_made_ = true;
    }
    // This has to come before the copy: c is the table's full length, while the scratch arrays
    // hold only window_ values.
    if (c > EZG_PROG_MAXVALUES || c > window_) {
      log_error("catchment " + e.KENSYS.str() + " has " + std::to_string(c) +
                " tabulated values, more than its forecast window of " + std::to_string(window_) + " steps holds");
      return EZG_PROG_BAD_TABLE;
    }
    e.PROGNVAL = c;
    const size_t at = static_cast<size_t>(i - 1) * static_cast<size_t>(s.prog_rows);
    std::copy_n(depth_.begin(), c, s.EZG_PROG_NIED_SNGLALLOC.begin() + static_cast<std::ptrdiff_t>(at));
    std::copy_n(dt_.begin(), c, s.EZG_PROG_DT_SNGLALLOC.begin() + static_cast<std::ptrdiff_t>(at));
    return EZG_PROG_OK;
  }

  static bool tabulated(int32_t t) { return t == RAIN_TYPE_DEPTH_DURATION || t == RAIN_TYPE_TABLE; }

  // The forecast-value table of type t into the scratch arrays; c its
  // length (which may exceed the window). False when the scratch cannot be
  // had or the table cannot be fetched.
  bool values(int32_t t, int32_t& c) {
    c = 0;
    try {
      // The scratch arrays are sized at the first call and reused for later lines.
      if (dt_.size() != static_cast<size_t>(window_)) {
        dt_.assign(static_cast<size_t>(window_), 0.0f);
        depth_.assign(static_cast<size_t>(window_), 0.0f);
      }
    } catch (const std::bad_alloc&) {
      MSG_ERROR(MSG_NO_MEMORY, "PEZG", "    ", 0);
      return false;
    }
    if (PROGWERTE_GET(a_.forecast_id, t, window_, c, dt_, depth_) < 1) return false;
    return true;
  }

  // Warnings once per catchment: no line of the run, or a table that gives
  // no precipitation. The distribution's scratch is sized for the longest table.
  void finish() {
    int32_t longest = 0;
    for (int32_t i = 1; i <= n_; ++i) {
      const EZG_RECORD* e = EZG_GET(i);
      if (e == nullptr) continue;
      if (!taken_[static_cast<size_t>(i - 1)]) {
        log_warning("catchment " + e->KENSYS.str() +
                    " has no line in section [EZG] of the design-storm file: it takes no precipitation, "
                    "0 degC and 0 mm potential evapotranspiration");
        continue;
      }
      // Other types have no rows to check and do not count for the longest table.
      if (!tabulated(e->PROGTYP)) continue;
      longest = std::max(longest, e->PROGNVAL);
      const int32_t fault = RAIN_TABLE_CHECK(e->PROGTYP, e->PROGDAUER, e->PROGNVAL, ezg_prog_nied_row(i),
                                             ezg_prog_dt_row(i));
      if (fault != RAIN_TABLE_OK)
        log_warning("catchment " + e->KENSYS.str() + ": " + std::string(rain_table_fault_text(fault)) +
                    "; the storm gives no precipitation");
    }
    if (longest > 0) rain_table_reserve(longest);
  }

  const ForecastReadArgs& a_;
  int32_t window_ = 0;
  int32_t n_ = 0;
  bool tables_made_ = false;
  std::vector<bool> taken_;
  std::vector<float> dt_, depth_;
};

}  // namespace

// The unit is rewound whatever the status, so the next reader of the file starts at its first
// line.
int32_t EZG_READPROG(const ForecastReadArgs& args) {
  const int32_t status = ForecastReader(args).run();
  unit_rewind(args.unit);
  return status;
}

std::span<const float> ezg_prog_nied_row(int32_t idx) {
  return column(catchment_state().EZG_PROG_NIED_SNGLALLOC, idx);
}
std::span<const float> ezg_prog_dt_row(int32_t idx) { return column(catchment_state().EZG_PROG_DT_SNGLALLOC, idx); }

// Rounds up to whole steps, with at least one: 50 minutes at 900 seconds give (3000 + 899) / 900 =
// 4. The 64-bit arithmetic keeps long durations from overflowing, and the result is capped at the
// 32-bit maximum.
int32_t ezg_prog_steps(int32_t duration_min, int32_t step_seconds) {
  if (duration_min <= 0 || step_seconds <= 0) return 1;
  const int64_t seconds = static_cast<int64_t>(duration_min) * 60;
  const int64_t n = (seconds + step_seconds - 1) / step_seconds;
  return static_cast<int32_t>(std::min<int64_t>(std::max<int64_t>(n, 1), std::numeric_limits<int32_t>::max()));
}

}  // namespace qx
