#include "formats/import/dvw_import.h"

#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/import/hmz_import.h"
#include "timeseries/bin_file.h"
#include "timeseries/ts_constants.h"

namespace qx {

namespace {

constexpr int32_t kDvwCode = 9;

bool dvw_int(std::string_view line, size_t col, size_t w, int32_t& v) {
  v = 0;
  return read_I(field_at(line, col, w), v) == EDIT_OK;
}

bool dvw_real(std::string_view line, size_t col, size_t w, float& v) {
  v = 0.0f;
  return read_F(field_at(line, col, w), 0, v) == EDIT_OK;
}

// The fields of a first line that the readers use.
struct DvwFirst {
  int32_t kind = 0, size = 0, year = 0, month = 0, day = 0, hour = 0, minute = 0;
  float value = 0.0f;
};

// A first line read with its layout; `whole_numbers` reads the last two
// fields as integers (the search's layout).
bool dvw_first_line(std::string_view line, DvwFirst& f, bool whole_numbers) {
  if (!dvw_int(line, 15, 2, f.kind) || !dvw_int(line, 17, 2, f.size) || !dvw_int(line, 33, 4, f.year) ||
      !dvw_int(line, 37, 2, f.month) || !dvw_int(line, 39, 2, f.day) || !dvw_int(line, 41, 2, f.hour) ||
      !dvw_int(line, 43, 2, f.minute))
    return false;
  if (whole_numbers) {
    int32_t a = 0, b = 0;
    return dvw_int(line, 45, 4, a) && dvw_int(line, 49, 4, b);
  }
  float unused = 0.0f;
  return dvw_real(line, 45, 4, unused) && dvw_real(line, 49, 4, f.value);
}

// The search for the first data line from the top of the file: 1, -106,
// -107 or -122; `found` receives its fields and its station.
int32_t dvw_search(int32_t unit, DvwFirst& found, std::string_view& station) {
  unit_rewind(unit);
  int32_t counted = 0;
  std::string_view line;
  for (;;) {
    if (!unit_read_line_view(unit, line)) return -106;
    if (line.size() > 100) line = line.substr(0, 100);
    if (TS_COMMENT_MARK(line, kDvwCode)) continue;
    if (++counted > 100) return -122;
    if (line.empty()) continue;
    if (!dvw_first_line(line, found, true)) continue;
    if (found.kind == 1 && found.size >= 1) {
      station = field_at(line, 7, 8);
      return 1;
    }
  }
}

void dvw_log_line(std::string_view message, std::string_view line, std::string_view kind) {
  if (line.size() > 200) line = line.substr(0, 200);
  std::string text(message);
  text += line;
  LOG_WRITE(trim_right_blanks(text), kind);
}

// One slot of a group: skip, or fail when its date is no date (-107) or the
// driver's value path ends the import.
ImportKind dvw_slot(ImportRecord& record, std::string_view line, int32_t size, int32_t year, int32_t month,
                    int32_t day, int32_t hour, int32_t minute, float raw) {
  if (hour <= 0 || minute <= 0) return ImportKind::skip;
  float value = 0.0f;
  if (std::fabs(raw - 8888.0f) <= 1e-6f) {
    dvw_log_line("Fehlwert = Null [Ausfall (Anfang)]! Zeile: ", line, LOG_KIND_WARNING());
  } else if (std::fabs(raw - 9999.0f) <= 1e-6f) {
    dvw_log_line("Fehlwert = Null [Ausfall (Ende)]! Zeile: ", line, LOG_KIND_WARNING());
  } else {
    value = raw / (size == 1 ? 10.0f : 100.0f);
  }
  // 23:60 and every time from hour 24 on fall on the next day.
  const int32_t beyond = hour * 60 + minute - 1439;
  DATE_VALUE date = 0.0;
  if (beyond <= 0) {
    date = date_value_of_fields(year, month, day, hour, minute);
  } else {
    // The minutes from the day's start, added in double precision so that
    // 23:60 is exactly midnight.
    date = date_value_of_fields(year, month, day, 0, 0);
    if (date != DATE_ERROR_VALUE) date += static_cast<double>(hour * 60 + minute) / 60.0;
  }
  if (value < 0.0f) {
    dvw_log_line("Negativer Wert zu Null gesetzt! Zeile: ", line, LOG_KIND_WARNING());
    value = 0.0f;
  }
  if (date == DATE_ERROR_VALUE) return record.fail(-107);
  return record.put(date, value, line);
}

int32_t dvw_not_a_group(ImportCall& c, std::string_view line) {
  dvw_log_line("Kein DVWK Format [ABBRUCH]! Zeile: ", line, LOG_KIND_ERROR());
  c.state.finished = 1;
  return -107;
}

}  // namespace

int32_t TIMPORT_DVW_HEADER(int32_t unit, DVWHEADER& h, std::optional<std::string_view> file) {
  h.missing = -777.0f;
  int32_t r = 0;
  if (file) r = FILE_OPEN_TEXT_ONCE(unit, bin_clean_name(*file), 1);
  if (r >= 0) {
    DvwFirst f;
    std::string_view station;
    r = dvw_search(unit, f, station);
    if (r == 1) {
      h.kind = f.kind;
      h.group_size = f.size;
      h.unused1 = h.unused2 = 0;
      h.series = station;
      h.station = station;
      h.unit = "mm";
    }
  }
  if (file) FILE_CLOSE(unit);
  return r;
}

namespace {

struct DvwRunning {
  DVWHEADER header;
};

}  // namespace

const ImportRunning kDvwRunning = running_of<DvwRunning>;

int32_t import_dvw_header(void* running, int32_t unit, std::string_view source) {
  return TIMPORT_DVW_HEADER(unit, static_cast<DvwRunning*>(running)->header, source);
}

int32_t TIMPORT_DVW_BEGIN(ImportCall& c, void*) {
  if (c.header_lines == 0) {
    DvwFirst f;
    std::string_view station;
    const int32_t r = dvw_search(c.source_unit, f, station);
    if (r < 0) return r;
  }
  unit_rewind(c.source_unit);
  return 0;
}

ImportKind TIMPORT_DVW_LINE(std::string_view line, ImportRecord& record) {
  ImportCall& c = record.call;
  DvwFirst f;
  if (!dvw_first_line(line, f, false)) return record.fail(dvw_not_a_group(c, line));
  if (f.size < 2) return dvw_slot(record, line, f.size, f.year, f.month, f.day, f.hour, f.minute, f.value);
  // The continuation lines, up to the one numbered N or the end of file.
  for (;;) {
    if (!c.read_more(line)) return ImportKind::finished;
    int32_t number = 0, year = 0, month = 0, day = 0;
    bool ok = dvw_int(line, 15, 2, number) && dvw_int(line, 17, 4, year) && dvw_int(line, 21, 2, month) &&
              dvw_int(line, 23, 2, day);
    int32_t hour[7] = {}, minute[7] = {};
    float raw[7] = {};
    for (size_t k = 0; k < 7 && ok; ++k) {
      const size_t col = 25 + 8 * k;
      ok = dvw_int(line, col, 2, hour[k]) && dvw_int(line, col + 2, 2, minute[k]) && dvw_real(line, col + 4, 4, raw[k]);
    }
    if (!ok) return record.fail(dvw_not_a_group(c, line));
    for (size_t k = 0; k < 7; ++k)
      if (dvw_slot(record, line, f.size, year, month, day, hour[k], minute[k], raw[k]) == ImportKind::fail)
        return ImportKind::fail;
    if (number >= f.size) return ImportKind::skip;
  }
}

}  // namespace qx
