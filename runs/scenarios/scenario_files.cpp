#include "runs/scenarios/scenario_files.h"

#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_fields.h"
#include "core/message_numbers.h"
#include "core/object_container.h"
#include "core/result_codes.h"
#include "core/unit_lines.h"
#include "core/unit_table.h"
#include "runs/scenarios/scenario_objects.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The step of a QIF file that means one calendar month [min].
constexpr int32_t QIF_MONTH_STEP = 43200;

bool blank_or_comment(std::string_view line) {
  const size_t p = line.find_first_not_of(' ');
  return p == std::string_view::npos || line[0] == '#';
}

std::string state_and_blank(const SCE_RECORD& r) { return std::string(r.ZUSTAND.full()) + " "; }
std::string key_dash_state(const SCE_RECORD& r) { return r.KENSYS.str() + "-" + r.ZUSTAND.str(); }

// How many values follow the set number in a wave-parameter line of this
// wave type and variant (the set-up check counts the number too).
int32_t wave_value_count(int32_t type, int32_t variant) {
  const bool two = variant == 2;
  switch (type) {
    case 0: return 5;
    case 1:
    case 2: return two ? 7 : 6;
    case 3: return two ? 9 : 8;
    default: return 0;
  }
}

// The wave parameters after the set number, into the object's fields; the
// status of the list read (EDIT_OK when all were read).
int32_t read_wave_values(SCE_RECORD& r, ListReader& in) {
  float QMAX = r.QMAX, TP = r.TP, a = r.a, B = r.B, B2 = r.B2, C = r.C, QB = r.QB, plateau = r.plateau,
        shift = r.shift;
  const bool two = r.variant == 2;
  int32_t rc = EDIT_OK;
  switch (r.wave_type) {
    case 1: rc = two ? in.read_all(QMAX, TP, a, B, B2, C) : in.read_all(QMAX, TP, a, B, C); break;
    case 2: rc = in.read_all(QMAX, TP, a, B, QB); break;
    case 3:
      rc = two ? in.read_all(QMAX, TP, a, B, B2, C, QB, plateau, shift)
               : in.read_all(QMAX, TP, a, B, C, QB, plateau, shift);
      break;
    default: return EDIT_OK;
  }
  if (rc != EDIT_OK) return rc;
  r.QMAX = QMAX;
  r.TP = TP;
  r.a = a;
  r.B = B;
  r.B2 = B2;
  r.C = C;
  r.QB = QB;
  r.plateau = plateau;
  r.shift = shift;
  return EDIT_OK;
}

// The scenario number of a set line (columns 1-8); false when they do not
// hold an integer.
bool set_number(std::string_view line, int32_t& number) { return int_at(line, 1, 8, number); }

// The next line of the unit whose columns 1-8 hold an integer; false at the
// end of the file.
bool next_numbered_line(int32_t unit, std::string_view& line, int32_t& number) {
  while (unit_read_line_view(unit, line))
    if (set_number(line, number)) return true;
  return false;
}

// Steps the unit back over the line just read.
void step_back(int32_t unit) {
  const size_t pos = unit_line_pos(unit);
  if (pos > 0) unit_set_line_pos(unit, pos - 1);
}

// The number and the QIF count's values of a value line, read from the
// unit's current position into the QIF work array: EDIT_OK, or the failing
// status with the number of values reached.
int32_t read_qif_values(const SCE_RECORD& r, int32_t& reached) {
  ScenarioState& s = scenario_state();
  UnitLines lines(r.unit);
  ListReader in(lines);
  int32_t number = 0;
  reached = 0;
  int32_t rc = in.read(number);
  for (int32_t k = 0; rc == EDIT_OK && k < r.qif_count; ++k) {
    rc = in.read(s.SCE_SNGL_ALLOCQIF[static_cast<size_t>(k)]);
    if (rc == EDIT_OK) reached = k + 1;
  }
  return rc;
}

// A free-form word and an integer of one head line.
bool head_integer(std::string_view line, int32_t& value) {
  TextLines text(line);
  ListReader in(text);
  std::string word;
  return in.read_all(word, value) == EDIT_OK;
}

bool qif_head(SCE_RECORD& r, std::string_view start, std::string_view end) {
  ScenarioState& s = scenario_state();
  const int32_t unit = r.unit;
  const auto unreadable = [&] {
    sce_error(MSG_SCE_READ_ERROR, r.KENSYS.full(), r.ZUSTAND.full());
    return false;
  };
  unit_rewind(unit);
  std::string head[4];
  std::string_view line;
  for (std::string& h : head) {
    bool got = false;
    while (!got && unit_read_line_view(unit, line)) got = !blank_or_comment(line);
    if (!got) return unreadable();
    h = line;
  }
  // Head 1: the date of the first value.
  const DATE_VALUE first = DATE_ISO2R8(field_at(head[0], 10, 20));
  if (first == DATE_ERROR_VALUE) return unreadable();
  if (first > DATE_TEXT2R8(start)) {
    sce_error(MSG_SCE_QIF_LATE, r.KENSYS.full(), r.ZUSTAND.full());
    return false;
  }
  // Head 2 to 4: the step, the number of values, an unused integer.
  int32_t step = 0, count = 0, unused = 0;
  if (!head_integer(head[1], step) || !head_integer(head[2], count) || count < 1) return unreadable();
  r.qif_count = count;
  // A count no file of this size can hold is refused before it sizes the arrays.
  size_t held = 0;
  for (size_t k = 0; k < unit_line_count(unit); ++k) held += unit_line(unit, k).size() + 1;
  if (static_cast<size_t>(count) > held || !SCE_ALLOC_QIF(count)) {
    sce_error(MSG_SCE_QIF_ALLOC, key_dash_state(r), "");
    return false;
  }
  if (!head_integer(head[3], unused)) return unreadable();
  // The first value line.
  bool got = false;
  while (!got && unit_read_line_view(unit, line)) got = !blank_or_comment(line);
  if (!got) return unreadable();
  const std::string text(line);
  step_back(unit);
  int32_t reached = 0;
  if (read_qif_values(r, reached) != EDIT_OK) {
    sce_error(MSG_SCE_QIF_ROW, key_dash_state(r), text, reached);
    return false;
  }
  // The dates of the values.
  std::vector<DATE_VALUE>& dates = s.SCE_DBLE_ALLOCQIFDATE;
  dates[0] = first;
  int32_t weekday = 0;
  for (size_t k = 1; k < static_cast<size_t>(count); ++k)
    dates[k] = step == QIF_MONTH_STEP ? DATE_ADD(dates[k - 1], 1, "m", weekday)
                                      : DATE_ADD(dates[k - 1], step, "n", weekday);
  step_back(unit);
  if (DATE_TEXT2R8(end) > dates[static_cast<size_t>(count - 1)]) {
    sce_error(MSG_SCE_QIF_SHORT, r.KENSYS.full(), r.ZUSTAND.full());
    return false;
  }
  return true;
}

// One pair of a factor file's line: a scenario number and a factor.
bool factor_pair(std::string_view line, int32_t& number, double& factor) {
  TextLines text(line);
  ListReader in(text);
  return in.read_all(number, factor) == EDIT_OK;
}

// Reads pairs from the unit's position, skipping lines without one; false
// at the end of the file.
bool next_pair(int32_t unit, int32_t& number, double& factor) {
  std::string_view line;
  while (unit_read_line_view(unit, line))
    if (factor_pair(line, number, factor)) return true;
  return false;
}

}  // namespace

void SCE_CHECK_SCE1ZU(int32_t i, bool& error) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return;
  const int32_t unit = r->unit;
  const auto cannot_read = [&] { error = sce_error(MSG_SCE_INPUT_READ, r->KENSYS.full(), r->ZUSTAND.full()); };
  std::string_view line;
  bool got = false;
  while (!got && unit_read_line_view(unit, line)) got = !blank_or_comment(line);
  if (!got) {
    cannot_read();
    unit_rewind(unit);
    return;
  }
  if (line.substr(0, 7) != "*SCE1ZU") error = sce_error(MSG_SCE_FORMAT, r->KENSYS.full(), state_and_blank(*r));
  // The first set line: its number, then the values of the wave type.
  UnitLines lines(unit);
  ListReader in(lines);
  int32_t number = 0;
  int32_t rc = in.read(number);
  for (int32_t k = 0; rc == EDIT_OK && k < wave_value_count(r->wave_type, r->variant); ++k) {
    float v = 0.0f;
    rc = in.read(v);
  }
  if (rc == EDIT_BAD_FIELD) {
    cannot_read();
  } else if (rc == EDIT_END_OF_INPUT || number != 1) {
    error = sce_error(MSG_SCE_FORMAT, r->KENSYS.full(), r->ZUSTAND.full());
  }
  unit_rewind(unit);
}

void SCE_READ_QIFHEAD(int32_t i, std::string_view start, std::string_view end, bool& error) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return;
  if (!qif_head(*r, start, end)) error = true;
}

void SCE_CHECK_VOLFILE(int32_t i, bool& error) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr) return;
  const int32_t unit = r->unit;
  const auto cannot_read = [&] { error = sce_error(MSG_SCE_INPUT_READ, r->KENSYS.full(), "    "); };
  const auto wrong = [&] { error = sce_error(MSG_SCE_FORMAT, r->KENSYS.full(), state_and_blank(*r)); };
  std::string_view line;
  if (!unit_read_line_view(unit, line)) return cannot_read();
  if (line.substr(0, std::min<size_t>(line.size(), 30)).substr(0, 7) != "*SCEVOL") wrong();
  if (!unit_read_line_view(unit, line)) return cannot_read();
  if (line.substr(0, 2) != "*A") wrong();
  if (!unit_read_line_view(unit, line)) return cannot_read();
  int32_t number = 0;
  double factor = 0.0;
  if (!factor_pair(line, number, factor)) return cannot_read();
  if (number != 1) wrong();
}

bool SCE_READ_PARAMS(int32_t i, int32_t number) {
  SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr || (r->option != 3 && r->option != 4)) return true;
  const int32_t unit = r->unit;
  const auto end_of_file = [&] {
    sce_error(MSG_SCE_END_OF_FILE, r->KENSYS.full(), r->ZUSTAND.full());
    return false;
  };
  std::string_view line;
  int32_t found = 0;
  // Usually the wanted entry is on the next line; otherwise (or at the end
  // of the file) the file is searched from the top.
  if (!next_numbered_line(unit, line, found) || found != number) {
    unit_rewind(unit);
    do {
      if (!next_numbered_line(unit, line, found)) return end_of_file();
    } while (found != number);
  }
  if (r->option == 3) {
    TextLines text(line);
    ListReader in(text);
    int32_t n = 0;
    int32_t rc = in.read(n);
    if (rc == EDIT_OK) rc = read_wave_values(*r, in);
    if (rc != EDIT_OK) {
      sce_error(MSG_SCE_READ_ERROR, r->KENSYS.full(), r->ZUSTAND.full());
      return false;
    }
    return true;
  }
  if (!SCE_ALLOC_QIF(r->qif_count)) return false;
  const std::string text(line);
  step_back(unit);
  int32_t reached = 0;
  if (read_qif_values(*r, reached) != EDIT_OK) {
    sce_error(MSG_SCE_QIF_ROW, key_dash_state(*r), text, number);
    return false;
  }
  return true;
}

bool SCE_ALLOC_QIF(int32_t n) {
  ScenarioState& s = scenario_state();
  if (n < 0) n = 0;
  if (n > OBJECT_CONTAINER_MAX) return false;
  if (s.SCE_SNGL_ALLOCQIF.size() >= static_cast<size_t>(n) && s.SCE_DBLE_ALLOCQIFDATE.size() >= static_cast<size_t>(n))
    return true;
  try {
    s.SCE_SNGL_ALLOCQIF.assign(static_cast<size_t>(n), 0.0f);
    s.SCE_DBLE_ALLOCQIFDATE.assign(static_cast<size_t>(n), 0.0);
  } catch (const std::bad_alloc&) {
    s.SCE_SNGL_ALLOCQIF = {};
    s.SCE_DBLE_ALLOCQIFDATE = {};
    return false;
  }
  return true;
}

double SCE_GET_FACTOR(int32_t i, int32_t number, bool* missing) {
  if (missing != nullptr) *missing = false;
  const SCE_RECORD* r = SCE_GETPTR(i);
  if (r == nullptr || r->ZUSTAND.view() != "VOL" || r->option == 1 || r->option == 2) return 1.0;
  const int32_t unit = r->unit;
  int32_t found = 0;
  double factor = 1.0;
  // Usually the wanted entry is the next pair; otherwise (or at the end of
  // the file) the file is searched from the top.
  if (next_pair(unit, found, factor) && found == number) return factor;
  unit_rewind(unit);
  while (next_pair(unit, found, factor))
    if (found == number) return factor;
  sce_error(MSG_SCE_END_OF_FILE, r->KENSYS.full(), r->ZUSTAND.full());
  if (missing != nullptr) *missing = true;
  return 1.0;
}

}  // namespace qx
