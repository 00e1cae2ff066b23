#include "formats/import/aqz_import.h"

#include <algorithm>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_fields.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

// The AQZ mode of the last header read and the reader's own record and work
// texts.
struct AqzRunning {
  AQZHEADER header;
  FixedText<100> mode;
  bool fast = false;  // the mode is FAST
  std::string work;   // a German line with its separators blanked
  std::string item;
};

}  // namespace

const ImportRunning kAqzRunning = running_of<AqzRunning>;

namespace {

constexpr float kAqzMissing = -777.0f;

bool aqz_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

// The text of a label found in the line: from the label on, characters of
// code 32 and below passed over, up to the line's last non-blank character.
// False when the label is not in the line.
bool aqz_label_text(std::string_view line, std::string_view label, std::string_view& text) {
  const size_t p = line.find(label);
  if (p == std::string_view::npos) return false;
  std::string_view rest = line.substr(p + label.size());
  size_t b = 0;
  while (b < rest.size() && static_cast<unsigned char>(rest[b]) <= 32) ++b;
  text = trim_right_blanks(rest.substr(b));
  return true;
}

// The date and value text of one value line.
struct AqzLine {
  int32_t year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
  std::string_view value;
};

// The compact layout: false when a date field does not read.
bool aqz_parse_fast(std::string_view line, AqzLine& a) {
  constexpr size_t pos[6] = {1, 5, 7, 9, 11, 13};
  constexpr size_t width[6] = {4, 2, 2, 2, 2, 2};
  int32_t* f[6] = {&a.year, &a.month, &a.day, &a.hour, &a.minute, &a.second};
  for (size_t i = 0; i < 6; ++i)
    if (import_read_short_I(field_at(line, pos[i], width[i]), *f[i]) != EDIT_OK) return false;
  a.value = field_at(line, 15, 15);
  return true;
}

// The German layout's free-form reading: every "." in columns 1-9 and every
// ":" of the line taken as a blank, then six integers and one item. The
// copy goes into `work` (reused). EDIT_OK, EDIT_END_OF_INPUT when the line
// ends before the seven items, EDIT_BAD_FIELD when an integer does not read.
int32_t aqz_free_form(std::string_view line, std::string& work, int32_t (&f)[6], std::string& item) {
  work.assign(line);
  for (size_t i = 0; i < work.size(); ++i)
    if ((work[i] == '.' && i < 9) || work[i] == ':') work[i] = ' ';
  TextLines lines(work);
  ListReader reader(lines);
  for (int32_t& v : f) {
    const int32_t rc = reader.read(v);
    if (rc != EDIT_OK) return rc;
  }
  return reader.read(item);
}

// The German layout: the date by position from columns 1-19, the value as
// the next item; the line must also read as six integers and an item.
bool aqz_parse_german(std::string_view line, AqzLine& a, std::string& work, std::string& item) {
  int32_t f[6] = {};
  if (aqz_free_form(line, work, f, item) != EDIT_OK) return false;
  constexpr size_t pos[6] = {1, 4, 7, 12, 15, 18};
  constexpr size_t width[6] = {2, 2, 4, 2, 2, 2};
  int32_t* out[6] = {&a.day, &a.month, &a.year, &a.hour, &a.minute, &a.second};
  for (size_t i = 0; i < 6; ++i)
    if (!date_read_field_at(line, pos[i], width[i], *out[i])) return false;
  // The value: the next blank-separated item after the date.
  std::string_view rest = line.size() > 19 ? line.substr(19) : std::string_view();
  const size_t b = rest.find_first_not_of(' ');
  if (b == std::string_view::npos) return false;
  rest = rest.substr(b);
  a.value = rest.substr(0, std::min<size_t>(rest.find(' '), 15));
  return true;
}

// The value text as a number; the missing value when it does not read.
float aqz_value(std::string_view text) {
  float v = 0.0f;
  return read_F(text, 0, v) == EDIT_OK ? v : kAqzMissing;
}

// Steps 2-4 of the header: the count of lines up to "Werte:", or a code.
int32_t aqz_scan(int32_t unit, AQZHEADER& h) {
  h.error_value = kAqzMissing;
  h.parameter = "";
  h.location = "";
  h.definition_kind = "";
  h.unit = "";
  h.mode = "";
  h.series_kind = "Z";
  if (unit_rewind(unit) != UnitError::None) return -107;
  int32_t lines = 0;
  int32_t counted = 0;
  int32_t entry = 0;
  std::string_view line;
  std::string_view text;
  for (bool done = false; !done;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++lines;
    if (line.size() > 100) line = line.substr(0, 100);
    if (TS_COMMENT_MARK(line, 10)) continue;
    if (++counted > 100) return -122;
    if (aqz_blank(line)) continue;
    ++entry;
    if (entry <= 3) {
      constexpr std::string_view labels[3] = {"Parameter:", "Ort:", "DefArt:"};
      if (!aqz_label_text(line, labels[entry - 1], text) || text.empty()) return -107;
      (entry == 1 ? h.parameter : entry == 2 ? h.location : h.definition_kind) = text;
      continue;
    }
    if (aqz_label_text(line, "Einheit:", text)) {
      if (text.empty()) return -107;
      h.unit = text;
    }
    if (aqz_label_text(line, "Reihenart:", text)) {
      if (text.empty()) return -107;
      h.series_kind = text;
    }
    if (aqz_label_text(line, "Mode:", text)) {
      if (text.empty()) return -107;
      h.mode = text;
    }
    done = line.find("Werte:") != std::string_view::npos;
  }
  // The first value line must fit the layout; the file is left before it.
  if (!unit_read_line_view(unit, line)) return -106;
  if (line.size() > 100) line = line.substr(0, 100);
  if (trim_right_blanks(h.mode.view()) == "FAST") {
    AqzLine a;
    if (!aqz_parse_fast(line, a)) return -107;
  } else {
    AqzRunning& run = *static_cast<AqzRunning*>(import_state().running.get(kAqzRunning));
    int32_t f[6] = {};
    const int32_t rc = aqz_free_form(line, run.work, f, run.item);
    if (rc == EDIT_END_OF_INPUT) return -106;
    if (rc != EDIT_OK) return -107;
  }
  unit_backspace(unit);
  return lines;
}


}  // namespace

int32_t TIMPORT_AQZ_HEADER(int32_t unit, AQZHEADER& header, std::optional<std::string_view> file) {
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) return r;
  }
  int32_t r = aqz_scan(unit, header);
  if (r >= 0 && trim_right_blanks(header.series_kind.view()) != "Z") r = -107;
  static_cast<AqzRunning*>(import_state().running.get(kAqzRunning))->mode = header.mode.view();
  if (file) FILE_CLOSE(unit);
  return r;
}

int32_t import_aqz_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_AQZ_HEADER(unit, static_cast<AqzRunning*>(running)->header, source);
}

bool TIMPORT_AQZ_COMMENT(std::string_view line) { return aqz_blank(line) || line[0] == '#'; }

int32_t TIMPORT_AQZ_BEGIN(ImportCall& c, void* running) {
  AqzRunning& run = *static_cast<AqzRunning*>(running);
  if (c.header_lines == 0) {
    const int32_t r = TIMPORT_AQZ_HEADER(c.source_unit, run.header);
    if (r < 0) {
      LOG_WRITE("Formatfehler im Header [ABBRUCH]!", LOG_KIND_ERROR());
      return r;
    }
  }
  run.fast = trim_right_blanks(run.mode.view()) == "FAST";
  return 0;
}

ImportKind TIMPORT_AQZ_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  AqzRunning& run = record.run<AqzRunning>();
  AqzLine a;
  if (!(run.fast ? aqz_parse_fast(line, a) : aqz_parse_german(line, a, run.work, run.item)))
    return record.fail(c.format_error("Formatfehler in Zeile:", line.substr(0, 19)));
  float value = aqz_value(a.value);
  const DATE_VALUE date = date_value_of_fields(a.year, a.month, a.day, a.hour, a.minute, a.second);
  const bool missing = REAL_DBLE_EQUAL(value, kAqzMissing);
  if (c.state.count == 0 && missing) return ImportKind::skip;
  if (date < 0.0) return record.fail(c.format_error("Formatfehler in Zeile:", line.substr(0, 19)));
  if (missing) value = MISSING_VALUE;
  // The German line as the free-form read saw it.
  if (!run.fast) record.shown = run.work;
  record.date = date;
  record.value = value;
  return ImportKind::value;
}

}  // namespace qx
