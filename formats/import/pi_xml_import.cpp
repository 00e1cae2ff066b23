#include "formats/import/pi_xml_import.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "core/catalogue_lookups.h"
#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/text_items.h"
#include "core/text_out.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_fields.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/bin_info.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

struct PiRunning {
  PIHEADER header;
  ImportSelection parameter;  // the wanted parameter of a parameters file
  // The parameter id that the parameter search looks for: set from the
  // selection when there is one, blank at the start of every import.
  Text512 wanted_parameter;
  // The PI prefixes of the document being read, the last line read with
  // them dropped, and the missing value of the series chosen.
  std::vector<std::string> prefixes;
  std::string line;
  double missing = -999.0;
  // The document's encoding, decided once per connection of the source: a
  // UTF-16 document's lines decoded to UTF-8, served by the unit's line
  // position; a declared 8-bit code page keeps its texts byte for byte.
  uint64_t serial = 0;
  bool wide = false;
  bool bytes = false;
  std::vector<std::string> wide_lines;
  bool closed = false;  // the series' "</series>" was read
};

PiRunning& pi_running();

// A number that a single-precision value holds (finite, at most its largest).
bool pi_single(double v) { return std::isfinite(v) && std::fabs(v) <= std::numeric_limits<float>::max(); }

// The missing value of a series whose header declares none.
constexpr double kPiEventMissing = -999.0;
// The namespace of the PI schemas.
constexpr std::string_view kPiNamespace = "http://www.wldelft.nl/fews/PI";
// The tag searches look at the first 512 characters of a line.
constexpr size_t kPiLineMax = 512;

// Empty lines and comment lines carry nothing.
bool pi_passed_over(std::string_view line) {
  return trim_right_blanks(line).empty() || line[0] == '#';
}

bool pi_has(std::string_view line, std::string_view text) { return line.find(text) != std::string_view::npos; }

// The value of attribute `name` (given as 'name="') behind `open` (given as
// "<tag") in the line, without trailing blanks; false when the line has no
// such attribute or its value is empty.
// The value of attribute `name` searched from column `from` of a line cut
// to the searched length, as pi_attribute.
bool pi_attribute_from(std::string_view line, size_t from, std::string_view name, std::string_view& value) {
  const size_t q = line.find(name, from);
  if (q == std::string_view::npos) return false;
  const size_t r = q + name.size();
  const size_t e = line.find('"', r);
  if (e == std::string_view::npos || e == r) return false;
  value = trim_right_blanks(line.substr(r, e - r));
  return !value.empty();
}

bool pi_attribute(std::string_view line, std::string_view open, std::string_view name, std::string_view& value) {
  if (line.size() > kPiLineMax) line = line.substr(0, kPiLineMax);
  const size_t p = line.find(open);
  if (p == std::string_view::npos) return false;
  return pi_attribute_from(line, p + open.size(), name, value);
}

// The text of an element "<tag>text</tag>" of the line; empty when the
// line has none.
std::string pi_element(std::string_view line, std::string_view open, std::string_view close) {
  if (line.size() > kPiLineMax) line = line.substr(0, kPiLineMax);
  const size_t p = line.find(open);
  if (p == std::string_view::npos) return std::string();
  const size_t s = p + open.size();
  const size_t e = line.find(close, s);
  if (e == std::string_view::npos) return std::string();
  return pi_import_text(trim_right_blanks(line.substr(s, e - s)));
}

std::string pi_attribute_text(std::string_view line, std::string_view open, std::string_view name) {
  std::string_view v;
  return pi_attribute(line, open, name, v) ? pi_import_text(v) : std::string();
}

// A well-formed UTF-8 sequence throughout (no overlong forms, surrogates or
// code points beyond U+10FFFF).
bool pi_valid_utf8(std::string_view s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto c = static_cast<unsigned char>(s[i]);
    size_t n = 0;
    uint32_t cp = 0;
    if (c < 0x80) {
      ++i;
      continue;
    } else if (c >= 0xC2 && c <= 0xDF) {
      n = 1;
      cp = c & 0x1Fu;
    } else if (c >= 0xE0 && c <= 0xEF) {
      n = 2;
      cp = c & 0x0Fu;
    } else if (c >= 0xF0 && c <= 0xF4) {
      n = 3;
      cp = c & 0x07u;
    } else {
      return false;
    }
    if (s.size() - i - 1 < n) return false;
    for (size_t k = 1; k <= n; ++k) {
      const auto d = static_cast<unsigned char>(s[i + k]);
      if ((d & 0xC0u) != 0x80u) return false;
      cp = (cp << 6) | (d & 0x3Fu);
    }
    if ((n == 2 && cp < 0x800) || (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    i += n + 1;
  }
  return true;
}

// The prefixes that the document binds to the PI namespace: an element
// "<pi:series>" is read as "<series>" when "pi" is one of them.
std::vector<std::string>& pi_prefixes() { return pi_running().prefixes; }

// Notes every "xmlns:P=" declaration of the line whose value is the PI
// namespace.
void pi_note_prefixes(std::string_view line) {
  for (size_t p = line.find("xmlns:"); p != std::string_view::npos; p = line.find("xmlns:", p + 6)) {
    const size_t name = p + 6;
    const size_t eq = line.find('=', name);
    if (eq == std::string_view::npos || eq + 1 >= line.size()) return;
    const char quote = line[eq + 1];
    if (quote != '"' && quote != '\'') continue;
    const size_t end = line.find(quote, eq + 2);
    if (end == std::string_view::npos) return;
    if (line.substr(eq + 2, end - eq - 2) != kPiNamespace) continue;
    const std::string prefix(trim_right_blanks(line.substr(name, eq - name)));
    if (prefix.empty()) continue;
    std::vector<std::string>& known = pi_prefixes();
    if (std::find(known.begin(), known.end(), prefix) == known.end()) known.push_back(prefix);
  }
}

// The encoding named by the XML declaration at the start of a document
// (blank without one), upper-cased.
std::string pi_declared_encoding(std::string_view head) {
  const size_t decl = head.find("<?xml");
  if (decl == std::string_view::npos) return std::string();
  const size_t end = head.find("?>", decl);
  const std::string_view d = head.substr(decl, end == std::string_view::npos ? std::string_view::npos : end - decl);
  const size_t p = d.find("encoding=");
  if (p == std::string_view::npos || p + 10 > d.size()) return std::string();
  const char quote = d[p + 9];
  const size_t close = d.find(quote, p + 10);
  if ((quote != '"' && quote != '\'') || close == std::string_view::npos) return std::string();
  return STR_UPPER_COPY(d.substr(p + 10, close - p - 10));
}

// Decides the encoding of the document on the unit, once per connection. A
// byte-order mark decides: FF FE or FE FF is UTF-16 (as is "<?" written in
// UTF-16 without one), whose lines are decoded into UTF-8 here. Otherwise
// the declaration's encoding: ISO-8859-1 or Windows-1252 keeps the texts byte
// for byte; any other (UTF-8, the default) has valid UTF-8 decoded.
void pi_encoding(int32_t unit) {
  PiRunning& ctl = pi_running();
  const uint64_t serial = unit_serial(unit);
  if (serial == ctl.serial) return;
  ctl.serial = serial;
  ctl.wide = false;
  ctl.bytes = false;
  ctl.wide_lines.clear();
  const UnitInfo* info = unit_connection(unit);
  if (info == nullptr) return;
  std::ifstream in(info->path, std::ios::binary);
  char head[256] = {};
  in.read(head, sizeof head);
  const size_t got = static_cast<size_t>(in.gcount());
  const auto b = [&head](size_t i) { return static_cast<unsigned char>(head[i]); };
  bool wide = false, little = false;
  size_t skip = 0;
  if (got >= 2 && ((b(0) == 0xFF && b(1) == 0xFE) || (b(0) == 0xFE && b(1) == 0xFF))) {
    wide = true;
    little = b(0) == 0xFF;
    skip = 2;
  } else if (got >= 4 && ((b(0) == '<' && b(1) == 0 && b(2) == '?' && b(3) == 0) ||
                          (b(0) == 0 && b(1) == '<' && b(2) == 0 && b(3) == '?'))) {
    wide = true;
    little = b(0) == '<';
  }
  if (!wide) {
    const std::string encoding = pi_declared_encoding(std::string_view(head, got));
    ctl.bytes = encoding == "ISO-8859-1" || encoding == "LATIN1" || encoding == "WINDOWS-1252" ||
                   encoding == "CP1252";
    return;
  }
  in.clear();
  in.seekg(static_cast<std::streamoff>(skip));
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::u16string units(bytes.size() / 2, u'\0');
  for (size_t i = 0; i < units.size(); ++i) {
    const auto first = static_cast<unsigned char>(bytes[2 * i]), second = static_cast<unsigned char>(bytes[2 * i + 1]);
    units[i] = static_cast<char16_t>(little ? first | (second << 8) : (first << 8) | second);
  }
  const std::string text = utf16_to_utf8(units);
  for (size_t from = 0; from < text.size();) {
    size_t lf = text.find('\n', from);
    if (lf == std::string::npos) lf = text.size();
    std::string_view l(text.data() + from, lf - from);
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    ctl.wide_lines.emplace_back(l);
    from = lf + 1;
  }
  ctl.wide = true;
}

// The next line of the document as UTF-8 or its 8-bit code page: of a UTF-16
// document the decoded line at the unit's position (a UTF-16 file holds at
// least as many line-feed bytes as lines, so the unit advances one line with
// it and its line count, skips and steps back stay those of the document).
bool pi_next_line(int32_t unit, std::string_view& line) {
  pi_encoding(unit);
  const PiRunning& ctl = pi_running();
  if (!ctl.wide) return unit_read_line_view(unit, line);
  const size_t pos = unit_line_pos(unit);
  std::string_view raw;
  if (pos >= ctl.wide_lines.size() || !unit_read_line_view(unit, raw)) return false;
  line = ctl.wide_lines[pos];
  return true;
}

// Reads the next line; with PI prefixes known, the line comes back with
// "<P:" and "</P:" of each of them turned into "<" and "</", so that every
// search below finds an element by its local name.
bool pi_read_line(int32_t unit, std::string_view& line) {
  if (!pi_next_line(unit, line)) return false;
  if (line.find("xmlns:") != std::string_view::npos) pi_note_prefixes(line);
  const std::vector<std::string>& known = pi_prefixes();
  if (known.empty() || line.find(':') == std::string_view::npos) return true;
  std::string& out = pi_running().line;
  out.clear();
  for (size_t i = 0; i < line.size();) {
    bool dropped = false;
    if (line[i] == '<') {
      const size_t name = i + 1 < line.size() && line[i + 1] == '/' ? i + 2 : i + 1;
      for (const std::string& prefix : known) {
        if (line.substr(name).starts_with(prefix) && name + prefix.size() < line.size() &&
            line[name + prefix.size()] == ':') {
          out.append(line.substr(i, name - i));
          i = name + prefix.size() + 1;
          dropped = true;
          break;
        }
      }
    }
    if (!dropped) out.push_back(line[i++]);
  }
  line = out;
  return true;
}

// Positions the unit for a scan: mode 1 rewinds and skips `start` lines,
// mode 2 stays, any other mode rewinds. False at the end of the file.
bool pi_position(int32_t unit, int32_t mode, int32_t start) {
  if (mode == 2) return true;
  unit_rewind(unit);
  if (mode != 1) return true;
  std::string_view line;
  for (int32_t i = 0; i < start; ++i)
    if (!pi_read_line(unit, line)) return false;
  return true;
}

// Reads lines (each one counted) until one contains the text; false at the
// end of the file.
bool pi_read_until(int32_t unit, std::string_view text, int32_t& count, std::string_view& line) {
  for (;;) {
    if (!pi_read_line(unit, line)) return false;
    ++count;
    if (pi_passed_over(line)) continue;
    if (pi_has(line, text)) return true;
  }
}

// The seconds of one unit of "<timeStep": the multiplier alone for a unit
// not known.
int64_t pi_unit_seconds(std::string_view unit) {
  if (unit.starts_with("minute")) return 60;
  if (unit.starts_with("hour")) return 3600;
  if (unit.starts_with("day")) return 86400;
  if (unit.starts_with("week")) return 604800;
  return 1;
}

// The attribute texts of "<timeStep", "<startDate" and "<endDate": a series
// without them keeps those of the series before it.
struct PiAttributes {
  std::string step_unit, multiplier, start_date, start_time, end_date, end_time;
};

int32_t pi_header_scan(int32_t unit, int32_t mode, int32_t start, PIHEADER& h) {
  std::string wanted_location, wanted_parameter;
  if (h.selection.flag != 0) {
    wanted_location = STR_ITEM(h.selection.text.view(), "|", 1).view();
    wanted_parameter = STR_ITEM(h.selection.text.view(), "|", 2).view();
  } else {
    h.selection.text = "";
  }
  // A scan from the top reads the document's prefixes and zone anew.
  if (mode != 2) pi_prefixes().clear();
  if (mode != 2) h.time_zone = "";
  if (!pi_position(unit, mode, start)) return -106;
  int32_t count = start;
  PiAttributes a;
  std::string_view line;
  for (;;) {
    h.missing = kPiEventMissing;
    h.series_type = "";
    h.location_id = "";
    h.parameter_id = "";
    h.station_name = "";
    h.units = "";
    // The document's "<timeZone>" stands before its first series.
    for (;;) {
      if (!pi_read_until(unit, "<", count, line)) return -106;
      if (pi_has(line, "<series>")) break;
      if (pi_has(line, "<timeZone>")) {
        // Hours east of UTC, -12 to +14; any other text names no zone.
        const std::string text = pi_element(line, "<timeZone>", "</timeZone>");
        double hours = 0.0;
        if (read_F(field_at(text, 1, 10), 0, hours) == EDIT_OK && hours >= -12.0 && hours <= 14.0) {
          h.time_zone = pi_zone_text(hours);
        } else {
          h.time_zone = "";
          LOG_WRITE(Text512("PI timeZone \"" + text + "\" is no zone of -12 to +14 hours: the dates are kept without a zone")
                        .view(),
                    LOG_KIND_WARNING());
        }
      }
    }
    if (!pi_read_until(unit, "<header>", count, line)) return -106;
    for (;;) {
      if (!pi_read_line(unit, line)) return -106;
      ++count;
      if (pi_passed_over(line)) continue;
      if (pi_has(line, "</header>")) break;
      if (pi_has(line, "<type>")) {
        h.series_type = pi_element(line, "<type>", "</type>");
      } else if (pi_has(line, "<locationId>")) {
        h.location_id = pi_element(line, "<locationId>", "</locationId>");
      } else if (pi_has(line, "<parameterId>")) {
        h.parameter_id = pi_element(line, "<parameterId>", "</parameterId>");
      } else if (pi_has(line, "<missVal>")) {
        // "NaN" (the schema's default) keeps the preset: an event that is
        // not a number marks no value in any case.
        const std::string text = pi_element(line, "<missVal>", "</missVal>");
        if (trim_right_blanks(text) != "NaN" && read_F(field_at(text, 1, 10), 0, h.missing) != EDIT_OK) return -107;
        // The values are single precision: a missing value beyond it marks none of them.
        if (!pi_single(h.missing)) {
          LOG_WRITE(Text512("PI missVal " + text + " lies beyond single precision: the series is not imported").view(),
                    LOG_KIND_ERROR());
          return -107;
        }
      } else if (pi_has(line, "<stationName>")) {
        h.station_name = pi_element(line, "<stationName>", "</stationName>");
      } else if (pi_has(line, "<units>")) {
        h.units = pi_element(line, "<units>", "</units>");
      } else if (pi_has(line, "<timeStep")) {
        a.step_unit = pi_attribute_text(line, "<timeStep", "unit=\"");
        a.multiplier = pi_attribute_text(line, "<timeStep", "multiplier=\"");
      } else if (pi_has(line, "<startDate")) {
        a.start_date = pi_attribute_text(line, "<startDate", "date=\"");
        a.start_time = pi_attribute_text(line, "<startDate", "time=\"");
      } else if (pi_has(line, "<endDate")) {
        a.end_date = pi_attribute_text(line, "<endDate", "date=\"");
        a.end_time = pi_attribute_text(line, "<endDate", "time=\"");
      }
    }
    // The step in seconds; 0 when the multiplier does not read or the step
    // leaves the range of the field.
    int32_t multiplier = 0;
    if (read_I(field_at(a.multiplier, 1, 10), multiplier) != EDIT_OK) multiplier = 0;
    const int64_t seconds = static_cast<int64_t>(multiplier) * pi_unit_seconds(a.step_unit);
    h.time_step_seconds = seconds >= INT32_MIN && seconds <= INT32_MAX ? static_cast<int32_t>(seconds) : 0;
    if (a.start_date.size() < 10 || a.end_date.size() < 10) {
      h.start_iso = "";
      h.end_iso = "";
    } else {
      h.start_iso = a.start_date + " " + a.start_time;
      h.end_iso = a.end_date + " " + a.end_time;
    }
    if (h.selection.flag == 0 ||
        (h.location_id.view() == wanted_location && h.parameter_id.view() == wanted_parameter)) {
      pi_running().missing = h.missing;
      return count;
    }
  }
}

int32_t pi_parameter_scan(int32_t unit, int32_t mode, int32_t start, PIPARAMETER& p) {
  Text512& wanted = pi_running().wanted_parameter;
  if (p.key.flag != 0) {
    wanted = STR_ITEM(p.key.text.view(), "|", 2).view();
  } else {
    p.key.text = "";
  }
  p.value = 0;
  p.value_text = "";
  p.type = "";
  p.parameter_id = "";
  if (mode != 2) pi_prefixes().clear();
  if (!pi_position(unit, mode, start)) return -106;
  int32_t count = 0;
  std::string_view line;
  if (!pi_read_until(unit, "<parameters", count, line)) return -106;
  if (!pi_read_until(unit, "<group", count, line)) return -106;
  bool seen = false;
  for (;;) {
    if (!pi_read_line(unit, line)) return -106;
    if (pi_passed_over(line)) continue;
    if (pi_has(line, "<parameter")) {
      p.parameter_id = pi_attribute_text(line, "<parameter", "id=\"");
    } else if (pi_has(line, "<boolValue>")) {
      p.type = "BOOL";
      p.value_text = pi_element(line, "<boolValue>", "</boolValue>");
      seen = true;
    }
    if (pi_has(line, "</parameter>") && seen && p.parameter_id.view() == wanted.view()) break;
  }
  p.value = p.value_text.view() == "true" ? 1 : 0;
  return 0;
}

// Opens the named file for a scan and closes it again afterwards.
template <typename Record, typename Scan>
int32_t pi_scan_file(int32_t unit, int32_t mode, int32_t start, Record& record, std::optional<bool> close,
                     std::optional<std::string_view> file, Scan scan) {
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
  }
  const int32_t r = scan(unit, mode, start, record);
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

// The date of an internal date text YYYYMMDD hh:mm:ss (blank-padded to 17
// characters) read as a date text is read: at least the minutes, the
// seconds when the text reaches them, hour 24 as 00 of the next day.
DATE_VALUE pi_event_date(const char (&text)[17]) {
  const std::string_view t(text, 17);
  for (char ch : t)
    if (static_cast<unsigned char>(ch) < 32) return DATE_TEXT2R8(t);  // controls are dropped first
  const size_t length = trim_right_blanks(t).size();
  int32_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  // Each field lies within the 17 characters, read as a date field is read.
  const auto field = [&t](size_t col, size_t width, int32_t& v) {
    return import_read_short_I(t.substr(col - 1, width), v) == EDIT_OK;
  };
  if (length < 14 || !field(1, 4, y) || !field(5, 2, mo) || !field(7, 2, d) || !field(10, 2, h) ||
      !field(13, 2, mi) || (length >= 17 && !field(16, 2, sec)))
    return DATE_ERROR_VALUE;
  return date_value_of_fields(y, mo, d, h, mi, sec);
}

// The line before the next one, read again for the entry of an abort.
std::string_view pi_line_again(ImportCall& c, std::string_view line) {
  c.step_back();
  std::string_view again;
  return pi_read_line(c.source_unit, again) ? trim_right_blanks(again) : trim_right_blanks(line);
}

}  // namespace

std::string pi_zone_text(double hours) {
  std::string s;
  const double tenths = hours * 10.0;
  put_F(s, hours, 12, std::fabs(tenths - std::round(tenths)) < 1e-6 ? 1 : 2);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string::npos ? std::string() : s.substr(b);
}

std::string pi_import_text(std::string_view raw) {
  std::string s;
  s.reserve(raw.size());
  static constexpr std::string_view kEntities[5][2] = {
      {"&amp;", "&"}, {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}};
  for (size_t i = 0; i < raw.size(); ++i) {
    bool replaced = false;
    if (raw[i] == '&') {
      for (const auto& e : kEntities) {
        if (raw.substr(i).starts_with(e[0])) {
          s.append(e[1]);
          i += e[0].size() - 1;
          replaced = true;
          break;
        }
      }
    }
    if (!replaced) s.push_back(raw[i]);
  }
  return !pi_running().bytes && pi_valid_utf8(s) ? utf8_to_cp1252(s) : s;
}

int32_t TIMPORT_PI_HEADER(int32_t unit, int32_t mode, int32_t start, PIHEADER& header, std::optional<bool> close,
                          std::optional<std::string_view> file) {
  return pi_scan_file(unit, mode, start, header, close, file, pi_header_scan);
}

int32_t TIMPORT_PI_PARAMETER(int32_t unit, int32_t mode, int32_t start, PIPARAMETER& parameter,
                             std::optional<bool> close, std::optional<std::string_view> file) {
  return pi_scan_file(unit, mode, start, parameter, close, file, pi_parameter_scan);
}

const ImportRunning kPiRunning = running_of<PiRunning>;

namespace {

PiRunning& pi_running() { return *static_cast<PiRunning*>(import_state().running.get(kPiRunning)); }

std::string pi_trimmed(std::string_view s) {
  s = trim_right_blanks(s);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

}  // namespace

bool TIMPORT_PI_READ_LINE(int32_t unit, std::string_view& line) { return pi_read_line(unit, line); }

bool TIMPORT_PI_COMMENT(std::string_view line) { return pi_passed_over(line); }

int32_t TIMPORT_PI_BEGIN(ImportCall&, void* running) {
  static_cast<PiRunning*>(running)->closed = false;
  return 0;
}

ImportKind TIMPORT_PI_EVENT_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  if (!pi_has(line, "<event")) {
    if (!pi_has(line, "</series>")) return ImportKind::skip;
    record.run<PiRunning>().closed = true;
    return ImportKind::finished;
  }
  // The three attributes behind the first "<event" of the searched part.
  const std::string_view searched = line.substr(0, std::min(line.size(), kPiLineMax));
  const size_t open = searched.find("<event");
  const size_t from = open == std::string_view::npos ? open : open + 6;
  std::string_view date, time, value;
  if (from == std::string_view::npos || !pi_attribute_from(searched, from, "date=\"", date) ||
      !pi_attribute_from(searched, from, "time=\"", time) || !pi_attribute_from(searched, from, "value=\"", value))
    return record.fail(c.format_error("Formatfehler in Zeile:", pi_line_again(c, line)));
  // The internal date text YYYYMMDD hh:mm:ss from YYYY-MM-DD and hh:mm:ss.
  char text[17];
  for (size_t i = 0; i < 17; ++i) text[i] = ' ';
  constexpr size_t kFrom[8] = {0, 1, 2, 3, 5, 6, 8, 9};
  for (size_t i = 0; i < 8; ++i)
    if (kFrom[i] < date.size()) text[i] = date[kFrom[i]];
  for (size_t i = 0; i < 8 && i < time.size(); ++i) text[9 + i] = time[i];
  double v = 0.0;
  // A value beyond single precision does not read.
  const bool read = read_F(field_at(value, 1, 20), 0, v) == EDIT_OK && (std::isnan(v) || pi_single(v));
  // The series' declared missing value (-999.0 without one), a value that
  // does not read and one that is not a number mark no value.
  record.value = !read || std::isnan(v) || REAL_DBLE_EQUAL(static_cast<float>(v), record.run<PiRunning>().missing)
                     ? MISSING_VALUE
                     : static_cast<float>(v);
  record.date = pi_event_date(text);
  if (record.date < 0.0) {
    c.state.finished = 1;
    return record.fail(-107);
  }
  return ImportKind::value;
}

int32_t TIMPORT_PI_END(ImportCall&, void* running) {
  if (static_cast<PiRunning*>(running)->closed) return 0;
  LOG_WRITE("Unerwartetes Ende der Datei erreicht!", LOG_KIND_ERROR());
  return -107;
}

int32_t import_pi_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_PI_HEADER(unit, 0, 0, static_cast<PiRunning*>(running)->header, true, source);
}

// The parameter record is built around the job's selection.
int32_t import_pi_parameter_header(void* running, int32_t unit, std::string_view source) {
  PIPARAMETER p;
  p.key = static_cast<PiRunning*>(running)->parameter;
  return TIMPORT_PI_PARAMETER(unit, 0, 0, p, true, source);
}

ImportSelection* import_pi_selection(void* running) { return &static_cast<PiRunning*>(running)->header.selection; }

ImportSelection* import_pi_parameter_selection(void* running) {
  return &static_cast<PiRunning*>(running)->parameter;
}

int32_t import_pi_info(void* running, int32_t unit, std::string_view file, std::string_view) {
  return TIMPORT_HEADERINFO_WRITE(unit, file, static_cast<PiRunning*>(running)->header, true, true);
}

int32_t TIMPORT_PI_PARAMETER_READ(ImportCall& c) {
  // The driver's own record carries no key: the search looks for the id
  // that the header search of this import set.
  PIPARAMETER p;
  c.state.finished = 1;
  if (c.first_call && c.header_lines == 0) {
    const int32_t r = TIMPORT_PI_PARAMETER(c.source_unit, 0, 0, p);
    if (r < 0) return r;
  }
  const float value = p.value != 0 ? 1.0f : 0.0f;
  const DATE_VALUE now = DATE_NOW();
  if (now < DATE_MIN() || now > DATE_MAX()) return -124;
  c.state.count = 1;
  c.write_record(now, value);
  return 1;
}

int32_t TIMPORT_HEADERINFO_WRITE(int32_t unit, std::string_view file, const PIHEADER& header, bool flag1, bool flag2) {
  BININFO& info = import_state().headerinfo;
  BININFO_SETREAL(info, "ErrorValue", static_cast<float>(header.missing));
  BININFO_SETINT(info, "TimeStepMin", static_cast<int32_t>(std::lround(header.time_step_seconds / 60.0)));
  char german[19];
  DATE_INTERN2GER(DATE_ISO2INTERN(header.start_iso.full()).view(), MutableText(german, 19));
  BININFO_SETTEXT(info, "StartDate", std::string_view(german, 19));
  DATE_INTERN2GER(DATE_ISO2INTERN(header.end_iso.full()).view(), MutableText(german, 19));
  BININFO_SETTEXT(info, "EndDate", std::string_view(german, 19));
  // Without a selection the series read names itself, so that an export
  // finds its location and parameter again.
  const std::string read_id = pi_trimmed(header.location_id.view()) + "|" + pi_trimmed(header.parameter_id.view());
  BININFO_SETTEXT(info, "ExchangeId", header.selection.text.empty() ? std::string_view(read_id)
                                                                     : header.selection.text.view());
  BININFO_SETTEXT(info, "Interpretation", header.series_type.view() == "accumulative" ? "SUMDT" : "INTERPOL");
  BININFO_SETTEXT(info, "Description", pi_trimmed(header.location_id.view()) + ", " + pi_trimmed(header.parameter_id.view()) +
                                           ", " + pi_trimmed(header.station_name.view()));
  // The unit as the file gave it; "?" without one.
  BININFO_SETTEXT(info, "Unit", header.units.view());
  if (!pi_trimmed(header.units.view()).empty()) info.Unit = pi_trimmed(header.units.view());
  BININFO_SETTEXT(info, "TimeZone", header.time_zone.view());
  BININFO_SETTEXT(info, "Key", header.selection.text.view());
  BININFO_SETTEXT(info, "Origin", "IMP");
  BININFO_SETTEXT(info, "Station", header.station_name.view());
  int32_t id = 0;
  Text512 type_key;
  if (TSTYPE_FIND(pi_trimmed(header.parameter_id.view()), id, TextOut(type_key)))
    BININFO_SETTEXT(info, "TimeSeriesType", type_key.view());
  BININFO_SETTEXT(info, "Systemzustand", "");
  return BININFO_WRITE(unit, file, info, flag1, flag2);
}

}  // namespace qx
