#include "formats/import/zrx_import.h"

#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

bool zrx_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// The value of a keyword in a header line: from the character after the
// keyword up to the next "|*|" that starts at least one character later.
// 0: the keyword is not in the line; -1: it has no separator; 1: found.
int32_t zrx_keyword_value(std::string_view line, std::string_view keyword, std::string_view& value) {
  const size_t p = line.find(keyword);
  if (p == std::string_view::npos) return 0;
  const size_t from = p + keyword.size();
  const size_t sep = from + 1 <= line.size() ? line.find("|*|", from + 1) : std::string_view::npos;
  if (sep == std::string_view::npos) return -1;
  value = line.substr(from, sep - from);
  return 1;
}

// A text keyword read into its field: 1, or -107 without a separator.
template <size_t N>
int32_t zrx_read_text(std::string_view line, std::string_view keyword, FixedText<N>& out) {
  std::string_view v;
  const int32_t r = zrx_keyword_value(line, keyword, v);
  if (r < 0) return -107;
  if (r > 0) out = v.substr(0, N - 1);
  return 1;
}

// The first data line's test: the first 8 characters read as (I4,I2,I2).
bool zrx_data_line(std::string_view line) {
  int32_t y = 0, m = 0, d = 0;
  return read_I(field_at(line, 1, 4), y) == EDIT_OK && read_I(field_at(line, 5, 2), m) == EDIT_OK &&
         read_I(field_at(line, 7, 2), d) == EDIT_OK;
}

std::string zrx_upper_trimmed(std::string_view s) { return STR_UPPER_COPY(trim_right_blanks(s)); }

int32_t zrx_scan(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::string_view key_keyword) {
  std::string_view line;
  if (mode == 1) {
    unit_rewind(unit);
    for (int32_t i = 0; i < start; ++i)
      if (!unit_read_line_view(unit, line)) return -107;
  } else if (mode != 2) {
    unit_rewind(unit);
  }
  h.RINVAL = -9999.999f;
  h.CMW = 0;
  h.SANR = "";
  h.SNAME = "";
  h.CNAME = "";
  h.CUNIT = "";
  const bool keyed = h.key.flag != 0;
  bool seen = false;
  bool matched = false;
  bool matched_before = false;
  int32_t counter = start;  // every line read, for the driver's skip
  int32_t counted = 0;      // the lines that are no comment
  // With a key, every way out before the key was found is "not found".
  const auto leave = [&](int32_t code) { return keyed && !matched ? -122 : code; };
  for (;;) {
    if (!unit_read_line_view(unit, line)) return leave(-107);
    ++counter;
    if (line.size() > 100) line = line.substr(0, 100);
    if (line.starts_with("##")) continue;
    ++counted;
    if (zrx_blank(line)) continue;
    if (!keyed && counted > 100 && start < 1) return -122;
    const bool matched_at_start = matched;
    bool test_data = false;
    if (line.find("SNAME") != std::string_view::npos) {
      if (!keyed && seen) break;
      seen = true;
      if (zrx_read_text(line, "SNAME", h.SNAME) < 0) return leave(-107);
      matched = false;
      // A second header right after the matched one, before any data line.
      if (matched_before) return -130;
    }
    if (!matched) {
      matched_before = false;
      if (zrx_read_text(line, "SANR", h.SANR) < 0 || zrx_read_text(line, "CNAME", h.CNAME) < 0 ||
          zrx_read_text(line, "CUNIT", h.CUNIT) < 0)
        return leave(-107);
      std::string_view v;
      int32_t r = zrx_keyword_value(line, "CMW", v);
      if (r < 0 || (r > 0 && read_I(v, h.CMW) != EDIT_OK)) return leave(-107);
      r = zrx_keyword_value(line, "RINVAL", v);
      if (r < 0 || (r > 0 && read_F(v, 0, h.RINVAL) != EDIT_OK)) return leave(-107);
    }
    std::string_view key_value;
    const int32_t k = zrx_keyword_value(line, key_keyword, key_value);
    if (k < 0) return leave(-107);
    if (k > 0 && !keyed) {
      h.key.text = key_value.substr(0, 99);
      test_data = true;
    } else if (k > 0 && zrx_upper_trimmed(h.key.text.view()) == zrx_upper_trimmed(key_value)) {
      matched = matched_before = true;
      continue;
    } else if (!keyed) {
      test_data = seen;
    } else {
      test_data = matched_at_start;
    }
    if (test_data && zrx_data_line(line)) break;
  }
  // The unit stands before the line that ended the scan.
  unit_backspace(unit);
  const int32_t result = counter - 1;
  if (!keyed) {
    if (h.RINVAL == 0.0f || h.CMW <= 0 || zrx_blank(h.SANR.view()) || zrx_blank(h.SNAME.view()) || zrx_blank(h.CNAME.view()))
      return -122;
  } else if (h.RINVAL == 0.0f || !matched) {
    return -122;
  }
  return result;
}

int32_t zrx_header_read(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::optional<bool> close,
               std::optional<std::string_view> file, std::string_view key_keyword) {
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
  }
  const int32_t r = zrx_scan(unit, mode, start, h, key_keyword);
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

// The date of a ZRX date text (its rightmost 14 characters when longer):
// YYYYMMDDHHMM, seconds in 13-14 when given; hour 24 is 00 of the next day.
DATE_VALUE zrx_date(std::string_view text) {
  if (text.size() > 14) text = text.substr(text.size() - 14);
  int32_t f[6] = {};
  constexpr size_t pos[6] = {1, 5, 7, 9, 11, 13};
  constexpr size_t width[6] = {4, 2, 2, 2, 2, 2};
  const size_t fields = trim_right_blanks(text).size() >= 14 ? 6 : 5;
  for (size_t i = 0; i < fields; ++i)
    if (!date_read_field_at(text, pos[i], width[i], f[i])) return DATE_ERROR_VALUE;
  return date_value_of_fields(f[0], f[1], f[2], f[3], f[4], f[5]);
}

// The line before the next one read again, for the entry of an abort;
// false when it cannot be read.
bool zrx_line_again(ImportCall& c, std::string_view& line) {
  c.step_back();
  if (!unit_read_line_view(c.source_unit, line)) return false;
  if (line.size() > 512) line = line.substr(0, 512);
  return true;
}

}  // namespace

int32_t TIMPORT_ZRX_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::optional<bool> close,
                           std::optional<std::string_view> file) {
  return zrx_header_read(unit, mode, start, h, close, file, "REXCHANGE");
}

int32_t TIMPORT_ZRXP_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::optional<bool> close,
                            std::optional<std::string_view> file) {
  return zrx_header_read(unit, mode, start, h, close, file, "SNAME");
}

int32_t TIMPORT_ZRX_OPEN(int32_t unit, std::string_view file, int32_t code, ZRXHEADER& h) {
  const int32_t opened = FILE_OPEN_TEXT(unit, file, 1);
  if (opened < 0) return opened;
  const int32_t r = code == 3 ? TIMPORT_ZRX_HEADER(unit, 0, 0, h) : -101;
  FILE_CLOSE(unit);
  return r;
}

int32_t TIMPORT_ZRX_READ(ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  s.finished = 0;
  if (c.first_call) {
    s.count = 0;
    s.last_date = 0.0;
  }
  constexpr float kMissing = -777.0f;
  std::string_view line;
  for (;;) {
    const ImportLine got = c.next_line(line);
    if (got == ImportLine::block_full) break;
    if (got == ImportLine::end) {
      s.finished = 1;
      break;
    }
    if (line.size() > 512) line = line.substr(0, 512);
    const std::string_view trimmed = trim_right_blanks(line);
    if (zrx_blank(trimmed) || line.starts_with("##")) continue;
    if (line[0] == '#') {
      s.finished = 1;
      break;
    }
    // Positions are 1-based: t the first blank, e the next blank after it.
    const size_t t0 = line.find(' ');
    if (t0 == std::string_view::npos || t0 + 1 < 2 || t0 + 1 >= trimmed.size()) {
      std::string_view again;
      if (!zrx_line_again(c, again)) {
        s.finished = 1;
        return -107;
      }
      return c.format_error("Error in format in line:", trim_right_blanks(again));
    }
    const size_t t = t0 + 1;
    const size_t e0 = trimmed.find(' ', t0 + 1);
    const size_t e = e0 == std::string_view::npos ? trimmed.size() + 1 : e0 + 1;
    float value = 0.0f;
    // Two blanks in a row leave the value field empty: no value to read.
    if (e - t - 1 == 0 || read_F(line.substr(t, e - t - 1), 0, value) != EDIT_OK) {
      std::string_view again;
      if (!zrx_line_again(c, again)) {
        s.finished = 1;
        return -107;
      }
      return c.format_error("Error in format in line:", trim_right_blanks(again));
    }
    const bool missing = REAL_DBLE_EQUAL(value, kMissing);
    if (s.count == 0 && missing) continue;
    ++s.count;
    if (missing) value = MISSING_VALUE;
    const DATE_VALUE date = zrx_date(line.substr(0, t - 1));
    if (date < 0.0) {
      --s.count;
      s.finished = 1;
      return -107;
    }
    if (s.count > 1 && date <= s.last_date) {
      if (!c.error_equal_date) {
        const std::string text = "Date not ascending in line: " + std::string(trimmed);
        LOG_WRITE(trim_right_blanks(std::string_view(text).substr(0, 512)), LOG_KIND_WARNING());
        --s.count;
        continue;
      }
      --s.count;
      s.finished = 1;
      std::string_view again;
      if (zrx_line_again(c, again)) {
        const std::string text = "Date not ascending [ABORT]! Line: " + std::string(trim_right_blanks(again));
        LOG_WRITE(trim_right_blanks(std::string_view(text).substr(0, 512)), LOG_KIND_ERROR());
      }
      return -120;
    }
    if ((s.range_start > 0.0 && date < s.range_start) || (s.range_end > 0.0 && date > s.range_end)) {
      --s.count;
      continue;
    }
    c.write_record(date, value);
  }
  return s.count;
}

}  // namespace qx
