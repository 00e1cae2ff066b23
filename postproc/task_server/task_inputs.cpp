#include "postproc/task_server/task_inputs.h"

#include <algorithm>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/text_replace.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"

namespace qx {

namespace {

enum class ListType { none, STRING, DBLE, SNGL, INT, BOOL };

ListType list_type(std::string_view data_type) {
  const std::string_view t = trim_right_blanks(data_type);
  if (t == "STRING") return ListType::STRING;
  if (t == "DBLE") return ListType::DBLE;
  if (t == "SNGL") return ListType::SNGL;
  if (t == "INT") return ListType::INT;
  if (t == "BOOL") return ListType::BOOL;
  return ListType::none;
}

bool has_list(const TVARIA_REC& v) {
  const std::string_view typ = v.Typ.view();
  return typ == "INPUT" || typ == "OUTPUT";
}

// One converted value line.
struct ListValue {
  std::string_view text;
  double dble = 0.0;
  float sngl = 0.0f;
  int32_t ival = 0;
  bool bval = false;
};

// Converts a value line by its data type; false when it cannot be read. A real
// or integer field is as wide as the line without its trailing blanks, so an
// empty line is a field of width 0 and cannot be read either.
bool convert_value(std::string_view line, ListType type, ListValue& v) {
  const std::string_view field = trim_right_blanks(line);
  switch (type) {
    case ListType::STRING: v.text = field; return true;
    case ListType::DBLE: return !field.empty() && read_F(field, 0, v.dble) == EDIT_OK;
    case ListType::SNGL: return !field.empty() && read_F(field, 0, v.sngl) == EDIT_OK;
    case ListType::INT: return !field.empty() && read_I(field, v.ival) == EDIT_OK;
    case ListType::BOOL: {
      int32_t digit = 0;
      if (read_I(field.empty() ? std::string_view(" ") : field.substr(0, 1), digit) != EDIT_OK) return false;
      v.bval = digit != 0;
      return true;
    }
    case ListType::none: break;
  }
  return false;
}

// The list of the type: sized to hold `count` entries (none below 1).
void size_list(TINPUT_REC& r, ListType type, int32_t count) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  switch (type) {
    case ListType::STRING: r.PTRSTR.assign(n, Text512()); break;
    case ListType::DBLE: r.PTRDBLE.assign(n, 0.0); break;
    case ListType::SNGL: r.PTRSNGL.assign(n, 0.0f); break;
    case ListType::INT: r.PTRINT.assign(n, 0); break;
    case ListType::BOOL: r.PTRBOOL.assign(n, false); break;
    case ListType::none: break;
  }
}

size_t list_size(const TINPUT_REC& r, ListType type) {
  switch (type) {
    case ListType::STRING: return r.PTRSTR.size();
    case ListType::DBLE: return r.PTRDBLE.size();
    case ListType::SNGL: return r.PTRSNGL.size();
    case ListType::INT: return r.PTRINT.size();
    case ListType::BOOL: return r.PTRBOOL.size();
    case ListType::none: break;
  }
  return 0;
}

void store_value(TINPUT_REC& r, ListType type, size_t k, const ListValue& v) {
  switch (type) {
    case ListType::STRING: r.PTRSTR[k] = v.text; break;
    case ListType::DBLE: r.PTRDBLE[k] = v.dble; break;
    case ListType::SNGL: r.PTRSNGL[k] = v.sngl; break;
    case ListType::INT: r.PTRINT[k] = v.ival; break;
    case ListType::BOOL: r.PTRBOOL[k] = v.bval; break;
    case ListType::none: break;
  }
}

std::string file_piece(std::string_view file) {
  return "Fehler in Datei \"" + std::string(trim_right_blanks(file)) + "\" - ";
}

// "Fehler in Datei "<file>" -Dateiende/Fehler beim Lesenbei Einlesen des
// Inputs für[    n]".
std::string read_failure(std::string_view file, int32_t n) {
  std::string number = "[";
  put_I(number, n, 5);
  return task_msg({file_piece(file), "Dateiende/Fehler beim Lesen ", "bei Einlesen des Inputs f\xFC" "r ", number,
                   "]"});
}

// Positions the unit on the line after the Name line of section [n]; `found`
// tells whether that line was found (a missing section leaves the unit at the
// end of the file, a section without Name after the next section's heading).
// False after the message when the look-up itself fails.
bool position_at_values(int32_t unit, std::string_view file, int32_t n, bool& found) {
  Text512 section;
  STR_NAME_NUMBER("", n, section);
  Text512 value;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section.view(), "Name", " ", value, status);
  if (status < 0) {
    task_log_error(task_msg({file_piece(file), section.str() + ": ", "Attribut \"", "Name",
                             " kann nicht gelesen werden!"}));
    return false;
  }
  const size_t pos = unit_line_pos(unit);
  found = pos > 0 && unit_line(unit, pos - 1).starts_with("Name=");
  return true;
}

// The next value line (lines beginning with "#" skipped), cut to 512
// characters; false at the end of the file.
bool next_value_line(int32_t unit, std::string_view& line) {
  while (unit_read_line_view(unit, line)) {
    if (line.size() > TASK_LINE_LENGTH) line = line.substr(0, TASK_LINE_LENGTH);
    if (line.empty() || line[0] != '#') return true;
  }
  return false;
}

}  // namespace

bool TINPUT_READ(int32_t unit, std::string_view file, int32_t count) {
  const int32_t c = tvaria_state().created;
  for (int32_t n = 1; n <= c; ++n) {
    TINPUT_REC* r = TINPUT_GETPTR(n);
    const TVARIA_REC* v = TVARIA_GETPTR(n);
    if (r == nullptr || v == nullptr) continue;
    r->Count = count;
    if (!has_list(*v)) continue;
    // Every value needs a line of its own.
    if (count > static_cast<int64_t>(unit_line_count(unit))) {
      task_log_error(read_failure(file, n));
      return false;
    }
    try {
      size_list(*r, list_type(v->DataType.view()), count);
    } catch (const std::bad_alloc&) {
      task_log_error(task_msg_number("ID: XXX - \"DataType\" konnte nicht allokiert werden!", n));
      return false;
    }
    if (!TINPUT_READ_LIST(*r, unit, file, n, v->DataType.view())) return false;
  }
  return true;
}

bool TINPUT_READ_LIST(TINPUT_REC& record, int32_t unit, std::string_view file, int32_t n,
                      std::string_view data_type) {
  bool found = false;
  if (!position_at_values(unit, file, n, found)) return false;
  if (record.Count < 1) return true;
  const ListType type = list_type(data_type);
  const size_t count = static_cast<size_t>(record.Count);
  if (!found || list_size(record, type) < count) {
    task_log_error(read_failure(file, n));
    return false;
  }
  std::string_view line;
  for (size_t k = 0; k < count; ++k) {
    ListValue v;
    if (!next_value_line(unit, line) || !convert_value(line, type, v)) {
      task_log_error(read_failure(file, n));
      return false;
    }
    store_value(record, type, k, v);
  }
  return true;
}

bool TVARIA_SET_INPUT(int32_t i) {
  const int32_t c = tvaria_state().created;
  Text512 text;
  for (int32_t n = 1; n <= c; ++n) {
    const TVARIA_REC* v = TVARIA_GETPTR(n);
    if (v == nullptr || !has_list(*v)) continue;
    const std::string_view data_type = v->DataType.view();
    text.clear();
    double dble = 0.0;
    float sngl = 0.0f;
    int32_t ival = 0;
    bool bval = false;
    TINPUT_GET_VALUE(n, i, data_type, text, dble, sngl, ival, bval);
    switch (list_type(data_type)) {
      case ListType::STRING: TVARIA_LET_STRING(n, text.view()); break;
      case ListType::DBLE: TVARIA_LET_DBLE(n, dble); break;
      case ListType::SNGL: TVARIA_LET_SNGL(n, sngl); break;
      case ListType::INT: TVARIA_LET_INT(n, ival); break;
      case ListType::BOOL: TVARIA_LET_BOOL(n, bval); break;
      case ListType::none: break;
    }
  }
  return true;
}

TINPUT_REC* TINPUT_GETPTR(int32_t n) {
  TaskVariablesState& s = tvaria_state();
  if (n < 1 || n > s.created) return nullptr;
  return s.TINPUT.GET(n);
}

int32_t TINPUT_GET_VALUE(int32_t n, int32_t i, std::string_view data_type, TextOut text, double& dble,
                         float& sngl, int32_t& ival, bool& bval) {
  const TINPUT_REC* r = TINPUT_GETPTR(n);
  const ListType type = list_type(data_type);
  if (r == nullptr || i < 1 || i > r->Count || static_cast<size_t>(i) > list_size(*r, type)) return 0;
  const size_t k = static_cast<size_t>(i - 1);
  switch (type) {
    case ListType::STRING:
      text.assign(r->PTRSTR[k].view());
      return static_cast<int32_t>(r->PTRSTR[k].len());
    case ListType::DBLE: dble = r->PTRDBLE[k]; break;
    case ListType::SNGL: sngl = r->PTRSNGL[k]; break;
    case ListType::INT: ival = r->PTRINT[k]; break;
    case ListType::BOOL: bval = r->PTRBOOL[k]; break;
    case ListType::none: break;
  }
  return 0;
}

int32_t TINPUT_READ_VALUE(int32_t unit, std::string_view file, int32_t n, int32_t i,
                          std::string_view data_type, TextOut text, double& dble, float& sngl, int32_t& ival,
                          bool& bval) {
  bool found = false;
  if (!position_at_values(unit, file, n, found)) return -1;
  const auto failed = [&] {
    task_log_error(read_failure(file, n));
    return -1;
  };
  if (!found || i < 1) return failed();
  std::string_view line;
  for (int32_t k = 1; k <= i; ++k)
    if (!next_value_line(unit, line)) return failed();
  ListValue v;
  const ListType type = list_type(data_type);
  if (!convert_value(line, type, v)) return failed();
  switch (type) {
    case ListType::STRING: text.assign(v.text); break;
    case ListType::DBLE: dble = v.dble; break;
    case ListType::SNGL: sngl = v.sngl; break;
    case ListType::INT: ival = v.ival; break;
    case ListType::BOOL: bval = v.bval; break;
    case ListType::none: break;
  }
  return static_cast<int32_t>(text.len());
}

}  // namespace qx
