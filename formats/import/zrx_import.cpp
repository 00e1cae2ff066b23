#include "formats/import/zrx_import.h"

#include <cmath>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "formats/import/pi_xml_import.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The running values of the two readers: the wanted series going in, the
// header record the header reader found and the columns and marker of a
// ZRXP header; how the lines are read.
struct ZrxRunning {
  ImportSelection selection;
  ZRXHEADER header;
  ZRXP_COLUMNS header_columns;
  ZRXP_COLUMNS columns;
};

ZrxRunning& zrx_running();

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

// The header check refuses the series for a missing (or unusable) item,
// named in the ERROR entry.
int32_t zrx_refused(std::string_view item) {
  LOG_WRITE("ZRX header without usable " + std::string(item) + ": the series is not imported", LOG_KIND_ERROR());
  return -122;
}

// Where a header scan begins: mode 1 after the first `start` lines, mode 2
// where the unit stands, any other mode at the file's start. False when the
// file ends before.
bool zrx_position(int32_t unit, int32_t mode, int32_t start) {
  if (mode == 2) return true;
  unit_rewind(unit);
  std::string_view line;
  if (mode == 1)
    for (int32_t i = 0; i < start; ++i)
      if (!unit_read_line_view(unit, line)) return false;
  return true;
}

int32_t zrx_scan(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::string_view key_keyword) {
  std::string_view line;
  if (!zrx_position(unit, mode, start)) return -107;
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
    // The first item the check misses is named.
    const char* missing = h.RINVAL == 0.0f           ? "RINVAL"
                          : h.CMW <= 0                ? "CMW"
                          : zrx_blank(h.SANR.view())  ? "SANR"
                          : zrx_blank(h.SNAME.view()) ? "SNAME"
                          : zrx_blank(h.CNAME.view()) ? "CNAME"
                                                      : nullptr;
    if (missing != nullptr) return zrx_refused(missing);
  } else if (h.RINVAL == 0.0f) {
    return zrx_refused("RINVAL");
  } else if (!matched) {
    return -122;
  }
  return result;
}

// The value of a keyword of a ZRXP header line into its field: 0 the line
// lacks it, 1 read, -107 no separator.
template <size_t N>
int32_t zrxp_text(std::string_view line, std::string_view keyword, FixedText<N>& out) {
  std::string_view v;
  const int32_t r = zrx_keyword_value(line, keyword, v);
  if (r < 0) return -107;
  if (r > 0) out = trim_right_blanks(v.substr(0, N - 1));
  return r;
}

// The 1-based columns of timestamp and value that a LAYOUT text names (0
// for one it does not name).
void zrxp_layout_columns(std::string_view layout, int32_t& timestamp, int32_t& value) {
  timestamp = value = 0;
  int32_t column = 0;
  size_t from = 0;
  while (from <= layout.size()) {
    size_t comma = layout.find(',', from);
    if (comma == std::string_view::npos) comma = layout.size();
    std::string_view name = layout.substr(from, comma - from);
    while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.remove_prefix(1);
    name = trim_right_blanks(name);
    ++column;
    const std::string word = STR_UPPER_COPY(name);
    if (word == "TIMESTAMP" && timestamp == 0) timestamp = column;
    if (word == "VALUE" && value == 0) value = column;
    from = comma + 1;
  }
}

// The header block of one ZRXP series: the "#" lines in front of its data.
struct ZrxpBlock {
  ZRXHEADER h;
  bool has_sname = false;
  bool has_header = false;
};

int32_t zrxp_block_line(std::string_view line, ZrxpBlock& b) {
  ZRXHEADER& h = b.h;
  b.has_header = true;
  const int32_t sname = zrxp_text(line, "SNAME", h.SNAME);
  if (sname < 0) return -107;
  if (sname > 0) b.has_sname = true;
  if (zrxp_text(line, "SANR", h.SANR) < 0 || zrxp_text(line, "CNAME", h.CNAME) < 0 ||
      zrxp_text(line, "CUNIT", h.CUNIT) < 0 || zrxp_text(line, "REXCHANGE", h.REXCHANGE) < 0)
    return -107;
  std::string_view v;
  int32_t r = zrx_keyword_value(line, "CMW", v);
  if (r < 0 || (r > 0 && read_I(v, h.CMW) != EDIT_OK)) return -107;
  r = zrx_keyword_value(line, "RINVAL", v);
  if (r < 0 || (r > 0 && read_F(v, 0, h.RINVAL) != EDIT_OK)) return -107;
  if (r > 0) h.RINVAL_read = true;
  // "TZ" also stands inside other keywords and values: only a TZ at the
  // start of the line or right after a separator is the keyword.
  for (size_t p = line.find("TZ"); p != std::string_view::npos; p = line.find("TZ", p + 2)) {
    if (p != 1 && (p < 3 || line.substr(p - 3, 3) != "|*|")) continue;
    const size_t sep = line.find("|*|", p + 2);
    if (sep == std::string_view::npos) return -107;
    h.TZ = trim_right_blanks(line.substr(p + 2, sep - p - 2));
    double hours = 0.0;
    h.time_zone = zrxp_zone_hours(h.TZ.view(), hours) ? std::string_view(pi_zone_text(hours)) : std::string_view();
    break;
  }
  const size_t l = line.find("LAYOUT(");
  if (l != std::string_view::npos) {
    const size_t close = line.find(')', l + 7);
    if (close == std::string_view::npos) return -107;
    h.LAYOUT = line.substr(l + 7, close - l - 7);
  }
  return 1;
}

int32_t zrxp_scan(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::string_view file_key) {
  std::string_view line;
  if (!zrx_position(unit, mode, start)) return -107;
  const bool keyed = h.key.flag != 0;
  ZrxpBlock b;
  b.h.key = h.key;
  bool after_data = false;  // the last line of substance was a data line
  int32_t counter = start;
  int32_t counted = 0;
  int32_t blocks = 1;
  b.h.block = 1;
  const auto new_block = [&]() {
    b = ZrxpBlock{};
    b.h.key = h.key;
    b.h.block = ++blocks;
  };
  // The key of the block: SNAME, else SANR, else REXCHANGE, else the file's name.
  const auto block_key = [&]() -> std::string_view {
    if (!zrx_blank(b.h.SNAME.view())) return b.h.SNAME.view();
    if (!zrx_blank(b.h.SANR.view())) return b.h.SANR.view();
    if (!zrx_blank(b.h.REXCHANGE.view())) return b.h.REXCHANGE.view();
    return file_key;
  };
  // The wanted key names the block by its SNAME, its SANR or its REXCHANGE
  // (by the file's name when it has none of them).
  const auto block_matches = [&]() {
    const std::string wanted = zrx_upper_trimmed(h.key.text.view());
    for (const std::string_view k : {b.h.SNAME.view(), b.h.SANR.view(), b.h.REXCHANGE.view()})
      if (!zrx_blank(k) && zrx_upper_trimmed(k) == wanted) return true;
    return zrx_upper_trimmed(block_key()) == wanted;
  };
  for (;;) {
    if (!unit_read_line_view(unit, line)) return keyed ? -122 : -107;
    ++counter;
    if (line.size() > 512) line = line.substr(0, 512);
    if (line.starts_with("##")) continue;
    ++counted;
    if (zrx_blank(line)) continue;
    if (!keyed && counted > 100 && start < 1) return -122;
    if (line[0] == '#') {
      // A header line after data, or a second SNAME, begins the next series.
      if (after_data || (b.has_sname && line.find("SNAME") != std::string_view::npos)) {
        if (!after_data && keyed && block_matches()) return -130;
        new_block();
        after_data = false;
      }
      if (zrxp_block_line(line, b) < 0) return keyed ? -122 : -107;
      continue;
    }
    if (!zrx_data_line(line)) continue;
    if (b.has_header && (!keyed || block_matches())) break;
    after_data = true;
  }
  unit_backspace(unit);
  const ImportSelection key = h.key;
  h = b.h;
  h.key = key;
  if (!keyed) h.key.text = zrx_blank(h.REXCHANGE.view()) ? block_key() : h.REXCHANGE.view();
  if (h.RINVAL_read && h.RINVAL == 0.0f) return zrx_refused("RINVAL");
  ZRXP_COLUMNS columns;
  if (h.RINVAL_read) columns.missing = h.RINVAL;
  if (!h.LAYOUT.empty()) {
    zrxp_layout_columns(h.LAYOUT.view(), columns.timestamp, columns.value);
    if (columns.timestamp == 0 || columns.value == 0) {
      LOG_WRITE("ZRXP LAYOUT(" + std::string(h.LAYOUT.view()) + ") without " +
                    (columns.value == 0 ? "value" : "timestamp") + " column: the series is not imported",
                LOG_KIND_ERROR());
      return -122;
    }
  }
  zrx_running().header_columns = columns;
  return counter - 1;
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

// The fields of a data line, split at runs of blanks and tabs.
std::vector<std::string_view> zrxp_fields(std::string_view line) {
  std::vector<std::string_view> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    const size_t b = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    if (i > b) out.push_back(line.substr(b, i - b));
  }
  return out;
}

// One data line read by the columns of a LAYOUT.
ImportKind zrxp_columns_line(ImportRecord& record, std::string_view trimmed, const ZRXP_COLUMNS& columns) {
  ImportCall& c = record.call;
  const std::vector<std::string_view> f = zrxp_fields(trimmed);
  float value = 0.0f;
  const auto ts = static_cast<size_t>(columns.timestamp), vc = static_cast<size_t>(columns.value);
  if (f.size() < ts || f.size() < vc || read_F(f[vc - 1], 0, value) != EDIT_OK)
    return record.fail(c.format_error("Error in format in line:", trimmed));
  const bool missing = REAL_DBLE_EQUAL(value, columns.missing);
  if (c.state.count == 0 && missing) return ImportKind::skip;
  record.date = zrx_date(f[ts - 1]);
  if (record.date < 0.0) return record.fail(-107);
  record.value = missing ? MISSING_VALUE : value;
  return ImportKind::value;
}

}  // namespace

int32_t TIMPORT_ZRX_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::optional<bool> close,
                           std::optional<std::string_view> file) {
  return zrx_header_read(unit, mode, start, h, close, file, "REXCHANGE");
}

int32_t TIMPORT_ZRXP_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& h, std::optional<bool> close,
                            std::optional<std::string_view> file) {
  zrx_running().header_columns = ZRXP_COLUMNS{};
  std::string name;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
    name = PATH_FILE(bin_clean_name(*file), true).str();
  }
  const int32_t r = zrxp_scan(unit, mode, start, h, name);
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

bool zrxp_zone_hours(std::string_view tz, double& hours) {
  std::string t = STR_UPPER_COPY(trim_right_blanks(tz));
  while (!t.empty() && t.front() == ' ') t.erase(0, 1);
  if (t == "MEZ" || t == "CET" || t == "WEZ+1") {
    hours = 1.0;
    return true;
  }
  if (t == "MESZ" || t == "CEST") {
    hours = 2.0;
    return true;
  }
  if (t.starts_with("UTC") || t.starts_with("GMT")) {
    t.erase(0, 3);
  } else {
    return false;
  }
  if (t.empty()) {
    hours = 0.0;
    return true;
  }
  if (t[0] != '+' && t[0] != '-') return false;
  const double sign = t[0] == '-' ? -1.0 : 1.0;
  // h, hh, h:mm or hh:mm
  const size_t colon = t.find(':');
  int32_t h = 0, m = 0;
  const std::string hh = t.substr(1, colon == std::string::npos ? std::string::npos : colon - 1);
  if (hh.empty() || hh.size() > 2 || hh.find_first_not_of("0123456789") != std::string::npos) return false;
  h = std::stoi(hh);
  if (colon != std::string::npos) {
    const std::string mm = t.substr(colon + 1);
    if (mm.size() != 2 || mm.find_first_not_of("0123456789") != std::string::npos) return false;
    m = std::stoi(mm);
  }
  if (h > 14 || m >= 60) return false;
  hours = sign * (h + m / 60.0);
  return hours >= -12.0 && hours <= 14.0;
}

int32_t TIMPORT_ZRX_OPEN(int32_t unit, std::string_view file, int32_t code, ZRXHEADER& h) {
  const int32_t opened = FILE_OPEN_TEXT(unit, file, 1);
  if (opened < 0) return opened;
  const int32_t r = code == 3 ? TIMPORT_ZRX_HEADER(unit, 0, 0, h) : -101;
  FILE_CLOSE(unit);
  return r;
}

const ImportRunning kZrxRunning = running_of<ZrxRunning>;

namespace {

ZrxRunning& zrx_running() { return *static_cast<ZrxRunning*>(import_state().running.get(kZrxRunning)); }

// The header record is built around the job's selection; the key read
// without a selection goes back into it.
int32_t zrx_header_of(void* running, int32_t unit, std::string_view source, bool by_name) {
  ZrxRunning& run = *static_cast<ZrxRunning*>(running);
  ZRXHEADER h;
  h.key = run.selection;
  const int32_t r = by_name ? TIMPORT_ZRXP_HEADER(unit, 0, 0, h, true, source)
                            : TIMPORT_ZRX_HEADER(unit, 0, 0, h, true, source);
  run.selection.text = h.key.text.view();
  run.header = h;
  return r;
}

}  // namespace

int32_t import_zrx_header(void* running, int32_t unit, std::string_view source) {
  return zrx_header_of(running, unit, source, false);
}

int32_t import_zrxp_header(void* running, int32_t unit, std::string_view source) {
  return zrx_header_of(running, unit, source, true);
}

ImportSelection* import_zrx_selection(void* running) { return &static_cast<ZrxRunning*>(running)->selection; }

int32_t import_zrx_info(void* running, int32_t unit, std::string_view file, std::string_view target) {
  return TIMPORT_ZRX_HEADERINFO_WRITE(unit, file, static_cast<ZrxRunning*>(running)->header, -777.0f, target);
}

int32_t import_zrxp_info(void* running, int32_t unit, std::string_view file, std::string_view target) {
  const ZrxRunning& run = *static_cast<ZrxRunning*>(running);
  return TIMPORT_ZRX_HEADERINFO_WRITE(unit, file, run.header, run.header_columns.missing, target);
}

bool TIMPORT_ZRX_COMMENT(std::string_view line) { return zrx_blank(trim_right_blanks(line)) || line.starts_with("##"); }

int32_t TIMPORT_ZRX_BEGIN(ImportCall& c, void* running) {
  // ZRXP reads by the columns and the marker of its header; ZRX by date,
  // blank, value, -777 the marker.
  ZrxRunning& run = *static_cast<ZrxRunning*>(running);
  run.columns = c.format_code == 31 ? run.header_columns : ZRXP_COLUMNS{};
  return 0;
}

ImportKind TIMPORT_ZRX_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  const ZRXP_COLUMNS& columns = record.run<ZrxRunning>().columns;
  // A header line after the values ends the series.
  if (line[0] == '#') return ImportKind::finished;
  const std::string_view trimmed = trim_right_blanks(line);
  record.shown = trimmed;
  if (columns.value > 0) return zrxp_columns_line(record, trimmed, columns);
  // Positions are 1-based: t the first blank, e the next blank after it.
  const size_t t0 = line.find(' ');
  if (t0 == std::string_view::npos || t0 + 1 < 2 || t0 + 1 >= trimmed.size())
    return record.fail(c.format_error("Error in format in line:", trimmed));
  const size_t t = t0 + 1;
  const size_t e0 = trimmed.find(' ', t0 + 1);
  const size_t e = e0 == std::string_view::npos ? trimmed.size() + 1 : e0 + 1;
  float value = 0.0f;
  // Two blanks in a row leave the value field empty: no value to read.
  if (e - t - 1 == 0 || read_F(line.substr(t, e - t - 1), 0, value) != EDIT_OK)
    return record.fail(c.format_error("Error in format in line:", trimmed));
  const bool missing = REAL_DBLE_EQUAL(value, columns.missing);
  if (c.state.count == 0 && missing) return ImportKind::skip;
  record.date = zrx_date(line.substr(0, t - 1));
  if (record.date < 0.0) return record.fail(-107);
  record.value = missing ? MISSING_VALUE : value;
  return ImportKind::value;
}

int32_t TIMPORT_ZRX_HEADERINFO_WRITE(int32_t unit, std::string_view file, const ZRXHEADER& h, float missing,
                                     std::string_view series) {
  BININFO info;
  BININFO_DEFAULTS(info);
  BININFO_SETREAL(info, "ErrorValue", missing);
  if (h.CMW > 0) BININFO_SETINT(info, "TimeStepMin", static_cast<int32_t>(std::lround(1440.0 / h.CMW)));
  const std::string key(trim_right_blanks(h.key.text.view()));
  const auto first_of = [](std::initializer_list<std::string_view> texts) {
    for (const std::string_view t : texts)
      if (!zrx_blank(t)) return std::string(trim_right_blanks(t));
    return std::string();
  };
  // The location and the parameter that an export names the series by.
  const std::string location = first_of({h.SNAME.view(), h.SANR.view(), h.REXCHANGE.view(), key});
  const std::string station = first_of({h.SNAME.view(), location});
  std::string parameter = first_of({h.CNAME.view(), h.CUNIT.view()});
  if (parameter.empty() && h.block > 0) parameter = std::to_string(h.block);
  const std::string cname(trim_right_blanks(h.CNAME.view()));
  BININFO_SETTEXT(info, "ExchangeId", location.empty() || parameter.empty() ? key : location + "|" + parameter);
  BININFO_SETTEXT(info, "Description", std::string(trim_right_blanks(h.SANR.view())) + ", " + cname + ", " + station);
  BININFO_SETTEXT(info, "Unit", h.CUNIT.view());
  if (!zrx_blank(h.CUNIT.view())) info.Unit = trim_right_blanks(h.CUNIT.view());
  BININFO_SETTEXT(info, "Key", key);
  BININFO_SETTEXT(info, "Origin", "IMP");
  BININFO_SETTEXT(info, "Station", station);
  BININFO_SETTEXT(info, "TimeZone", h.time_zone.view());
  BIN_SCANINFO scan;
  if (BIN_SCAN(series, unit, scan) >= 0) {
    for (const auto& [key_name, date] : {std::pair<std::string_view, DATE_VALUE>{"StartDate", scan.first_date},
                                         {"EndDate", scan.last_date}}) {
      DateText17 intern;
      DATE_R82TEXT17(date, MutableText(intern));
      FixedText<19> ger;
      DATE_INTERN2GER(intern.full(), MutableText(ger));
      BININFO_SETTEXT(info, key_name, ger.view());
    }
    import_headerinfo_counts(unit, series, info);
  }
  FILE_CLOSE(unit);
  return BININFO_WRITE(unit, file, info, true, true);
}

}  // namespace qx
