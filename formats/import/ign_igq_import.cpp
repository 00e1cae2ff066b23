/*
 * Recognises and parses two fixed-column text formats. The header reader walks the source from its
 * top until a line parses as data of either format, and the number of lines it passed is the count
 * that the driver skips. The parsers use the same igq_line and ign_line as that search. An IGQ
 * value goes back to the driver in the record, while the twelve values of an IGN line go to
 * five_minute_values together with the call.
 */
#include "formats/import/ign_igq_import.h"

#include <array>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/reg_import.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

bool ign_int(std::string_view line, size_t col, size_t w, int32_t& v) {
  v = 0;
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

// An IGQ line: DD.MM.YY hh:mm:ss in columns 1-17, the value in 19-38.
struct IgqLine {
  int32_t day = 0, month = 0, year = 0, hour = 0, minute = 0, second = 0;
  float value = 0.0f;
};

bool igq_line(std::string_view line, IgqLine& q) {
  q.value = 0.0f;
  return ign_int(line, 1, 2, q.day) && ign_int(line, 4, 2, q.month) && ign_int(line, 7, 2, q.year) &&
         ign_int(line, 10, 2, q.hour) && ign_int(line, 13, 2, q.minute) && ign_int(line, 16, 2, q.second) &&
         read_F(field_at(line, 19, 20), 0, q.value) == EDIT_OK;
}

// An IGN line: day, month and year in columns 6-7, 9-10 and 12-15, the hour
// in 19-20, twelve values of five columns from column 21.
struct IgnLine {
  int32_t day = 0, month = 0, year = 0, hour = 0;
  std::array<float, 12> values{};
};

bool ign_line(std::string_view line, IgnLine& n) {
  if (!ign_int(line, 6, 2, n.day) || !ign_int(line, 9, 2, n.month) || !ign_int(line, 12, 4, n.year) ||
      !ign_int(line, 19, 2, n.hour))
    return false;
  // The fields start in columns 21, 26 and so on up to 76 (21 + 5 * 11); one that cannot be read
  // rejects the whole line.
  for (size_t k = 0; k < 12; ++k) {
    n.values[k] = 0.0f;
    if (read_F(field_at(line, 21 + 5 * k, 5), 0, n.values[k]) != EDIT_OK) return false;
  }
  return true;
}

constexpr size_t kIgnCut = 200;

}  // namespace

int32_t TIMPORT_IGN_IGQ_HEADER(int32_t unit, int32_t /*mode*/, int32_t /*lines*/, IGNIGQHEADER& header,
                               std::optional<bool> close, std::optional<std::string_view> file) {
  header.error_value = -777.0f;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
  }
  // Each exit from here on goes through this lambda, so a file opened above is closed again on
  // errors too. Without a file name the unit belongs to the caller and stays open whatever close
  // says.
  const auto result = [&](int32_t r) {
    if (file && close.value_or(false)) FILE_CLOSE(unit);
    return r;
  };
  if (!unit_is_connected(unit)) return result(-101);
  unit_rewind(unit);
  header.description = "";
  header.unit = "";
  int32_t before = 0;
  std::string_view line;
  // With the first data on the third line, before is 2: the driver skips two lines and reads the
  // third as data.
  for (;; ++before) {
    if (!unit_read_line_view(unit, line)) return result(-106);
    IgqLine q;
    // The year 00 (2000) is written as two zeros; a blank year field reads
    // as 0 too and marks no data line.
    if (igq_line(line, q) && q.day > 0 && q.month > 0 && (q.year > 0 || field_at(line, 7, 2) == "00")) {
      header.kind = 1;
      header.unit = "l/s";
      break;
    }
    IgnLine n;
    // Blank date fields read as 0, so the tests above 0 keep a line without a date from ending the
    // header.
    if (ign_line(line, n) && n.day > 0 && n.month > 0 && n.year > 0) {
      header.kind = 2;
      header.unit = "mm";
      break;
    }
  }
  return result(before);
}

bool TIMPORT_IGQ_COMMENT(std::string_view line) { return TS_COMMENT_MARK(line, TS_FORMAT_IGQ); }
bool TIMPORT_IGN_COMMENT(std::string_view line) { return TS_COMMENT_MARK(line, TS_FORMAT_IGN); }

namespace {

struct IgnIgqRunning {
  IGNIGQHEADER header;
};

}  // namespace

const ImportRunning kIgnIgqRunning = running_of<IgnIgqRunning>;

int32_t import_ign_igq_header(void* running, int32_t unit, std::string_view source) {
  // The unit is closed again because prepare opens a text source itself. A negative result becomes
  // the header line count, on which prepare ends the import.
  return TIMPORT_IGN_IGQ_HEADER(unit, 0, 0, static_cast<IgnIgqRunning*>(running)->header, true, source);
}

ImportKind TIMPORT_IGQ_LINE(std::string_view line, ImportRecord& record) {
  IgqLine q;
  if (!igq_line(line, q)) return ImportKind::skip;
  const int32_t year = q.year <= 30 ? 2000 + q.year : 1900 + q.year;
  record.value = REAL_DBLE_EQUAL(q.value, MISSING_VALUE_WIDE) ? MISSING_VALUE : q.value;
  record.date = date_value_of_fields(year, q.month, q.day, q.hour, q.minute, q.second);
  return record.date < 0.0 ? record.fail(-107) : ImportKind::value;
}

ImportKind TIMPORT_IGN_LINE(std::string_view line, ImportRecord& record) {
  IgnLine n;
  if (!ign_line(line, n) || n.day == 0) return ImportKind::skip;
  const DATE_VALUE hour_start = date_value_of_fields(n.year, n.month, n.day, n.hour, 0);
  if (hour_start < 0.0) return record.fail(-107);
  for (float& v : n.values) v /= 1000.0f;
  FiveMinuteRule rule;
  rule.abort_on_order = true;
  rule.has_missing = true;
  rule.missing = MISSING_VALUE;
  rule.message_cut = kIgnCut;
  const int32_t r = five_minute_values(record.call, hour_start, n.values, rule, line);
  // The result is skip because the values have already been handed on; record.date and
  // record.value are not set for this line, and value would make the driver write them.
  return r < 0 ? record.fail(r) : ImportKind::skip;
}

}  // namespace qx
