/*
 * Reads a fixed-column format with one dated value per line and no header of its own. The header
 * call and the begin hook share one search, which takes the first line that parses and has a date
 * as the start of the data and leaves the unit before it. After that the driver's lines go through
 * the same parser, but there a line that does not parse ends the import instead of being passed
 * over.
 */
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
  // A zero year, month or day means the line has no date; hour and minute may well be 0.
  bool dated() const { return year != 0 && month != 0 && day != 0; }
};

// Reads a line with the value-line layout; false when a field does not read.
bool mer_parse(std::string_view line, MerLine& m) {
  // The three leading fields are not kept, but they must read as integers, which helps to tell a
  // value line from other text.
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
  // Starting from the top makes the result independent of where the unit stood.
  if (unit_rewind(unit) != UnitError::None) return -107;
  int32_t counted = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    if (line.size() > 100) line = line.substr(0, 100);
    if (TS_COMMENT_MARK(line, 8)) continue;
    // Blank and unfitting lines count, comment lines do not; the 101st counted line gives -122.
    if (++counted > 100) return -122;
    if (mer_blank(line)) continue;
    MerLine m;
    if (!mer_parse(line, m) || !m.dated()) continue;
    // Steps back so that the first data line is read again as a value.
    unit_backspace(unit);
    return 1;
  }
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
  // Resets the record before the search, so description and unit stay empty when no data line is
  // found.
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

// With a header count from the driver the unit is left where it stands; only a count of 0 starts
// the search.
int32_t TIMPORT_MER_BEGIN(ImportCall& c, void*) { return c.header_lines == 0 ? mer_find_first(c.source_unit) : 0; }

ImportKind TIMPORT_MER_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  MerLine m;
  if (!mer_parse(line, m)) return record.fail(c.format_error("Formatfehler in Zeile:", line));
  // Missing values are dropped as long as the count is 0, so the series starts with a real value;
  // later ones are kept as gaps.
  if (c.state.count == 0 && std::fabs(static_cast<double>(m.value) - kMerMissing) < 1e-6) return ImportKind::skip;
  if (!m.dated()) return ImportKind::skip;
  if (m.status == 65) ImportCall::log_line("Fehlwert als Null interpretiert! Zeile: ", trim_right_blanks(line),
                                           LOG_KIND_WARNING());
  // The file's marker -777 is exchanged for the program's own missing value, so it is not taken
  // for a depth.
  record.value = REAL_DBLE_EQUAL(m.value, kMerMissing) ? MISSING_VALUE : m.value;
  record.date = date_value_of_fields(m.year, m.month, m.day, m.hour, m.minute);
  // The three date fields can be non-zero and still form no date, such as month 13; that fails the
  // import with -107.
  return record.date < 0.0 ? record.fail(-107) : ImportKind::value;
}

}  // namespace qx
