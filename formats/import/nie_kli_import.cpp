/*
 * Turns daily station files in two related column layouts into dated values, with one set of
 * helpers steered by a `kli` flag. The header path opens a named file, rewinds, checks two header
 * lines and returns how many lines it consumed. The data path starts with a hook that resets the
 * running values, then parses one line at a time into a date and a value. The last value handed on
 * lives in the running record between lines, so the hook must run before the first data line.
 */
#include "formats/import/nie_kli_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr int32_t kNieCode = 17;
constexpr int32_t kKliCode = 18;

bool nk_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The last column of KLI column n.
int64_t kli_end(int64_t n) { return n * 7 + 11; }

// The next line that is no comment: 1, -106 at the end of the file.
int32_t nk_next_header_line(int32_t unit, int32_t code, int32_t& counted, std::string_view& line) {
  // The count includes the comment lines passed over, so the header functions return a position in
  // the file, not simply 2.
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++counted;
    if (line.size() > 512) line = line.substr(0, 512);
    if (!TS_COMMENT_MARK(line, code)) return 1;
  }
}

// The header lines of either format read from the top of the file; for KLI
// `column` is the column asked for (0: none) and becomes the count of
// columns when it is 0.
struct NkHeader {
  FixedText<26> station;
  FixedText<4> type;
  FixedText<7> heading;
  float numbers[3] = {};
  int32_t column = 0;
};

int32_t nk_read_header(int32_t unit, bool kli, NkHeader& h) {
  const int32_t code = kli ? kKliCode : kNieCode;
  unit_rewind(unit);
  int32_t counted = 0;
  std::string_view line;
  if (nk_next_header_line(unit, code, counted, line) < 0) return -106;
  const std::string_view station = field_at(line, 1, 24);
  const std::string_view type = field_at(line, 51, 3);
  const bool type_ok = kli ? (type == "Kli" || type == "kli" || type == "KLI")
                           : (type == "Nie" || type == "nie" || type == "NIE");
  if (kli) {
    if (read_F(field_at(line, 26, 5), 0, h.numbers[0]) != EDIT_OK ||
        read_F(field_at(line, 32, 6), 0, h.numbers[1]) != EDIT_OK ||
        read_F(field_at(line, 42, 6), 0, h.numbers[2]) != EDIT_OK)
      return -107;
  }
  if (nk_blank(station) || !type_ok) return -107;
  h.station = station;
  h.type = type;
  if (nk_next_header_line(unit, code, counted, line) < 0) return -106;
  int32_t day = 0, month = 0, year = 0;
  const std::string_view fields[3] = {field_at(line, 2, 2), field_at(line, 5, 2), field_at(line, 8, 4)};
  // Blank date fields are refused before the reads, so the result does not hang on how a blank
  // number reads. The date only has to be readable; its values are dropped.
  for (const std::string_view f : fields)
    if (nk_blank(f)) return -107;
  if (read_I(fields[0], day) != EDIT_OK || read_I(fields[1], month) != EDIT_OK || read_I(fields[2], year) != EDIT_OK)
    return -107;
  if (!kli) {
    const std::string_view heading = field_at(line, 13, 6);
    if (nk_blank(heading)) return -107;
    h.heading = heading;
    return counted;
  }
  const int64_t length = static_cast<int64_t>(trim_right_blanks(line).size());
  // The length excludes trailing blanks: 32 characters give (32 - 11) / 7 = 3 columns, while 30
  // give 2, because column 3 ends at 3 * 7 + 11 = 32.
  if (h.column == 0) {
    h.column = static_cast<int32_t>((length - 11) / 7);
    h.heading = "";
  } else {
    if (length < kli_end(h.column)) return -305;
    h.heading = field_at(line, static_cast<size_t>(h.column) * 7 + 6, 6);
  }
  return counted;
}

// Without a name nothing is opened and 0 is returned, so the unit must already be connected.
int32_t nk_open(int32_t unit, std::optional<std::string_view> file) {
  return file ? FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1) : 0;
}

// The running values of the two readers: the NIE header record and the
// last value written.
struct NieKliRunning {
  NIEHEADER header;
  float last_value = -9999.999f;
};

int32_t nk_begin(ImportCall& c, void* running, bool kli) {
  const int32_t n = c.state.column;
  if (kli && n <= 0) return -305;
  // Only KLI reads its header here, and only when the driver counted none. This checks that the
  // column has a heading and moves the unit past the header lines.
  if (kli && c.header_lines == 0) {
    NkHeader h;
    h.column = n;
    const int32_t r = nk_read_header(c.source_unit, true, h);
    if (r < 0) return r;
  }
  // Only the last value is reset, so that a -777 cannot repeat a value of an earlier import; the
  // header record beside it may already be filled and stays.
  static_cast<NieKliRunning*>(running)->last_value = NieKliRunning{}.last_value;
  return 0;
}

ImportKind nk_line(std::string_view line, ImportRecord& record, bool kli) {
  ImportCall& c = record.call;
  TIMPORT_STATE& s = c.state;
  NieKliRunning& run = record.run<NieKliRunning>();
  constexpr float kMissingCode = -777.0f;
  const int32_t n = s.column;
  // For column 2 the value stands in 20-25, so a line shorter than 25 characters is refused before
  // any field is read.
  if (kli && static_cast<int64_t>(trim_right_blanks(line).size()) < kli_end(n)) return record.fail(-305);
  const size_t value_col = kli ? static_cast<size_t>(n) * 7 + 6 : 13;
  int32_t day = 0, month = 0, year = 0;
  float value = 0.0f;
  if (read_I(field_at(line, 2, 2), day) != EDIT_OK || read_I(field_at(line, 5, 2), month) != EDIT_OK ||
      read_I(field_at(line, 8, 4), year) != EDIT_OK || read_F(field_at(line, value_col, 6), 0, value) != EDIT_OK)
    return record.fail(c.abort("Formatfehler in Zeile:", -107, std::string::npos));
  // Single-precision numbers near 777 lie about 0.00006 apart, so this tolerance matches -777
  // alone.
  const bool missing = std::fabs(value - kMissingCode) <= 1e-6f;
  // Nothing precedes a leading gap that could be repeated, so such lines are dropped, and the
  // preset -9999.999 cannot become the first value.
  if (s.count == 0 && missing) return ImportKind::skip;
  const DATE_VALUE date = date_value_of_fields(year, month, day, 0, 0, 0);
  if (date == DATE_ERROR_VALUE) return record.fail(-107);
  // A date that does not ascend is passed over; every other value is written.
  if (s.count > 0 && date <= s.last_date) return ImportKind::skip;
  // Lines with a repeated or earlier date have left by now, so they do not change the value that a
  // later gap repeats.
  record.date = date;
  // The readings 4.2, -777, -777, 5.0 become 4.2, 4.2, 4.2, 5.0.
  record.value = missing ? run.last_value : value;
  run.last_value = record.value;
  return ImportKind::value;
}

}  // namespace

int32_t TIMPORT_NIE_HEADER(int32_t unit, NIEHEADER& header, std::optional<std::string_view> file) {
  // Set before the open, so it holds even after a failure; the other fields change only on
  // success.
  header.missing = -777.0f;
  int32_t r = nk_open(unit, file);
  if (r >= 0) {
    NkHeader h;
    r = nk_read_header(unit, false, h);
    if (r >= 0) {
      header.heading = h.heading.view();
      header.unit = "mm";
      header.station = h.station.view();
      header.type = h.type.view();
    }
  }
  if (file) FILE_CLOSE(unit);
  return r;
}

int32_t TIMPORT_KLI_HEADER(int32_t unit, KLIHEADER& header, std::optional<std::string_view> file) {
  header.missing = -777.0f;
  int32_t r = nk_open(unit, file);
  if (r >= 0) {
    NkHeader h;
    // The column goes in as the request and comes back as the count when it was 0.
    h.column = header.column;
    r = nk_read_header(unit, true, h);
    if (r >= 0) {
      header.number1 = h.numbers[0];
      header.number2 = h.numbers[1];
      header.number3 = h.numbers[2];
      header.column = h.column;
      header.heading = h.heading.view();
      header.unit = "";
      header.station = h.station.view();
      header.type = h.type.view();
    }
  }
  // A unit the caller had opened itself stays open.
  if (file) FILE_CLOSE(unit);
  return r;
}

const ImportRunning kNieKliRunning = running_of<NieKliRunning>;

bool TIMPORT_NIE_COMMENT(std::string_view line) { return nk_blank(line) || TS_COMMENT_MARK(line, kNieCode); }
bool TIMPORT_KLI_COMMENT(std::string_view line) { return nk_blank(line) || TS_COMMENT_MARK(line, kKliCode); }
int32_t TIMPORT_NIE_BEGIN(ImportCall& c, void* running) { return nk_begin(c, running, false); }
int32_t TIMPORT_KLI_BEGIN(ImportCall& c, void* running) { return nk_begin(c, running, true); }
ImportKind TIMPORT_NIE_LINE(std::string_view line, ImportRecord& record) { return nk_line(line, record, false); }
ImportKind TIMPORT_KLI_LINE(std::string_view line, ImportRecord& record) { return nk_line(line, record, true); }

int32_t import_nie_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_NIE_HEADER(unit, static_cast<NieKliRunning*>(running)->header, source);
}

}  // namespace qx
