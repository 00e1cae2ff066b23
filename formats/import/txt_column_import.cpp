#include "formats/import/txt_column_import.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/raw_file_io.h"
#include "core/unit_table.h"
#include "formats/import/import_fields.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr size_t kLineLimit = 32500;
constexpr int32_t kUnusable = -145;

// A range of at least two columns that the layout can hold.
bool usable(int32_t start, int32_t end) { return start > 0 && end > start && start <= 1000 && end - start + 1 <= 999; }

void log_line(std::string_view message, std::string_view line, std::string_view kind = LOG_KIND_ERROR()) {
  std::string text(message);
  text += trim_right_blanks(line);
  LOG_WRITE(Text512(text).view(), kind);
}

// The value field of a line: the number it begins with, up to a field
// separator (comma, semicolon, tab) that ends it within the columns, so that
// values of varying width in delimited lines read whole. A comma between
// digits of a number without a decimal point ("1,5") is a decimal comma, no
// separator: the field stays whole and does not read. `cut` is true when
// the columns end inside a number: no separator ends it and a digit or a
// decimal point stands right after the last column.
std::string_view value_field(std::string_view line, int32_t start, int32_t end, bool& cut) {
  std::string_view field = field_at(line, static_cast<size_t>(start), static_cast<size_t>(end - start + 1));
  const auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
  cut = false;
  for (size_t p = field.find_first_of(",;\t"); p != std::string_view::npos; p = field.find_first_of(",;\t", p + 1)) {
    const std::string_view before = field.substr(0, p);
    const bool decimal_comma = field[p] == ',' && p > 0 && digit(field[p - 1]) && p + 1 < field.size() &&
                               digit(field[p + 1]) && before.find_first_of(".eEdD") == std::string_view::npos;
    if (!decimal_comma) return before;
  }
  const size_t after = static_cast<size_t>(end);  // the 0-based position of the column after the field
  if (after < line.size()) {
    const char next = line[after];
    cut = (next >= '0' && next <= '9') || next == '.';
  }
  return field;
}

// The DATE_VALUE of a German date text; below 0 when it is no date.
DATE_VALUE german_value(std::string_view german) {
  char intern[14] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' '};
  DATE_GER2INTERN(german, MutableText(intern, 14));
  // A text that is no German date at all converts into the first day of year 1.
  if (std::string_view(intern, 8) == "00010101" || !DATE_CHECK(MutableText(intern, 14))) return DATE_ERROR_VALUE;
  return DATE_TEXT2R8(std::string_view(intern, 14));
}

// The next line of the file: one record, or (without end-of-line marker) up
// to a carriage return too. False at the end of the file.
bool next_line(int32_t unit, bool has_marker, std::string& buffer, std::string_view& line) {
  if (has_marker) {
    if (!unit_read_line_view(unit, line)) return false;
  } else {
    buffer.assign(kLineLimit, ' ');
    int32_t count = 0;
    const int32_t r = FILE_READ_LINE(unit, count, buffer);
    line = trim_right_blanks(buffer);
    // The end of the file, unless it ends an unterminated line.
    if (r < 0 && line.empty()) return false;
  }
  if (line.size() > kLineLimit) line = line.substr(0, kLineLimit);
  return true;
}

bool field_int(std::string_view line, int32_t start, int32_t end, int32_t& v) {
  v = 0;
  if (start <= 0) return true;
  return import_read_short_I(field_at(line, static_cast<size_t>(start), static_cast<size_t>(end - start + 1)), v) ==
         EDIT_OK;
}

int32_t read_columns(int32_t in_unit, int32_t out_unit, bool has_marker, int32_t start_row, const TxtColumns& c,
                     float error_value, bool auto_date, std::string_view inc, int32_t step,
                     std::string_view auto_start) {
  ImportState& st = import_state();
  DATE_VALUE previous = 0.0;
  if (auto_date) {
    const DATE_VALUE start = german_value(auto_start);
    if (start < 0.0) return kUnusable;
    int32_t weekday = 0;
    previous = DATE_ADD(start, -step, inc, weekday);
  } else if (!usable(c.year_start, c.year_end) || !usable(c.month_start, c.month_end) ||
             !usable(c.day_start, c.day_end)) {
    return kUnusable;
  }
  // The layouts of the fields: a field without a usable range is 0.
  int32_t hour_start = 0, min_start = 0, sec_start = 0;
  if (!auto_date) {
    hour_start = usable(c.hour_start, c.hour_end) ? c.hour_start : 0;
    min_start = usable(c.min_start, c.min_end) ? c.min_start : 0;
    sec_start = usable(c.sec_start, c.sec_end) ? c.sec_start : 0;
  }
  if (!usable(c.value_start, c.value_end)) return kUnusable;
  std::string buffer;
  std::string_view line;
  for (int32_t i = 1; i < start_row; ++i)
    if (!next_line(in_unit, has_marker, buffer, line)) return 0;
  int32_t counted = 0;
  int32_t written = 0;
  int32_t unread = 0;  // value fields empty or unreadable
  while (next_line(in_unit, has_marker, buffer, line)) {
    if (line.find_first_not_of(' ') == std::string_view::npos) continue;
    ++counted;
    DATE_VALUE date = 0.0;
    if (auto_date) {
      int32_t weekday = 0;
      date = DATE_ADD(previous, step, inc, weekday);
    } else {
      int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
      const bool read = field_int(line, c.year_start, c.year_end, y) && field_int(line, c.month_start, c.month_end, mo) &&
                        field_int(line, c.day_start, c.day_end, d) && field_int(line, hour_start, c.hour_end, h) &&
                        field_int(line, min_start, c.min_end, mi) && field_int(line, sec_start, c.sec_end, s);
      date = read ? date_value_of_fields(y, mo, d, h, mi, s) : DATE_ERROR_VALUE;
      if (date < 0.0) {
        // Neither counted nor the previous date.
        log_line("Invalid date in row: ", line);
        --counted;
        continue;
      }
    }
    if (counted > 1 && date <= previous) {
      if (st.error_equal_date != 0) {
        log_line("Datum nicht aufsteigend [ABBRUCH]! Zeile: ", line);
        return -120;
      }
      log_line("Datum nicht aufsteigend in Zeile: ", line);
      continue;
    }
    previous = date;
    // A value field that is empty or does not read is the missing value at
    // its date: neither a 0 nor a stretch without a record.
    float value = 0.0f;
    bool cut = false;
    const std::string_view field = value_field(line, c.value_start, c.value_end, cut);
    if (cut) log_line("Value cut by the end of its columns in row: ", line, LOG_KIND_WARNING());
    if (field.find_first_not_of(' ') == std::string_view::npos) {
      value = MISSING_VALUE;
      ++unread;
    } else if (read_F(field, 0, value) != EDIT_OK) {
      log_line("Invalid value in row: ", line);
      value = MISSING_VALUE;
      ++unread;
    }
    ++written;
    if (REAL_EQUAL(value, error_value)) value = MISSING_VALUE;
    BIN_WRITEREC(out_unit, written, date, value);
  }
  import_log_unread_values(unread);
  return written;
}

}  // namespace

Text512 TIMPORT_TXTCOL_FORMAT(int32_t start, int32_t end, char type) {
  if (start < 1 || end < 1 || end <= start) {
    LOG_WRITE("Spaltenangaben nicht auswertbar!", LOG_KIND_ERROR());
    return Text512();
  }
  std::string layout = "(";
  if (start > 1) {
    put_I(layout, start - 1, 3);
    layout += "X,";
  }
  layout += type;
  put_I(layout, end - start + 1, 3);
  if (type == 'F') layout += ".0";
  layout += ")";
  return Text512(layout);
}

int32_t TIMPORT_TXTCOL_READ(int32_t in_unit, std::string_view in_file, int32_t out_unit, std::string_view out_file,
                            bool has_end_of_line_marker, int32_t start_row, const TxtColumns& columns,
                            float error_value, std::optional<bool> auto_date,
                            std::optional<std::string_view> auto_date_inc, std::optional<int32_t> auto_date_count,
                            std::optional<std::string_view> auto_start_date) {
  int32_t r = FILE_OPEN_TEXT(in_unit, bin_clean_name(in_file), 1);
  if (r == 1) r = FILE_OPEN_BINARY(out_unit, bin_clean_name(out_file), 2);
  if (r == 1) {
    const bool automatic = auto_date.value_or(false);
    if (automatic && (!auto_date_inc || !auto_start_date)) {
      r = kUnusable;
    } else {
      r = read_columns(in_unit, out_unit, has_end_of_line_marker, start_row, columns, error_value, automatic,
                       auto_date_inc.value_or(""), auto_date_count.value_or(1), auto_start_date.value_or(""));
    }
  } else if (r > 0) {
    r = -101;
  }
  FILE_CLOSE(in_unit);
  FILE_CLOSE(out_unit);
  return r;
}

int32_t TIMPORT_TXTDATE_READ(int32_t in_unit, std::string_view in_file, int32_t out_unit, std::string_view out_file,
                             std::string_view start_date, int32_t first_row, int32_t step_minutes,
                             int32_t date_start, int32_t date_end, int32_t value_start, int32_t value_end) {
  int32_t r = FILE_OPEN_TEXT(in_unit, bin_clean_name(in_file), 1);
  if (r == 1) r = FILE_OPEN_BINARY(out_unit, bin_clean_name(out_file), 2);
  if (r != 1) {
    FILE_CLOSE(in_unit);
    FILE_CLOSE(out_unit);
    return r < 0 ? r : -101;
  }
  const DATE_VALUE start = german_value(start_date);
  std::string_view line;
  int32_t written = 0;
  bool ok = true;
  for (int32_t i = 1; i < first_row && ok; ++i) ok = unit_read_line_view(in_unit, line);
  for (int32_t i = 1; ok && unit_read_line_view(in_unit, line); ++i) {
    DATE_VALUE date = 0.0;
    if (date_start > 0 && date_end > date_start) {
      date = german_value(field_at(line, static_cast<size_t>(date_start), static_cast<size_t>(date_end - date_start + 1)));
      if (date < 0.0) {
        log_line("Invalid date in row: ", line);
        continue;
      }
    } else {
      int32_t weekday = 0;
      date = DATE_ADD(start, (i - 1) * step_minutes, "n", weekday);
    }
    if (!(value_start > 0 && value_end > value_start)) {
      written = kUnusable;
      break;
    }
    float value = 0.0f;
    if (read_F(field_at(line, static_cast<size_t>(value_start), static_cast<size_t>(value_end - value_start + 1)), 0,
               value) != EDIT_OK) {
      // The line still counts for the date.
      log_line("Invalid value in row: ", line);
      continue;
    }
    ++written;
    BIN_WRITEREC(out_unit, written, date, value);
  }
  FILE_CLOSE(in_unit);
  FILE_CLOSE(out_unit);
  return written;
}

}  // namespace qx
