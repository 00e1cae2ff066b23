/*
 * Holds the rules shared by writers and readers of result files: recognising first and heading
 * lines, filling cells of fixed width, and deriving names, value sizes and step counts. The
 * functions keep no state; the cell functions append to or write over a buffer owned by the caller
 * and leave the number formatting to the edit descriptors. Names are built from the endings alone,
 * without a look at the disk.
 */
#include "timeseries/result_layout.h"

#include <cmath>
#include <cstdint>

#include "core/edit_descriptor.h"
#include "core/fixed_text.h"

namespace qx {

namespace {

// Only the first text is folded, and only the letters a to z, so the second must be passed in
// upper case.
bool upper_equal(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 'a' + 'A');
    if (x != b[i]) return false;
  }
  return true;
}

bool all_digits(std::string_view s) {
  // An empty text does not count as a number, so the lone dot of "X.WEL." is not taken for a
  // scenario number.
  if (s.empty()) return false;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

bool is_series_ending(std::string_view ext) { return upper_equal(ext, ".WEL") || upper_equal(ext, ".WBL"); }

// Start of the file part of a path (after its last "\" or "/").
size_t file_part_start(std::string_view path) {
  size_t p = path.find_last_of("\\/");
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace

// Only the maxima marker is accepted after a blank; " *WEL" gives 0, as does a line too short for
// a marker.
int32_t wel_first_line_kind(std::string_view line) {
  auto kind_at = [&](size_t pos) -> int32_t {
    if (line.size() < pos + 4) return 0;
    std::string_view m = line.substr(pos, 4);
    if (m == WEL_MARKER) return 1;
    if (m == WMX_MARKER) return 2;
    return 0;
  };
  int32_t k = kind_at(0);
  if (k != 0) return k;
  // The maxima writer begins its first line with one blank.
  if (!line.empty() && line[0] == ' ' && kind_at(1) == 2) return 2;
  return 0;
}

bool wel_is_heading_line(std::string_view line) {
  if (!line.empty() && line[0] == '#') return false;
  if (line.size() < 1 + WEL_DATE_CELL) return false;
  std::string_view cell = line.substr(1, WEL_DATE_CELL);
  // Compares the last 10 of the 16 characters, so the 6 before the word may hold anything.
  return cell.substr(WEL_DATE_CELL - WEL_HEADING_WORD.size()) == WEL_HEADING_WORD;
}

void wel_put_text_cell(std::string& out, std::string_view text, size_t width) {
  std::string_view t = trim_right_blanks(text);
  // The cut must come before the padding, as the unsigned difference would wrap for a longer text.
  // A text of 7 characters gets 8 blanks in front.
  if (t.size() > width) t = t.substr(0, width);
  out.append(width - t.size(), ' ');
  out.append(t);
}

void wel_put_value_cell(std::string& out, float value, int32_t decimals) {
  put_F(out, value, static_cast<int>(WEL_VALUE_CELL), decimals);
}

void wel_put_value_cell_at(char* cell, float value, int32_t decimals) {
  put_F_at(cell, value, static_cast<int>(WEL_VALUE_CELL), decimals);
}

static_assert(WEL_COLUMN_STRIDE == WEL_VALUE_CELL + 1, "a column is its separator and its cell");

// The caller must provide 16 characters per value at the target; nothing here checks the room.
void wel_put_value_cells(char* out, std::span<const float> values, int32_t decimals, char separator) {
  put_F_run(out, values, static_cast<int>(WEL_VALUE_CELL), decimals, separator);
}

// The argument type alone picks the notation, so a float widened to double before the call would
// be written with an exponent.
void wel_put_value_cell(std::string& out, double value, int32_t decimals) {
  put_E(out, value, static_cast<int>(WEL_VALUE_CELL), decimals);
}

int32_t wbl_value_bytes(int32_t value_type) {
  switch (value_type) {
    case 1:
    case 2:
      return 4;
    case 3:
      return 8;
    case 4:
      return 1;
    default:
      // With a size of 0, wbl_record_length would count the 8 bytes of the date alone, so callers
      // need to test for it.
      return 0;
  }
}

int64_t welinfo_step_count(int64_t period_minutes, int32_t step_minutes) {
  if (step_minutes < 1) return 0;
  // Dividing as double keeps the fraction for the rounding: 100 minutes at a step of 15 are 6.67,
  // hence 7 steps.
  return static_cast<int64_t>(std::llround(static_cast<double>(period_minutes) / step_minutes));
}

std::string welinfo_name_of_series(std::string_view series_name) {
  std::string_view name = trim_right_blanks(series_name);
  // Dots are searched in the file part only, so one in a folder name is not taken for an ending.
  const size_t file_start = file_part_start(name);
  std::string_view file = name.substr(file_start);
  size_t last_dot = file.rfind('.');
  if (last_dot == std::string_view::npos) return std::string(name) + std::string(WELINFO_ENDING);
  std::string_view last_ext = file.substr(last_dot);
  std::string_view stem = name.substr(0, file_start + last_dot);
  if (is_series_ending(last_ext)) return std::string(stem) + std::string(WELINFO_ENDING);
  // For X.BOF.WBL.3 the last extension is ".3" and the text before it ends in ".WBL", which leaves
  // "X.BOF" + ".3" + ".WELINFO".
  if (all_digits(last_ext.substr(1)) && last_dot > 0) {
    std::string_view before = file.substr(0, last_dot);
    size_t dot2 = before.rfind('.');
    if (dot2 != std::string_view::npos && is_series_ending(before.substr(dot2))) {
      // X.WEL.12: the scenario number stays, in front of the ending.
      std::string r(name.substr(0, file_start + dot2));
      r.append(last_ext);
      r.append(WELINFO_ENDING);
      return r;
    }
  }
  // Digits that follow no series ending are dropped like any other extension: X.12 gives
  // X.WELINFO.
  return std::string(stem) + std::string(WELINFO_ENDING);
}

std::string result_series_ending(std::string_view base, bool binary, int32_t scenario) {
  std::string e(trim_right_blanks(base));
  // The comparison is exact, so a lower-case ".wel" stays. Base ".BOF.WEL", binary, with scenario
  // 3 gives ".BOF.WBL.3".
  if (binary && e.size() >= 4 && e.compare(e.size() - 4, 4, ".WEL") == 0) e.replace(e.size() - 4, 4, ".WBL");
  if (scenario > 0) {
    e.push_back('.');
    put_I(e, scenario, 0);
  }
  return e;
}

}  // namespace qx
