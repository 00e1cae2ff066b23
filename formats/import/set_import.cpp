/*
 * Recognises the records of a SET file by their fixed columns and turns each day of one exchange
 * number into 24 hourly values. The header search and the line parser share one test for a header
 * line, so both build the exchange number alike. TIMPORT_SET_BEGIN has to run before
 * TIMPORT_SET_LINE, because it stores the wanted number in the running values that the parser
 * compares with.
 */
#include "formats/import/set_import.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr int32_t kSetCode = 12;

// A record header read with its layout.
struct SetRecordHeader {
  // These views point into the line that was read and hold only as long as its text does.
  std::string_view part1, part2, text;
  int32_t year = 0, month = 0, day = 0;
  FixedText<12> exchange;
};

// True as soon as the three date fields read as integers; their ranges are left to the callers.
// After false, the other members must not be used.
bool set_record_header(std::string_view line, SetRecordHeader& h) {
  h.year = h.month = h.day = 0;
  if (read_I(field_at(line, 33, 4), h.year) != EDIT_OK || read_I(field_at(line, 37, 2), h.month) != EDIT_OK ||
      read_I(field_at(line, 39, 2), h.day) != EDIT_OK)
    return false;
  h.part1 = field_at(line, 1, 4);
  h.part2 = field_at(line, 5, 7);
  h.text = field_at(line, 12, 21);
  // Columns 1-4, a blank, columns 5-11 without trailing blanks: at most 11.
  char number[11];
  // A short first part is filled with blanks, so the second part starts at the sixth character.
  // Six places remain for it: "4711" and "1234567" give "4711 123456".
  size_t n = 0;
  for (size_t i = 0; i < 4; ++i) number[n++] = i < h.part1.size() ? h.part1[i] : ' ';
  number[n++] = ' ';
  const std::string_view second = trim_right_blanks(h.part2);
  for (size_t i = 0; i < second.size() && n < 11; ++i) number[n++] = second[i];
  h.exchange = std::string_view(number, n);
  return true;
}

}  // namespace

int32_t TIMPORT_SET_HEADER(int32_t unit, int32_t mode, int32_t lines, SETHEADER& h, std::optional<bool> close,
                           std::optional<std::string_view> file) {
  int32_t r = 0;
  if (file) r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
  if (r >= 0) {
    // With mode 2 the caller passes the lines already read: after 4 lines, a header on the next
    // one gives 5.
    int32_t counter = lines;
    h.error_value = -777.0f;
    if (h.select == 0) h.exchange = "";
    std::string_view line;
    if (mode == 1) {
      unit_rewind(unit);
      for (int32_t i = 0; i < lines && r >= 0; ++i)
        if (!unit_read_line_view(unit, line)) r = -106;
    } else if (mode != 2) {
      unit_rewind(unit);
    }
    h.part1 = "";
    h.part2 = "";
    h.text = "";
    h.year = h.month = h.day = 0;
    int32_t non_comment = 0;
    SetRecordHeader rec;
    while (r >= 0) {
      ++counter;
      if (!unit_read_line_view(unit, line)) {
        r = -106;
        break;
      }
      if (line.size() > 512) line = line.substr(0, 512);
      if (TS_COMMENT_MARK(line, kSetCode)) continue;
      // Empty lines count here as well, comment lines do not. The 100th counted line can still be
      // the header; the 101st ends the search unexamined.
      ++non_comment;
      if (h.select == 0 && non_comment > 100 && lines < 1) {
        r = -122;
        break;
      }
      if (line.empty()) continue;
      // The calendar is not checked here: 20230231 passes, while TIMPORT_SET_LINE ends the import
      // on it.
      if (!set_record_header(line, rec) || rec.year < 1 || rec.month < 1 || rec.day < 1) continue;
      if (h.select != 0 && rec.exchange.view() != h.exchange.view()) continue;
      h.part1 = rec.part1;
      h.part2 = rec.part2;
      h.text = rec.text;
      h.year = static_cast<int16_t>(rec.year);
      h.month = static_cast<int16_t>(rec.month);
      h.day = static_cast<int16_t>(rec.day);
      h.exchange = rec.exchange.view();
      // The next read then delivers the header line again, although the result already counts it.
      if (h.select != 0) unit_backspace(unit);
      r = counter;
      break;
    }
  }
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

namespace {

// The running values of the reader: the header record and the wanted
// exchange number.
struct SetRunning {
  SETHEADER header;
  std::string wanted;
};

}  // namespace

const ImportRunning kSetRunning = running_of<SetRunning>;

int32_t import_set_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_SET_HEADER(unit, 0, 0, static_cast<SetRunning*>(running)->header, true, source);
}

int32_t TIMPORT_SET_BEGIN(ImportCall& c, void* running) {
  // Cut to the 11 characters that set_record_header builds at most. Leading and inner blanks stay,
  // so the key must carry the same padding as the columns.
  const std::string_view wanted = trim_right_blanks(c.state.TYPRESP.full().substr(0, 11));
  if (wanted.find_first_not_of(' ') == std::string_view::npos) {
    LOG_WRITE("Austauschnummer fehlt [ABBRUCH]!", LOG_KIND_ERROR());
    c.state.finished = 1;
    return -121;
  }
  static_cast<SetRunning*>(running)->wanted = wanted;
  unit_rewind(c.source_unit);
  return 0;
}

ImportKind TIMPORT_SET_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  SetRecordHeader rec;
  // Value lines and other stations' headers drop out here one by one, so no position within a
  // record has to be tracked.
  if (!set_record_header(line, rec) || rec.exchange.view() != record.run<SetRunning>().wanted) return ImportKind::skip;
  // A date that is no calendar date gives no dates for the record's values.
  if (date_value_of_fields(rec.year, rec.month, rec.day, 0, 0) == DATE_ERROR_VALUE) {
    LOG_WRITE(std::string("Formatfehler in Zeile:") + std::string(trim_right_blanks(line)), LOG_KIND_ERROR());
    c.state.finished = 1;
    return record.fail(-107);
  }
  // The record's three lines of eight hourly values each; a record cut short
  // by the end of the file ends the import.
  std::string values[3];
  // All three lines are read before the first value is put, so a record cut short leaves no part
  // of its day.
  for (std::string& v : values) {
    std::string_view more;
    if (!c.read_more(more)) return ImportKind::finished;
    v.assign(more.substr(0, std::min<size_t>(more.size(), 512)));
  }
  for (int32_t h = 0; h < 24; ++h) {
    float value = 0.0f;
    // Hour 13 is in the second line (13 / 8 = 1), field 5 counted from 0, columns 46-54.
    const std::string_view field = field_at(values[h / 8], static_cast<size_t>(h % 8) * 9 + 1, 9);
    // With three implied decimals, 12345 reads as 12.345. An unreadable field still gets its hour,
    // as a missing value.
    if (read_F(field, 3, value) != EDIT_OK) value = MISSING_VALUE;
    if (record.put(DATE_JOIN(rec.year, rec.month, rec.day, h, 0, 0), value, values[2]) == ImportKind::fail)
      return ImportKind::fail;
  }
  // The 24 values went through put, so the header line itself yields none.
  return ImportKind::skip;
}

}  // namespace qx
