/*
 * Reads hourly lines of twelve five-minute depths and passes them on as single values. The header
 * search looks for a station line directly followed by a fitting setting line, and leaves the unit
 * at the first line after the header. The setting line's exponent travels through the shared
 * time-series state: TIMPORT_MD_BEGIN reads the header first and then derives the divisor that
 * TIMPORT_MD_LINE applies. The line parser must therefore not run before the begin hook has
 * succeeded.
 */
#include "formats/import/md_import.h"

#include <array>
#include <cmath>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "formats/import/reg_import.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

bool md_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

bool md_int(std::string_view line, size_t col, size_t w, int32_t& v) {
  v = 0;
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

bool md_real(std::string_view line, size_t col, size_t w, float& v) {
  v = 0.0f;
  return read_F(field_at(line, col, w), 0, v) == EDIT_OK;
}

// The station line (A5,A8,I2,A5,A30,F8.0,1X,F8.0,1X,A3,1X,F7.0).
bool md_station_line(std::string_view line, MDHEADER& h) {
  // The numbers decide whether this is a station line at all; the texts are copied only once all
  // four have read.
  if (!md_int(line, 14, 2, h.station_number) || !md_real(line, 51, 8, h.value1) || !md_real(line, 60, 8, h.value2) ||
      !md_real(line, 73, 7, h.value3))
    return false;
  h.s1 = field_at(line, 1, 5);
  h.s2 = field_at(line, 6, 8);
  h.s3 = field_at(line, 16, 5);
  h.station = field_at(line, 21, 30);
  h.s8 = field_at(line, 69, 3);
  return true;
}

// The setting line (A5,A8,I2,A5,I5,I5,I2,I2,I4,I2,I2,I2,I2,I2,I4,I2,I2,I2,I5,A5).
bool md_setting_line(std::string_view line, MDHEADER& h) {
  if (!md_int(line, 14, 2, h.setting_number) || !md_int(line, 21, 5, h.time_step) || !md_int(line, 26, 5, h.exponent))
    return false;
  // The widths add up to 28, so the dates fill columns 31 to 58 and the next field starts at
  // column 59. A changed width shifts all the dates behind it.
  constexpr size_t kWidths[12] = {2, 2, 4, 2, 2, 2, 2, 2, 4, 2, 2, 2};
  size_t col = 31;
  for (size_t i = 0; i < 12; ++i) {
    if (!md_int(line, col, kWidths[i], h.dates[i])) return false;
    col += kWidths[i];
  }
  if (!md_int(line, 59, 5, h.further_lines)) return false;
  h.t1 = field_at(line, 1, 5);
  h.t2 = field_at(line, 6, 8);
  h.t3 = field_at(line, 16, 5);
  h.letter = field_at(line, 64, 5);
  return true;
}

int32_t md_read_header(int32_t unit, MDHEADER& h) {
  unit_rewind(unit);
  // Clears the fields of an earlier search, so a failed one cannot show an old station.
  h = MDHEADER{};
  int32_t counter = 0;
  int32_t non_comment = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
    line = line.substr(0, 100);
    if (TS_COMMENT_MARK(line, TS_FORMAT_M_D)) continue;
    // Comment lines do not count towards the limit, and neither does a line tried as the setting
    // line. The 101st counted line ends the search.
    if (++non_comment > 100) return -122;
    if (md_blank(line) || !md_station_line(line, h)) continue;
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
    // A line that fails as the setting line is used up: the search goes on behind it and does not
    // try it as a station line.
    if (!md_setting_line(line.substr(0, 100), h)) continue;
    if (md_blank(h.station.view())) return -107;
    const std::string_view letter = h.letter.view();
    // A usable setting needs a step of at least one minute, a negative exponent and the letter N;
    // otherwise the search goes on with the next line.
    if (h.time_step < 1 || h.exponent >= 0 || (letter != "N" && letter != "n")) continue;
    break;
  }
  ts_constants_state().file_decimals = h.exponent;
  h.unit = "mm";
  // The further header lines, as many as the setting line says and the file holds.
  for (int32_t i = 0; i < h.further_lines; ++i) {
    // These lines are read only to move the unit past them and to count them; their content is
    // ignored.
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
  }
  return counter;
}

}  // namespace

int32_t TIMPORT_MD_HEADER(int32_t unit, MDHEADER& header, std::optional<std::string_view> file) {
  // Clears the module's state before the search, so a failed open or search does not leave the
  // decimals of an earlier file.
  TS_CLEARSTATE();
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) {
      FILE_CLOSE(unit);
      header.missing = -777.0f;
      return r;
    }
  }
  const int32_t r = md_read_header(unit, header);
  if (file) FILE_CLOSE(unit);
  return r;
}

namespace {

// The running values of the reader: its header and the divisor of the
// file's decimals.
struct MdRunning {
  MDHEADER header;
  float factor = 1.0f;
};

}  // namespace

const ImportRunning kMdRunning = running_of<MdRunning>;

int32_t import_md_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_MD_HEADER(unit, static_cast<MdRunning*>(running)->header, source);
}

int32_t TIMPORT_MD_BEGIN(ImportCall& c, void* running) {
  MdRunning& run = *static_cast<MdRunning*>(running);
  run = MdRunning{};
  // Called without a file name, so the open source unit is rewound and then stands at the first
  // hourly line.
  const int32_t r = TIMPORT_MD_HEADER(c.source_unit, run.header);
  if (r < 0) return r;
  // An exponent of -2 gives a divisor of 100, so a field of 123 becomes 1.23 mm.
  run.factor = static_cast<float>(std::pow(10.0, -ts_constants_state().file_decimals));
  return 0;
}

ImportKind TIMPORT_MD_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  const MdRunning& run = record.run<MdRunning>();
  // (A5,I2,I2,I4,I2,4X,A1,12(F5.0))
  int32_t day = 0, month = 0, year = 0, hour = 0;
  std::array<float, 12> values{};
  bool ok = md_int(line, 6, 2, day) && md_int(line, 8, 2, month) && md_int(line, 10, 4, year) &&
            md_int(line, 14, 2, hour);
  // The twelve fields start at columns 21, 26 and so on up to 76, the last ending at column 80.
  // One unreadable field fails the whole line.
  for (size_t k = 0; ok && k < 12; ++k) ok = md_real(line, 21 + 5 * k, 5, values[k]);
  if (!ok) return record.fail(c.abort("Formatfehler in Zeile:", -107));
  // This test and the day mark come after the number fields, so even a line that is passed over
  // must have readable numbers.
  if (md_blank(field_at(line, 1, 5))) return ImportKind::skip;
  // A line shorter than 20 columns counts as having no mark.
  const char mark = line.size() >= 20 ? line[19] : ' ';
  if (mark == 'E' || mark == 'e') return ImportKind::skip;
  const bool no_values = mark == 'N' || mark == 'n';
  // A day without values gives one zero at 00:05.
  const DATE_VALUE hour_start = date_value_of_fields(year, month, day, no_values ? 0 : hour, 0);
  if (hour_start < 0.0) return record.fail(-107);
  if (no_values) {
    values[0] = 0.0f;
  } else {
    for (float& v : values) v /= run.factor;
  }
  FiveMinuteRule rule;
  rule.gap_minutes = run.header.time_step;
  rule.abort_on_order = c.error_equal_date;
  rule.has_missing = true;
  rule.missing = -777.0f;
  rule.skip_leading_missing = true;
  // The values go out through five_minute_values and record.date and record.value are never set,
  // so success is reported as skip. A day without values passes just the first array element.
  const int32_t r =
      five_minute_values(c, hour_start, std::span<const float>(values.data(), no_values ? 1 : 12), rule, line);
  return r < 0 ? record.fail(r) : ImportKind::skip;
}

}  // namespace qx
