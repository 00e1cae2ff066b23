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

namespace {

// The running values of the reader.
struct TspRunning {
  float previous = -9999.999f;  // the value written last
};

}  // namespace

const ImportRunning kTspRunning = running_of<TspRunning>;

bool TIMPORT_TSP_COMMENT(std::string_view line) { return tsp_head_line(line); }

int32_t TIMPORT_TSP_BEGIN(ImportCall& c, void* running) {
  if (c.header_lines == 0) {
    const int32_t r = tsp_scan_head(c.source_unit);
    if (r < 0) return r;
  }
  *static_cast<TspRunning*>(running) = TspRunning{};
  return 0;
}

ImportKind TIMPORT_TSP_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  TspRunning& run = record.run<TspRunning>();
  // (I4,5(1X,I2),2X,A): the seconds in 18-19 are read and not used.
  int32_t f[6] = {};
  constexpr size_t pos[6] = {1, 6, 9, 12, 15, 18};
  constexpr size_t width[6] = {4, 2, 2, 2, 2, 2};
  for (size_t i = 0; i < 6; ++i)
    if (read_I(field_at(line, pos[i], width[i]), f[i]) != EDIT_OK)
      return record.fail(c.format_error("Formatfehler in Zeile:", trim_right_blanks(line)));
  float value = kTspMissing;
  if (read_F(field_at(line, 22, 15), 0, value) != EDIT_OK) value = kTspMissing;
  const bool missing = std::fabs(static_cast<double>(value) - kTspMissing) < 1e-6;
  if (c.state.count == 0 && missing) return ImportKind::skip;
  const DATE_VALUE date = date_value_of_fields(f[0], f[1], f[2], f[3], f[4]);
  if (date < 0.0) return record.fail(-107);
  // A date that does not ascend is passed over; every other value is written.
  if (c.state.count > 0 && date <= c.state.last_date) return ImportKind::skip;
  record.date = date;
  record.value = missing ? run.previous : value;
  run.previous = record.value;
  return ImportKind::value;
}

}  // namespace qx
