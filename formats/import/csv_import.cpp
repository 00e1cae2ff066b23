#include "formats/import/csv_import.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/text_items.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

std::string csv_trimmed(std::string_view s) {
  s = trim_right_blanks(s);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// A field's positions in the date item: 0-based start and length, length 0
// when the format lacks the letter.
struct CsvRun {
  size_t start = 0;
  size_t length = 0;
};

CsvRun csv_run_of(std::string_view format, char letter) {
  CsvRun r;
  const size_t p = format.find(letter);
  if (p == std::string_view::npos) return r;
  size_t e = p;
  while (e < format.size() && format[e] == letter) ++e;
  r.start = p;
  r.length = e - p;
  return r;
}

// A field read from its positions (at most the first four); blanks are
// ignored. False when the item is too short or the field is no integer.
bool csv_read_field(std::string_view item, const CsvRun& run, int32_t& v) {
  v = 0;
  if (run.length == 0) return true;
  const size_t w = std::min<size_t>(run.length, 4);
  if (run.start + w > item.size()) return false;
  return date_read_field(item.substr(run.start, w), v);
}

// Not inlined: the optimiser would otherwise see the copy into the message
// from a temporary's short-string buffer and warn of bounds it cannot reach.
[[gnu::noinline]] int32_t csv_fail(const std::string& text, int32_t code) {
  import_state().csv_message = Text512(text);
  return code;
}

}  // namespace

int32_t TIMPORT_CSV_READ(int32_t in_unit, std::string_view in_file, std::string_view delimiter, int32_t first_row,
                         std::string_view date_format, int32_t& date_column, int32_t& value_column,
                         bool empty_is_missing, int32_t out_unit, std::string_view out_file) {
  if (date_column < 1) date_column = 1;
  if (value_column < 1) value_column = 2;
  const int32_t opened_in = FILE_OPEN_TEXT(in_unit, in_file, 1);
  if (opened_in != 1) {
    return csv_fail("Unable to open file: : " + csv_trimmed(in_file) + " for reading!", opened_in < 0 ? opened_in : -101);
  }
  const int32_t opened_out = FILE_OPEN_BINARY(out_unit, out_file, 3);
  if (opened_out != 1) {
    FILE_CLOSE(in_unit);
    return csv_fail("Unable to open file: : " + csv_trimmed(out_file) + "for writing!", opened_out < 0 ? opened_out : -101);
  }
  // Both units are closed on every way out.
  const auto done = [&](int32_t r) {
    FILE_CLOSE(in_unit);
    FILE_CLOSE(out_unit);
    return r;
  };
  const std::string format = csv_trimmed(date_format);
  const CsvRun year = csv_run_of(format, 'y'), month = csv_run_of(format, 'M'), day = csv_run_of(format, 'd');
  const CsvRun hour = csv_run_of(format, 'H'), minute = csv_run_of(format, 'n'), second = csv_run_of(format, 's');
  if (year.length == 0 || month.length == 0 || day.length == 0)
    return done(csv_fail("Error in dateformat: " + format +
                         "! Could not find yyyy for year, MM for month or dd for days!",
                     -107));
  std::string_view line;
  // A file that ends within the skipped rows gives no values.
  for (int32_t i = 1; i < first_row; ++i)
    if (!unit_read_line_view(in_unit, line)) return done(0);
  const size_t needed = static_cast<size_t>(std::max(date_column, value_column));
  std::vector<UTIL_CHAR_TYPE> items;
  int32_t n = 0;
  while (unit_read_line_view(in_unit, line)) {
    if (line.size() > 512) line = line.substr(0, 512);
    const int32_t count = STR_SPLIT_ITEMS(line, delimiter, items);
    if (count < 0 || static_cast<size_t>(count) < needed || items.size() <= needed)
      return done(csv_fail("Wrong format in line: " + csv_trimmed(line) +
                           "! Expecting 2 columns, first is date, second is a numeric value, but only less than 2 "
                           "columns were found.",
                       -107));
    const std::string& date_item = items[static_cast<size_t>(date_column)].TEXT;
    int32_t f[6] = {};
    const bool fields_ok = csv_read_field(date_item, year, f[0]) && csv_read_field(date_item, month, f[1]) &&
                           csv_read_field(date_item, day, f[2]) && csv_read_field(date_item, hour, f[3]) &&
                           csv_read_field(date_item, minute, f[4]) && csv_read_field(date_item, second, f[5]);
    // Fields that form no date (31 February) fail as a field that does not read.
    const DATE_VALUE date = fields_ok ? date_value_of_fields(f[0], f[1], f[2], f[3], f[4], f[5]) : DATE_ERROR_VALUE;
    // Dates before the calendar's origin are negative values, not errors.
    if (date == DATE_ERROR_VALUE)
      return done(csv_fail("Error while trying to parse the string: " + date_item + " with dateformat: " + format + "!",
                       -107));
    const std::string& value_item = items[static_cast<size_t>(value_column)].TEXT;
    const std::string_view field = std::string_view(value_item).substr(0, 100);
    float value = 0.0f;
    if (field.find_first_not_of(' ') == std::string_view::npos) {
      value = empty_is_missing ? MISSING_VALUE : 0.0f;
    } else if (read_F(field, 0, value) != EDIT_OK) {
      return done(csv_fail("Error while trying to parse the string: " + value_item +
                           " to get a numeric value! Check the decimal delimiter, must be a dot \".\"!",
                       -107));
    }
    ++n;
    BIN_WRITEREC(out_unit, n, date, value);
  }
  return done(n);
}

}  // namespace qx
