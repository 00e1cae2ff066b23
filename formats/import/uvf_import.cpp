#include "formats/import/uvf_import.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

constexpr float kUvfMissing = -777.0f;

bool uvf_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

bool uvf_int(std::string_view line, size_t col, size_t w, int32_t& v) {
  v = 0;
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

// A four-digit year of the header's period: up to 30 in the 2000s, else in
// the 1900s.
int32_t uvf_header_year(int32_t yy) { return yy <= 30 ? 2000 + yy : 1900 + yy; }

// Header line 3: the key and three numbers (A15,3F10.0); 1, -106 or -107.
int32_t uvf_key_line(int32_t unit, int32_t& counter, UVFHEADER& h) {
  std::string_view line;
  if (!unit_read_line_view(unit, line)) return -106;
  ++counter;
  h.key_read = field_at(line, 1, 15);
  if (read_F(field_at(line, 16, 10), 0, h.real1) != EDIT_OK || read_F(field_at(line, 26, 10), 0, h.real2) != EDIT_OK ||
      read_F(field_at(line, 36, 10), 0, h.real3) != EDIT_OK)
    return -107;
  return 1;
}

// Header line 4: the period (5I2,5I2); 1, -106 or -107.
int32_t uvf_period_line(int32_t unit, int32_t& counter, UVFHEADER& h) {
  std::string_view line;
  if (!unit_read_line_view(unit, line)) return -106;
  ++counter;
  const bool ok = uvf_int(line, 1, 2, h.start_year) && uvf_int(line, 3, 2, h.start_month) &&
                  uvf_int(line, 5, 2, h.start_day) && uvf_int(line, 7, 2, h.start_hour) &&
                  uvf_int(line, 9, 2, h.start_minute) && uvf_int(line, 11, 2, h.end_year) &&
                  uvf_int(line, 13, 2, h.end_month) && uvf_int(line, 15, 2, h.end_day) &&
                  uvf_int(line, 17, 2, h.end_hour) && uvf_int(line, 19, 2, h.end_minute);
  return ok ? 1 : -107;
}

// The next line that holds something, as a free-form read of one item finds
// it: the item, or false at the end of the file.
bool uvf_next_item(int32_t unit, std::string_view& line, std::string_view& item) {
  for (;;) {
    if (!unit_read_line_view(unit, line)) return false;
    item = first_item(line);
    if (!item.empty() || !uvf_blank(line)) return true;
  }
}

int32_t uvf_read_header(int32_t unit, int32_t mode, int32_t lines, UVFHEADER& h) {
  int32_t counter = lines;
  std::string_view line;
  if (mode == 1) {
    unit_rewind(unit);
    for (int32_t i = 0; i < lines; ++i)
      if (!unit_read_line_view(unit, line)) return -106;
  } else if (mode != 2) {
    unit_rewind(unit);
  }
  h.series_name = "";
  h.key_read = "";
  h.unit = "";
  h.marker = "";
  if (h.key_search == 0) h.searched_key = "";
  h.real1 = h.real2 = h.real3 = 0.0f;
  h.start_day = h.start_month = h.start_year = h.start_hour = h.start_minute = 0;
  h.end_day = h.end_month = h.end_year = h.end_hour = h.end_minute = 0;
  h.start_century = 1900;
  h.end_century = 2000;
  std::string_view item;
  if (h.key_search == 0) {
    int32_t non_comment = 0;
    for (;;) {
      if (!uvf_next_item(unit, line, item)) return -106;
      ++counter;
      if (!item.empty() && item[0] == '$') continue;
      ++non_comment;
      if (non_comment > 100 && lines < 1) return -122;
      if (item.empty()) continue;
      if (item.substr(0, 2) == "*Z") break;
    }
    h.marker = item.substr(0, 2);
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
    h.series_name = field_at(line, 1, 15);
    h.unit = field_at(line, 16, 6);
    // A century that is given must be a number: a silent 1900 would put
    // every date a hundred years off.
    const size_t length = trim_right_blanks(line).size();
    if (length >= 34 && !uvf_int(line, 31, 4, h.start_century)) return -107;
    if (length >= 39 && !uvf_int(line, 36, 4, h.end_century)) return -107;
    if (const int32_t r = uvf_key_line(unit, counter, h); r < 0) return r;
    h.searched_key = h.key_read;
  } else {
    for (;;) {
      if (!uvf_next_item(unit, line, item)) return -106;
      ++counter;
      if (item.substr(0, 2) != "*Z") continue;
      h.marker = item.substr(0, 2);
      if (!unit_read_line_view(unit, line)) return -106;
      ++counter;
      h.series_name = field_at(line, 1, 15);
      h.unit = field_at(line, 16, 6);
      if (const int32_t r = uvf_key_line(unit, counter, h); r < 0) return r;
      const std::string read_key = STR_UPPER_COPY(h.key_read.view());
      h.key_read = read_key;
      if (read_key == STR_UPPER_COPY(h.searched_key.view())) break;
      h.key_read = "";
    }
  }
  if (const int32_t r = uvf_period_line(unit, counter, h); r < 0) return r;
  h.start_year = uvf_header_year(h.start_year);
  h.end_year = uvf_header_year(h.end_year);
  return counter;
}

// One two-digit field of a UVF date as its internal text reads it: a leading
// blank becomes "0".
bool uvf_date_field(std::string_view text, size_t pos, int32_t& v) {
  char f[2] = {' ', ' '};
  for (size_t i = 0; i < 2; ++i)
    if (pos - 1 + i < text.size()) f[i] = text[pos - 1 + i];
  if (f[0] == ' ') f[0] = '0';
  return date_read_field(std::string_view(f, 2), v);
}

// The date of YYMMDDHHMM in the century; DATE_ERROR_VALUE when it is none (a
// year that is no number included).
DATE_VALUE uvf_date(std::string_view text, int32_t century) {
  int32_t yy = 0, mo = 0, d = 0, h = 0, mi = 0;
  if (!date_read_field_at(text, 1, 2, yy) || !uvf_date_field(text, 3, mo) || !uvf_date_field(text, 5, d) ||
      !uvf_date_field(text, 7, h) || !uvf_date_field(text, 9, mi))
    return DATE_ERROR_VALUE;
  return date_value_of_fields(yy + century, mo, d, h, mi);
}

// The running values of the reader.
struct UvfRunning {
  UVFHEADER header;
  FixedText<15> wanted;   // the series whose blocks are read
  int32_t century = 1900;  // added to a value's two-digit year
};

}  // namespace

int32_t TIMPORT_UVF_HEADER(int32_t unit, int32_t mode, int32_t lines, UVFHEADER& header, std::optional<bool> close,
                           std::optional<std::string_view> file) {
  header.missing = kUvfMissing;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
  }
  const int32_t r = uvf_read_header(unit, mode, lines, header);
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

const ImportRunning kUvfRunning = running_of<UvfRunning>;

int32_t import_uvf_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_UVF_HEADER(unit, 0, 0, static_cast<UvfRunning*>(running)->header, true, source);
}

bool TIMPORT_UVF_COMMENT(std::string_view line) { return uvf_blank(line) || line[0] == '$'; }

int32_t TIMPORT_UVF_BEGIN(ImportCall& c, void* running) {
  UvfRunning& run = *static_cast<UvfRunning*>(running);
  TIMPORT_STATE& s = c.state;
  run = UvfRunning{};
  const int32_t r = TIMPORT_UVF_HEADER(c.source_unit, 0, 0, run.header);
  if (r < 0) return r;
  s.series_flag = 1;
  run.wanted = trim_right_blanks(run.header.series_name.view().substr(0, 15));
  run.century = run.header.start_century;
  const std::string_view key = s.TYPRESP.full().substr(0, 15);
  if (!uvf_blank(key)) run.wanted = key;
  return 0;
}

ImportKind TIMPORT_UVF_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  TIMPORT_STATE& s = c.state;
  UvfRunning& run = record.run<UvfRunning>();
  bool block = false;
  float value = 0.0f;
  if (s.series_flag == 0) {
    if (line[0] != '*') return ImportKind::skip;
    block = true;
  } else {
    if (read_F(field_at(line, 11, 10), 0, value) != EDIT_OK) return record.fail(c.abort("Formatfehler in Zeile:", -107));
    const bool missing = REAL_DBLE_EQUAL(value, kUvfMissing);
    if (s.count == 0 && missing) return ImportKind::skip;
    block = line[0] == '*';
    if (!block && missing) value = MISSING_VALUE;
  }
  if (block) {
    // A block header: its "*" line, the line with the block's series name,
    // and two more lines; none of them counts against the block.
    s.series_flag = 0;
    const std::string star(line);
    std::string_view name_line;
    if (!c.read_more(name_line)) {
      ImportCall::log_line("Ende der Datei:", star, LOG_KIND_ERROR());
      s.finished = 1;
      return record.fail(-106);
    }
    if (trim_right_blanks(field_at(name_line, 1, 15)) != run.wanted.view()) return ImportKind::skip;
    s.series_flag = 1;
    std::string_view skipped;
    if (!c.read_more(skipped) || !c.read_more(skipped)) return ImportKind::finished;
    return ImportKind::skip;
  }
  const std::string_view date_text = field_at(line, 1, 10);
  DATE_VALUE date = uvf_date(date_text, run.century);
  if (date < 0.0) return record.fail(c.abort("Formatfehler in Zeile:", -107));
  // A lower year is the turn of a century when the date, read in the next
  // century, lies less than 50 years after the last one; the century then
  // moves on for this line and every later one. Any other date that does not
  // ascend is the driver's.
  if (s.count > 0 && date <= s.last_date) {
    const int32_t last_year = DATE_YEAR(s.last_date);
    if (DATE_YEAR(date) < last_year) {
      const DATE_VALUE next = uvf_date(date_text, run.century + 100);
      if (next < 0.0) return record.fail(c.abort("Formatfehler in Zeile:", -107));
      if (next > s.last_date && DATE_YEAR(next) - last_year < 50) {
        run.century += 100;
        date = next;
      }
    }
  }
  record.date = date;
  record.value = value;
  return ImportKind::value;
}

}  // namespace qx
