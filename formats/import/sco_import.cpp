#include "formats/import/sco_import.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// A line is read into a buffer of this many characters.
constexpr size_t kScoLineMax = 128000;
// The width of a heading and of a value field, and the column of heading 0.
constexpr size_t kScoField = 16;
constexpr size_t kScoFirstColumn = 9;

std::string_view sco_line(std::string_view line) {
  return line.size() > kScoLineMax ? line.substr(0, kScoLineMax) : line;
}

// The first column of field k of a heading or data line.
size_t sco_column(size_t k) { return kScoFirstColumn + (kScoField + 1) * k; }

// The first 8 characters of a text, padded with blanks.
std::array<char, 8> sco_first8(std::string_view s) {
  std::array<char, 8> a;
  a.fill(' ');
  for (size_t i = 0; i < a.size() && i < s.size(); ++i) a[i] = s[i];
  return a;
}

bool sco_heading_line(std::string_view line) { return field_at(line, 3, 5) == "SceNr"; }

// The arrays are released on every way out of the reader, and the units
// closed.
struct ScoFinish {
  int32_t source_unit, target_unit;
  ~ScoFinish() {
    FILE_CLOSE(source_unit);
    FILE_CLOSE(target_unit);
    ImportState& st = import_state();
    st.M_R8DATUMARR = {};
    st.M_R4WERTARR = {};
  }
};

}  // namespace

int32_t TIMPORT_SCO_READ(ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  ImportState& st = import_state();
  st.M_R8DATUMARR = {};
  st.M_R4WERTARR = {};
  if (c.import_object.empty()) return -107;
  const std::string key = bin_clean_name(c.import_object);
  if (!key.empty() && key.find('_') == std::string::npos) return -121;
  const std::string source = bin_clean_name(c.source_path);
  const std::string target = bin_clean_name(c.target_path);
  if (!unit_file_exists(source)) return -110;
  const int32_t opened = FILE_OPEN_TEXT_ONCE(c.source_unit, source, 1);
  if (opened < 0) return opened;
  const ScoFinish finish{c.source_unit, c.target_unit};

  std::string_view line;
  if (!unit_read_line_view(c.source_unit, line)) return -107;
  // " SCO" with the date in columns 6-24; the scenario runs write " *SCO",
  // with everything one column further on.
  const size_t shift = field_at(line, 2, 4) == "*SCO" ? 1 : 0;
  if (field_at(line, 2 + shift, 3) != "SCO") return -107;
  DateText17 intern;
  DATE_GER2INTERN(field_at(line, 6 + shift, 19), intern);
  const DATE_VALUE file_start = DATE_TEXT2R8(intern.full());

  // N is the scenario number of the last line that holds one; the arrays
  // never get more entries than there are lines after the heading line.
  int32_t last_number = 0;
  int64_t lines_after_heading = 0;
  bool heading_seen = false;
  while (unit_read_line_view(c.source_unit, line)) {
    line = sco_line(line);
    if (heading_seen) ++lines_after_heading;
    if (!heading_seen && sco_heading_line(line)) heading_seen = true;
    int32_t number = 0;
    if (read_I(field_at(line, 2, 6), number) == EDIT_OK) last_number = number;
  }
  const size_t n = static_cast<size_t>(std::clamp<int64_t>(std::min<int64_t>(last_number, lines_after_heading), 0, INT32_MAX));
  try {
    st.M_R8DATUMARR.assign(n, 0.0);
    st.M_R4WERTARR.assign(n, 0.0f);
  } catch (const std::bad_alloc&) {
    return -136;
  }

  DATE_VALUE date = s.range_start > 0.0 ? s.range_start : file_start;
  if (s.time_step_count <= 0.0) s.time_step_count = 1.0;
  if (s.time_step_unit <= 0.0) s.time_step_unit = 5.0;
  const auto step = static_cast<int32_t>(std::lround(s.time_step_count));
  char letter[1] = {' '};
  DATE_CODE2UNIT(static_cast<int16_t>(std::lround(s.time_step_unit)), MutableText(letter, 1));
  const std::string_view unit_letter(letter, 1);

  unit_rewind(c.source_unit);
  for (;;) {
    if (!unit_read_line_view(c.source_unit, line)) {
      s.finished = 1;
      return 0;
    }
    line = sco_line(line);
    if (sco_heading_line(line)) break;
  }
  // The column of the key: the first heading, without its leading blanks,
  // whose first 8 characters are those of the key, up to the last heading.
  const std::array<char, 8> wanted = sco_first8(key);
  const size_t end = trim_right_blanks(line).size();
  size_t column = 0;
  bool found = false;
  for (size_t k = 0; sco_column(k) <= end; ++k) {
    std::string_view heading = field_at(line, sco_column(k), kScoField);
    const size_t b = heading.find_first_not_of(' ');
    heading = b == std::string_view::npos ? std::string_view() : heading.substr(b);
    if (sco_first8(heading) == wanted) {
      column = sco_column(k);
      found = true;
      break;
    }
  }
  if (!found) {
    s.finished = 1;
    return 0;
  }

  int32_t count = 0;
  for (size_t i = 0; i < n; ++i) {
    if (!unit_read_line_view(c.source_unit, line)) break;
    line = sco_line(line);
    float v = 0.0f;
    if (read_F(field_at(line, column, kScoField), 0, v) != EDIT_OK) v = MISSING_VALUE;
    if (i > 0) {
      int32_t weekday = 0;
      date = DATE_ADD(date, step, unit_letter, weekday);
    }
    st.M_R8DATUMARR[i] = date;
    st.M_R4WERTARR[i] = v;
    ++count;
  }
  if (BIN_WRITESERIES(c.target_unit, target, false, count, st.M_R8DATUMARR, st.M_R4WERTARR) <= 0) return -133;
  s.count = count;
  s.finished = 1;
  return count;
}

}  // namespace qx
