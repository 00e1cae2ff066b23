/*
 * Keeps the scenario objects in one container within a single module state and gives 1-based
 * access to them. SCE_INI makes the slots, SCE_CREATE takes one, and SCE_SETDATA or
 * SCE_SETDATA_CODES copies a scenario line into it; SCE_RESET clears run fields and SCE_FREE
 * releases the container and arrays. Access by index goes through SCE_GETPTR, whose null result
 * turns into 0, false or no action. Two positioning functions leave an object's input file so that
 * the next read gives the wanted line.
 */
#include "runs/scenarios/scenario_objects.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_fields.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/text_util.h"
#include "core/unit_table.h"

namespace qx {

namespace {

ScenarioState& S() { return scenario_state(); }

bool blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// Any character other than '-' and '*', a blank included, means add.
int32_t sign_code(char c) {
  if (c == '-') return 2;
  if (c == '*') return 3;
  return 1;
}

float positive_or_zero(float v) { return v > 0.0f ? v : 0.0f; }
// A factor left at the SCE_LINE default of 0, or a negative one, becomes 1 and so leaves the
// scaled value unchanged.
float factor_of(float v) { return v > 0.0f ? v : 1.0f; }

// The fields common to both ways of storing a scenario line.
void store_keys(SCE_RECORD& r, const SCE_LINE& d) {
  r.number = d.number;
  r.unit = d.unit;
  r.active = d.active;
  r.KENSYS = d.KENSYS;
  r.ZUSTAND = d.ZUSTAND;
  r.element_index = d.element_index;
  r.kind = d.kind;
  r.object_index = d.object_index;
  r.option = d.option;
  r.wave_type = d.wave_type;
  r.variant = d.variant;
  r.offset_ref = d.offset_ref;
  const std::string_view text = d.offset_text.substr(0, std::min<size_t>(d.offset_text.size(), 8));
  // Blank and zero differ: a blank text makes the wave code use the shift value in hours, while
  // "0" is an offset of zero minutes. Text that does not read as an integer counts as given, with
  // 0 minutes.
  if (blank(text)) {
    r.offset_blank = true;
    r.offset_minutes = 0;
  } else {
    r.offset_blank = false;
    int32_t minutes = 0;
    r.offset_minutes = read_I(text, minutes) == EDIT_OK ? minutes : 0;
  }
  r.nlines = std::max(d.nlines, 1);
}

// Reads the file on `unit` until a line satisfies `stop` and steps back
// over it, so that it is read next. False at the end of the file.
template <class Pred>
bool seek_line(int32_t unit, Pred stop) {
  std::string_view line;
  while (unit_read_line_view(unit, line)) {
    if (stop(line)) {
      unit_set_line_pos(unit, unit_line_pos(unit) - 1);
      return true;
    }
  }
  return false;
}

// Reads on from the unit's present position without rewinding, so the caller must have the file at
// or before its "*A" line. That line is consumed.
bool seek_after_marker(int32_t unit) {
  std::string_view line;
  while (unit_read_line_view(unit, line))
    if (line.substr(0, 2) == "*A") return true;
  return false;
}

}  // namespace

ScenarioState g_scenarios;  // the module's one state, reached through scenario_state()

ScenarioState& scenario_state() { return g_scenarios; }

void scenarios_reset() {
  // Must come first: it closes the list unit, and the assignment below forgets that the unit was
  // open.
  SCE_FREE();
  S() = ScenarioState{};
}

bool sce_error(int32_t number, std::string_view text1, std::string_view text2, int32_t ival) {
  const bool flag = MSG_ERROR(number, text1, text2, ival);
  // The flag is only raised here, so an error outlasts later calls; SCE_FREE leaves it too, and
  // scenarios_reset clears it.
  if (flag) S().error = true;
  return flag;
}

bool SCE_INI(int32_t n) {
  SCE_FREE();
  ScenarioState& s = S();
  if (!s.SCECONT.ALLOCATE(n, "SCE ")) {
    s.error = true;
    return false;
  }
  // Set only after the allocation: SCE_FREE has put the count to 0, so after a failure SCE_GETPTR
  // refuses every index.
  s.n = n;
  s.created = 0;
  return true;
}

int32_t SCE_CREATE() {
  ScenarioState& s = S();
  const int32_t slot = s.SCECONT.NEWID();
  SCE_RECORD* r = slot > 0 ? s.SCECONT.CREATE(slot) : nullptr;
  if (r == nullptr) {
    sce_error(MSG_NO_MEMORY, "SCE ", "    ");
    return 0;
  }
  *r = SCE_RECORD{};
  r->number = slot;
  // Also the upper limit for offset_ref in the wave code, where a larger reference counts as none.
  ++s.created;
  return slot;
}

bool SCE_SETDATA(int32_t i, const SCE_LINE& d) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return false;
  store_keys(*r, d);
  const auto& v = d.values;
  r->threshold = positive_or_zero(v[0]);
  r->QS = positive_or_zero(v[1]);
  r->QS2 = positive_or_zero(v[2]);
  r->QB = positive_or_zero(v[3]);
  r->a = positive_or_zero(v[4]);
  r->B = positive_or_zero(v[5]);
  r->B2 = positive_or_zero(v[6]);
  // C keeps its earlier value when the column is not positive, while plateau and shift below are
  // taken as they come, so a negative shift is stored.
  if (v[7] > 0.0f) r->C = v[7];
  r->plateau = v[8];
  r->shift = v[9];
  for (int32_t j = 0; j < r->nlines && j < SCE_NPAR; ++j) {
    const size_t k = static_cast<size_t>(j);
    r->IVORZ[k] = sign_code(d.signs[k]);
    r->SCEPARID[k] = d.refs[k];
    r->FAKTOR[k] = factor_of(d.factors[k]);
    r->QFAK[k] = factor_of(d.peak_factors[k]);
    r->TAFAK[k] = factor_of(d.time_factors[k]);
  }
  return true;
}

bool SCE_SETDATA_CODES(int32_t i, const SCE_LINE& d, std::span<const int32_t, SCE_NPAR> codes) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return false;
  store_keys(*r, d);
  // A zero or negative input leaves the field as it is, so a second call can change single values;
  // keys, codes and references are overwritten regardless.
  const auto keep_positive = [](float& field, float value) {
    if (value > 0.0f) field = value;
  };
  const auto& v = d.values;
  keep_positive(r->threshold, v[0]);
  keep_positive(r->QS, v[1]);
  keep_positive(r->QS2, v[2]);
  keep_positive(r->QB, v[3]);
  keep_positive(r->a, v[4]);
  keep_positive(r->B, v[5]);
  keep_positive(r->B2, v[6]);
  keep_positive(r->C, v[7]);
  keep_positive(r->plateau, v[8]);
  keep_positive(r->shift, v[9]);
  for (int32_t j = 0; j < r->nlines && j < SCE_NPAR; ++j) {
    const size_t k = static_cast<size_t>(j);
    r->IVORZ[k] = codes[k];
    r->SCEPARID[k] = d.refs[k];
    keep_positive(r->FAKTOR[k], d.factors[k]);
    keep_positive(r->QFAK[k], d.peak_factors[k]);
    keep_positive(r->TAFAK[k], d.time_factors[k]);
  }
  return true;
}

void SCE_RESET(int32_t i) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return;
  r->start_step = 1;
  r->run_value = 0.0;
  r->run_counter = 0;
  // Until the wave is filled again, peak and time to peak come from the values read. peak_time and
  // the per-step columns stay as they are.
  r->prepared = false;
}

void SCE_FREE() {
  ScenarioState& s = S();
  s.SCECONT.FREE();
  s.SCE_SNGL_ALLOC = {};
  s.SCE_SNGL_ALLOC1 = {};
  s.SCE_SNGL_ALLOC2 = {};
  s.steps_rows = s.steps_cols = 0;
  s.steps_allocated = false;
  s.SCE_SNGL_ALLOCQIF = {};
  s.SCE_DBLE_ALLOCQIFDATE = {};
  if (s.list_open) FILE_CLOSE(s.list_unit);
  s.list_open = false;
  s.n = 0;
  s.created = 0;
}

int32_t SCE_COUNT() { return S().n; }

int32_t SCE_GET(int32_t i, int32_t& object_index, int32_t& kind, FixedText<4>& KENSYS, FixedText<3>& ZUSTAND) {
  const SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return 0;
  object_index = r->object_index;
  kind = r->kind;
  KENSYS = r->KENSYS;
  ZUSTAND = r->ZUSTAND;
  // An object without an element in the flow network also gives 0, so 0 alone does not prove that
  // i is out of range.
  return r->element_index;
}

int32_t SCE_GET_OPTION(int32_t i) {
  const SCE_RECORD* r = SCE_GETPTR(i);
  return r != nullptr ? r->option : 0;
}

SCE_RECORD* SCE_GETPTR(int32_t i) {
  ScenarioState& s = S();
  if (i < 1 || i > s.n) return nullptr;
  return s.SCECONT.GET(i);
}

void SCE_SET_SIMPERIOD(std::string_view start, std::string_view end) {
  S().sim_start = start.substr(0, std::min<size_t>(start.size(), 14));
  S().sim_end = end.substr(0, std::min<size_t>(end.size(), 14));
}

int32_t SCE_UNIT_BASE() { return SCE_FILE_UNIT_BASE; }

void SCE_SET_NCOLS(int32_t n) { S().ncols = n; }
int32_t SCE_GET_NCOLS() { return S().ncols; }

void SCE_SET_EXTRA(int32_t i, int32_t value, std::string_view text) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return;
  r->extra = value;
  r->extra_text = text;
}

int32_t SCE_GET_EXTRA(int32_t i, FixedText<80>& text) {
  const SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return 0;
  text = r->extra_text;
  return r->extra;
}

int32_t SCE_LASTREF() { return S().lastref; }

bool SCE_SEEK_SIMSTART(int32_t i) {
  const SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr || !seek_after_marker(r->unit)) return false;
  const std::string_view start = S().sim_start.full();
  return seek_line(r->unit, [start](std::string_view line) {
    // A line shorter than 14 characters is padded with blanks, so that the comparison is made at
    // the full width.
    std::string head(line.substr(0, std::min<size_t>(line.size(), 14)));
    head.resize(14, ' ');
    return head == start;
  });
}

bool SCE_SKIP_TO_FIRST(int32_t i) {
  const SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr || !seek_after_marker(r->unit)) return false;
  return seek_line(r->unit, [](std::string_view line) {
    int32_t v = 0;
    return int_at(line, 1, 5, v) && v == 1;
  });
}

}  // namespace qx
