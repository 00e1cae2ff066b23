#include "network/system_state_file.h"

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/messages.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"

namespace qx {

namespace {

constexpr int32_t MSG_STATE_LINE_WRITE = 9001;
constexpr int32_t MSG_STATE_HEADER_READ = 9003;
constexpr int32_t MSG_STATE_END_OF_FILE = 9005;
constexpr int32_t MSG_STATE_VERSION = 9006;
constexpr int32_t STATE_OPEN_FAILED = -107;

StateFileState g_state_file;

// Reports a message and sets the error status; false for the caller.
bool fault(int32_t number, std::string_view text1, std::string_view text2) {
  MSG_ERROR(number, text1, text2, 0);
  g_state_file.error = true;
  return false;
}

bool fault3(int32_t number, std::string_view text1, std::string_view text2, std::string_view text3) {
  MSG_ERROR(number, text1, text2, 0, text3);
  g_state_file.error = true;
  return false;
}

// Writes the line being built; a write error reports 9001.
bool write_built_line(std::string_view key, std::string_view name) {
  if (unit_write_line(g_state_file.unit, g_state_file.line) != UnitError::None)
    return fault(MSG_STATE_LINE_WRITE, name, key);
  return true;
}

// The next line of the file, or the fault of its absence: 9005 at the end of
// the file, 9002 when the unit cannot be read.
bool read_next_line(std::string_view key, std::string_view name, std::string_view& line) {
  if (unit_read_line_view(g_state_file.unit, line)) return true;
  if (unit_is_connected(g_state_file.unit)) return fault(MSG_STATE_END_OF_FILE, key, name);
  return fault(MSG_STATE_LINE_READ, name, key);
}

// The start (1-based column) of the field of value k of a value line.
constexpr size_t field_column(size_t k) { return STATE_NAME_WIDTH + 2 + (STATE_FIELD_WIDTH + 1) * k; }

// A name too long for its field is never cut.
bool name_fits(std::string_view name) { return trim_right_blanks(name).size() <= STATE_NAME_WIDTH; }

// The fields of one value line, written or read: `put` appends value k's
// field, `take` reads value k from its field (false on a bad field).
template <class Put, class Take>
bool value_line(std::string_view key, std::string_view name, size_t n, Put put, Take take) {
  StateFileState& s = g_state_file;
  if (s.writing) {
    if (!name_fits(name)) return fault(MSG_STATE_LINE_WRITE, name, key);
    s.line.clear();
    put_A(s.line, name, static_cast<int>(STATE_NAME_WIDTH));
    for (size_t k = 0; k < n; ++k) {
      s.line += ' ';
      put(s.line, k);
    }
    return write_built_line(key, name);
  }
  if (!s.reading) return true;
  if (!name_fits(name)) return fault(MSG_STATE_LINE_READ, name, key);
  std::string_view line;
  if (!read_next_line(key, name, line)) return false;
  bool fields_ok = true;
  for (size_t k = 0; k < n; ++k)
    fields_ok = take(field_at(line, field_column(k), STATE_FIELD_WIDTH), k) && fields_ok;
  if (!fields_ok) return fault(MSG_STATE_LINE_READ, name, key);
  if (trim_right_blanks(field_at(line, 1, STATE_NAME_WIDTH)) != trim_right_blanks(name) ||
      (line.size() > STATE_NAME_WIDTH && line[STATE_NAME_WIDTH] != ' '))
    return fault(MSG_STATE_LINE_READ, name, key);
  return true;
}

template <class Real>
bool real_line(std::string_view key, std::string_view name, std::span<Real> values) {
  return value_line(
      key, name, values.size(), [&](std::string& out, size_t k) { state_put_real(out, static_cast<double>(values[k])); },
      [&](std::string_view field, size_t k) { return read_F(field, 13, values[k]) == EDIT_OK; });
}

template <class Real>
bool real_lines_2d(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<Real> values) {
  if (n1 < 0 || n2 < 0 || static_cast<size_t>(n1) * static_cast<size_t>(n2) > values.size())
    return fault(g_state_file.reading ? MSG_STATE_LINE_READ : MSG_STATE_LINE_WRITE, name, key);
  bool ok = true;
  for (int32_t j = 0; j < n2; ++j)
    ok = real_line(key, name, values.subspan(static_cast<size_t>(j) * static_cast<size_t>(n1), static_cast<size_t>(n1))) &&
         ok;
  return ok;
}

// A head line: written as open + trimmed key + close; read into the key text
// without the enclosing characters.
bool head_line(std::string_view key, FixedText<17>& ckng, char open, char close) {
  StateFileState& s = g_state_file;
  if (s.writing) {
    ckng.clear();
    s.line.clear();
    s.line += open;
    s.line += trim_right_blanks(key);
    s.line += close;
    return write_built_line(key, "");
  }
  if (!s.reading) return true;
  std::string_view line;
  if (!read_next_line(key, ckng.view(), line)) return false;
  std::string_view t = trim_right_blanks(line);
  if (!t.empty() && t.front() == open) {
    t = t.size() >= 2 ? t.substr(1, t.size() - 2) : std::string_view();
  } else if (!t.empty() && t.back() == close) {
    t.remove_suffix(1);
  }
  ckng = t;
  return true;
}

}  // namespace

StateFileState& state_file_state() { return g_state_file; }

void state_file_reset() { g_state_file = StateFileState{}; }

void STATE_MODE_READ() {
  g_state_file.reading = true;
  g_state_file.writing = false;
}

void STATE_MODE_WRITE() {
  g_state_file.writing = true;
  g_state_file.reading = false;
}

bool STATE_IS_READING() { return g_state_file.reading; }
bool STATE_IS_WRITING() { return g_state_file.writing; }
bool STATE_ERROR() { return g_state_file.error; }

int32_t STATE_OPEN(int32_t unit, std::string_view name, int32_t mode) {
  StateFileState& s = g_state_file;
  s.unit = unit;
  s.mode = mode;
  const std::string_view file = trim_right_blanks(name);
  UnitSpec props;
  if (mode == 1) {
    if (!unit_file_exists(file)) return STATE_OPEN_FAILED;
    props.status = UnitStatus::Old;
    props.action = UnitAction::Read;
  } else {
    if (mode == 3) FILE_DELETE(file);
    props = unit_spec_write();
  }
  if (unit_connect(unit, file, props) != UnitError::None) return STATE_OPEN_FAILED;
  if (mode == 1) s.read_name = file;
  return unit_is_connected(unit) ? 1 : STATE_OPEN_FAILED;
}

bool STATE_WRITE_HEADER(std::string_view stamp, std::string_view base_name, std::string_view date16) {
  const int32_t unit = g_state_file.unit;
  const std::string base(trim_right_blanks(base_name));
  const std::string lines[] = {"*ABZ " + std::string(trim_right_blanks(stamp.substr(0, 16))),
                               "*" + base,
                               "[SETTINGS]",
                               "Version=" + std::string(STATE_FILE_VERSION),
                               "DATE=" + std::string(trim_right_blanks(date16.substr(0, 16))),
                               "[MODULES]"};
  for (const std::string& l : lines)
    if (unit_write_line(unit, l) != UnitError::None) return fault(MSG_STATE_HEADER_WRITE, base, "");
  return true;
}

bool STATE_KEY_INT(std::string_view key, int32_t value) {
  StateFileState& s = g_state_file;
  s.line.assign(trim_right_blanks(key));
  s.line += '=';
  put_I(s.line, value, 10);
  return write_built_line(key, "");
}

bool STATE_KEY_TEXT(std::string_view key, std::string_view text) {
  StateFileState& s = g_state_file;
  s.line.assign(trim_right_blanks(key));
  s.line += '=';
  s.line += trim_right_blanks(text);
  return write_built_line(key, "");
}

bool STATE_READ_HEADER(std::string_view file_name) {
  StateFileState& s = g_state_file;
  const std::string_view name = trim_right_blanks(file_name);
  Text512 version;
  int32_t status = 0;
  INI_GET_STRING(s.unit, "", "SETTINGS", "Version", "", version, status);
  if (status < 0) return fault(MSG_STATE_HEADER_READ, name, "");
  const std::string_view found = version.full().substr(0, 3);
  if (found != STATE_FILE_VERSION) return fault3(MSG_STATE_VERSION, name, found, STATE_FILE_VERSION);
  const int32_t count = INI_GET_INT(s.unit, "", "MODULES", "Count", 0, status);
  if (status < 0 || count < 1 || count > STATE_MODULES_MAX) return fault(MSG_STATE_HEADER_READ, name, "");
  s.modules.assign(static_cast<size_t>(count), FixedText<17>{});
  for (FixedText<17>& m : s.modules) {
    std::string_view line;
    if (unit_read_line_view(s.unit, line)) {
      m = line;
    } else if (!unit_is_connected(s.unit)) {
      return fault(MSG_STATE_HEADER_READ, name, "");
    }
  }
  return true;
}

bool STATE_TEXT(std::string_view key, std::string_view text) {
  StateFileState& s = g_state_file;
  if (!s.writing) return true;
  s.line.assign(text);
  return write_built_line(key, "");
}

bool STATE_BLOCK(std::string_view key, FixedText<17>& ckng) { return head_line(key, ckng, '[', ']'); }

bool STATE_SUBBLOCK(std::string_view key, FixedText<17>& ckng) { return head_line(key, ckng, '{', '}'); }

bool STATE_R8(std::string_view key, std::string_view name, double& x) {
  return real_line(key, name, std::span<double>(&x, 1));
}

bool STATE_R4(std::string_view key, std::string_view name, float& x) {
  return real_line(key, name, std::span<float>(&x, 1));
}

bool STATE_R8ARR(std::string_view key, std::string_view name, std::span<double> values) {
  return real_line(key, name, values);
}

bool STATE_R4ARR(std::string_view key, std::string_view name, std::span<float> values) {
  return real_line(key, name, values);
}

bool STATE_LARR(std::string_view key, std::string_view name, std::span<bool> values) {
  return value_line(
      key, name, values.size(),
      [&](std::string& out, size_t k) {
        put_X(out, static_cast<int>(STATE_FIELD_WIDTH) - 1);
        out += values[k] ? 'T' : 'F';
      },
      [&](std::string_view field, size_t k) {
        // A logical field: blanks, an optional point, then T or F; a blank
        // field (beyond a short line) is false.
        size_t i = 0;
        while (i < field.size() && field[i] == ' ') ++i;
        if (i < field.size() && field[i] == '.') ++i;
        if (i >= field.size()) {
          values[k] = false;
          return true;
        }
        const char c = field[i];
        if (c == 'T' || c == 't')
          values[k] = true;
        else if (c == 'F' || c == 'f')
          values[k] = false;
        else
          return false;
        return true;
      });
}

bool STATE_R8ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<double> values) {
  return real_lines_2d(key, name, n1, n2, values);
}

bool STATE_R4ARR2D(std::string_view key, std::string_view name, int32_t n1, int32_t n2, std::span<float> values) {
  return real_lines_2d(key, name, n1, n2, values);
}

void state_put_real(std::string& out, double value) {
  put_ES(out, value, static_cast<int>(STATE_FIELD_WIDTH), 13);
}

}  // namespace qx
