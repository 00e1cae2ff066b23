/*
 * Turns a stretch of dates and values into the text lines of one export format. ZRE_EXPORT_WRITE
 * checks the unit, picks the writer by format code and closes the unit once the series' end is
 * reached. The line writers here first cut the stretch with export_range, then append each line to
 * the module's shared line buffer. export_drain passes that buffer to the unit in large pieces, so
 * a refused write can surface many lines after the one that caused it. On success these writers
 * return the caller's last, not the index where the cut stretch ended.
 */
#include "formats/export/export_dispatch.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/export/export_binary.h"
#include "formats/export/export_pi_xml.h"
#include "formats/export/export_section_xml.h"
#include "formats/export/export_slot_formats.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// The reference time of the URBS head line.
constexpr std::string_view kUrbsEpoch = "19700101 07:00";

std::string& buffer() { return export_state().line_buffer; }

// Seconds of a date difference, rounded half away from zero.
int64_t round_seconds(double s) { return static_cast<int64_t>(std::llround(s)); }

// Ends a line in the buffer and passes a full piece on to the unit.
bool end_line(int32_t unit) {
  buffer().push_back('\n');
  return export_drain(unit, false);
}

// Runs a line writer's loop and hands what is left to the unit; `fail` is
// the writer's code for a line the unit did not take.
template <typename Line>
int32_t write_lines(int32_t unit, const ExportRange& r, int32_t last, int32_t fail, Line line) {
  // Lines left behind by a call that returned early would otherwise open this stretch.
  buffer().clear();
  // An empty stretch (hi below lo) runs no line and still counts as success, because draining an
  // empty buffer reports true.
  for (int32_t i = r.lo; i <= r.hi; ++i) {
    line(i);
    if (!end_line(unit)) return fail;
  }
  // Without this last drain a tail shorter than EXPORT_BUFFER_BYTES would never reach the unit.
  return export_drain(unit, true) ? last : fail;
}

}  // namespace

ExportRange export_range(int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                         std::span<const float> WERT) {
  // The shortest of n and the two arrays sets the limit: first 0, last 12 and ten entries give lo
  // 1 and hi 10. A negative n gives an empty stretch.
  const int64_t size = std::min<int64_t>({n, static_cast<int64_t>(RDATUM.size()), static_cast<int64_t>(WERT.size())});
  ExportRange r;
  r.lo = std::max(first, 1);
  r.hi = static_cast<int32_t>(std::min<int64_t>(last, size));
  return r;
}

std::string_view export_trimmed(std::string_view text) {
  const size_t p = text.find_first_not_of(' ');
  // A text of blanks only has no start position, and substr would throw on npos. The result is a
  // view into the caller's text, so it must be used before that text changes.
  return p == std::string_view::npos ? std::string_view() : trim_right_blanks(text.substr(p));
}

// A setting of 12 becomes 9 where one digit is allowed, and a negative setting becomes 0.
int32_t export_decimals(int32_t most) { return std::clamp(ts_constants_state().decimals, 0, most); }

bool export_is_gap_marker(float v) { return REAL_EQUAL(v, MISSING_VALUE) || REAL_EQUAL(v, EXPORT_GAP_MARKER); }

bool export_drain(int32_t unit, bool all) {
  std::string& b = buffer();
  // The size is looked at only after a complete line has been added, so the pieces written by the
  // line writers end at line ends.
  if (b.empty() || (!all && b.size() < EXPORT_BUFFER_BYTES)) return true;
  const bool ok = unit_write_text(unit, b) == UnitError::None;
  b.clear();
  return ok;
}

int32_t ZRE_WRITE_ZRE(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT) {
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  DateText17 date;
  return write_lines(unit, r, last, EXPORT_RC_NOT_OPEN, [&](int32_t i) {
    std::string& b = buffer();
    DATE_R82TEXT(RDATUM[i - 1], date);
    // 14 characters hold the date up to the minutes; the seconds are dropped.
    b.append(date.data(), 14);
    b.push_back(' ');
    put_F(b, WERT[i - 1], 14, 5);
  });
}

int32_t ZRE_WRITE_UVF(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT) {
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  const int32_t d = export_decimals(99);
  DateText17 date;
  FixedText<10> uvf;
  return write_lines(unit, r, last, EXPORT_RC_NOT_OPEN, [&](int32_t i) {
    std::string& b = buffer();
    DATE_R82TEXT(RDATUM[i - 1], date);
    DATE_INTERN2UVF(date.full(), uvf);
    b.append(uvf.data(), 10);
    // The UVF reader's missing code: a gap is never read back as a value.
    const float v = export_is_gap_marker(WERT[i - 1]) ? EXPORT_GAP_MARKER : WERT[i - 1];
    put_F(b, v, 10, d);
  });
}

int32_t ZRE_WRITE_MER(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT) {
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  return write_lines(unit, r, last, EXPORT_RC_NOT_OPEN, [&](int32_t i) {
    std::string& b = buffer();
    int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0;
    DATE_SPLIT(RDATUM[i - 1], year, month, day, hour, minute);
    // These blanks and zeros stand for 3(I4),1X, and the literal after the value for 1X,I4,1X. The
    // date parts follow without separators, so the column widths alone keep them apart.
    b.append("   0   0   0 ");
    put_F(b, WERT[i - 1], 12, 3);
    b.append("    0 ");
    put_I(b, year, 4);
    put_I(b, month, 2);
    put_I(b, day, 2);
    put_I(b, hour, 2);
    put_I(b, minute, 2);
  });
}

int32_t ZRE_WRITE_AQZ(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                      std::span<const float> WERT) {
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  const int32_t d = export_decimals(9);
  DateText17 date;
  FixedText<19> german;
  std::string value;
  value.reserve(32);
  return write_lines(unit, r, last, EXPORT_RC_NOT_OPEN, [&](int32_t i) {
    std::string& b = buffer();
    DATE_R82TEXT(RDATUM[i - 1], date);
    DATE_INTERN2GER(date.full(), german);
    b.append(german.data(), 19);
    b.push_back(' ');
    if (export_is_gap_marker(WERT[i - 1])) {
      b.append("RWLuecke");
      // Leaves only the line writer for this row; write_lines still ends the line.
      return;
    }
    // The number is built in its own string because only its blanks may be trimmed, not the date
    // already standing in the shared buffer.
    value.clear();
    put_F(value, WERT[i - 1], 14, d);
    b.append(export_trimmed(value));
  });
}

int32_t ZRE_WRITE_URBS(int32_t unit, int32_t first, int32_t last, int32_t n, std::span<const double> RDATUM,
                       std::span<const float> WERT) {
  const ExportRange r = export_range(first, last, n, RDATUM, WERT);
  // The head line describes the whole series, not the stretch: with n 100, a call for entries 1 to
  // 50 still writes the count 100.
  const int64_t size = std::min<int64_t>({n, static_cast<int64_t>(RDATUM.size())});
  // Head line: without a first date it is 0, 0, 0; without a second the step is 0.
  int64_t start = 0, step = 0, count = 0;
  if (size >= 1) {
    start = round_seconds(DATE_DIFF(DATE_TEXT2R8(kUrbsEpoch), RDATUM[0], "s"));
    // The step comes from the first two dates alone: 00:00 and 00:05 give 300. Later spacing is
    // not looked at.
    if (size >= 2) step = round_seconds(DATE_DIFF(RDATUM[0], RDATUM[1], "s"));
    count = n;
  }
  buffer().clear();
  std::string& b = buffer();
  b.push_back(' ');
  put_I(b, start, 0);
  b.push_back(' ');
  put_I(b, step, 0);
  b.push_back(' ');
  put_I(b, count, 0);
  if (!end_line(unit)) return EXPORT_RC_WRITE_FAILED;
  std::string value;
  value.reserve(32);
  for (int32_t i = r.lo; i <= r.hi; ++i) {
    const float v = export_is_gap_marker(WERT[i - 1]) ? -99.0f : WERT[i - 1];
    value.clear();
    put_F(value, v, 15, 2);
    const std::string_view text = export_trimmed(value);
    if (text.empty()) return EXPORT_RC_WRITE_FAILED;
    b.append(text);
    // The number comes from a field of 15 columns, so the unsigned subtraction stays above zero:
    // -99.00 takes 6 characters and gets 44 blanks.
    b.append(50 - text.size(), ' ');
    if (!end_line(unit)) return EXPORT_RC_WRITE_FAILED;
  }
  return export_drain(unit, true) ? last : EXPORT_RC_WRITE_FAILED;
}

int32_t ZRE_EXPORT_WRITE(ZRE_EXPORT_OPTS& options, bool append, int32_t first, int32_t& last, int32_t unit,
                         int32_t code, int32_t n, std::span<const double> RDATUM, std::span<const float> WERT) {
  int32_t rc = EXPORT_RC_NO_WRITER;
  bool run = true;
  if (first == 1) {
    const bool open = unit_is_connected(unit);
    if (code == TS_FORMAT_BIN) {
      // The binary writer works by file name, so it needs no unit opened by the caller.
      FILE_CLOSE(unit);
    } else if (!open) {
      rc = EXPORT_RC_NOT_OPEN;
      run = false;
    }
  }
  if (run) {
    switch (code) {
      case TS_FORMAT_ZRE: rc = ZRE_WRITE_ZRE(unit, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_UVF: rc = ZRE_WRITE_UVF(unit, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_MER: rc = ZRE_WRITE_MER(unit, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_AQZ: rc = ZRE_WRITE_AQZ(unit, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_URBS: rc = ZRE_WRITE_URBS(unit, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_M_D: rc = ZRE_WRITE_MD(unit, options, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_REG: rc = ZRE_WRITE_REG(unit, first, last, options, n, RDATUM, WERT); break;
      case TS_FORMAT_SET: rc = ZRE_WRITE_SET(unit, options, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_FEWS: rc = ZRE_WRITE_FEWSEVENTS(unit, options, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_QUELIXVAR: rc = ZRE_WRITE_SECTIONVALUES(unit, options, first, last, n, RDATUM, WERT); break;
      case TS_FORMAT_BIN:
        rc = ZRE_WRITE_BIN(unit, options.file_name.view(), append, first, last, n, RDATUM, WERT);
        break;
      default: rc = EXPORT_RC_NO_WRITER; break;
    }
  }
  // Tested after the writer, which may have lowered last: if n is 100 and last comes back as 96,
  // the unit stays open for the next stretch. The test is also reached after a failure or an
  // unknown code.
  if (last >= n) FILE_CLOSE(unit);
  return rc;
}

std::span<const std::string_view> export_format_words() {
  // The words whose code the switch of ZRE_EXPORT_WRITE writes.
  static constexpr std::string_view kWords[] = {"BIN", "HYD", "ZRE", "UVF", "MER", "AQZ", "URBS",
                                                "M_D", "REG", "SET", "FEWS", "QUELIXVAR"};
  // The array is static, so the returned span stays valid after the call.
  return kWords;
}

}  // namespace qx
