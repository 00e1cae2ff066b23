/*
 * Reads one value column from a table whose fields are ended by ";". TIMPORT_HMZ_HEADER finds the
 * heading line and fixes the column number in the header record, and TIMPORT_HMZ_LINE later takes
 * date and value from the data lines by that number, so the header has to be read first. The
 * running values also note whether the dates have gone backwards: TIMPORT_HMZ_BEGIN clears that
 * note, TIMPORT_HMZ_LINE sets it and TIMPORT_HMZ_END acts on it by reversing the records in the
 * target.
 */
#include "formats/import/hmz_import.h"

#include <new>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr int32_t kHmzCode = 23;

// An empty text counts as blank too; a tab does not.
bool hmz_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view hmz_left_adjusted(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : trim_right_blanks(s.substr(b));
}

int32_t hmz_scan_heading(int32_t unit, int32_t mode, int32_t lines, int32_t& column, HMZHEADER& h) {
  std::string_view line;
  int32_t counter = 0;
  if (mode == 1) {
    unit_rewind(unit);
    for (int32_t i = 0; i < lines; ++i)
      if (!unit_read_line_view(unit, line)) return -106;
    // Skipped lines are included in the result, which in mode 1 is thus a line number from the
    // top; in mode 2 it counts from where the unit stood.
    counter = lines;
  } else if (mode != 2) {
    unit_rewind(unit);
  }
  h.heading = "";
  h.unit = "";
  int32_t non_comment = 0;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
    if (line.size() > 512) line = line.substr(0, 512);
    if (TS_COMMENT_MARK(line, kHmzCode)) continue;
    ++non_comment;
    // Blank lines and lines without ";" use up this limit, comment lines do not.
    if (non_comment > 100 && lines < 1) return -122;
    if (hmz_blank(line) || line.find(';') == std::string_view::npos) continue;
    break;
  }
  // The headings after the first ";", each ended by the next ";".
  const std::string_view text = trim_right_blanks(line);
  // The loop above leaves only with a line that has a ";", so this find cannot miss.
  size_t from = text.find(';') + 1;
  for (int32_t n = 1;; ++n) {
    const size_t end = text.find(';', from);
    // A heading without a closing ";" is never considered. In "Date;A;B" column 1 is A, and asking
    // for column 2 gives -107.
    if (end == std::string_view::npos) return -107;
    const std::string_view heading = text.substr(from, end - from);
    from = end + 1;
    bool chosen = false;
    // A column number takes precedence over the key; with neither, the first column is chosen and
    // h.heading stays empty.
    if (column >= 1) {
      if (n == column) {
        h.key = hmz_left_adjusted(heading);
        h.heading = hmz_left_adjusted(heading);
        chosen = true;
      }
    } else if (h.select_by_key == 1) {
      if (hmz_left_adjusted(heading) == hmz_left_adjusted(h.key.view())) {
        h.heading = hmz_left_adjusted(heading);
        chosen = true;
      }
    } else {
      chosen = true;
    }
    if (chosen) {
      h.unit = "?";
      column = n;
      h.column = n;
      return counter;
    }
  }
}

// The date of the date field DD.MM.YYYY HH.
DATE_VALUE hmz_date(std::string_view field) {
  // A template "YYYYMMDD HH:00:00" filled from the field: "05.03.2005 14" becomes "20050305
  // 14:00:00". Minutes are not taken from the field, and places beyond a short field become
  // blanks.
  char text[17] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ':', '0', '0', ':', '0', '0'};
  const auto put = [&](size_t to, size_t from, size_t n) {
    for (size_t i = 0; i < n; ++i) text[to + i] = from + i < field.size() ? field[from + i] : ' ';
  };
  put(0, 6, 4);
  put(4, 3, 2);
  put(6, 0, 2);
  put(9, 11, 2);
  return DATE_TEXT2R8(std::string_view(text, 17));
}

// Rewrites records 1..count of the target in reverse order.
int32_t hmz_reverse(int32_t unit, int32_t count) {
  std::vector<double> dates;
  std::vector<float> values;
  try {
    dates.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    LOG_WRITE("Fehler beim Allokieren der Datumsangaben!", LOG_KIND_ERROR());
    return -136;
  }
  try {
    values.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    LOG_WRITE("Fehler beim Allokieren der Werte!", LOG_KIND_ERROR());
    return -136;
  }
  // Everything is read before the first write, because the records are overwritten in place. A
  // failure up to here leaves the target as it was.
  if (bin_read_block(unit, 1, count, dates.data(), values.data()) != count) {
    LOG_WRITE(utf8_to_cp1252("Fehler beim Einlesen der Werte für das Sortieren"), LOG_KIND_ERROR());
    return -125;
  }
  for (int32_t j = 1; j <= count; ++j) {
    // With a count of 3, record 1 receives element 2 and record 3 element 0.
    const size_t k = static_cast<size_t>(count - j);
    BIN_WRITEREC(unit, j, dates[k], values[k]);
  }
  return count;
}

}  // namespace

bool TIMPORT_WRITE_IN_RANGE(DATE_VALUE range_start, DATE_VALUE range_end, int32_t target_unit, int32_t i,
                            DATE_VALUE date, float value) {
  // Both bounds are inclusive: a date equal to either one is written.
  if (range_start > 0.0 && date < range_start) return false;
  if (range_end > 0.0 && date > range_end) return false;
  BIN_WRITEREC(target_unit, i, date, value);
  return true;
}

int32_t TIMPORT_HMZ_HEADER(int32_t unit, int32_t mode, int32_t lines, int32_t& column, HMZHEADER& h,
                           std::optional<bool> close, std::optional<std::string_view> file) {
  h.missing = -777.0f;
  int32_t r = 0;
  if (file) r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
  if (r >= 0) r = hmz_scan_heading(unit, mode, lines, column, h);
  // Without `close` the unit stays open after the scan, so the caller can read on below the
  // heading.
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

namespace {

// The running values of the reader: the header record (the value column)
// and the date order seen.
struct HmzRunning {
  HMZHEADER header;
  bool descending = false;  // a date was not later than the one before
};

}  // namespace

const ImportRunning kHmzRunning = running_of<HmzRunning>;

HMZHEADER& import_hmz_record(void* running) { return static_cast<HmzRunning*>(running)->header; }

int32_t import_hmz_header(void* running, int32_t unit, std::string_view source) {
  // Column 0 leaves the choice to select_by_key and key in the record, or else to the first
  // column.
  int32_t column = 0;
  return TIMPORT_HMZ_HEADER(unit, 0, 0, column, import_hmz_record(running), true, source);
}

bool TIMPORT_HMZ_COMMENT(std::string_view line) { return hmz_blank(line); }

int32_t TIMPORT_HMZ_BEGIN(ImportCall&, void* running) {
  // The header stays untouched here, since the line parser still needs its column and missing
  // code.
  static_cast<HmzRunning*>(running)->descending = false;
  return 0;
}

ImportKind TIMPORT_HMZ_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  TIMPORT_STATE& s = c.state;
  HmzRunning& run = record.run<HmzRunning>();
  const HMZHEADER& h = run.header;
  const size_t column = h.column > 0 ? static_cast<size_t>(h.column) : 0;
  // Field 0 is the date; the value is field `column`, and every field up to
  // it must be ended by ";".
  const std::string_view text = trim_right_blanks(line);
  size_t from = 0;
  std::string_view date_field;
  std::string_view value_field;
  bool ok = true;
  // For column 2 of "05.03.2005 14;1.2;3.4;" pass 0 takes the date, pass 1 only moves on and pass
  // 2 takes "3.4". Without the last ";" the line would fail.
  for (size_t n = 0; n <= column; ++n) {
    const size_t end = text.find(';', from);
    if (end == std::string_view::npos) {
      ok = false;
      break;
    }
    if (n == 0) date_field = text.substr(0, end);
    if (n == column) value_field = text.substr(from, end - from);
    from = end + 1;
  }
  // A blank value field ends the import, unlike a field with unreadable text, which becomes a
  // missing value below.
  if (!ok || hmz_blank(value_field))
    return record.fail(c.abort("Formatfehler in Zeile:", -107, std::string::npos, 200));
  const DATE_VALUE date = hmz_date(date_field);
  if (date == DATE_ERROR_VALUE) return record.fail(-107);
  // A field that holds no number reads as the missing code.
  float value = h.missing;
  const std::string_view item = first_item(value_field);
  if (item.empty() || read_F(item, 0, value) != EDIT_OK) {
    // Set again because the failed read may have changed it; the comparison below then turns it
    // into MISSING_VALUE.
    value = h.missing;
    ++c.unread;
  }
  if (REAL_DBLE_EQUAL(value, h.missing)) value = MISSING_VALUE;
  // The dates may descend throughout (the series is turned round at the
  // end), but not ascend and descend.
  if (s.count > 0) {
    // An equal date counts as descending. Once the flag is set, a later date fails: 10:00, 09:00,
    // 11:00 ends with -120 at the third line.
    if (date <= s.last_date) {
      run.descending = true;
    } else if (run.descending) {
      LOG_WRITE("Datumsangaben sind auf- und absteigend!", LOG_KIND_ERROR());
      return record.fail(-120);
    }
  }
  record.date = date;
  record.value = value;
  return ImportKind::value;
}

int32_t TIMPORT_HMZ_END(ImportCall& c, void* running) {
  // Returns 0 when there is nothing to turn round, otherwise the record count or the negative code
  // of hmz_reverse.
  if (!static_cast<HmzRunning*>(running)->descending || c.state.count <= 0) return 0;
  return hmz_reverse(c.target_unit, c.state.count);
}

}  // namespace qx
