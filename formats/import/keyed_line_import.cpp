#include "formats/import/keyed_line_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/settings_file.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// The running values of the reader: its header record, the series key of
// the import (from its first value line) and the header search's result for
// a wanted key.
struct KeyedRunning {
  KEYEDHEADER header;
  Text512 series_key;
  bool key_taken = false;
  bool found = false;
  int32_t found_lines = 0;
};

constexpr float kKeyedMissing = -777.0f;

bool keyed_blank(std::string_view s) { return s.find_first_not_of(" \t") == std::string_view::npos; }

// The series key of a line: the key as it stands, then the parameter.
std::string keyed_series_key(std::string_view line) {
  std::string key(field_at(line, 1, 10));
  key.resize(10, ' ');
  key += trim_right_blanks(field_at(line, 12, 4));
  return key;
}

std::string keyed_trimmed(std::string_view s) {
  s = trim_right_blanks(s);
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string() : std::string(s.substr(b));
}

// The date of columns 17-32, DD.MM.YYYY HH:MM; below 0 when it is no date.
DATE_VALUE keyed_date(std::string_view line) {
  int32_t d = 0, mo = 0, y = 0, h = 0, mi = 0;
  if (!date_read_field_at(line, 17, 2, d) || !date_read_field_at(line, 20, 2, mo) ||
      !date_read_field_at(line, 23, 4, y) || !date_read_field_at(line, 28, 2, h) ||
      !date_read_field_at(line, 31, 2, mi))
    return DATE_ERROR_VALUE;
  return date_value_of_fields(y, mo, d, h, mi, 0);
}

// The value text of columns 34-53 in free decimal form. A text that is
// empty or no number is the missing value (`unread` then true).
float keyed_value(std::string_view line, float missing, bool& unread) {
  const std::string_view item = first_item(field_at(line, 34, 20));
  float v = 0.0f;
  unread = item.empty() || read_F(item, 0, v) != EDIT_OK;
  return unread ? missing : v;
}

int32_t keyed_search(int32_t unit, KEYEDHEADER& h, KeyedRunning& run) {
  unit_rewind(unit);
  h.description = "";
  h.unit = "";
  h.key = "";
  h.parameter = "";
  const bool select = h.select != 0;
  if (select && run.found) {
    // An earlier search found the key: the same line again.
    std::string_view skipped;
    for (int32_t i = 0; i < run.found_lines; ++i)
      if (!unit_read_line_view(unit, skipped)) return -106;
    return run.found_lines;
  }
  if (!select) h.wanted_key = "";
  int32_t lines = 0;
  int32_t counted = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++lines;
    if (line.size() > 512) line = line.substr(0, 512);
    if (!line.empty() && line[0] == '*') continue;
    ++counted;
    if (!select && counted > 100) return -122;
    if (keyed_blank(line)) continue;
    const std::string key = keyed_series_key(line);
    if (select && !INI_TEXT_EQUAL(keyed_trimmed(key), keyed_trimmed(h.wanted_key.view()), false)) continue;
    if (select) {
      run.found = true;
      run.found_lines = lines - 1;
    }
    h.description = trim_right_blanks(key).substr(0, 16);
    h.unit = "???";
    h.key = field_at(line, 1, 10);
    h.parameter = field_at(line, 12, 4);
    unit_backspace(unit);
    return lines - 1;
  }
}

}  // namespace

const ImportRunning kKeyedRunning = running_of<KeyedRunning>;

int32_t TIMPORT_KEYED_HEADER(int32_t unit, KEYEDHEADER& h, std::optional<std::string_view> file) {
  h.error_value = -777.0f;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) {
      FILE_CLOSE(unit);
      return r;
    }
  }
  const int32_t r = keyed_search(unit, h, *static_cast<KeyedRunning*>(import_state().running.get(kKeyedRunning)));
  if (file) FILE_CLOSE(unit);
  return r;
}

bool TIMPORT_KEYED_COMMENT(std::string_view line) { return keyed_blank(line) || line[0] == '*'; }

int32_t TIMPORT_KEYED_BEGIN(ImportCall& c, void* running) {
  KeyedRunning& run = *static_cast<KeyedRunning*>(running);
  run.series_key = "";
  run.key_taken = false;
  if (c.header_lines == 0) {
    run.header.error_value = kKeyedMissing;
    const int32_t r = keyed_search(c.source_unit, run.header, run);
    if (r < 0) return r;
  }
  return 0;
}

ImportKind TIMPORT_KEYED_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  KeyedRunning& run = record.run<KeyedRunning>();
  const DATE_VALUE date = keyed_date(line);
  const std::string key = keyed_series_key(line);
  // The first value line of the first call names the series.
  if (c.first_call && !run.key_taken) {
    run.series_key = key;
    c.state.TYPRESP = key;
    run.key_taken = true;
  }
  bool field_unread = false;
  float value = keyed_value(line, kKeyedMissing, field_unread);
  if (!INI_TEXT_EQUAL(key, run.series_key.view(), false)) return ImportKind::skip;
  if (field_unread) ++c.unread;
  if (std::fabs(value - kKeyedMissing) <= 1e-6f) value = MISSING_VALUE;
  if (date < 0.0) return record.fail(-107);
  record.date = date;
  record.value = value;
  return ImportKind::value;
}

}  // namespace qx
