/*
 * Holds the numbered variables of the current task in one module-wide state and fills them from
 * declaration lines. TVARIA_INI has to come first, then TVARIA_CREATE once per variable, and only
 * then TVARIA_READ or the getters and setters, because a number is accepted only up to the count
 * created so far. The getters and setters pass through one lookup that logs an unknown number,
 * while TVARIA_GETPTR answers it silently with nullptr. Each data type has its own slot in the
 * record, and nothing here converts between them.
 */
#include "postproc/task_server/task_variables.h"

#include <algorithm>
#include <string>

#include "core/edit_descriptor.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/field_scan.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

namespace {

TaskVariablesState g_tvaria;


// The record of nr, or an ERROR entry naming the operation and nullptr.
TVARIA_REC* variable(int32_t nr, std::string_view operation) {
  TVARIA_REC* r = TVARIA_GETPTR(nr);
  if (r == nullptr)
    task_log_error("falsches Variablen-Objekt soll gelesen werden {" + std::string(operation) + "}!");
  return r;
}

void variable_error(std::string_view text, int32_t nr) { task_log_error(task_msg_number(text, nr)); }

}  // namespace

TaskVariablesState& tvaria_state() { return g_tvaria; }

void tvaria_reset() { g_tvaria = TaskVariablesState{}; }

bool TVARIA_INI(int32_t n) {
  TaskVariablesState& s = g_tvaria;
  s.TVARIA.FREE();
  s.TINPUT.FREE();
  // With the count back at 0 every number is refused until TVARIA_CREATE runs, also after a failed
  // allocation below.
  s.created = 0;
  s.n = n;
  // A negative count is kept in n as announced but allocates 0 slots; TVARIA_CREATE tests n itself
  // and refuses.
  const int32_t slots = std::max(n, 0);
  if (slots > OBJECT_CONTAINER_MAX || !s.TVARIA.ALLOCATE(slots, "TASK-VARIABLEN")) {
    task_log_error("TASK-VARIABLEN {Container} konnte nicht allokiert werden {Ini}!");
    return false;
  }
  if (!s.TINPUT.ALLOCATE(slots, "TASK-INPUT")) {
    task_log_error("TASK-INPUT {Container} konnte nicht allokiert werden {Ini}!");
    return false;
  }
  return true;
}

int32_t TVARIA_CREATE() {
  TaskVariablesState& s = g_tvaria;
  // Without announced variables the container is not asked at all, and 0 leads into the same error
  // branch as a full container.
  const int32_t i = s.n < 1 ? 0 : s.TVARIA.NEWID();
  if (i < 1) {
    task_log_error("alle TASK-VARIABLEN Types bereits besetzt {Create}!");
    return BIN_RC_NO_ROOM;
  }
  s.TVARIA.CREATE(i)->number = i;
  ++s.created;
  // The value lists take the same slot number as the variable, which is what keeps the two
  // containers parallel.
  s.TINPUT.CREATE(i);
  return i;
}

bool TVARIA_READ(int32_t nr, int32_t unit, std::string_view file, std::string_view section,
                 std::string_view key) {
  bool error = false;
  if (nr < 1 || nr > g_tvaria.created) {
    task_log_error("falsches Variablen-Objekt soll gelesen werden {TVARIA_READ}!");
    return false;
  }
  TVARIA_REC& v = *TVARIA_GETPTR(nr);
  Text512 value;
  int32_t status = 0;
  // The value is not used; the call matters for its status and for leaving the unit behind the
  // key's line, where the loop goes on reading. Each call positions anew, so the declarations may
  // stand in any order.
  INI_GET_STRING(unit, file, section, key, " ", value, status);
  if (status < 0) {
    std::string m = task_msg({trim_right_blanks(section), ": ", "Attribut \""});
    m += " ";
    m += trim_right_blanks(key);
    task_msg_append(m, " kann nicht gelesen werden!");
    task_log_error(m);
    return false;
  }

  // The line, the scan and its fields are views into this buffer, so it must outlive them and stay
  // unchanged once the matching line is found.
  std::string raw;
  std::string_view line;
  FieldScan scan;
  while (true) {
    if (!unit_read_line(unit, raw)) {
      variable_error("Variablen-Zeile mit ID XXX nicht gefunden!", nr);
      return false;
    }
    if (raw.size() > TASK_LINE_LENGTH) raw.resize(TASK_LINE_LENGTH);
    line = trim_right_blanks(raw);
    // Only a "#" in the first column marks a comment; with a blank before it the line is parsed as
    // a declaration.
    if (line.empty() || line[0] == '#') continue;
    scan = FieldScan{line};
    bool closed = false;
    std::string_view field = scan.next(closed);
    if (!closed) {
      variable_error("ID: XXX -} \"ID\" kann nicht gelesen werden!", nr);
      // The flag outlasts the search: an unclosed ID on a line passed earlier makes the result
      // false even if the wanted line is found later.
      error = true;
      field = {};
    }
    int32_t id = 0;
    // At most five characters count, so "123456" is read as 12345. An ID that is no integer ends
    // the search, even on another variable's line.
    if (read_I(field.substr(0, std::min<size_t>(field.size(), 5)), id) != EDIT_OK) {
      variable_error("ID: XXX -} \"ID\" kann nicht gelesen werden!", nr);
      return false;
    }
    if (id == nr) break;
  }

  // Typ and DataType: a field that no ";" closes, or an empty one, is refused.
  const auto text_field = [&](std::string_view name, Text512& target) {
    // An unclosed field logs two entries, unreadable and then not permitted, and leaves the target
    // as it was; an empty closed field logs only the second.
    bool closed = false;
    const std::string_view field = trim_right_blanks(scan.next(closed));
    if (!closed) {
      variable_error("ID: XXX -} \"" + std::string(name) + "\" kann nicht gelesen werden!", nr);
      error = true;
    }
    if (closed && !field.empty()) {
      target = field;
    } else {
      variable_error("ID: XXX -} \"" + std::string(name) + "\" unzul\xE4ssig!", nr);
      error = true;
    }
  };
  text_field("Typ", v.Typ);
  text_field("DataType", v.DataType);
  const std::string_view type = v.DataType.view();
  // FILE is stored as STRING, so later queries cannot tell the two apart. Any other unknown type
  // stays stored but makes the result false.
  if (type == "FILE") {
    v.DataType = "STRING";
  } else if (type != "DBLE" && type != "SNGL" && type != "INT" && type != "BOOL" && type != "STRING") {
    variable_error("ID: XXX -} \"DataType\" unzul\xE4ssig!", nr);
    error = true;
  }
  bool closed = false;
  // The last field needs no closing ";": "3;INPUT;DBLE;Text" is accepted, whereas "3;INPUT;DBLE"
  // fails because nothing closes DBLE. An empty description is no error.
  const std::string_view description = trim_right_blanks(scan.next(closed));
  if (!description.empty()) v.Beschreibung = description;
  return !error;
}

Text512 TVARIA_GET_STRING(int32_t nr) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_STRING");
  if (v == nullptr || v->text.view() == "?") return Text512();
  return v->text;
}

// Returns the double slot whatever the DataType says: a variable set only through TVARIA_LET_INT
// still gives 0.0 here.
double TVARIA_GET_DBLE(int32_t nr) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_DBLE");
  return v != nullptr ? v->dble : 0.0;
}

float TVARIA_GET_SNGL(int32_t nr) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_SNGL");
  return v != nullptr ? v->sngl : 0.0f;
}

int32_t TVARIA_GET_INT(int32_t nr) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_INT");
  return v != nullptr ? v->ival : 0;
}

bool TVARIA_GET_BOOL(int32_t nr) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_BOOL");
  return v != nullptr && v->bval;
}

int32_t TVARIA_GET_TYPE(int32_t nr, TextOut text) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_TYPE");
  if (v == nullptr) return 0;
  text.assign(v->Typ.view());
  // The length comes from the stored text, not from what was placed in the output.
  return static_cast<int32_t>(v->Typ.len());
}

int32_t TVARIA_GET_DATATYPE(int32_t nr, TextOut text) {
  const TVARIA_REC* v = variable(nr, "TVARIA_GET_DATATYPE");
  if (v == nullptr) return 0;
  text.assign(v->DataType.view());
  return static_cast<int32_t>(v->DataType.len());
}

// The setters do not look at DataType, so the caller picks the one that matches; the other slots
// keep their values.
void TVARIA_LET_STRING(int32_t nr, std::string_view text) {
  if (TVARIA_REC* v = variable(nr, "TVARIA_LET_STRING")) v->text = trim_right_blanks(text);
}

void TVARIA_LET_DBLE(int32_t nr, double value) {
  if (TVARIA_REC* v = variable(nr, "TVARIA_LET_DBLE")) v->dble = value;
}

void TVARIA_LET_SNGL(int32_t nr, float value) {
  if (TVARIA_REC* v = variable(nr, "TVARIA_LET_SNGL")) v->sngl = value;
}

void TVARIA_LET_INT(int32_t nr, int32_t value) {
  if (TVARIA_REC* v = variable(nr, "TVARIA_LET_INT")) v->ival = value;
}

void TVARIA_LET_BOOL(int32_t nr, bool value) {
  if (TVARIA_REC* v = variable(nr, "TVARIA_LET_BOOL")) v->bval = value;
}

int32_t TASK_PARAM_NUMBER(std::string_view value) {
  const std::string_view v = trim_right_blanks(value);
  if (v.size() < 2 || v[0] != '%') return 0;
  int32_t n = 0;
  // "%12" gives 12, and of "%1234567" only "12345" is read. Trailing blanks are dropped, but a
  // blank before the "%" makes the value a literal.
  if (read_I(v.substr(1, std::min<size_t>(v.size() - 1, 5)), n) != EDIT_OK) return 0;
  return n;
}

TVARIA_REC* TVARIA_GETPTR(int32_t nr) {
  if (nr < 1 || nr > g_tvaria.created) return nullptr;
  return g_tvaria.TVARIA.GET(nr);
}

bool TVARIA_FIND(int32_t identifier, TVARIA_REC*& record) {
  // Cleared first, so a failed search never leaves the caller with an earlier pointer. With
  // duplicate identifiers the lowest number wins.
  record = nullptr;
  for (int32_t i = 1; i <= g_tvaria.created; ++i) {
    TVARIA_REC* v = g_tvaria.TVARIA.GET(i);
    if (v != nullptr && v->identifier == identifier) {
      record = v;
      return true;
    }
  }
  return false;
}

void TVARIA_FREE() {
  g_tvaria.TVARIA.FREE();
}

std::string_view TVARIA_VERSION() { return "1.0"; }

}  // namespace qx
