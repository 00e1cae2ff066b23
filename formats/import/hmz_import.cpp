#include "formats/import/hmz_import.h"

#include <new>
#include <string>
#include <vector>

#include "core/cp1252.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr int32_t kHmzCode = 23;

bool hmz_blank(std::string_view s) { return s.find_first_not_of(' ') == std::string_view::npos; }

std::string_view hmz_left_adjusted(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  return b == std::string_view::npos ? std::string_view() : trim_right_blanks(s.substr(b));
}

int32_t hmz_scan_heading(int32_t unit, int32_t mode, int32_t lines, int32_t& column, HMZHEADER& h) {
  std::string_view line;
  int32_t counter = 0;
  if (mode == 1) {
    unit_rewind(unit);
    for (int32_t i = 0; i < lines; ++i)
      if (!unit_read_line_view(unit, line)) return -106;
    counter = lines;
  } else if (mode != 2) {
    unit_rewind(unit);
  }
  h.heading = "";
  h.unit = "";
  int32_t non_comment = 0;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    ++counter;
    if (line.size() > 512) line = line.substr(0, 512);
    if (TS_COMMENT_MARK(line, kHmzCode)) continue;
    ++non_comment;
    if (non_comment > 100 && lines < 1) return -122;
    if (hmz_blank(line) || line.find(';') == std::string_view::npos) continue;
    break;
  }
  // The headings after the first ";", each ended by the next ";".
  const std::string_view text = trim_right_blanks(line);
  size_t from = text.find(';') + 1;
  for (int32_t n = 1;; ++n) {
    const size_t end = text.find(';', from);
    if (end == std::string_view::npos) return -107;
    const std::string_view heading = text.substr(from, end - from);
    from = end + 1;
    bool chosen = false;
    if (column >= 1) {
      if (n == column) {
        h.key = hmz_left_adjusted(heading);
        h.heading = hmz_left_adjusted(heading);
        chosen = true;
      }
    } else if (h.select_by_key == 1) {
      if (hmz_left_adjusted(heading) == hmz_left_adjusted(h.key.view())) {
        h.heading = hmz_left_adjusted(heading);
        chosen = true;
      }
    } else {
      chosen = true;
    }
    if (chosen) {
      h.unit = "?";
      column = n;
      h.column = n;
      return counter;
    }
  }
}

// The line before the next one, read again for the entry of an abort.
bool hmz_line_again(ImportCall& c, std::string_view& line) {
  c.step_back();
  return unit_read_line_view(c.source_unit, line);
}

int32_t hmz_format_error(ImportCall& c) {
  std::string_view again;
  if (!hmz_line_again(c, again)) {
    c.state.finished = 1;
    return -107;
  }
  if (again.size() > 200) again = again.substr(0, 200);
  LOG_WRITE(std::string("Formatfehler in Zeile:") + std::string(trim_right_blanks(again)), LOG_KIND_ERROR());
  c.state.finished = 1;
  return -107;
}

// The date of the date field DD.MM.YYYY HH.
DATE_VALUE hmz_date(std::string_view field) {
  char text[17] = {' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ':', '0', '0', ':', '0', '0'};
  const auto put = [&](size_t to, size_t from, size_t n) {
    for (size_t i = 0; i < n; ++i) text[to + i] = from + i < field.size() ? field[from + i] : ' ';
  };
  put(0, 6, 4);
  put(4, 3, 2);
  put(6, 0, 2);
  put(9, 11, 2);
  return DATE_TEXT2R8(std::string_view(text, 17));
}

// Rewrites records 1..count of the target in reverse order.
int32_t hmz_reverse(int32_t unit, int32_t count) {
  std::vector<double> dates;
  std::vector<float> values;
  try {
    dates.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    LOG_WRITE("Fehler beim Allokieren der Datumsangaben!", LOG_KIND_ERROR());
    return -136;
  }
  try {
    values.resize(static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    LOG_WRITE("Fehler beim Allokieren der Werte!", LOG_KIND_ERROR());
    return -136;
  }
  if (bin_read_block(unit, 1, count, dates.data(), values.data()) != count) {
    LOG_WRITE(utf8_to_cp1252("Fehler beim Einlesen der Werte für das Sortieren"), LOG_KIND_ERROR());
    return -125;
  }
  for (int32_t j = 1; j <= count; ++j) {
    const size_t k = static_cast<size_t>(count - j);
    BIN_WRITEREC(unit, j, dates[k], values[k]);
  }
  return count;
}

}  // namespace

bool TIMPORT_WRITE_IN_RANGE(DATE_VALUE range_start, DATE_VALUE range_end, int32_t target_unit, int32_t i,
                            DATE_VALUE date, float value) {
  if (range_start > 0.0 && date < range_start) return false;
  if (range_end > 0.0 && date > range_end) return false;
  BIN_WRITEREC(target_unit, i, date, value);
  return true;
}

int32_t TIMPORT_HMZ_HEADER(int32_t unit, int32_t mode, int32_t lines, int32_t& column, HMZHEADER& h,
                           std::optional<bool> close, std::optional<std::string_view> file) {
  h.missing = -777.0f;
  int32_t r = 0;
  if (file) r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
  if (r >= 0) r = hmz_scan_heading(unit, mode, lines, column, h);
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

int32_t TIMPORT_HMZ_READ(ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  ImportState& st = import_state();
  const HMZHEADER& h = st.control.hmz;
  HmzRunning& run = st.hmz;
  s.finished = 0;
  if (c.first_call) {
    s.count = 0;
    s.last_date = 0.0;
    run.descending = false;
  }
  const size_t column = h.column > 0 ? static_cast<size_t>(h.column) : 0;
  // The date parts of the last value counted, filled once when the call
  // ends.
  DATE_VALUE counted = 0.0;
  bool any = false;
  int32_t unread = 0;  // value fields of this call that do not read
  const auto set_parts = [&] {
    if (!any) return;
    const DateParts p = date_parts(counted);
    c.date_parts = {p.year, p.month, p.day, p.hour, p.minute, p.second};
  };
  std::string_view line;
  for (;;) {
    const ImportLine got = c.next_line(line);
    if (got == ImportLine::block_full) break;
    if (got == ImportLine::end) {
      s.finished = 1;
      break;
    }
    if (line.size() > 200) line = line.substr(0, 200);
    if (hmz_blank(line)) continue;
    // Field 0 is the date; the value is field `column`, and every field up
    // to it must be ended by ";".
    const std::string_view text = trim_right_blanks(line);
    size_t from = 0;
    std::string_view date_field;
    std::string_view value_field;
    bool ok = true;
    for (size_t n = 0; n <= column; ++n) {
      const size_t end = text.find(';', from);
      if (end == std::string_view::npos) {
        ok = false;
        break;
      }
      if (n == 0) date_field = text.substr(0, end);
      if (n == column) value_field = text.substr(from, end - from);
      from = end + 1;
    }
    if (!ok || hmz_blank(value_field)) {
      set_parts();
      return hmz_format_error(c);
    }
    const DATE_VALUE date = hmz_date(date_field);
    if (date == DATE_ERROR_VALUE) {
      set_parts();
      s.finished = 1;
      return -107;
    }
    // A field that holds no number reads as the missing code.
    float value = h.missing;
    const std::string_view item = first_item(value_field);
    if (item.empty() || read_F(item, 0, value) != EDIT_OK) {
      value = h.missing;
      ++unread;
    }
    if (REAL_DBLE_EQUAL(value, h.missing)) value = MISSING_VALUE;
    ++s.count;
    counted = date;
    any = true;
    if (s.count >= 2) {
      if (date <= s.last_date) {
        run.descending = true;
      } else if (run.descending) {
        LOG_WRITE("Datumsangaben sind auf- und absteigend!", LOG_KIND_ERROR());
        s.finished = 1;
        set_parts();
        return -120;
      }
    }
    if (TIMPORT_WRITE_IN_RANGE(s.range_start, s.range_end, c.target_unit, s.count, date, value)) {
      s.last_date = date;
    } else {
      --s.count;
    }
  }
  set_parts();
  import_log_unread_values(unread);
  if (s.finished == 1 && run.descending && s.count > 0) {
    const int32_t r = hmz_reverse(c.target_unit, s.count);
    if (r < 0) return r;
  }
  return s.count;
}

}  // namespace qx
