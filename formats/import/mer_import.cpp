#include "formats/import/mer_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr float kMerMissing = -777.0f;

// The fields of one value line.
struct MerLine {
  float value = 0.0f;
  int32_t status = 0;
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
  bool dated() const { return year != 0 && month != 0 && day != 0; }
};

// Reads a line with the value-line layout; false when a field does not read.
bool mer_parse(std::string_view line, MerLine& m) {
  int32_t unused = 0;
  for (size_t col : {1, 5, 9})
    if (read_I(field_at(line, col, 4), unused) != EDIT_OK) return false;
  return read_F(field_at(line, 14, 12), 0, m.value) == EDIT_OK &&
         read_I(field_at(line, 27, 4), m.status) == EDIT_OK && read_I(field_at(line, 32, 4), m.year) == EDIT_OK &&
         read_I(field_at(line, 36, 2), m.month) == EDIT_OK && read_I(field_at(line, 38, 2), m.day) == EDIT_OK &&
         read_I(field_at(line, 40, 2), m.hour) == EDIT_OK && read_I(field_at(line, 42, 2), m.minute) == EDIT_OK;
}

bool mer_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The search of the first data line from the file's start: 1 with the unit
// standing before it, or -106, -107, -122.
int32_t mer_find_first(int32_t unit) {
  if (unit_rewind(unit) != UnitError::None) return -107;
  int32_t counted = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    if (line.size() > 100) line = line.substr(0, 100);
    if (TS_COMMENT_MARK(line, 8)) continue;
    if (++counted > 100) return -122;
    if (mer_blank(line)) continue;
    MerLine m;
    if (!mer_parse(line, m) || !m.dated()) continue;
    unit_backspace(unit);
    return 1;
  }
}

// The line before the next one read again for a message; false when it
// cannot be read.
bool mer_line_again(ImportCall& c, std::string_view& line) {
  c.step_back();
  if (!unit_read_line_view(c.source_unit, line)) return false;
  if (line.size() > 512) line = line.substr(0, 512);
  line = trim_right_blanks(line);
  return true;
}

void mer_log(std::string_view message, std::string_view line, std::string_view kind) {
  std::string text(message);
  text += line;
  LOG_WRITE(trim_right_blanks(std::string_view(text).substr(0, 512)), kind);
}

}  // namespace

int32_t TIMPORT_MER_HEADER(int32_t unit, MERHEADER& header, std::optional<std::string_view> file) {
  header.missing = kMerMissing;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) {
      FILE_CLOSE(unit);
      return r;
    }
  }
  header.number = 0;
  header.description = "";
  header.unit = "";
  const int32_t r = mer_find_first(unit);
  if (r == 1) {
    header.description = "Meros";
    header.unit = "mm";
  }
  if (file) FILE_CLOSE(unit);
  return r;
}

int32_t TIMPORT_MER_READ(ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  s.finished = 0;
  if (c.first_call) {
    s.count = 0;
    s.last_date = 0.0;
    if (c.header_lines == 0) {
      const int32_t r = mer_find_first(c.source_unit);
      if (r < 0) return r;
    }
  }
  std::string_view line;
  for (;;) {
    const ImportLine got = c.next_line(line);
    if (got == ImportLine::block_full) break;
    if (got == ImportLine::end) {
      s.finished = 1;
      break;
    }
    if (line.size() > 512) line = line.substr(0, 512);
    MerLine m;
    if (!mer_parse(line, m)) {
      std::string_view again;
      if (!mer_line_again(c, again)) return -107;
      return c.format_error("Formatfehler in Zeile:", again);
    }
    if (s.count == 0 && std::fabs(static_cast<double>(m.value) - kMerMissing) < 1e-6) continue;
    if (!m.dated()) continue;
    if (m.status == 65) {
      std::string_view again;
      if (!mer_line_again(c, again)) {
        mer_log("Kein MEROS - Format [ABBRUCH]! Zeile: ", trim_right_blanks(line), LOG_KIND_ERROR());
        s.finished = 1;
        return -107;
      }
      mer_log("Fehlwert als Null interpretiert! Zeile: ", again, LOG_KIND_WARNING());
    }
    ++s.count;
    const float value = REAL_DBLE_EQUAL(m.value, kMerMissing) ? MISSING_VALUE : m.value;
    const DATE_VALUE date = date_value_of_fields(m.year, m.month, m.day, m.hour, m.minute);
    if (date < 0.0) {
      --s.count;
      return -107;
    }
    if (s.count > 1 && date <= s.last_date) {
      --s.count;
      if (!c.error_equal_date) {
        mer_log("Datum nicht aufsteigend in Zeile: ", trim_right_blanks(line), LOG_KIND_WARNING());
        continue;
      }
      s.finished = 1;
      std::string_view again;
      if (!mer_line_again(c, again)) return -120;
      mer_log("Datum nicht aufsteigend [ABBRUCH]! Zeile: ", again, LOG_KIND_ERROR());
      return -120;
    }
    if ((s.range_start > 0.0 && date < s.range_start) || (s.range_end > 0.0 && date > s.range_end)) {
      --s.count;
      continue;
    }
    c.write_record(date, value);
  }
  return s.count;
}

}  // namespace qx
