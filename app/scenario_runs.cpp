#include "app/scenario_runs.h"

#include <charconv>
#include <cmath>
#include <algorithm>
#include <new>
#include <span>
#include <string>
#include <vector>

#include "app/run_kinds.h"
#include "app/run_state.h"
#include "app/sim_maxima.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "runs/scenarios/scenario_files.h"
#include "runs/scenarios/scenario_list.h"
#include "runs/scenarios/scenario_objects.h"
#include "runs/scenarios/scenario_steps.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

constexpr int32_t START_DATE_UNIT = 62;
constexpr int32_t MSG_SCE_STARTDATE_READ = 3106;
constexpr int32_t MSG_SCE_STARTDATE_END = 3107;
constexpr size_t SCO_WIDTH = 16;
constexpr int32_t SCO_BYSCE_UNIT = 19;

struct ScoState {
  std::vector<FixedText<16>> CSCE_ALLOC;
  int32_t columns = 0;
};
ScoState g_sco;  // the module's one state, reached through sco_state()

ScoState& sco_state() { return g_sco; }

bool sco_scenario_mode(const SYSCONT& sys) { return sys.HAS_SCE && SIM_RUNKIND("SCENARIO"); }

// The value columns of an element's kind (empty for a kind without).
std::span<const ScoColumn> sco_columns(int32_t ksys) { return kind_traits(ksys).sco_columns; }
int32_t sco_value_columns(int32_t ksys) { return static_cast<int32_t>(sco_columns(ksys).size()); }

bool sco_contributes(const ELEMENT_RECORD& e) { return (e.LKNGWEL || e.LKNGBIL) && sco_value_columns(e.KSYS) > 0; }

// Fw.3; a value that does not fit (for F16.3 1.0E12 or more, or -1.0E11 or
// less) is w asterisks.
std::string sco_fixed(float v, int w) {
  const float top = static_cast<float>(std::pow(10.0, w - 4)), bottom = -static_cast<float>(std::pow(10.0, w - 5));
  if (!(v < top && v > bottom)) return std::string(static_cast<size_t>(w), '*');
  std::string t;
  put_F(t, v, w, 3);
  return t;
}
std::string sco_f16(float v) { return sco_fixed(v, static_cast<int>(SCO_WIDTH)); }

// A list-directed line of the start-date file split at blanks and commas.
std::vector<std::string_view> sco_items(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == ',' || line[i] == '\t')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != ',' && line[j] != '\t') ++j;
    if (j > i) out.push_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

bool sco_to_int(std::string_view t, int32_t& v) {
  const auto r = std::from_chars(t.data(), t.data() + t.size(), v);
  return r.ec == std::errc() && r.ptr == t.data() + t.size();
}

// DD.MM.YYYY HH:MM of a real calendar date and time.
bool sco_valid_ger(std::string_view d, std::string_view t) {
  int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0;
  if (d.size() != 10 || d[2] != '.' || d[5] != '.' || t.size() != 5 || t[2] != ':') return false;
  if (!sco_to_int(d.substr(0, 2), day) || !sco_to_int(d.substr(3, 2), month) || !sco_to_int(d.substr(6, 4), year) ||
      !sco_to_int(t.substr(0, 2), hour) || !sco_to_int(t.substr(3, 2), minute))
    return false;
  if (month < 1 || month > 12 || day < 1 || hour < 0 || hour > 23 || minute < 0 || minute > 59) return false;
  static constexpr int32_t days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return day <= days[month - 1] + (month == 2 && leap ? 1 : 0);
}

// The next scenario number of the series: the list's next one (which
// becomes the last one too while the list lasts), or the number plus one.
void sco_advance(SYSCONT& sys) {
  if (scenario_state().list_mode) {
    sys.SCENR = SCE_LIST_NEXT(sys.SCENR);
    if (sys.SCENR < SCE_LIST_END) sim_job_state().scenario_last = sys.SCENR;
  } else {
    sys.SCENR += 1;
  }
}

// The run maximum of element e that a column carries (volumes in thousand m3).
float sco_value(const ELEMENT_RECORD& e, const MAXRECORD& m, MaxColumnValue v) {
  switch (v) {
    case MaxColumnValue::start_volume: {
      const ElementKindOps* ops = element_kind_own_ops(e.KSYS);
      return ops != nullptr && ops->GETSTARTVOL ? static_cast<float>(ops->GETSTARTVOL(e.IDOBJ) / 1000.0) : 0.0f;
    }
    case MaxColumnValue::volume: return m.VOL[0] / 1000.0f;
    case MaxColumnValue::inflow: return m.QZU[0];
    case MaxColumnValue::outflow_2: return m.QAB[1][0];
    case MaxColumnValue::outflow_3: return m.QAB[2][0];
    case MaxColumnValue::flood_volume: return m.FLOODVOL[0];
    case MaxColumnValue::outflow_1:
    case MaxColumnValue::level: break;
  }
  return m.QAB[0][0];
}

// The columns of the scenario objects: a "1AB" object its date and its
// outflow, a "VOL" object its date, start volume, largest volume, inflow
// and three outflows; the element index of each column's object.
struct ScoObjectColumn {
  int32_t element = 0;
  std::string_view suffix;  // "_Zeitpunkt": the date column
  MaxColumnValue value = MaxColumnValue::outflow_1;
  std::string key;
};
constexpr std::string_view SCO_DATE_SUFFIX = "_Zeitpunkt";
constexpr ScoColumn SCO_OBJECT_INFLOW[] = {{SCO_DATE_SUFFIX}, {"_1AB", MaxColumnValue::outflow_1}};
constexpr ScoColumn SCO_OBJECT_VOLUME[] = {
    {SCO_DATE_SUFFIX},         {"_ANF", MaxColumnValue::start_volume}, {"_MAX", MaxColumnValue::volume},
    {"_1ZU", MaxColumnValue::inflow}, {"_1AB", MaxColumnValue::outflow_1}, {"_2AB", MaxColumnValue::outflow_2},
    {"_3AB", MaxColumnValue::outflow_3}};
std::vector<ScoObjectColumn> sco_object_columns() {
  std::vector<ScoObjectColumn> out;
  for (int32_t i = 1; i <= SCE_COUNT(); ++i) {
    int32_t object_index = 0, kind = 0;
    FixedText<4> key;
    FixedText<3> state;
    const int32_t element = SCE_GET(i, object_index, kind, key, state);
    const std::span<const ScoColumn> cols = state.view() == "1AB"   ? std::span<const ScoColumn>(SCO_OBJECT_INFLOW)
                                            : state.view() == "VOL" ? std::span<const ScoColumn>(SCO_OBJECT_VOLUME)
                                                                    : std::span<const ScoColumn>();
    for (const ScoColumn& c : cols)
      out.push_back({element, c.suffix, c.value, std::string(trim_right_blanks(key.view()))});
  }
  return out;
}

bool sco_start_date_error(int32_t number) {
  sys_error(MSG_ERROR(number, "SCE ", "    ", 0));
  return false;
}

// The start of the current scenario from the start-date file.
bool sco_start_from_file(SYSCONT& sys) {
  bool rewound = false;
  std::string line;
  for (;;) {
    if (!unit_read_line(START_DATE_UNIT, line)) return sco_start_date_error(MSG_SCE_STARTDATE_END);
    if (!line.empty() && line[0] == '*') continue;
    const std::vector<std::string_view> it = sco_items(line);
    if (it.size() < 3) return sco_start_date_error(MSG_SCE_STARTDATE_END);
    int32_t number = 0;
    if (!sco_to_int(it[0], number)) return sco_start_date_error(MSG_SCE_STARTDATE_READ);
    const std::string_view d = it[1].substr(0, 10), t = it[2].substr(0, 5);
    if (!sco_valid_ger(d, t)) return sco_start_date_error(MSG_SCE_STARTDATE_READ);
    if (number == sys.SCENR) {
      const std::string ger = std::string(d) + " " + std::string(t);
      DateText17 begin;
      DATE_GER2INTERN(ger, begin);
      sys.SIMBEGINN = begin;
      int32_t wd = 0;
      DateText17 end;
      DATE_TEXTADD_SUB(end, begin.view(), sys.SIMMINUTES, "n", wd);
      sys.SIMENDE = end;
      DATE_TEXTADD(sys.SIMBEGINN.view(), 0, "n", wd);
      sys.WEEKDAY = wd;
      return true;
    }
    if (!rewound) {
      rewound = true;
      unit_rewind(START_DATE_UNIT);
    }
  }
}

}  // namespace

bool SYS_SCE_PERIOD(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  int32_t weekday = 0;
  const bool series = sys->IsSCE && sco_scenario_mode(*sys);
  if (!series || sim_job_state().SIM_RUNCOUNT <= 1) {
    DATE_TEXTADD(sys->SIMBEGINN.view(), 0, "n", weekday);
    sys->WEEKDAY = weekday;
    sys->SIMMINUTES = DATE_TEXTDIFF(sys->SIMBEGINN.view(), sys->SIMENDE.view(), "n");
  } else if (!scenario_state().fixed_period) {
    // A continuous series runs on one step after the previous end.
    const DateText17 begin = DATE_TEXTADD(sys->SIMENDE.view(), sys->DTMIN, "n", weekday);
    sys->SIMBEGINN = begin;
    sys->WEEKDAY = weekday;
    int32_t wd = 0;
    DateText17 end;
    DATE_TEXTADD_SUB(end, begin.view(), sys->SIMMINUTES, "n", wd);
    sys->SIMENDE = end;
  } else {
    DATE_TEXTADD(sys->SIMBEGINN.view(), 0, "n", weekday);
    sys->WEEKDAY = weekday;
  }
  if (!series || !unit_is_connected(START_DATE_UNIT)) return true;
  return sco_start_from_file(*sys);
}

bool SYS_SCESTART(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  if (!sys->IsSCE || !sco_scenario_mode(*sys)) return true;
  const DATE_VALUE start = DATE_TEXT2R8(sys->SIMBEGINN.view());
  const DATE_VALUE end = DATE_TEXT2R8(sys->SIMENDE.view());
  const int64_t D = DATE_TEXTDIFF(sys->SIMBEGINN.view(), sys->SIMENDE.view(), "n");
  const int32_t dt = sys->DTMIN > 0 ? sys->DTMIN : 1;
  const int32_t S = static_cast<int32_t>(std::lround(static_cast<double>(D) / dt)) + 1;
  if (!SCE_ALLOC_STEPS(S, SCE_COUNT())) return false;
  for (int32_t i = 1; i <= SCE_COUNT(); ++i) {
    SCE_RESET(i);
    int32_t object_index = 0, kind = 0;
    FixedText<4> key;
    FixedText<3> state;
    if (SCE_GET(i, object_index, kind, key, state) <= 0) continue;
    if (state.view() == "1AB" || state.view() == "NIE") {
      // A catchment's precipitation is prepared like an inflow's discharge.
      if (!SCE_READ_PARAMS(i, sys->SCENR)) return false;
      if (!SCE_READ_BINSERIES(i, dt, S, start, end)) return false;
    } else if (state.view() == "VOL") {
      // A scenario number the file does not hold fails the run.
      bool missing = false;
      const double v = SCE_GET_FACTOR(i, sys->SCENR, &missing);
      if (missing) return false;
      const ElementKindOps* ops = element_kind_own_ops(kind);
      if (ops == nullptr || !ops->SETSTARTVOL || !ops->RESETVOL) {
        LOG_WRITE("Scenario object of " + std::string(key.view()) + ": the element has no start volume to set",
                  "WARNING");
        continue;
      }
      ops->SETSTARTVOL(object_index, v);
      ops->RESETVOL(object_index);
    }
  }
  return true;
}

int32_t SYS_OUTSCO(int32_t system, int32_t unit, std::string_view file_name) {
  ScoState& st = sco_state();
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || !sys->IsSCE) return st.columns;
  sys->SCOCOUNT = 0;
  FILE_CLOSE(unit);
  if (sys->SCOUNIT > 0) FILE_CLOSE(sys->SCOUNIT);
  sys->SCOUNIT = unit;
  sys->SCOFILE = trim_right_blanks(file_name);
  if (FILE_OPEN_TEXT(unit, trim_right_blanks(file_name), 3) != 1) return -1;
  int32_t count = 0;
  for (int32_t i = 1; i <= sys->NELEM; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e != nullptr && sco_contributes(*e)) count += 1 + sco_value_columns(e->KSYS);
  }
  if (sys->NELEM < 1 || count == 0) return -2;
  st.CSCE_ALLOC.clear();
  try {
    st.CSCE_ALLOC.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return -4;
  }
  sys->SCOCOUNT = count;
  st.columns = count;
  size_t c = 0;
  for (int32_t i = 1; i <= sys->NELEM; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !sco_contributes(*e)) continue;
    const std::string k(trim_right_blanks(e->KENSYS.view()));
    st.CSCE_ALLOC[c++] = k + "_Zeitpunkt";
    for (const ScoColumn& col : sco_columns(e->KSYS)) st.CSCE_ALLOC[c++] = k + std::string(col.suffix);
  }
  unit_write_line(unit, " *SCO " + std::string(trim_right_blanks(sys->RUNSTAMP.view())));
  std::string head = "  SceNr";
  for (const FixedText<16>& h : st.CSCE_ALLOC) head += "|" + std::string(h.full());
  unit_write_line(unit, head);
  return count;
}

int32_t SYS_SCE_RESULTS(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return -126;
  if (sys->IsSCE) {
    if (sys->SCOUNIT < 1) return -126;
    if (sys->SCOCOUNT < 1) return -8;
    ScoState& st = sco_state();
    int32_t c = 0;
    const auto put = [&](const std::string& text) {
      if (c >= sys->SCOCOUNT || c >= static_cast<int32_t>(st.CSCE_ALLOC.size())) return false;
      st.CSCE_ALLOC[static_cast<size_t>(c++)] = text;
      return true;
    };
    for (int32_t i = 1; i <= sys->NELEM; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      if (e == nullptr || !sco_contributes(*e)) continue;
      const MAXRECORD* m = MAX_GET(i);
      MAXRECORD none;
      if (m == nullptr) m = &none;
      FixedText<16> date;
      DATE_INTERN2GER(m->MAXDAT[0].full(), date);
      if (!put(std::string(date.full()))) return -8;
      for (const ScoColumn& col : sco_columns(e->KSYS))
        if (!put(sco_f16(sco_value(*e, *m, col.value)))) return -8;
    }
    if (c > 0) {
      std::string line = " ";
      put_I(line, sys->SCENR, 6);
      for (int32_t k = 0; k < c; ++k) line += "|" + std::string(st.CSCE_ALLOC[static_cast<size_t>(k)].full());
      unit_write_line(sys->SCOUNIT, line);
    }
  }
  sco_advance(*sys);
  return 1;
}

bool SYS_OUTSCO_BYSCE(SYSCONT& sys) {
  if (!sys.IsSCE) return false;
  const std::vector<ScoObjectColumn> cols = sco_object_columns();
  const std::string name(trim_right_blanks(sys.SCOFILE.view()));
  if (cols.empty() || name.empty()) return false;
  // An existing file takes the lines of the runs after its old ones.
  const bool exists = unit_file_exists(name);
  FILE_CLOSE(SCO_BYSCE_UNIT);
  if (sys.SCOUNIT > 0) FILE_CLOSE(sys.SCOUNIT);
  sys.SCOUNIT = 0;
  if (FILE_OPEN_TEXT(SCO_BYSCE_UNIT, name, exists ? 4 : 3) != 1) return false;
  sys.SCOUNIT = SCO_BYSCE_UNIT;
  sys.SCOCOUNT = static_cast<int32_t>(cols.size());
  if (exists) return true;
  unit_write_line(SCO_BYSCE_UNIT, " *SCO " + std::string(trim_right_blanks(sys.RUNSTAMP.view())));
  std::string head = "      ";
  for (const ScoObjectColumn& c : cols) {
    head += " ";
    put_A(head, c.key + std::string(c.suffix), 15);
  }
  unit_write_line(SCO_BYSCE_UNIT, head);
  return true;
}

bool SYS_SCE_RESULTS_BYSCE(int32_t system) {
  SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr) return false;
  if (sys->IsSCE) {
    if (sys->SCOUNIT < 1) return false;
    std::string line;
    put_I(line, sys->SCENR, 5);
    line += " ";
    for (const ScoObjectColumn& c : sco_object_columns()) {
      const ELEMENT_RECORD* e = ELEM_GET(c.element);
      const MAXRECORD* m = MAX_GET(c.element);
      MAXRECORD none;
      if (m == nullptr) m = &none;
      line += " ";
      if (c.suffix == SCO_DATE_SUFFIX) {
        // The internal date to the minute: YYYYMMDD HH:MM.
        put_A(line, m->MAXDAT[0].full().substr(0, 14), 15);
      } else {
        line += sco_fixed(e != nullptr ? sco_value(*e, *m, c.value) : 0.0f, 15);
      }
    }
    unit_write_line(sys->SCOUNIT, line);
  }
  sco_advance(*sys);
  return true;
}

int32_t SYS_SCE_COLNAME(int32_t system, int32_t column, std::string& name, std::string& unit) {
  const SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || !sys->IsSCE) return 0;
  if (column == 0) return sys->SCOCOUNT;
  int32_t c = 0;
  for (int32_t i = 1; i <= sys->NELEM; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !sco_contributes(*e)) continue;
    if (++c == column) {
      name = "Datum";
      unit = "-";
      return column;
    }
    for (const ScoColumn& col : sco_columns(e->KSYS)) {
      if (!col.in_accessors || ++c != column) continue;
      name = std::string(trim_right_blanks(e->KENSYS.view())) + std::string(col.suffix);
      unit = sco_column_unit(col.value);
      return column;
    }
  }
  return 0;
}

int32_t SYS_SCE_COLVALUES(int32_t system, int32_t count, std::span<std::string> texts, std::span<float> values) {
  const SYSCONT* sys = SYS_GETPTR(system);
  if (sys == nullptr || !sys->IsSCE) return 0;
  if (count != sys->SCOCOUNT) return sys->SCOCOUNT;
  const size_t n = std::min({static_cast<size_t>(std::max(count, 0)), texts.size(), values.size()});
  size_t c = 0;
  for (int32_t i = 1; i <= sys->NELEM && c < n; ++i) {
    const ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr || !sco_contributes(*e)) continue;
    const MAXRECORD* m = MAX_GET(i);
    MAXRECORD none;
    if (m == nullptr) m = &none;
    FixedText<16> date;
    DATE_INTERN2GER(m->MAXDAT[0].full(), date);
    texts[c] = std::string(date.full());
    values[c++] = 0.0f;
    for (const ScoColumn& col : sco_columns(e->KSYS)) {
      if (c >= n) break;
      if (!col.in_accessors) continue;
      texts[c] = std::string(trim_right_blanks(e->KENSYS.view())) + std::string(col.suffix);
      values[c++] = sco_value(*e, *m, col.value);
    }
  }
  return sys->SCOCOUNT;
}

void scenario_runs_reset() { sco_state() = ScoState{}; }

}  // namespace qx
