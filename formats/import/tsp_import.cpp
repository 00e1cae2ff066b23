#include "formats/import/tsp_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr float kTspMissing = -777.0f;

bool tsp_head_line(std::string_view line) {
  return line.find_first_not_of(' ') == std::string_view::npos || TS_COMMENT_MARK(line, 16);
}

// The head scan from the file's start: the count of head lines with the
// unit before the first other line, or -106.
int32_t tsp_scan_head(int32_t unit) {
  if (unit_rewind(unit) != UnitError::None) return -107;
  int32_t count = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    if (!tsp_head_line(line)) break;
    ++count;
  }
  unit_backspace(unit);
  return count;
}

}  // namespace

int32_t TIMPORT_TSP_HEADER(int32_t unit, float& error_value, std::optional<std::string_view> file) {
  error_value = kTspMissing;
  if (file) {
    const int32_t r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
    if (r < 0) {
      FILE_CLOSE(unit);
      return r;
    }
  }
  const int32_t r = tsp_scan_head(unit);
  if (file) FILE_CLOSE(unit);
  return r;
}

int32_t TIMPORT_TSP_READ(ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  TspRunning& run = import_state().tsp;
  s.finished = 0;
  run.error = false;
  if (c.first_call && c.header_lines == 0) {
    const int32_t r = tsp_scan_head(c.source_unit);
    if (r < 0) return r;
  }
  if (c.first_call) {
    run.previous = -9999.999f;
    s.count = 0;
    s.last_date = 0.0;
  }
  std::string_view line;
  for (;;) {
    const ImportLine got = c.next_line(line);
    if (got == ImportLine::block_full) break;
    if (got == ImportLine::end) {
      s.finished = 1;
      break;
    }
    if (line.size() > 512) line = line.substr(0, 512);
    if (tsp_head_line(line)) continue;
    // (I4,5(1X,I2),2X,A): the seconds in 18-19 are read and not used.
    int32_t f[6] = {};
    constexpr size_t pos[6] = {1, 6, 9, 12, 15, 18};
    constexpr size_t width[6] = {4, 2, 2, 2, 2, 2};
    bool fits = true;
    for (size_t i = 0; i < 6 && fits; ++i) fits = read_I(field_at(line, pos[i], width[i]), f[i]) == EDIT_OK;
    if (!fits) {
      c.step_back();
      run.error = true;
      std::string_view again;
      if (!unit_read_line_view(c.source_unit, again)) return -107;
      c.format_error("Formatfehler in Zeile:", trim_right_blanks(again.substr(0, std::min<size_t>(again.size(), 512))));
      break;
    }
    float value = kTspMissing;
    if (read_F(field_at(line, 22, 15), 0, value) != EDIT_OK) value = kTspMissing;
    const bool missing = std::fabs(static_cast<double>(value) - kTspMissing) < 1e-6;
    if (s.count == 0 && missing) continue;
    ++s.count;
    if (missing) value = run.previous;
    const DATE_VALUE date = date_value_of_fields(f[0], f[1], f[2], f[3], f[4]);
    if (date < 0.0) {
      --s.count;
      return -107;
    }
    if (s.count > 1 && date <= s.last_date) {
      --s.count;
      continue;
    }
    c.write_record(date, value);
    run.previous = value;
  }
  return run.error ? -107 : s.count;
}

}  // namespace qx
