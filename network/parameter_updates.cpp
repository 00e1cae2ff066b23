#include "network/parameter_updates.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <new>
#include <optional>

#include "core/catalogue_lookups.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/message_numbers.h"
#include "core/messages.h"
#include "core/numeric.h"
#include "core/object_container.h"
#include "core/settings_file.h"
#include "core/tag_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/element_parameters.h"
#include "network/module_objects.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The error values of the numeric types.
constexpr int32_t ERROR_INT = -9999;
constexpr double ERROR_REAL = -9999.999;

struct ParameterUpdateState {
  int32_t variation = 0;
  bool active = false;
  std::string version;
  std::string path;
  int32_t unit_base = UPD_INPUT_UNIT_BASE;
  ObjectContainer<UPD_DEF> UPDCONT;
  int32_t in_use = 0;
  std::vector<double> UPD_R8ARR;
  // A numbered error was written while the values of the update being
  // applied were read; that update then hands nothing over.
  bool value_error = false;
  // The update file's lines and the index of its CountAttributes line.
  int32_t file_unit = 0;
  size_t count_line = 0;
};

ParameterUpdateState g_updates;  // the module's one state, reached through st()

ParameterUpdateState& st() { return g_updates; }

std::string_view trim(std::string_view s) {
  size_t b = 0;
  while (b < s.size() && (s[b] == ' ' || s[b] == '\t')) ++b;
  size_t e = s.size();
  while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t' || s[e - 1] == '\r')) --e;
  return s.substr(b, e - b);
}

bool iequal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool comment_or_blank(std::string_view line) {
  const std::string_view t = trim(line);
  return t.empty() || t.front() == '*' || t.front() == '#';
}

// A numbered error of the update reading or applying.
void upd_error(int32_t number, std::string_view t1, std::string_view t2, int32_t ival) {
  MSG_ERROR(number, t1, t2, ival);
  st().value_error = true;
}

// An integer read from the first five characters of the item, blanks
// ignored; a blank field reads as 0.
bool read_i5(std::string_view item, int32_t& out) {
  std::string digits;
  for (char c : item.substr(0, std::min<size_t>(5, item.size())))
    if (c != ' ') digits += c;
  if (digits.empty()) {
    out = 0;
    return true;
  }
  size_t k = (digits[0] == '+' || digits[0] == '-') ? 1 : 0;
  if (k == digits.size()) return false;
  for (size_t i = k; i < digits.size(); ++i)
    if (digits[i] < '0' || digits[i] > '9') return false;
  out = static_cast<int32_t>(std::strtol(digits.c_str(), nullptr, 10));
  return true;
}

// The items between ";" (every ";" starts a new item).
std::vector<std::string_view> split_items(std::string_view line) {
  std::vector<std::string_view> items;
  size_t from = 0;
  for (;;) {
    const size_t c = line.find(';', from);
    items.push_back(line.substr(from, c == std::string_view::npos ? std::string_view::npos : c - from));
    if (c == std::string_view::npos) break;
    from = c + 1;
  }
  return items;
}

// Free-format items: separated by commas, blanks or tabs.
std::vector<std::string_view> free_items(std::string_view line) {
  std::vector<std::string_view> items;
  size_t i = 0;
  auto sep = [](char c) { return c == ',' || c == ' ' || c == '\t' || c == '\r'; };
  while (i < line.size()) {
    while (i < line.size() && sep(line[i])) ++i;
    const size_t b = i;
    while (i < line.size() && !sep(line[i])) ++i;
    if (i > b) items.push_back(line.substr(b, i - b));
  }
  return items;
}

// Tab-separated items, runs of tabs counting as one.
std::vector<std::string_view> tab_items(std::string_view line) {
  std::vector<std::string_view> items;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t b = i;
    while (i < line.size() && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > b) items.push_back(line.substr(b, i - b));
  }
  return items;
}

bool parse_int(std::string_view t, int32_t& out) {
  const std::string s(trim(t));
  if (s.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long v = std::strtol(s.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < INT32_MIN || v > INT32_MAX) return false;
  out = static_cast<int32_t>(v);
  return true;
}

bool parse_double(std::string_view t, double& out) {
  std::string s(trim(t));
  if (s.empty()) return false;
  for (char& c : s)
    if (c == 'd' || c == 'D') c = 'e';
  char* end = nullptr;
  errno = 0;
  const double v = std::strtod(s.c_str(), &end);
  if (*end != '\0' || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// A variation number from the first five characters of a text.
bool parse_variation5(std::string_view t, int32_t& out) {
  std::string s;
  for (char c : t.substr(0, std::min<size_t>(5, t.size())))
    if (c != ' ') s += c;
  return parse_int(s, out);
}

bool bool_of(std::string_view text) {
  if (text.empty()) return false;
  const char c = text.front();
  if (c == 'J' || c == 'j' || c == 'Y' || c == 'y') return true;
  double v = 0.0;
  return parse_double(text, v) && v > 0.0;
}

enum class ValueType { INT,
                       SNGL,
                       DBLE,
                       BOOL,
                       STRING,
                       DATE,
                       NONE };

ValueType type_of(std::string_view partype) {
  const std::string_view t = trim(partype);
  if (t == "INT") return ValueType::INT;
  if (t == "SNGL") return ValueType::SNGL;
  if (t == "DBLE") return ValueType::DBLE;
  if (t == "BOOL") return ValueType::BOOL;
  if (t == "STRING") return ValueType::STRING;
  if (t == "DATE") return ValueType::DATE;
  return ValueType::NONE;
}

bool numeric(ValueType t) { return t == ValueType::INT || t == ValueType::SNGL || t == ValueType::DBLE; }

// Replaces the list of the type by one of max(count, 0) empty elements.
bool alloc_values(UPD_DEF& d, ValueType t, int32_t count) {
  const size_t n = static_cast<size_t>(std::max(count, 0));
  switch (t) {
    case ValueType::INT: d.I4VARIA.assign(n, 0); return true;
    case ValueType::SNGL: d.R4VARIA.assign(n, 0.0f); return true;
    case ValueType::DBLE: d.R8VARIA.assign(n, 0.0); return true;
    case ValueType::BOOL:
      d.BVARIA.assign(n, 0);
      d.CVARIA.assign(n, ' ');
      return true;
    case ValueType::STRING:
    case ValueType::DATE: d.STRVARIA.assign(n, UpdText16{}); return true;
    case ValueType::NONE: return false;
  }
  return false;
}

void close_input(UPD_DEF& d) {
  if (d.input_unit > 0) FILE_CLOSE(d.input_unit);
}

// The lines of the block after the current position of the unit up to the
// closing tag: the number of value lines and the longest of them.
void block_extent(int32_t unit, int32_t& lines, size_t& longest) {
  lines = 0;
  longest = 0;
  const size_t n = unit_line_count(unit);
  Text512 close;
  TAG_CLOSE("section", close);
  for (size_t i = unit_line_pos(unit); i < n; ++i) {
    const std::string_view line = unit_line(unit, i);
    if (line.find(close.view()) != std::string_view::npos) break;
    if (comment_or_blank(line)) continue;
    ++lines;
    longest = std::max(longest, trim(line).size());
  }
}

// The numeric values of one line: the variation, then up to n values.
// False when an item cannot be read in the type; `taken` holds how many
// values the line gave.
bool read_numeric_line(std::string_view line, ValueType t, int32_t n, int32_t& variation, std::vector<double>& values,
                       int32_t& taken) {
  const std::vector<std::string_view> items = free_items(line);
  if (items.empty() || !parse_int(items[0], variation)) return false;
  taken = 0;
  values.assign(static_cast<size_t>(n), 0.0);
  for (size_t k = 1; k < items.size() && taken < n; ++k) {
    double v = 0.0;
    if (t == ValueType::INT) {
      int32_t iv = 0;
      if (!parse_int(items[k], iv)) return false;
      v = iv;
    } else if (!parse_double(items[k], v)) {
      return false;
    }
    values[static_cast<size_t>(taken++)] = v;
  }
  return true;
}

void store_numeric(UPD_DEF& d, ValueType t, size_t place, double v) {
  if (t == ValueType::INT)
    d.I4VARIA[place] = static_cast<int32_t>(v);
  else if (t == ValueType::SNGL)
    d.R4VARIA[place] = static_cast<float>(v);
  else
    d.R8VARIA[place] = v;
}

// Reads the numeric values of the run's variation; false when the values
// could not be found (a message is written).
bool read_numeric(UPD_DEF& d, ValueType t, int32_t slot, int32_t& variation) {
  const int32_t v = st().variation;
  const int32_t n = d.value_count;
  std::string line;
  std::vector<double> values;
  int32_t taken = 0;
  variation = 0;
  if (!d.MultiLine) {
    for (;;) {
      if (!UPD_NEXT_VALUE_LINE(d, line)) return false;
      if (!read_numeric_line(line, t, n, variation, values, taken)) continue;
      if (taken < n) {
        // A short line holds no values to hand over.
        upd_error(MSG_UPD_VALUES, d.InputFile, "", slot);
        return false;
      }
      if (variation == v || variation <= 0) break;
    }
    for (int32_t k = 0; k < n; ++k) store_numeric(d, t, static_cast<size_t>(k), values[static_cast<size_t>(k)]);
    return true;
  }
  size_t place = 0;
  int32_t read = 0;
  while (read < n) {
    if (!UPD_NEXT_VALUE_LINE(d, line)) return false;
    if (!read_numeric_line(line, t, 1, variation, values, taken) || taken < 1) continue;
    ++read;
    if (variation == v) store_numeric(d, t, place++, values[0]);
  }
  if (place == 0) {
    // No line of the block belongs to the variation.
    upd_error(MSG_UPD_VALUES, d.InputFile, "", slot);
    return false;
  }
  return true;
}

bool read_strings(UPD_DEF& d, int32_t& last) {
  const int32_t v = st().variation;
  const int32_t n = d.value_count;
  std::string line;
  last = 0;
  if (!d.MultiLine) {
    for (;;) {
      if (!UPD_NEXT_VALUE_LINE(d, line)) return false;
      const std::vector<std::string_view> items = tab_items(line);
      int32_t variation = 0;
      if (items.empty() || !parse_variation5(items[0], variation)) continue;
      if (variation == v || variation <= 0) {
        for (int32_t k = 0; k < n && static_cast<size_t>(k) + 1 < items.size(); ++k)
          d.STRVARIA[static_cast<size_t>(k)] = items[static_cast<size_t>(k) + 1];
        last = variation;
        return true;
      }
    }
  }
  for (;;) {
    size_t place = 0;
    for (int32_t k = 0; k < n; ++k) {
      if (!UPD_NEXT_VALUE_LINE(d, line)) return false;
      const std::vector<std::string_view> items = tab_items(line);
      int32_t variation = 0;
      if (items.empty() || !parse_variation5(items[0], variation)) variation = 0;
      last = variation;
      if (variation == v && place < d.STRVARIA.size())
        d.STRVARIA[place++] = items.size() > 1 ? items[1] : std::string_view{};
    }
    if (last == v || last <= 0) return true;
  }
}

// The date of a German date text as YYYYMMDD HH:MM; false for no valid date.
bool date_of(std::string_view german, UpdText16& out) {
  FixedText<17> intern;
  DATE_GER2INTERN(trim(german), intern);
  // A text that is no date converts to the date of the error value.
  if (!DATE_CHECK(intern) || DATE_TEXT2R8(intern.full()) == DATE_ERROR_VALUE) return false;
  out = intern.full().substr(0, 14);
  return true;
}

}  // namespace

// --- Variation -------------------------------------------------------------------

void UPD_SETVARIATION(int32_t variation) {
  st().variation = variation;
  st().active = variation > 0;
}

int32_t UPD_VARIATION() { return st().variation; }
bool UPD_ISACTIVE() { return st().active; }
double UPD_VERSION() { return 1.1; }

UPD_DEF* UPD_GET(int32_t slot) {
  if (slot < 1 || slot > st().in_use) return nullptr;
  return st().UPDCONT.GET(slot);
}

int32_t UPD_COUNT() { return st().in_use; }

void UPD_FREE() {
  ParameterUpdateState& s = st();
  for (int32_t i = 1; i <= s.in_use; ++i)
    if (UPD_DEF* d = s.UPDCONT.GET(i)) close_input(*d);
  s.UPDCONT.FREE();
  s.in_use = 0;
}

std::span<const double> UPD_R8ARR() { return st().UPD_R8ARR; }

void parameter_updates_reset() {
  UPD_FREE();
  st() = ParameterUpdateState{};
}

// --- Reading -----------------------------------------------------------------------

namespace {

int32_t read_settings(int32_t unit, int32_t& count) {
  ParameterUpdateState& s = st();
  count = 0;
  int32_t status = 0;
  Text512 version;
  INI_GET_STRING(unit, "", "SETTINGS", "VERSION", "1.0", version, status);
  if (status < 0) {
    MSG_ERROR(MSG_UPD_SETTINGS, "SETTINGS", "VERSION", 0);
    return UPD_STATUS_CONTENT;
  }
  s.version = std::string(version.view().substr(0, std::min<size_t>(3, version.len())));
  const int32_t active = INI_GET_INT(unit, "", "SETTINGS", "IsActive", 0, status);
  if (status < 0) {
    MSG_ERROR(MSG_UPD_SETTINGS, "SETTINGS", "IsActive", 0);
    return UPD_STATUS_CONTENT;
  }
  s.active = active > 0;
  if (!s.active) return 1;
  count = INI_GET_INT(unit, "", "ATTRIBUTES", "CountAttributes", 0, status);
  if (status < 0) {
    MSG_ERROR(MSG_UPD_SETTINGS, "ATTRIBUTES", "CountAttributes", 0);
    return UPD_STATUS_CONTENT;
  }
  return 1;
}

// The index of the CountAttributes line of section ATTRIBUTES; false when
// there is none.
bool find_count_line(int32_t unit, size_t& index) {
  const size_t n = unit_line_count(unit);
  bool in_section = false;
  for (size_t i = 0; i < n; ++i) {
    const std::string_view t = trim(unit_line(unit, i));
    if (!t.empty() && t.front() == '[') {
      const size_t e = t.find(']');
      in_section = e != std::string_view::npos && iequal(trim(t.substr(1, e - 1)), "ATTRIBUTES");
      continue;
    }
    const size_t eq = t.find('=');
    if (in_section && eq != std::string_view::npos && iequal(trim(t.substr(0, eq)), "CountAttributes")) {
      index = i;
      return true;
    }
  }
  return false;
}

// The value lines the attribute section can hold: the lines after the
// CountAttributes line that are neither blank nor comments.
int32_t attribute_lines(int32_t unit, size_t count_line) {
  int32_t lines = 0;
  const size_t n = unit_line_count(unit);
  for (size_t i = count_line + 1; i < n; ++i)
    if (!comment_or_blank(unit_line(unit, i))) ++lines;
  return lines;
}

}  // namespace

int32_t UPD_READ_ATTRIBUTE(int32_t i) {
  ParameterUpdateState& s = st();
  UPD_DEF* d = UPD_GET(i);
  if (d == nullptr) {
    MSG_ERROR(MSG_UPD_VALUES, "CountAttributes", "", i);
    return UPD_STATUS_UNUSABLE;
  }
  const int32_t unit = s.file_unit;
  if (!find_count_line(unit, s.count_line)) {
    MSG_ERROR(MSG_UPD_SETTINGS, "ATTRIBUTES", "CountAttributes", 0);
    return UPD_STATUS_CONTENT;
  }
  const size_t n = unit_line_count(unit);
  std::string_view found;
  std::string_view last;
  for (size_t k = s.count_line + 1; k < n; ++k) {
    const std::string_view raw = unit_line(unit, k);
    const std::string_view line = raw.substr(0, std::min<size_t>(512, raw.size()));
    last = line;
    if (comment_or_blank(line)) continue;
    const size_t c = line.find(';');
    if (c == std::string_view::npos) {
      MSG_ERROR(MSG_UPD_DELIMITER, ";", "", i);
      return UPD_STATUS_CONTENT;
    }
    int32_t id = 0;
    if (!read_i5(line.substr(0, c), id)) {
      MSG_ERROR(MSG_UPD_ITEM, "ID", "", i);
      return UPD_STATUS_CONTENT;
    }
    if (id == i) {
      found = line;
      break;
    }
  }
  if (found.empty()) {
    MSG_ERROR(MSG_UPD_NOT_FOUND, trim_right_blanks(last), "", i);
    return UPD_STATUS_CONTENT;
  }

  const std::vector<std::string_view> items = split_items(found);
  auto item = [&](size_t k) { return k <= items.size() ? trim(items[k - 1]) : std::string_view{}; };
  auto int_item = [&](size_t k, std::string_view name, int32_t& out) {
    if (item(k).empty()) return true;
    if (read_i5(item(k), out)) return true;
    MSG_ERROR(MSG_UPD_ITEM, name, "", i);
    return false;
  };
  int32_t active = 0;
  if (!int_item(2, "IsActive", active)) return UPD_STATUS_CONTENT;
  d->IsActive = active >= 1;
  d->Identifier = std::string(item(3));
  if (d->Identifier.empty()) {
    MSG_ERROR(MSG_UPD_DELIMITER, ";", "", i);
    return UPD_STATUS_CONTENT;
  }
  d->Type = item(4).substr(0, std::min<size_t>(3, item(4).size()));
  d->Kensys = item(5).substr(0, std::min<size_t>(4, item(5).size()));
  if (!int_item(6, "IDObj", d->IDObj) || !int_item(7, "IDDatabase", d->IDDatabase)) return UPD_STATUS_CONTENT;
  d->ParKey = std::string(item(8));
  d->ParName = std::string(item(9));
  d->ParType = std::string(item(10));
  const ValueType t = type_of(d->ParType);
  d->type_valid = t != ValueType::NONE;
  if (item(11).empty()) {
    d->IsActive = false;
    MSG_WARNING(WRN_UPD_INPUT_FILE, d->Identifier, "Input-File", i);
    return UPD_STATUS_UNUSABLE;
  }
  d->InputFile = s.path + std::string(item(11));
  if (s.version == "1.0") {
    d->Description = std::string(item(12));
  } else if (s.version == "1.1") {
    d->PrePostCalc = item(12).substr(0, std::min<size_t>(4, item(12).size()));
    d->Description = std::string(item(13));
  } else if (s.version == "1.2") {
    d->PrePostCalc = item(12).substr(0, std::min<size_t>(4, item(12).size()));
    d->MultiLine = !item(13).empty() && item(13).front() == '1';
    d->Description = std::string(item(14));
  }

  if (!unit_file_exists(d->InputFile)) {
    MSG_ERROR(MSG_UPD_INPUT_FILE, d->Identifier, d->InputFile, i);
    return UPD_STATUS_FILE;
  }
  const std::optional<int32_t> open_on = unit_of_file(d->InputFile);
  d->input_unit = open_on ? *open_on : s.unit_base + i;
  if (!open_on && FILE_OPEN_TEXT(d->input_unit, d->InputFile, 1) != 1) {
    MSG_ERROR(MSG_UPD_INPUT_FILE, d->Identifier, d->InputFile, i);
    return UPD_STATUS_FILE;
  }
  int32_t status = 1;
  if (!VARIAOPTION_ALLOWED(d->ParKey, d->ParName, d->ParType)) {
    MSG_ERROR(MSG_UPD_COMBINATION, d->Identifier, "", i);
    status = UPD_STATUS_UNUSABLE;
  } else if (d->type_valid) {
    int32_t tag_status = 0;
    const int32_t count = TAG_GET_INT(d->input_unit, d->Identifier, "Values", 0, tag_status);
    if (tag_status < 0) {
      MSG_ERROR(MSG_UPD_VALUES, d->InputFile, "", i);
      status = UPD_STATUS_CONTENT;
    } else if (count >= 1) {
      // The count must fit the lines of the block before it sizes a list:
      // one line per value, or on one line at least a character and a
      // separator per value behind the variation.
      int32_t lines = 0;
      size_t longest = 0;
      block_extent(d->input_unit, lines, longest);
      const bool fits = d->MultiLine ? count <= lines
                                     : static_cast<int64_t>(count) * 2 + 1 <= static_cast<int64_t>(longest);
      if (!fits) {
        MSG_ERROR(MSG_UPD_VALUES, d->InputFile, "", i);
        status = UPD_STATUS_CONTENT;
      } else {
        try {
          upd_size_value_lists(*d, count);
        } catch (const std::bad_alloc&) {
          MSG_ERROR(MSG_REALLOCATE, "Update-Parameter " + d->Identifier + ", Values", "", count);
          status = UPD_STATUS_MEMORY;
        }
      }
    }
  }
  close_input(*d);
  return status;
}

namespace {

// What an active definition needs of the modules and the element kinds;
// blank when everything it needs is there.
std::string_view missing_capability(const UPD_DEF& d) {
  const std::string_view type = d.Type.view();
  const ModuleUpdateOps& m = module_update_ops();
  if (trim(d.ParKey) == "FKT_REPLACE") {
    if (type == "KTR" && (!m.KTR_FINDID || !m.KTR_GETFKTID)) return "control function updates";
    if (type != "SYS" && type != "HYA" && type != "LNZ" && type != "BOD" && type != "BOA" && type != "TEM" &&
        type != "BF" && type != "HYO" && !m.FKT_READFILE)
      return "function-file updates";
  }
  if (type == "TEM") return module_object_ops(ModuleObject::TEMP).UPDATE ? "" : "temperature updates";
  if (type == "HYO") return module_object_ops(ModuleObject::SNOW).UPDATE ? "" : "snow updates";
  if (type == "BF") return m.SOIL_UPDATE ? "" : "soil updates";
  if (type == "JGG") return m.JGG_SETVALUES ? "" : "annual-cycle updates";
  if (trim(d.ParKey) == "FKT_REPLACE") return "";
  if (type == "KTR") return m.KTR_UPDATE ? "" : "control updates";
  // The element kinds whose elements take updates, by their kind name.
  for (const KindTraits& kind : KIND_TRAITS) {
    if (kind.update == UpdatePolicy::none || kind.name != type) continue;
    const ElementKindOps& ops = element_kind_table().by_code[static_cast<size_t>(kind.code)];
    return ops.UPDATE ? "" : kind.update_name;
  }
  return "";
}

}  // namespace

int32_t UPD_READ_SETTINGS(int32_t unit, std::string_view file_name, int32_t& count) {
  if (unit_is_connected(unit)) return read_settings(unit, count);
  if (FILE_OPEN_TEXT(unit, trim_right_blanks(file_name), 1) != 1) {
    MSG_ERROR(MSG_UPD_FILE, trim_right_blanks(file_name), "", 0);
    return UPD_STATUS_FILE;
  }
  const int32_t status = read_settings(unit, count);
  FILE_CLOSE(unit);
  return status;
}

bool UPD_ALLOCATE(int32_t n) {
  ParameterUpdateState& s = st();
  s.in_use = 0;
  return s.UPDCONT.ALLOCATE(std::max(n, 0), "UPD ");
}

int32_t UPD_NEW() {
  ParameterUpdateState& s = st();
  const int32_t slot = s.UPDCONT.NEWID();
  UPD_DEF* d = slot > 0 ? s.UPDCONT.CREATE(slot) : nullptr;
  if (d == nullptr) {
    MSG_ERROR(MSG_NO_MEMORY, "UPD", "", 0);
    return 0;
  }
  d->ID = slot;
  ++s.in_use;
  return slot;
}

int32_t UPD_ID(int32_t slot) { return st().UPDCONT.ID(slot); }

bool UPD_ALLOC_VALUES(UPD_DEF& def, std::string_view par_type, int32_t count) {
  return alloc_values(def, type_of(par_type), count);
}

void upd_size_value_lists(UPD_DEF& def, int32_t count) {
  for (ValueType each : {ValueType::INT, ValueType::SNGL, ValueType::DBLE, ValueType::BOOL, ValueType::STRING})
    alloc_values(def, each, 1);
  alloc_values(def, type_of(def.ParType), count);
  def.value_count = count;
}

int32_t upd_read_definitions(int32_t unit, std::string_view file_name) {
  ParameterUpdateState& s = st();
  if (!s.active) return 1;
  UPD_FREE();
  if (FILE_OPEN_TEXT(unit, trim_right_blanks(file_name), 1) != 1) return 0;
  s.file_unit = unit;
  int32_t count = 0;
  int32_t status = UPD_READ_SETTINGS(unit, file_name, count);
  if (status < 1 || !s.active) {
    FILE_CLOSE(unit);
    return status;
  }
  count = std::max(count, 0);
  if (!find_count_line(unit, s.count_line) && count > 0) {
    MSG_ERROR(MSG_UPD_SETTINGS, "ATTRIBUTES", "CountAttributes", 0);
    FILE_CLOSE(unit);
    return UPD_STATUS_CONTENT;
  }
  if (count > attribute_lines(unit, s.count_line)) {
    // More definitions than lines that could hold them.
    MSG_ERROR(MSG_UPD_SETTINGS, "ATTRIBUTES", "CountAttributes", 0);
    FILE_CLOSE(unit);
    return UPD_STATUS_CONTENT;
  }
  if (!UPD_ALLOCATE(count)) {
    FILE_CLOSE(unit);
    return UPD_STATUS_MEMORY;
  }
  status = 1;
  for (int32_t i = 1; i <= count; ++i) {
    if (UPD_NEW() != i) {
      MSG_ERROR(MSG_REALLOCATE, "UPD", "", i);
      status = UPD_STATUS_MEMORY;
      break;
    }
    const int32_t r = UPD_READ_ATTRIBUTE(i);
    if (r < 0) status = r;
  }
  FILE_CLOSE(unit);
  if (status < 1) return status;
  // A definition whose target this program does not have would be skipped
  // silently; the reading fails instead.
  for (int32_t i = 1; i <= s.in_use; ++i) {
    const UPD_DEF* d = UPD_GET(i);
    if (d == nullptr || !d->IsActive) continue;
    const std::string_view missing = missing_capability(*d);
    if (missing.empty()) continue;
    LOG_WRITE("Parameter-Update " + std::to_string(d->ID) + " (" + d->Identifier + "): " + std::string(missing) +
                  " - not available in this build",
              LOG_KIND_ERROR());
    status = UPD_STATUS_UNUSABLE;
  }
  return status;
}

int32_t UPD_READ(int32_t unit, int32_t base, std::string_view path, std::string_view file_name) {
  ParameterUpdateState& s = st();
  if (!s.active) return 1;
  s.path = std::string(trim_right_blanks(path));
  s.unit_base = base;
  const int32_t status = upd_read_definitions(unit, file_name);
  if (status < 1 || s.in_use == 0) return status;
  return UPD_RUN("PRE", "SIM");
}

namespace {

// The first active definition with the key and name whose values were read.
const UPD_DEF* value_definition(std::string_view par_key, std::string_view par_name) {
  const std::string_view key = trim(par_key), name = trim(par_name);
  for (int32_t i = 1; i <= st().in_use; ++i) {
    const UPD_DEF* d = UPD_GET(i);
    if (d != nullptr && d->IsActive && d->values_read && trim(d->ParKey) == key && trim(d->ParName) == name)
      return d;
  }
  return nullptr;
}

}  // namespace

std::string_view UPD_VALUETYPE(std::string_view par_key, std::string_view par_name) {
  const UPD_DEF* d = value_definition(par_key, par_name);
  return d != nullptr ? trim(d->ParType) : std::string_view{};
}

bool UPD_GETVALUE(std::string_view par_key, std::string_view par_name, int32_t& index, double& r8, float& r4,
                  int32_t& i4, bool& b, UpdText16& text, UpdText16& date) {
  {
    const UPD_DEF* d = value_definition(par_key, par_name);
    if (d == nullptr) return false;
    if (index == 0) {
      index = d->value_count;
      return true;
    }
    if (index < 1 || index > d->value_count) return false;
    const size_t k = static_cast<size_t>(index - 1);
    switch (type_of(d->ParType)) {
      case ValueType::INT: i4 = d->I4VARIA[k]; return true;
      case ValueType::SNGL: r4 = d->R4VARIA[k]; return true;
      case ValueType::DBLE: r8 = d->R8VARIA[k]; return true;
      case ValueType::BOOL: b = d->BVARIA[k] != 0; return true;
      case ValueType::STRING: text = d->STRVARIA[k]; return true;
      case ValueType::DATE: date = d->STRVARIA[k]; return true;
      case ValueType::NONE: return false;
    }
    return false;
  }
}

// --- Applying ----------------------------------------------------------------------

bool UPD_NEXT_VALUE_LINE(UPD_DEF& d, std::string& line) {
  Text512 close;
  TAG_CLOSE("section", close);
  while (unit_read_line(d.input_unit, line)) {
    if (line.find(close.view()) != std::string::npos) break;
    if (!comment_or_blank(line)) return true;
  }
  line.clear();
  upd_error(MSG_UPD_VALUES, d.InputFile, "", d.ID);
  return false;
}

bool UPD_TO_R8ARR(const UPD_DEF& d) {
  std::vector<double>& out = st().UPD_R8ARR;
  const ValueType t = type_of(d.ParType);
  if (d.value_count < 1) return false;
  const size_t n = static_cast<size_t>(d.value_count);
  try {
    out.assign(n, 0.0);
  } catch (const std::bad_alloc&) {
    out.clear();
    return false;
  }
  for (size_t k = 0; k < n; ++k) {
    switch (t) {
      case ValueType::INT: out[k] = k < d.I4VARIA.size() ? d.I4VARIA[k] : 0; break;
      case ValueType::SNGL: out[k] = k < d.R4VARIA.size() ? d.R4VARIA[k] : 0.0f; break;
      case ValueType::DBLE: out[k] = k < d.R8VARIA.size() ? d.R8VARIA[k] : 0.0; break;
      case ValueType::BOOL: out[k] = (k < d.BVARIA.size() && d.BVARIA[k]) ? 1.0 : 0.0; break;
      default: return false;
    }
  }
  return true;
}

int32_t UPD_READ_BOOLS(UPD_DEF& d, bool& reject) {
  reject = false;
  const int32_t v = st().variation;
  const int32_t n = d.value_count;
  std::string line;
  int32_t variation = 0;
  auto set = [&](size_t place, std::string_view item, bool first_only) {
    if (place >= d.BVARIA.size()) return;
    const std::string_view text = first_only ? item.substr(0, 1) : item;
    d.CVARIA[place] = item.empty() ? ' ' : item.front();
    d.BVARIA[place] = bool_of(text) ? 1 : 0;
  };
  if (!d.MultiLine) {
    for (;;) {
      if (!UPD_NEXT_VALUE_LINE(d, line)) return -1;
      const std::vector<std::string_view> items = free_items(line);
      if (items.empty() || !parse_int(items[0], variation)) continue;
      if (static_cast<int32_t>(items.size()) - 1 < n) {
        // A short line holds no values to hand over.
        upd_error(MSG_UPD_VALUES, d.InputFile, "", d.ID);
        return -1;
      }
      if (variation == v || variation <= 0) {
        for (int32_t k = 0; k < n; ++k) set(static_cast<size_t>(k), items[static_cast<size_t>(k) + 1], true);
        return variation;
      }
    }
  }
  for (;;) {
    size_t place = 0;
    int32_t read = 0;
    while (read < n) {
      if (!UPD_NEXT_VALUE_LINE(d, line)) return -1;
      const std::vector<std::string_view> items = free_items(line);
      if (items.size() < 2 || !parse_int(items[0], variation)) continue;
      ++read;
      if (variation == v) set(place++, items[1], false);
    }
    if (variation == v || variation <= 0) return variation;
  }
}

int32_t UPD_READ_DATES(UPD_DEF& d, bool& reject) {
  reject = false;
  const int32_t v = st().variation;
  const int32_t n = d.value_count;
  std::string line;
  int32_t variation = 0;
  std::vector<std::string> dates(static_cast<size_t>(n));
  std::vector<size_t> lines(static_cast<size_t>(n), 0);  // the file's line of each date
  if (!d.MultiLine) {
    for (;;) {
      if (!UPD_NEXT_VALUE_LINE(d, line)) return -1;
      const std::vector<std::string_view> items = tab_items(line);
      if (items.empty() || !parse_variation5(items[0], variation)) continue;
      if (variation == v || variation <= 0) {
        for (int32_t k = 0; k < n && static_cast<size_t>(k) + 1 < items.size(); ++k) {
          dates[static_cast<size_t>(k)] = std::string(items[static_cast<size_t>(k) + 1]);
          lines[static_cast<size_t>(k)] = unit_line_pos(d.input_unit);
        }
        break;
      }
    }
  } else {
    for (;;) {
      for (int32_t k = 0; k < n; ++k) {
        if (!UPD_NEXT_VALUE_LINE(d, line)) return -1;
        const std::vector<std::string_view> items = tab_items(line);
        std::string number;
        if (!items.empty())
          for (char c : items[0])
            if (c != ' ') number += c;
        if (!parse_int(number, variation)) variation = 0;
        dates[static_cast<size_t>(k)] = items.size() > 1 ? std::string(items[1]) : std::string();
        lines[static_cast<size_t>(k)] = unit_line_pos(d.input_unit);
      }
      if (variation == v || variation <= 0) break;
    }
  }
  for (int32_t k = 0; k < n; ++k) {
    UpdText16 date;
    if (!date_of(dates[static_cast<size_t>(k)], date)) {
      // The log names the file, the line and the date that does not read.
      LOG_WRITE(d.InputFile + ": line " + std::to_string(lines[static_cast<size_t>(k)]) + ": update " +
                    d.Identifier + ": the date \"" + std::string(trim(dates[static_cast<size_t>(k)])) +
                    "\" (date " + std::to_string(k + 1) + ") cannot be read",
                LOG_KIND_ERROR());
      upd_error(MSG_UPD_DATE, d.Identifier, d.ParType, variation);
      return -1;
    }
    d.STRVARIA[static_cast<size_t>(k)] = date;
  }
  return variation;
}

namespace {

int32_t numeric_values(UPD_DEF& d, ValueType t, bool& reject) {
  reject = false;
  if (type_of(d.ParType) != t) return -1;
  int32_t variation = 0;
  return read_numeric(d, t, d.ID, variation) ? variation : -1;
}

}  // namespace

int32_t UPD_READ_INTS(UPD_DEF& d, bool& reject) { return numeric_values(d, ValueType::INT, reject); }
int32_t UPD_READ_SNGLS(UPD_DEF& d, bool& reject) { return numeric_values(d, ValueType::SNGL, reject); }
int32_t UPD_READ_DBLES(UPD_DEF& d, bool& reject) { return numeric_values(d, ValueType::DBLE, reject); }

int32_t UPD_READ_STRINGS(UPD_DEF& d, bool& reject) {
  reject = false;
  int32_t variation = 0;
  return read_strings(d, variation) ? variation : -1;
}

namespace {

// Reads the values of the run's variation into the definition's list;
// false after a numbered error.
bool read_values(UPD_DEF& d, ValueType t, int32_t slot, bool& reject) {
  reject = false;
  if (numeric(t)) {
    int32_t variation = 0;
    if (!read_numeric(d, t, slot, variation)) return false;
    for (int32_t k = 0; k < d.value_count; ++k) {
      const size_t p = static_cast<size_t>(k);
      if (t == ValueType::INT    ? d.I4VARIA[p] == ERROR_INT
          : t == ValueType::SNGL ? REAL_EQUAL(d.R4VARIA[p], static_cast<float>(ERROR_REAL))
                                 : DBLE_EQUAL(d.R8VARIA[p], ERROR_REAL))
        reject = true;
    }
    return true;
  }
  // A variation of -1 on a line also ends the search; the error mark tells
  // the end of the values.
  if (t == ValueType::BOOL)
    UPD_READ_BOOLS(d, reject);
  else if (t == ValueType::DATE)
    UPD_READ_DATES(d, reject);
  else
    UPD_READ_STRINGS(d, reject);
  return !st().value_error;
}

// The log entry of a hand-over: the separator without its trailing blank,
// then the pieces, each trimmed.
void log_pieces(std::initializer_list<std::string_view> pieces) {
  std::string text(trim_right_blanks(LOG_SEPARATOR()));
  for (std::string_view p : pieces) text += trim(p);
  LOG_WRITE(text);
}

int32_t read_function(const UPD_DEF& d, int32_t function_id) {
  const ModuleUpdateOps& m = module_update_ops();
  if (!m.FKT_READFILE) return 0;
  const int32_t r = m.FKT_READFILE(function_id, d.Identifier, d.Type.view(), std::to_string(st().variation),
                                   trim(d.ParType), d.input_unit, d.InputFile);
  log_pieces({"Update - ", d.Identifier, "-", d.ParType, "-", d.ParKey, "-", d.ParType, " aus Datei ",
              d.InputFile});
  return r;
}

int32_t hand_over(const UPD_DEF& d) {
  const std::string_view type = d.Type.view();
  const std::string_view key = trim(d.ParKey), name = trim(d.ParName);
  const int32_t n = d.value_count;
  const std::span<const double> values = UPD_R8ARR();
  const double first = (n >= 1 && !values.empty()) ? values[0] : 0.0;
  const ModuleUpdateOps& m = module_update_ops();
  if (type == "SYS" || type == "HYA" || type == "LNZ" || type == "BOD" || type == "BOA") return 1;
  if (type == "TEM") {
    const ModuleObjectOps& temp = module_object_ops(ModuleObject::TEMP);
    const int32_t r = temp.UPDATE ? temp.UPDATE(key, name, n, first) : 0;
    LOG_UPDATE_BOOL("SYS", "[-]", "Temperaturberechnung", m.TEMP_CALC != nullptr && *m.TEMP_CALC);
    return r;
  }
  if (type == "BF") {
    const int32_t r = m.SOIL_UPDATE ? m.SOIL_UPDATE(key, name, n, values) : 0;
    log_pieces({"Update - ", type, "-", key, "-", name});
    return r;
  }
  if (type == "HYO") {
    const ModuleObjectOps& snow = module_object_ops(ModuleObject::SNOW);
    return snow.UPDATE ? snow.UPDATE(key, name, n, first) : 0;
  }
  if (type == "KTR" && key == "FKT_REPLACE") {
    const int32_t control = m.KTR_FINDID ? m.KTR_FINDID(d.IDObj) : 0;
    if (control < 1) {
      MSG_ERROR(MSG_UPD_NO_CONTROL, d.Identifier, "FKT_REPLACE", st().variation);
      return UPD_STATUS_UNUSABLE;
    }
    const int32_t function_id = m.KTR_GETFKTID ? m.KTR_GETFKTID(control) : 0;
    return function_id >= 1 ? read_function(d, function_id) : 1;
  }
  if (type == "KTR") return ELEM_SETPARAM(type, 0, d.IDObj, d.IDDatabase, key, name, n, values);
  const int32_t element = ELEM_FIND(d.Kensys.full());
  if (key == "FKT_REPLACE") {
    const int32_t function_id = ELEM_FKTFORKEY(type, element, d.IDObj, d.IDDatabase, key, name);
    return function_id >= 1 ? read_function(d, function_id) : 1;
  }
  return ELEM_SETPARAM(type, element, d.IDObj, d.IDDatabase, key, name, n, values);
}

}  // namespace

int32_t UPD_APPLY(std::string_view phase, int32_t slot) {
  ParameterUpdateState& s = st();
  UPD_DEF* d = UPD_GET(slot);
  if (d == nullptr) return 1;
  if (!d->IsActive || trim(d->PrePostCalc.view()) != trim(phase)) {
    close_input(*d);
    return 1;
  }
  s.value_error = false;
  bool reject = false;
  int32_t result = 1;
  const ValueType t = type_of(d->ParType);
  if (d->type_valid) {
    d->values_read = false;
    int32_t status = 0;
    const bool open = unit_is_connected(d->input_unit) || FILE_OPEN_TEXT(d->input_unit, d->InputFile, 1) == 1;
    const int32_t count = open ? TAG_GET_INT(d->input_unit, d->Identifier, "Values", 0, status) : 0;
    if (!open || status < 0 || count < 1 || d->value_count < 1) {
      upd_error(MSG_UPD_VALUES, d->InputFile, "", slot);
      close_input(*d);
      return UPD_STATUS_CONTENT;
    }
    if (!read_values(*d, t, slot, reject) || s.value_error) {
      close_input(*d);
      return UPD_STATUS_CONTENT;
    }
    d->values_read = true;
    UPD_TO_R8ARR(*d);
  }
  if (reject) {
    LOG_UPDATE_REJECTED(d->Identifier, "kein Update wegen Errorwert", "[" + d->ParKey + ", " + d->ParName + "]");
  } else {
    const int32_t r = hand_over(*d);
    result = r < 0 ? r : 1;
  }
  close_input(*d);
  return result;
}

int32_t UPD_RUN(std::string_view phase, std::string_view filter) {
  ParameterUpdateState& s = st();
  if (!s.active || s.in_use == 0) return 1;
  std::string heading = "Parameter-Update: " + std::string(trim(phase));
  if (!filter.empty()) heading += " " + std::string(trim(filter));
  LOG_WRITE(heading);
  int32_t result = 1;
  for (int32_t i = 1; i <= s.in_use; ++i) {
    if (!filter.empty()) {
      const UPD_DEF* d = UPD_GET(i);
      if (d == nullptr || trim(d->ParKey) != trim(filter)) continue;
    }
    const int32_t r = UPD_APPLY(phase, i);
    if (r < 0) result = r;
  }
  return result;
}

}  // namespace qx
