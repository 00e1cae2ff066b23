#include "app/sys_read_scenarios.h"

#include <array>
#include <string>

#include "app/run_state.h"
#include "app/sim_settings.h"
#include "app/system_record.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_fields.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "runs/scenarios/scenario_files.h"
#include "runs/scenarios/scenario_list.h"
#include "runs/scenarios/scenario_objects.h"

namespace qx {

namespace {

// Longest line of the scenario file that counts.
constexpr size_t SCE_LINE_MAX = 512;
// The start-date file's unit.
constexpr int32_t SCE_START_DATE_UNIT = 62;

// One line of the scenario file as the scenario-line layout reads it.
struct SceFileLine {
  bool ok = false;
  int32_t number = 0;
  FixedText<4> key;
  char sw = ' ';
  FixedText<3> state;
  int32_t option = 0, wave_type = 0, variant = 0;
  std::array<float, 10> values{};
  char sign = ' ';
  int32_t ref = 0;
  float factor = 0.0f, peak_factor = 0.0f, time_factor = 0.0f;
  int32_t offset_ref = 0;
  FixedText<8> offset_text;
  FixedText<80> file;
};

std::string_view cut(std::string_view line) { return line.substr(0, std::min(line.size(), SCE_LINE_MAX)); }

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

template <size_t N>
void upper(FixedText<N>& t) {
  for (size_t k = 0; k < N; ++k) t[k] = upper(t[k]);
}

// Columns 83-102: one parameter line's sign, reference and three factors.
void read_parameter_line(FieldReader& f, SceFileLine& l) {
  f.A(83, l.sign);
  f.I(85, 3, l.ref);
  f.F(88, 5, l.factor);
  f.F(93, 5, l.peak_factor);
  f.F(98, 5, l.time_factor);
}

SceFileLine read_scenario_line(std::string_view line) {
  SceFileLine l;
  FieldReader f(line, FieldReader::Numbers::finite);
  f.I(4, 3, l.number);
  f.A(8, l.key);
  f.A(13, l.sw);
  f.A(17, l.state);
  f.I(23, 1, l.option);
  f.I(26, 3, l.wave_type);
  f.I(30, 1, l.variant);
  for (size_t k = 0; k < 10; ++k) f.F(32 + 5 * k, 5, l.values[k]);
  read_parameter_line(f, l);
  f.I(104, 3, l.offset_ref);
  f.A(107, l.offset_text);
  f.A(116, l.file);
  l.ok = f.ok();
  return l;
}

SceFileLine read_continuation_line(std::string_view line) {
  SceFileLine l;
  FieldReader f(line, FieldReader::Numbers::finite);
  f.I(4, 3, l.number);
  read_parameter_line(f, l);
  l.ok = f.ok();
  return l;
}

// A line the counting and the object pass take as a scenario line.
bool is_scenario_line(std::string_view line, SceFileLine& l) {
  if (blank(line)) return false;
  l = read_scenario_line(line);
  return l.ok && !l.key.empty() && l.number != 0;
}

// The first line of the file that begins with `key`, the file rewound
// after the search.
bool find_key(int32_t unit, std::string_view key, std::string& rest) {
  unit_rewind(unit);
  std::string_view line;
  bool found = false;
  while (!found && unit_read_line_view(unit, line)) {
    line = cut(line);
    if (line.substr(0, key.size()) == key) {
      rest = std::string(line.substr(key.size()));
      found = true;
    }
  }
  unit_rewind(unit);
  return found;
}

// The integer value of a header key; a value that is no integer is a log
// error naming the file and the key.
bool key_integer(int32_t unit, std::string_view file, std::string_view key, int32_t& value, bool& error) {
  std::string rest;
  if (!find_key(unit, key, rest)) return false;
  TextLines text(rest);
  ListReader in(text);
  int32_t v = 0;
  if (in.read(v) != EDIT_OK) {
    LOG_WRITE(std::string(trim_right_blanks(file)) + ": the value of " + std::string(key) + " is no integer",
              LOG_KIND_ERROR());
    error = true;
    sys_error(true);
    return false;
  }
  value = v;
  return true;
}

void set_error(bool& error, bool flag) {
  if (flag) error = true;
  sys_error(flag);
}

// The checks of the references of an option-1 or option-2 line against the
// n objects made before it.
void check_references(const SceFileLine& l, const SCE_LINE& d, int32_t n, bool& error) {
  const auto valid = [n](int32_t ref) { return ref >= 1 && ref <= n && SCE_GET_OPTION(ref) >= 3; };
  for (int32_t k = 0; k < d.nlines; ++k) {
    if (!valid(d.refs[static_cast<size_t>(k)]))
      set_error(error, MSG_ERROR(MSG_SCE_REFERENCE, l.key.full(), "Verweise-ID", 0));
    if (l.offset_ref > n || (l.offset_ref >= 1 && !valid(l.offset_ref)))
      set_error(error, MSG_ERROR(MSG_SCE_REFERENCE, l.key.full(), "Versatz-ID", 0));
  }
}

// What the run could not use: a wave object whose wave type has no shape,
// a volume object without a file, an object switched off.
void check_use(const SceFileLine& l, bool& error) {
  const std::string key(l.key.view());
  const bool driven = l.state.view() == "1AB" || l.state.view() == "NIE";
  if (driven && l.option >= 1 && l.option <= 3 && l.wave_type != 0 && l.wave_type != 1 && l.wave_type != 3) {
    LOG_WRITE("Scenario object " + key + ": wave type " + std::to_string(l.wave_type) + " has no wave shape",
              LOG_KIND_ERROR());
    set_error(error, true);
  }
  if (l.state.view() == "VOL" && (l.option == 1 || l.option == 2)) {
    LOG_WRITE("Scenario object " + key + ": a start volume needs a factor file (calculation option 1 or 2 has none)",
              LOG_KIND_ERROR());
    set_error(error, true);
  }
  if (l.sw == 'N')
    LOG_WRITE("Scenario object " + key + ": the switch N is not applied, the object drives its element",
              LOG_KIND_WARNING());
}

// The object pass: one object per scenario line, its references checked,
// its element found, its input file opened and checked.
void read_objects(int32_t unit, SYSCONT& sys, bool& error) {
  unit_rewind(unit);
  int32_t n = 0;
  std::string_view raw;
  while (unit_read_line_view(unit, raw)) {
    SceFileLine l;
    if (!is_scenario_line(cut(raw), l)) continue;
    upper(l.key);
    upper(l.state);
    l.sw = upper(l.sw);
    SCE_LINE d;
    d.nlines = 1;
    d.signs[0] = l.sign;
    d.refs[0] = l.ref;
    d.factors[0] = l.factor;
    d.peak_factors[0] = l.peak_factor;
    d.time_factors[0] = l.time_factor;
    // Continuation lines: parameter lines 2 to 5; the line that ends them
    // is read again as the next candidate.
    while (d.nlines < SCE_NPAR) {
      const size_t at = unit_line_pos(unit);
      std::string_view next;
      if (!unit_read_line_view(unit, next)) break;
      next = cut(next);
      const SceFileLine c = blank(next) ? SceFileLine{} : read_continuation_line(next);
      if (!c.ok || c.number != 0) {
        unit_set_line_pos(unit, at);
        break;
      }
      const size_t k = static_cast<size_t>(d.nlines++);
      d.signs[k] = c.sign;
      d.refs[k] = c.ref;
      d.factors[k] = c.factor;
      d.peak_factors[k] = c.peak_factor;
      d.time_factors[k] = c.time_factor;
    }
    // The state key.
    if (l.state.view() == "1AB" || l.state.view() == "NIE") {
      ++sys.NSCE;
    } else if (l.state.view() != "VOL") {
      set_error(error, MSG_ERROR(MSG_SCE_STATE, l.key.full(), std::string(l.state.full()) + " ", 0));
    }
    if (l.option == 1 || l.option == 2) check_references(l, d, n, error);
    check_use(l, error);
    ++n;
    // The element.
    const int32_t element = ELEM_FIND(l.key.view());
    if (element > 0) {
      d.element_index = element;
      d.object_index = ELEM_GETOBJ(element);
      d.kind = ELEM_GETKSYS(element);
    } else {
      set_error(error, MSG_ERROR(MSG_SCE_ELEMENT, l.key.full(), "    ", 0));
    }
    const int32_t slot = SCE_CREATE();
    if (slot == 0) {
      set_error(error, true);
      return;
    }
    d.number = l.number;
    d.active = l.sw != 'N';
    d.unit = SCE_UNIT_BASE() + n;
    d.KENSYS = l.key.full();
    d.ZUSTAND = l.state.full();
    d.option = l.option;
    d.wave_type = static_cast<int16_t>(l.wave_type);
    d.variant = l.variant;
    d.values = l.values;
    d.offset_ref = l.offset_ref;
    d.offset_text = l.offset_text.full();
    SCE_SETDATA(slot, d);
    if (l.option == 1 || l.option == 2) continue;
    // The object's input file stays open on its unit for the whole job.
    if (FILE_OPEN_TEXT(d.unit, l.file.view(), 1) != 1) {
      set_error(error, MSG_ERROR(MSG_SCE_FILE_OPEN, l.key.full(), "    ", 0));
    }
    // After the first error no file is read or rewound.
    if (error) continue;
    bool failed = false;
    if (l.state.view() == "1AB" && l.option == 3) {
      SCE_CHECK_SCE1ZU(slot, failed);
    } else if ((l.state.view() == "1AB" || l.state.view() == "NIE") && l.option == 4) {
      SCE_READ_QIFHEAD(slot, sys.SIMBEGINN.full(), sys.SIMENDE.full(), failed);
    } else if (l.state.view() == "VOL") {
      SCE_CHECK_VOLFILE(slot, failed);
    }
    set_error(error, failed);
    if (!error) unit_rewind(d.unit);
  }
}

}  // namespace

void SYS_READSCE(int32_t sysidx, int32_t unit, std::string_view file_name, bool& error, bool& warning) {
  (void)warning;
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr) return;
  if (sim_forecast_id() >= 1) {
    sys->HAS_SCE = false;
    return;
  }
  if (!blank(file_name)) {
    if (FILE_OPEN_TEXT(unit, file_name, 1) != 1) {
      set_error(error, MSG_ERROR(MSG_SCE_FILE_MISSING, "SCE ", "    ", 0));
      return;
    }
    sys->HAS_SCE = true;
  }
  if (!sys->HAS_SCE) return;
  sys->IsSCE = true;
  sys->SCOUNIT = unit;

  // Header keys.
  ScenarioState& s = scenario_state();
  s.fixed_period = s.list_mode = s.routing = false;
  s.start_date_file = "";
  int32_t value = 0;
  if (key_integer(unit, file_name, "ISSIMSTARTFIX=", value, error)) s.fixed_period = value >= 1;
  if (key_integer(unit, file_name, "SCESTART=", value, error)) sys->SCEFIRST = value;
  if (key_integer(unit, file_name, "SCELAST=", value, error)) sim_job_state().scenario_last = value;
  std::string rest;
  if (find_key(unit, "SIMSTARTFILE=", rest)) s.start_date_file = trim_right_blanks(rest);
  if (find_key(unit, "SCELIST=", rest)) s.list_mode = true;
  // The scenario list reads the file again by its name on unit 29.
  s.scenario_file = file_name;
  s.list_unit = SCE_LIST_UNIT;
  if (key_integer(unit, file_name, "NAWelle=", value, error)) s.routing = value >= 1;

  sys->NSCE = 0;
  SCE_SET_SIMPERIOD(sys->SIMBEGINN.full(), sys->SIMENDE.full());
  const int32_t cmdline = sim_job_state().SCE_CMDLINE;
  if (cmdline > 0) {
    sys->SCEFIRST = sim_job_state().scenario_last = cmdline;
    s.list_mode = false;
  }
  // A series runs from its first scenario number up to its last, one run
  // per number: the numbers must be such as the scenario result file's
  // five columns hold, or a series could count for ever (0, the number of a
  // file without SCESTART, stays allowed).
  if (!s.list_mode && (sys->SCEFIRST < 0 || sys->SCEFIRST > SCE_NUMBER_MAX ||
                       sim_job_state().scenario_last > SCE_NUMBER_MAX)) {
    LOG_WRITE(std::string(trim_right_blanks(file_name)) + ": the scenario numbers SCESTART=" +
                  std::to_string(sys->SCEFIRST) + " to SCELAST=" + std::to_string(sim_job_state().scenario_last) +
                  " must lie within 1 and " + std::to_string(SCE_NUMBER_MAX),
              LOG_KIND_ERROR());
    set_error(error, true);
    return;
  }

  // Counting pass: the container is sized by the scenario lines.
  unit_rewind(unit);
  int32_t count = 0;
  std::string_view line;
  SceFileLine l;
  while (unit_read_line_view(unit, line))
    if (is_scenario_line(cut(line), l)) ++count;
  if (count == 0) return;
  if (!SCE_INI(count)) {
    set_error(error, true);
    return;
  }
  read_objects(unit, *sys, error);
}

void sys_read_scenario_objects(int32_t sysidx, int32_t unit, bool& error) {
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys != nullptr) read_objects(unit, *sys, error);
}

bool SYS_SCE_PREPARE(int32_t sysidx) {
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr || !sys->HAS_SCE) return true;
  if (sys->IsWEL) sys->IsKEEPWEL = true;
  const ScenarioState& s = scenario_state();
  if (s.list_mode) sys->SCEFIRST = SCE_LIST_NEXT(0);
  sys->SCENR = sys->SCEFIRST;
  if (!s.start_date_file.empty() && FILE_OPEN_TEXT(SCE_START_DATE_UNIT, s.start_date_file.view(), 1) != 1) {
    sys_error(MSG_ERROR(MSG_SCE_STARTFILE, "SCE ", "    ", 0));
    return false;
  }
  FILE_DELETE(sim_job_state().scenario_result_file.view());
  // The marks on the driven elements, through their kind's scenario row.
  for (int32_t i = 1; i <= SCE_COUNT(); ++i) {
    int32_t object_index = 0, kind = 0;
    FixedText<4> key;
    FixedText<3> state;
    if (SCE_GET(i, object_index, kind, key, state) <= 0) continue;
    const ElementKindOps* ops = element_kind_own_ops(kind);
    const ScenarioMarkOps* marks = ops != nullptr ? ops->scenario : nullptr;
    if (marks == nullptr || state.view() != marks->state_key) continue;
    if (marks->SETSCE == nullptr || marks->SETSCE(object_index, "IsSCE", true) < 0) return false;
    if (marks->SETSCEID == nullptr || marks->SETSCEID(object_index, "SCEID", i) < 0) return false;
  }
  return true;
}

}  // namespace qx
