/*
 * Turns a text file of one value per line, headed by a block that starts with "*ZRE", into dated
 * values for the import driver. read_header does the searching and field reading for
 * TIMPORT_ZRE_HEADER, which import_zre_header calls with a file name and TIMPORT_ZRE_BEGIN with a
 * unit that is already open. Its result is a count of physical lines or a negative code, so a line
 * consumed without being counted would shift the start of the data. After that, TIMPORT_ZRE_LINE
 * judges one line per call and reports a value, a skip, the end or a failure.
 */
#include "formats/import/zre_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {

bool blank(std::string_view line) { return line.find_first_not_of(" \t") == std::string_view::npos; }

// The next header line, passing over (and counting) empty lines.
bool next_header_line(int32_t unit, int32_t& counter, std::string_view& line) {
  for (;;) {
    if (!unit_read_line_view(unit, line)) return false;
    ++counter;
    if (!blank(line)) return true;
  }
}

// A field of the line without its blanks on either side, for a message.
std::string field_text(std::string_view line, size_t col, size_t w) {
  std::string_view f = trim_right_blanks(field_at(line, col, w));
  while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
  return std::string(f);
}

// Columns count from 1. A failed read gives false, and the && chain in read_period then stops,
// leaving the later fields at the 0 set by read_header.
bool read_int(std::string_view line, size_t col, size_t w, int32_t& v) {
  v = 0;
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

// Header lines 2 and 3: 1, -106 or -107.
int32_t read_name_and_key(int32_t unit, int32_t& counter, ZREHEADER& h) {
  std::string_view line;
  if (!next_header_line(unit, counter, line)) return -106;
  h.series_name = read_A(field_at(line, 1, 15), 16);
  h.unit = read_A(field_at(line, 16, 5), 6);
  if (!next_header_line(unit, counter, line)) return -106;
  h.key_read = field_at(line, 1, 15);
  if (read_F(field_at(line, 16, 10), 0, h.real1) != EDIT_OK || read_F(field_at(line, 26, 10), 0, h.real2) != EDIT_OK ||
      read_F(field_at(line, 36, 10), 0, h.real3) != EDIT_OK) {
    import_stop_reason("die drei Zahlen der Kopfzeile 3 in Spalte 16 bis 45 sind nicht lesbar");
    return -107;
  }
  return 1;
}

// Header line 4: 1, -106 or -107.
int32_t read_period(int32_t unit, int32_t& counter, ZREHEADER& h) {
  std::string_view line;
  if (!next_header_line(unit, counter, line)) return -106;
  // "19900101 00:00 19991231 23:59" gives 1990, 1, 1, 0, 0 and 1999, 12, 31, 23, 59. The
  // separators in columns 9, 12, 15, 24 and 27 are not looked at.
  const bool ok = read_int(line, 1, 4, h.start_year) && read_int(line, 5, 2, h.start_month) &&
                  read_int(line, 7, 2, h.start_day) && read_int(line, 10, 2, h.start_hour) &&
                  read_int(line, 13, 2, h.start_minute) && read_int(line, 16, 4, h.end_year) &&
                  read_int(line, 20, 2, h.end_month) && read_int(line, 22, 2, h.end_day) &&
                  read_int(line, 25, 2, h.end_hour) && read_int(line, 28, 2, h.end_minute);
  if (!ok)
    import_stop_reason("der Zeitraum der Kopfzeile 4 (\"" + std::string(trim_right_blanks(line)) +
                       "\") ist nicht in der Form JJJJMMTT hh:mm JJJJMMTT hh:mm");
  return ok ? 1 : -107;
}

int32_t read_header(int32_t unit, int32_t mode, int32_t lines, ZREHEADER& h) {
  h.missing = MISSING_VALUE;
  // Starts at `lines` in every mode. In mode 2 nothing is skipped here, so the caller passes the
  // number of lines already consumed.
  int32_t counter = lines;
  if (mode == 1) {
    unit_rewind(unit);
    std::string_view skipped;
    for (int32_t i = 0; i < lines; ++i)
      if (!unit_read_line_view(unit, skipped)) return -106;
  } else if (mode != 2) {
    unit_rewind(unit);
  }
  h.series_name = "";
  h.key_read = "";
  h.unit = "";
  h.marker = "";
  // In a key search searched_key is input and has to survive this reset.
  if (h.key_search == 0) h.searched_key = "";
  h.real1 = h.real2 = h.real3 = 0.0f;
  h.start_day = h.start_month = h.start_year = h.start_hour = h.start_minute = 0;
  h.end_day = h.end_month = h.end_year = h.end_hour = h.end_minute = 0;
  std::string_view line;
  if (h.key_search == 0) {
    int32_t non_comment = 0;
    for (;;) {
      if (!unit_read_line_view(unit, line)) return -106;
      // Every physical line counts, an empty one too: the driver skips
      // exactly the lines counted here.
      ++counter;
      const std::string_view item = first_item(line);
      if (item.empty() && blank(line)) continue;
      if (!item.empty() && item[0] == '#') continue;
      ++non_comment;
      // Blank and "#" lines do not use up the limit: the 101st other line ends the search. With
      // `lines` of 1 or more there is no limit, and a missing marker shows up as -106 at the end
      // of the file.
      if (non_comment > 100 && lines < 1) return -122;
      if (item.empty()) continue;
      h.marker = item.substr(0, 4);
      if (h.marker.view() == "*ZRE") break;
    }
    if (const int32_t r = read_name_and_key(unit, counter, h); r < 0) return r;
    h.searched_key = h.key_read;
    const int32_t r = read_period(unit, counter, h);
    return r < 0 ? r : counter;
  }
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
    const std::string_view item = first_item(line);
    if (item.substr(0, 4) != "*ZRE") continue;
    h.marker = item.substr(0, 4);
    if (const int32_t r = read_name_and_key(unit, counter, h); r < 0) return r;
    const std::string_view k = h.key_read.view();
    const size_t b = k.find_first_not_of(' ');
    // k is a view into h.key_read, so the upper-case copy must exist before key_read is
    // overwritten. Leading blanks are dropped from the key read only: "  ab1" matches a searched
    // "Ab1", both becoming "AB1".
    const std::string read_key = STR_UPPER_COPY(b == std::string_view::npos ? std::string_view() : k.substr(b));
    h.key_read = read_key;
    if (read_key == STR_UPPER_COPY(h.searched_key.view())) break;
    // Cleared so that a search running to the end of the file does not leave another series' key
    // behind.
    h.key_read = "";
  }
  const int32_t r = read_period(unit, counter, h);
  return r < 0 ? r : counter;
}

// The date of a value line, YYYYMMDD HH:MM in columns 1-14; below 0 when it
// is no date.
DATE_VALUE zre_date(std::string_view line) {
  int32_t f[5] = {};
  constexpr size_t pos[5] = {1, 5, 7, 10, 13};
  constexpr size_t width[5] = {4, 2, 2, 2, 2};
  // The cut at 14 keeps the value columns out of the date. "19991231 23:45" yields 1999, 12, 31,
  // 23, 45.
  const std::string_view text = line.substr(0, 14);
  for (size_t i = 0; i < 5; ++i)
    if (!date_read_field_at(text, pos[i], width[i], f[i])) return DATE_ERROR_VALUE;
  return date_value_of_fields(f[0], f[1], f[2], f[3], f[4]);
}

}  // namespace

int32_t TIMPORT_ZRE_HEADER(int32_t unit, int32_t mode, int32_t lines, ZREHEADER& header, std::optional<bool> close,
                           std::optional<std::string_view> file) {
  header.missing = MISSING_VALUE;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
  }
  const int32_t r = read_header(unit, mode, lines, header);
  // Also closes after a failed header read; without a file name the unit stays open for the
  // caller, whatever `close` says.
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

namespace {

// The running values of the reader: the header record, read again when the
// driver counted no header lines.
struct ZreRunning {
  ZREHEADER header;
};

}  // namespace

const ImportRunning kZreRunning = running_of<ZreRunning>;

int32_t import_zre_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_ZRE_HEADER(unit, 0, 0, static_cast<ZreRunning*>(running)->header, true, source);
}

// The blank test comes first because line[0] needs a line that is not empty.
bool TIMPORT_ZRE_COMMENT(std::string_view line) { return blank(line) || line[0] == '#'; }

int32_t TIMPORT_ZRE_BEGIN(ImportCall& c, void* running) {
  ZreRunning& run = *static_cast<ZreRunning*>(running);
  if (c.header_lines == 0) {
    run.header = ZREHEADER{};
    const int32_t r = TIMPORT_ZRE_HEADER(c.source_unit, 0, 0, run.header);
    if (r < 0) return r;
  }
  return 0;
}

ImportKind TIMPORT_ZRE_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  float value = 0.0f;
  if (read_F(field_at(line, 16, 14), 0, value) != EDIT_OK) {
    import_stop_reason("der Wert in Spalte 16 bis 29 (\"" + field_text(line, 16, 14) + "\") ist keine Zahl");
    return record.fail(c.format_error("Formatfehler in Zeile:", line));
  }
  // Compared with a tolerance because a float read from text need not equal the wide constant
  // exactly.
  const bool missing = std::fabs(static_cast<double>(value) - MISSING_VALUE_WIDE) <= 0.001;
  // Missing values ahead of the first counted one are dropped, before their date is even checked;
  // later ones are kept as gaps.
  if (c.state.count == 0 && missing) return ImportKind::skip;
  if (line[0] == '*') {
    // The header of a further series: it and its three lines are passed over.
    std::string_view skipped;
    // A file that ends inside these three lines finishes the import normally, not as an error.
    // Values behind them are read on like the earlier ones.
    for (int i = 0; i < 3; ++i)
      if (!c.read_more(skipped)) return ImportKind::finished;
    return ImportKind::skip;
  }
  record.date = zre_date(line);
  if (record.date < 0.0) {
    import_stop_reason("das Datum in Spalte 1 bis 14 (\"" + field_text(line, 1, 14) +
                       "\") ist kein Datum der Form JJJJMMTT hh:mm");
    return record.fail(-107);
  }
  // Stores the exact constant, since the number read may differ from it by up to 0.001.
  record.value = missing ? MISSING_VALUE : value;
  return ImportKind::value;
}

}  // namespace qx
