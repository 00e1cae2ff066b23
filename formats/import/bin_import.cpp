#include "formats/import/bin_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/missing_values.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"

namespace qx {

namespace {

// The running values of the reader: the header record, the file the header
// check kept and the number of its data records.
struct BinRunning {
  BINHEADER header;
  Text512 file;
  int32_t count = 0;
};

// The message from column 1 and the record number in 10 columns from the
// given column.
void log_record(std::string_view message, size_t column, int32_t record) {
  std::string text(message);
  text.resize(column - 1, ' ');
  put_I(text, record, 10);
  LOG_WRITE(text, LOG_KIND_ERROR());
}

// Records 1 and n of the open file can be read.
bool ends_readable(int32_t unit, int32_t n, BINHEADER* header) {
  if (n < 1) return false;
  DATE_VALUE first = 0.0, last = 0.0;
  float v = 0.0f;
  if (!bin_read(unit, 1, first, v) || !bin_read(unit, n, last, v)) return false;
  if (header != nullptr) *header = BINHEADER{n, first, last};
  return true;
}

}  // namespace

const ImportRunning kBinRunning = running_of<BinRunning>;

int32_t TIMPORT_BIN_HEADER(int32_t unit, int32_t mode, int32_t start_line, BINHEADER& header,
                           std::optional<bool> close, std::optional<std::string_view> file) {
  BinRunning& run = *static_cast<BinRunning*>(import_state().running.get(kBinRunning));
  if (file) {
    run.file = bin_clean_name(*file);
    const int32_t r = FILE_OPEN_CHECKED(unit, run.file.view(), 1);
    if (r < 0) {
      if (close.value_or(false)) FILE_CLOSE(unit);
      return r;
    }
  }
  if (mode != 2) unit_rewind(unit);
  const int32_t n = BIN_COUNT(unit, run.file.view());
  const int32_t r = ends_readable(unit, n, &header) ? (start_line < 0 ? 0 : start_line) : -125;
  if (file && close.value_or(false)) FILE_CLOSE(unit);
  return r;
}

int32_t import_bin_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_BIN_HEADER(unit, 0, 0, static_cast<BinRunning*>(running)->header, true, source);
}

int32_t TIMPORT_BIN_READ(ImportCall& c) {
  BinRunning& run = *static_cast<BinRunning*>(c.running);
  TIMPORT_STATE& s = c.state;
  s.finished = 0;
  if (c.first_call && c.header_lines == 0) {
    unit_rewind(c.source_unit);
    if (!ends_readable(c.source_unit, BIN_COUNT(c.source_unit, run.file.view()), nullptr)) return -125;
  }
  if (c.first_call) {
    s.count = 0;
    s.last_date = 0.0;
    run.count = BIN_COUNT(c.source_unit, trim_right_blanks(c.source_path));
  }
  int32_t& position = c.header_lines;
  for (;;) {
    if (++c.lines >= c.block_size) break;
    if (++position > run.count) {
      s.finished = 1;
      break;
    }
    DATE_VALUE date = 0.0;
    int32_t error = 0;
    float value = BIN_READREC(c.source_unit, position, date, error);
    if (error != 0) {
      log_record("Formatfehler in Zeile: ", 25, position);
      s.finished = 1;
      return -107;
    }
    ++s.count;
    if (std::fabs(static_cast<double>(value) - MISSING_VALUE_WIDE) < 0.001) value = MISSING_VALUE;
    if (date < 0.0) return -107;
    const DateParts p = date_parts(date);
    c.date_parts = {p.year, p.month, p.day, p.hour, p.minute, p.second};
    if (s.count > 1 && date <= s.last_date) {
      log_record("Datum nicht aufsteigend [ABBRUCH]! Zeile:", 45, position);
      s.finished = 1;
      --s.count;
      return -120;
    }
    if ((s.range_start > 0.0 && date < s.range_start) || (s.range_end > 0.0 && date > s.range_end)) {
      --s.count;
      continue;
    }
    BIN_WRITEREC(c.target_unit, s.count, date, value);
    s.last_date = date;
  }
  return s.count;
}

}  // namespace qx
