/*
 * Reads a fixed-column text format with three header lines and twelve five-minute values on each
 * hourly data line. The header is checked either on its own, from a source opened by name, or at
 * the start of a data run, where reading it also leaves the unit on the first data line. A data
 * line is decoded in full, then handed to a routine that checks date order and period, writes the
 * records and frames gaps with zeros. That routine works on the call's state, whose record count
 * and last date carry over from line to line.
 */
#include "formats/import/reg_import.h"

#include <array>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {

// The header lines from the top of the open unit: 3, -106 or -107.
int32_t reg_read_header(int32_t unit, REGHEADER& h) {
  unit_rewind(unit);
  h.number = 0;
  h.factor = 1.0f;
  h.description = "";
  h.unit = "";
  std::string_view line;
  if (!unit_read_line_view(unit, line)) return -106;
  h.description = line.substr(0, 100);
  if (!unit_read_line_view(unit, line)) return -106;
  // The blanks let a line shorter than four characters be compared: a bare "HN=" matches "HN= ".
  char head[4] = {' ', ' ', ' ', ' '};
  for (size_t i = 0; i < 4 && i < line.size(); ++i) head[i] = line[i];
  const std::string_view form(head, 4);
  bool accepted = false;
  for (std::string_view f : {"hn =", "hN =", "Hn =", "HN= ", "Hn= ", "hN= "}) accepted = accepted || form == f;
  if (!accepted) return -107;
  h.unit = "mm";
  if (!unit_read_line_view(unit, line)) return -106;
  return 3;
}

bool reg_int(std::string_view line, size_t col, size_t w, int32_t& v) {
  v = 0;
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

}  // namespace

// --- The five-minute frame --------------------------------------------------

DATE_VALUE five_minute_snap(DATE_VALUE date) {
  const DateSplit f = date_split_fields(date);
  return date_value_of_fields(f.year, f.month, f.day, f.hour, f.minute, f.second);
}

// The count is raised before a value is checked, so that it is the number of the record about to
// be written; a value dropped after that must give its number back.
int32_t five_minute_values(ImportCall& c, DATE_VALUE hour_start, std::span<const float> values,
                           const FiveMinuteRule& rule, std::string_view line) {
  TIMPORT_STATE& s = c.state;
  const auto in_range = [&s](DATE_VALUE d) {
    return !((s.range_start > 0.0 && d < s.range_start) || (s.range_end > 0.0 && d > s.range_end));
  };
  // A zero of a gap: the last date, written as data record `count` when it
  // lies within the period; the value itself then takes the next number.
  const auto zero = [&](DATE_VALUE d) {
    s.last_date = d;
    if (!in_range(d)) return;
    c.write_at(s.count, d, 0.0f);
    ++s.count;
  };
  const double gap = static_cast<double>(rule.gap_minutes);
  for (size_t i = 0; i < values.size(); ++i) {
    const DATE_VALUE date = five_minute_date(hour_start, static_cast<int32_t>(i) + 1);
    float value = values[i];
    const bool missing = rule.has_missing && REAL_DBLE_EQUAL(value, rule.missing);
    // Tested before the count is raised, so missing values are dropped only while no record
    // exists; later ones go on as MISSING_VALUE.
    if (missing && rule.skip_leading_missing && s.count == 0) continue;
    ++s.count;
    if (missing) value = MISSING_VALUE;
    // The first record has no predecessor to compare with. Without the abort switch, a date out of
    // order gives up the rest of the line, not just this value.
    if (s.count > 1 && date <= s.last_date) {
      --s.count;
      if (rule.abort_on_order) return c.abort("Datum nicht aufsteigend [ABBRUCH]! Zeile: ", -120, rule.message_cut);
      ImportCall::log_line("Datum nicht aufsteigend in Zeile: ", line, LOG_KIND_WARNING(), rule.message_cut);
      return 0;
    }
    // Dates count in hours, hence the 60. With a gap of 5 minutes and a last date of 10:00, a
    // value at 10:10 gets one zero at 10:05, and one at 10:30 gets zeros at 10:05 and 10:25. The
    // tolerance keeps rounding from turning an exact 5-minute step into a gap.
    if (s.count > 2) {
      const double d = (date - s.last_date) * 60.0;
      if (d - gap >= 1e-6) {
        if (d - 2.0 * gap >= 1e-6) zero(five_minute_snap(s.last_date + gap / 60.0));
        zero(five_minute_snap(date - gap / 60.0));
      }
    }
    if (!in_range(date)) {
      --s.count;
      continue;
    }
    c.write_record(date, value);
  }
  return 0;
}

// --- REG --------------------------------------------------------------------

int32_t TIMPORT_REG_HEADER(int32_t unit, REGHEADER& header, std::optional<std::string_view> file) {
  header.missing = -777.0f;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) {
      FILE_CLOSE(unit);
      return r;
    }
  }
  // Without a file name the unit must already be open, and it stays open.
  const int32_t r = reg_read_header(unit, header);
  if (file) FILE_CLOSE(unit);
  return r;
}

namespace {

struct RegRunning {
  REGHEADER header;
};

}  // namespace

const ImportRunning kRegRunning = running_of<RegRunning>;

int32_t import_reg_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_REG_HEADER(unit, static_cast<RegRunning*>(running)->header, source);
}

int32_t TIMPORT_REG_BEGIN(ImportCall& c, void*) {
  if (c.header_lines != 0) return 0;
  REGHEADER h;
  return reg_read_header(c.source_unit, h);
}

ImportKind TIMPORT_REG_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  // (5X,I2,1X,I2,1X,I4,3X,I2,12(F5.0))
  int32_t day = 0, month = 0, year = 0, hour = 0;
  std::array<float, 12> values{};
  bool ok = reg_int(line, 6, 2, day) && reg_int(line, 9, 2, month) && reg_int(line, 12, 4, year) &&
            reg_int(line, 19, 2, hour);
  for (size_t k = 0; ok && k < 12; ++k) ok = read_F(field_at(line, 21 + 5 * k, 5), 0, values[k]) == EDIT_OK;
  if (!ok) return record.fail(c.abort("Formatfehler in Zeile:", -107));
  if (day == 0) return ImportKind::skip;
  const DATE_VALUE hour_start = date_value_of_fields(year, month, day, hour, 0);
  if (hour_start < 0.0) return record.fail(-107);
  // A field of "  250" becomes 0.25.
  for (float& v : values) v /= 1000.0f;
  FiveMinuteRule rule;
  rule.abort_on_order = c.error_equal_date;
  const int32_t r = five_minute_values(c, hour_start, values, rule, line);
  // The records are already written by now, so the driver gets skip rather than a value to store.
  return r < 0 ? record.fail(r) : ImportKind::skip;
}

}  // namespace qx
