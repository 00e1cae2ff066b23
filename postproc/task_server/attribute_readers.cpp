#include "postproc/task_server/attribute_readers.h"

#include <algorithm>
#include <limits>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_variables.h"

namespace qx {

namespace {

constexpr size_t kNumberField = 100;

// Whether the last reader found its key (or a list's Count) absent or empty.
bool g_last_absent = false;
constexpr size_t kRowNumberText = 50;

// The number field of a text: its first 100 characters, up to a comma.
std::string_view number_field(std::string_view text) {
  text = text.substr(0, std::min(text.size(), kNumberField));
  const size_t comma = text.find(',');
  return comma == std::string_view::npos ? text : text.substr(0, comma);
}

std::string variable_message(std::string_view section, std::string_view key) {
  return std::string(trim_right_blanks(section)) + ":" + "Attribut <" + std::string(trim_right_blanks(key)) +
         "> darf nicht als Variable" + " gesetzt sein!";
}

std::string format_message(std::string_view key) {
  return "Falsches Format bei \"" + std::string(trim_right_blanks(key));
}

// Steps common to every reader: the look-up, the absent attribute and the
// variable reference. A positive result with `plain` set leaves the
// conversion of `text` to the caller.
int32_t look_up(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                std::string_view default_text, std::string_view not_read, std::string_view not_found,
                bool forbidden, int32_t& variable, Text512& text, bool& plain) {
  plain = false;
  g_last_absent = false;
  int32_t status = 0;
  INI_GET_STRING(unit, file, section, key, default_text, text, status);
  if (status < 0) {
    task_log_error(trim_right_blanks(not_read));
    return FILE_RC_LOOKUP_FAILED;
  }
  const int32_t length = static_cast<int32_t>(text.len());
  if (length == 0) {
    task_log_warning(trim_right_blanks(not_found));
    g_last_absent = true;
    return 0;
  }
  const int32_t n = TASK_PARAM_NUMBER(text.view());
  if (n >= 1) {
    if (forbidden) {
      task_log_error(variable_message(section, key));
      return -1;
    }
    variable = n;
    return length;
  }
  plain = true;
  return length;
}

// A numeric reader: the common steps, then the conversion.
template <class T, class Convert>
int32_t numeric_reader(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                       std::string_view default_text, std::string_view not_read, std::string_view not_found,
                       int32_t& variable, T& value, std::optional<bool> forbidden, Convert convert) {
  Text512 text;
  bool plain = false;
  const int32_t r = look_up(unit, section, key, file, default_text, not_read, not_found,
                            forbidden.value_or(false), variable, text, plain);
  if (r <= 0 || !plain) return r;
  if (!convert(text.view(), value)) {
    task_log_error(format_message(key));
    return 0;
  }
  return r;
}

int32_t string_reader(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                      std::string_view default_text, std::string_view not_read, std::string_view not_found,
                      int32_t& variable, TextOut value, bool forbidden) {
  Text512 text;
  bool plain = false;
  const int32_t r = look_up(unit, section, key, file, default_text, not_read, not_found, forbidden, variable,
                            text, plain);
  if (r > 0 && plain) value.assign(text.view());
  return r;
}

// The rows of an array attribute: the row section's Count and the rows after
// it, each cut to `width` characters. The result as the array readers give it;
// `rows` holds the texts when it is positive.
int32_t read_rows(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                  std::string_view default_text, std::string_view not_read, std::string_view not_found,
                  int32_t max, int32_t& count, size_t room, size_t width, std::vector<std::string>& rows) {
  Text512 text;
  int32_t unused = 0;
  if (TASK_GETATTR_STRING_NOVAR(unit, section, key, file, default_text, not_read, not_found, unused, text, true) <= 0)
    return -1;
  const std::string_view sec = trim_right_blanks(section);
  const std::string_view k = trim_right_blanks(key);
  const std::string_view ref = text.view();
  if (ref.empty() || ref[0] != '{') {
    task_log_error("In section " + std::string(sec) + " and attribute " + std::string(k) +
                   " is an entry as section required!");
    return -1;
  }
  const std::string_view row_section = ref.size() >= 2 ? ref.substr(1, ref.size() - 2) : std::string_view();

  Text512 count_text;
  int32_t status = 0;
  INI_GET_STRING(unit, file, row_section, "Count", default_text, count_text, status);
  if (status < 0) {
    task_log_error(trim_right_blanks(not_read));
    return 0;
  }
  if (count_text.len() == 0) {
    task_log_warning(trim_right_blanks(not_found));
    g_last_absent = true;
    return 0;
  }
  if (TASK_PARAM_NUMBER(count_text.view()) >= 1) {
    task_log_error(variable_message(row_section, "Count"));
    return 0;
  }
  int32_t n = 0;
  if (!attr_read_int(count_text.view(), n)) {
    task_log_error(format_message("Count"));
    return 0;
  }
  count = n;
  // The caller's array bounds the rows as its maximum does.
  if (n > max || n > static_cast<int64_t>(room)) {
    std::string m = "In section " + std::string(sec) + ":" + " attribute <" + std::string(k) +
                    "> is the number too high!" + " Maximal possible are:";
    put_I(m, max, 5);
    task_log_error(m);
    return -1;
  }
  if (n <= 0) return 0;

  rows.clear();
  std::string raw;
  while (static_cast<int32_t>(rows.size()) < n) {
    if (!unit_read_line(unit, raw)) {
      task_log_error("In section " + std::string(sec) + ":" + " Error while reading" + " rows for:" + " " +
                     std::string(k));
      return -1;
    }
    if (raw.size() > TASK_LINE_LENGTH) raw.resize(TASK_LINE_LENGTH);
    const std::string_view row = trim_right_blanks(raw);
    if (row.empty() || row[0] == '*' || row[0] == '#') continue;
    rows.emplace_back(row.substr(0, std::min(row.size(), width)));
  }
  return n;
}

// Converts the rows into the elements; the first row that does not convert
// ends the reader.
template <class T, class Convert>
int32_t convert_rows(std::string_view section, std::string_view key, const std::vector<std::string>& rows,
                     std::span<T> values, Convert convert) {
  for (size_t i = 0; i < rows.size(); ++i) {
    if (!convert(rows[i], values[i])) {
      task_log_error(std::string(trim_right_blanks(section)) + ":" + " Fehler beim Lesen" + " der Zeilen fuer:" +
                     " " + std::string(trim_right_blanks(key)));
      return -1;
    }
  }
  return static_cast<int32_t>(rows.size());
}

template <class T, class Convert>
int32_t numeric_array(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                      std::string_view default_text, std::string_view not_read, std::string_view not_found,
                      int32_t max, int32_t& count, std::span<T> values, Convert convert) {
  std::vector<std::string> rows;
  const int32_t n = read_rows(unit, section, key, file, default_text, not_read, not_found, max, count,
                              values.size(), kRowNumberText, rows);
  if (n <= 0) return n;
  return convert_rows(section, key, rows, values, convert);
}

}  // namespace

bool attr_last_absent() { return g_last_absent; }

bool attr_read_real(std::string_view text, double& value) {
  return read_F(number_field(text), 0, value) == EDIT_OK;
}

bool attr_read_real(std::string_view text, float& value) {
  return read_F(number_field(text), 0, value) == EDIT_OK;
}

bool attr_read_int(std::string_view text, int32_t& value) { return read_I(number_field(text), value) == EDIT_OK; }

bool attr_read_bool(std::string_view text, bool& value) {
  const std::string_view t = trim_right_blanks(text);
  if (t == "TRUE" || t == "true" || t == "WAHR" || t == "wahr" || t == "1") {
    value = true;
    return true;
  }
  int32_t n = 0;
  if (!attr_read_int(t, n)) return false;
  value = n > 0;
  return true;
}

Text512 TASK_MSG_NOTREAD(std::string_view section, std::string_view key) {
  return Text512("In section " + std::string(trim_right_blanks(section)) + ":" + " Attribute <" +
                 std::string(trim_right_blanks(key)) + "> could not be read!");
}

Text512 TASK_MSG_NOTFOUND(std::string_view section, std::string_view key) {
  return Text512("In section " + std::string(trim_right_blanks(section)) + ":" + "Attribute <" +
                 std::string(trim_right_blanks(key)) + "> could not be found.");
}

int32_t TASK_GETATTR_DBLE(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, double& value, std::optional<bool> forbidden) {
  return numeric_reader(unit, section, key, file, default_text, not_read, not_found, variable, value, forbidden,
                        [](std::string_view t, double& v) { return attr_read_real(t, v); });
}

int32_t TASK_GETATTR_SNGL(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, float& value, std::optional<bool> forbidden) {
  return numeric_reader(unit, section, key, file, default_text, not_read, not_found, variable, value, forbidden,
                        [](std::string_view t, float& v) { return attr_read_real(t, v); });
}

int32_t TASK_GETATTR_INT(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                         std::string_view default_text, std::string_view not_read, std::string_view not_found,
                         int32_t& variable, int32_t& value, std::optional<bool> forbidden) {
  return numeric_reader(unit, section, key, file, default_text, not_read, not_found, variable, value, forbidden,
                        [](std::string_view t, int32_t& v) { return attr_read_int(t, v); });
}

int32_t TASK_GETATTR_INT2(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, int16_t& value, std::optional<bool> forbidden) {
  return numeric_reader(unit, section, key, file, default_text, not_read, not_found, variable, value, forbidden,
                        [](std::string_view t, int16_t& v) {
                          int32_t n = 0;
                          if (!attr_read_int(t, n) || n < std::numeric_limits<int16_t>::min() ||
                              n > std::numeric_limits<int16_t>::max())
                            return false;
                          v = static_cast<int16_t>(n);
                          return true;
                        });
}

int32_t TASK_GETATTR_BOOL(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t& variable, bool& value, std::optional<bool> forbidden) {
  return numeric_reader(unit, section, key, file, default_text, not_read, not_found, variable, value, forbidden,
                        [](std::string_view t, bool& v) {
                          v = false;
                          return attr_read_bool(t, v);
                        });
}

int32_t TASK_GETATTR_STRING(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                            std::string_view default_text, std::string_view not_read, std::string_view not_found,
                            int32_t& variable, TextOut value, std::optional<bool> forbidden) {
  return string_reader(unit, section, key, file, default_text, not_read, not_found, variable, value,
                       forbidden.value_or(false));
}

int32_t TASK_GETATTR_STRING_NOVAR(int32_t unit, std::string_view section, std::string_view key,
                                  std::string_view file, std::string_view default_text, std::string_view not_read,
                                  std::string_view not_found, int32_t& variable, TextOut value,
                                  std::optional<bool> forbidden) {
  return string_reader(unit, section, key, file, default_text, not_read, not_found, variable, value,
                       forbidden.has_value());
}

int32_t TASK_GETATTR_R4ARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                           std::string_view default_text, std::string_view not_read, std::string_view not_found,
                           int32_t max, int32_t& count, std::span<float> values) {
  return numeric_array(unit, section, key, file, default_text, not_read, not_found, max, count, values,
                       [](std::string_view t, float& v) { return attr_read_real(t, v); });
}

int32_t TASK_GETATTR_R8ARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                           std::string_view default_text, std::string_view not_read, std::string_view not_found,
                           int32_t max, int32_t& count, std::span<double> values) {
  return numeric_array(unit, section, key, file, default_text, not_read, not_found, max, count, values,
                       [](std::string_view t, double& v) { return attr_read_real(t, v); });
}

int32_t TASK_GETATTR_I4ARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                           std::string_view default_text, std::string_view not_read, std::string_view not_found,
                           int32_t max, int32_t& count, std::span<int32_t> values) {
  return numeric_array(unit, section, key, file, default_text, not_read, not_found, max, count, values,
                       [](std::string_view t, int32_t& v) { return attr_read_int(t, v); });
}

int32_t TASK_GETATTR_CARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t max, int32_t& count, TextArrayOut values) {
  std::vector<std::string> rows;
  const int32_t n = read_rows(unit, section, key, file, default_text, not_read, not_found, max, count,
                              values.size(), values.element_length(), rows);
  if (n <= 0) return n;
  for (size_t i = 0; i < rows.size(); ++i) values.at(i).assign(rows[i]);
  return n;
}

int32_t TASK_GETATTR_BARR(int32_t unit, std::string_view section, std::string_view key, std::string_view file,
                          std::string_view default_text, std::string_view not_read, std::string_view not_found,
                          int32_t max, int32_t& count, std::span<bool> values) {
  std::vector<std::string> rows;
  const int32_t n = read_rows(unit, section, key, file, default_text, not_read, not_found, max, count,
                              values.size(), kRowNumberText, rows);
  if (n <= 0) return n;
  std::fill(values.begin(), values.begin() + n, false);
  return convert_rows(section, key, rows, values, [](std::string_view t, bool& v) { return attr_read_bool(t, v); });
}

}  // namespace qx
