/*
 * Imports a series from binary monthly files. geo_check picks and validates one file and leaves it
 * open; TIMPORT_GEO_READ then has TIMPORT_GEO_DAY decode one day record after another, turns value
 * positions into dates and hands the values to the driver, and TIMPORT_GEO_NEXTFILE names the file
 * to go on with. GeoRunning carries folder, file and record layout from step to step and from call
 * to call, so a long import can be spread over several calls. One unit serves both the reading and
 * the existence tests, so a file must be closed before the next one is looked for.
 */
#include "formats/import/geo_import.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/numeric.h"
#include "core/platform/folders.h"
#include "core/raw_file_io.h"
#include "core/result_codes.h"
#include "core/text_util.h"
#include "core/unit_table.h"
#include "formats/import/import_module.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx {

namespace {

// Where the reading goes on between calls, and the day buffer.
struct GeoRunning {
  Text512 folder;
  Text512 file;
  // Set by geo_check for each file from its size, since the name alone cannot tell the two
  // 15-minute layouts apart.
  bool long_records = false;
  int32_t last_record = 0;  // the day record read last, for messages
  // Room for one value per minute, the most a layout has; coarser intervals fill only the front.
  std::array<float, 1440> day{};
  GEOHEADER header;
};

constexpr int32_t kGeoIntervals[4] = {1, 5, 10, 15};

bool geo_separator(char ch) { return ch == '\\' || ch == '/'; }

// Opens the file for reading as an existing file and closes it again.
bool geo_exists(int32_t unit, std::string_view name) {
  // The unit is taken during the test and released after it, so a caller that wants the file must
  // open it again.
  if (FILE_OPEN_UNIT(unit, name, 1, 3, 2) != FILE_RC_OK) return false;
  FILE_CLOSE(unit);
  return true;
}

bool geo_digits(std::string_view s, int32_t& v) {
  v = 0;
  for (char ch : s) {
    if (ch < '0' || ch > '9') return false;
    v = v * 10 + (ch - '0');
  }
  return true;
}

// Year, month and interval of a monthly file name (any letter case).
bool geo_name_parts(std::string_view name, int32_t& year, int32_t& month, int32_t& interval) {
  if (name.size() != 12) return false;
  // Setting bit 0x20 turns "J" (0x4A) into "j" (0x6A), so both letter cases match.
  const auto is = [&](size_t i, char ch) { return (name[i] | 0x20) == ch; };
  return is(0, 'j') && name[5] == '-' && name[8] == '.' && is(9, 'm') && geo_digits(name.substr(1, 4), year) &&
         geo_digits(name.substr(6, 2), month) && geo_digits(name.substr(10, 2), interval);
}

// The rank of an interval in the search order, -1 when it is none.
int32_t geo_interval_rank(int32_t interval) {
  for (int32_t i = 0; i < 4; ++i)
    if (kGeoIntervals[i] == interval) return i;
  return -1;
}

// The first monthly file of a folder in the search order (years 1900-2100,
// months 1-12, intervals 1, 5, 10, 15), from one listing of the folder.
std::string geo_first_in_folder(std::string_view folder) {
  std::string best;
  int64_t best_key = -1;
  for (const std::string& name : folder_file_names(folder)) {
    int32_t y = 0, m = 0, i = 0;
    if (!geo_name_parts(name, y, m, i) || y < 1900 || y > 2100 || m < 1 || m > 12) continue;
    const int32_t rank = geo_interval_rank(i);
    if (rank < 0) continue;
    // Year and month weigh more than the interval, whose rank 0-3 fits the factor 4. J2005-03.M10
    // gives (24060 + 3) * 4 + 2 = 96254 and J2005-04.M01 gives 96256, so March wins although its
    // interval ranks later.
    const int64_t key = (static_cast<int64_t>(y) * 12 + m) * 4 + rank;
    if (best_key < 0 || key < best_key) {
      best_key = key;
      best = name;
    }
  }
  return best;
}

int16_t geo_int16(const char* p) {
  // Built byte by byte, so the result does not depend on the host's byte order; FF FF reads as -1.
  const uint16_t v = static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | (static_cast<unsigned char>(p[1]) << 8));
  return static_cast<int16_t>(v);
}

float geo_single(const char* p) {
  const uint32_t v = static_cast<uint32_t>(static_cast<unsigned char>(p[0])) |
                     (static_cast<uint32_t>(static_cast<unsigned char>(p[1])) << 8) |
                     (static_cast<uint32_t>(static_cast<unsigned char>(p[2])) << 16) |
                     (static_cast<uint32_t>(static_cast<unsigned char>(p[3])) << 24);
  float f = 0.0f;
  std::memcpy(&f, &v, 4);
  return f;
}

// The interval of characters 11-12 of the file name; 0 when it is no number.
int32_t geo_interval_of(std::string_view file) {
  int32_t v = 0;
  // The 0 for a short name or a non-number is no interval geo_layout knows, so geo_check ends with
  // -107.
  if (file.size() < 12 || read_I(file.substr(10, 2), v) != EDIT_OK) return 0;
  return v;
}

// Steps 1-6 of the check of one file, the file left open on the unit when
// it passes: 1, or -101, -107, -102 and the day reader's code.
int32_t geo_check(int32_t unit, std::string_view path, GEOHEADER& h, GeoRunning& run) {
  h = GEOHEADER{};
  h.description = "Geotronic-Format ";
  Text512 folder, file;
  const bool exists = TIMPORT_GEO_FINDFILE(unit, path, folder, file);
  h.folder = folder.view();
  h.file = file.view();
  if (!exists) return -101;
  const std::string name = std::string(folder.view()) + std::string(file.view());
  if (!unit_is_connected(unit) && FILE_OPEN_UNIT(unit, name, 1, 3, 2) != FILE_RC_OK) return -101;
  const int32_t interval = geo_interval_of(file.view());
  GeoLayout layout;
  if (!geo_layout(interval, false, layout)) return -107;
  h.interval = static_cast<int16_t>(interval);
  const int64_t size = FILE_SIZE(unit, name);
  run.long_records = false;
  // A whole number of records must fill the file. A 31-day file of long records has 31 * 438 =
  // 13578 bytes, which 430 does not divide, so the second size is tried; a size that both divide
  // is taken as the short layout.
  if (size % layout.size != 0) {
    if (interval != 15 || size % 438 != 0) return -107;
    run.long_records = true;
  }
  GeoLayout used;
  geo_layout(interval, run.long_records, used);
  run.last_record = 1;
  // Day 1 is read as a probe: its status must be positive, and 0 means that the month holds no
  // values.
  const int16_t status = TIMPORT_GEO_DAY(unit, 1, h.interval, run.long_records, used.values, run.day);
  if (status < 0) return status;
  if (status < 1) return -102;
  return 1;
}

std::string geo_record_text(std::string_view message, int32_t record) {
  std::string text(message);
  put_I(text, record, 5);
  return text;
}

}  // namespace

const ImportRunning kGeoRunning = running_of<GeoRunning>;

// The day reader relies on size being at most 5974, its byte buffer, and on offset + 4 * values
// staying within size; TIMPORT_GEO_READ relies on values dividing 1440. `long_records` matters for
// interval 15 alone, and an unknown interval leaves `layout` unchanged.
bool geo_layout(int32_t interval, bool long_records, GeoLayout& layout) {
  switch (interval) {
    case 1:
      layout = {1440, 5974, 36};
      return true;
    case 5:
      layout = {288, 1222, 36};
      return true;
    case 10:
      layout = {144, 628, 36};
      return true;
    case 15:
      layout = long_records ? GeoLayout{96, 438, 20} : GeoLayout{96, 430, 36};
      return true;
    default:
      return false;
  }
}

bool TIMPORT_GEO_FINDFILE(int32_t unit, std::string_view path, Text512& folder, Text512& file) {
  const std::string clean = bin_clean_name(path);
  const std::string_view p = trim_right_blanks(clean);
  folder = "";
  file = "";
  if (!p.empty() && geo_separator(p.back())) {
    folder = p;
    file = geo_first_in_folder(p);
  } else {
    // Cutting after the last separator keeps it in the folder, so folder and file can simply be
    // joined again. A bare file name without a separator is refused, with both parts left empty.
    size_t cut = std::string_view::npos;
    for (size_t i = 0; i < p.size(); ++i)
      if (geo_separator(p[i])) cut = i;
    if (cut == std::string_view::npos) return false;
    folder = p.substr(0, cut + 1);
    file = p.substr(cut + 1);
  }
  if (file.view().empty()) return false;
  return geo_exists(unit, std::string(folder.view()) + std::string(file.view()));
}

int16_t TIMPORT_GEO_DAY(int32_t unit, int32_t n, int16_t interval, bool long_records, int32_t values,
                        std::span<float> buffer) {
  GeoLayout layout;
  if (n < 1 || !geo_layout(interval, long_records, layout) || values > layout.values ||
      static_cast<size_t>(values) > buffer.size())
    return -107;
  std::array<char, 5974> bytes;
  const std::span<char> record(bytes.data(), static_cast<size_t>(layout.size));
  // Stream positions count from 1: with 628-byte records, day 2 starts at position 629.
  const int64_t pos = static_cast<int64_t>(n - 1) * layout.size + 1;
  if (unit_stream_read(unit, pos, record) != layout.size) return -107;
  for (int32_t x = 0; x < values; ++x) buffer[static_cast<size_t>(x)] = geo_single(bytes.data() + layout.offset + 4 * x);
  // The status is returned as stored: callers take a negative one as an error, 0 as a day without
  // values and a positive one as a filled day. The buffer has been filled in each case.
  return geo_int16(bytes.data());
}

int16_t TIMPORT_GEO_HEADER(int32_t unit, std::string_view path, GEOHEADER& header) {
  // The check works on the shared running values, so it overwrites the layout flag, last record
  // and day buffer there, while the header goes to the caller's record.
  GeoRunning& run = *static_cast<GeoRunning*>(import_state().running.get(kGeoRunning));
  int32_t r = geo_check(unit, path, header, run);
  if (r == 1) header.status = 1;
  // geo_check can fail with the file already open, so the close does not depend on its result.
  FILE_CLOSE(unit);
  return static_cast<int16_t>(r);
}

// The name is edited in place at fixed positions: J2005-12.M10 becomes month 13, which wraps to
// J2006-01.M10. Just the one following month is tried, so a gap in the files ends the import.
bool TIMPORT_GEO_NEXTFILE(int32_t unit, std::string_view folder, std::string_view CFILEIN, Text512& CFILEOUT) {
  std::string name(CFILEIN.substr(0, std::min<size_t>(CFILEIN.size(), 12)));
  name.resize(12, ' ');
  int32_t year = 0, month = 0;
  read_I(std::string_view(name).substr(1, 4), year);
  read_I(std::string_view(name).substr(6, 2), month);
  if (++month > 12) {
    month = 1;
    ++year;
  }
  std::string digits;
  put_I(digits, year, 4);
  name.replace(1, 4, digits);
  digits.clear();
  put_I(digits, month, 2);
  name.replace(6, 2, digits);
  // put_I pads on the left with blanks, so month 1 arrives as " 1" and needs its zero to match a
  // file name.
  for (char& ch : name)
    if (ch == ' ') ch = '0';
  const std::string dir(folder);
  CFILEOUT = name;
  if (geo_exists(unit, dir + name)) return true;
  for (const char* interval : {"01", "05", "10", "15"}) {
    name.replace(8, 4, std::string(".M") + interval);
    CFILEOUT = name;
    if (geo_exists(unit, dir + name)) return true;
  }
  return false;
}

int32_t TIMPORT_GEO_READ(ImportCall& c) {
  TIMPORT_STATE& s = c.state;
  GeoRunning& run = *static_cast<GeoRunning*>(c.running);
  s.finished = 0;
  std::string path;
  if (c.first_call) {
    s.count = 0;
    s.last_date = 0.0;
    run.last_record = 0;
  }
  if (c.first_call && c.header_lines == 0) {
    path = c.source_path;
  } else {
    // A later call resumes with the file that the previous call stored before it returned.
    path = std::string(run.folder.view()) + std::string(run.file.view());
  }
  int32_t lines = 0;
  for (;;) {
    // Each month is checked afresh, because interval and record size may differ from the file
    // before. A failure here ends the whole import with -122, whatever code the check gave.
    if (geo_check(c.source_unit, path, run.header, run) != 1) {
      FILE_CLOSE(c.source_unit);
      LOG_WRITE(geo_record_text("Header-Informationen falsch [ABBRUCH]! Record:", run.last_record), LOG_KIND_ERROR());
      s.finished = 1;
      return -122;
    }
    run.folder = run.header.folder.view();
    run.file = run.header.file.view();
    const std::string_view file = run.file.view();
    int32_t year = 0, month = 0;
    read_I(file.substr(1, 4), year);
    read_I(file.substr(6, 2), month);
    // A month outside 1-12 gives 0 days, so no record of such a file is read.
    const int32_t days = month >= 1 && month <= 12 ? DATE_MONTHDAYS(year, month) : 0;
    LOG_WRITE(Text512("Read:" + std::string(run.folder.view()) + std::string(file)).view());
    GeoLayout layout;
    geo_layout(run.header.interval, run.long_records, layout);
    const int32_t step = 1440 / layout.values;  // minutes between values
    for (int32_t n = 1; n <= days; ++n) {
      ++lines;
      run.last_record = n;
      const int16_t status = TIMPORT_GEO_DAY(c.source_unit, n, run.header.interval, run.long_records, layout.values, run.day);
      if (status < 0) {
        FILE_CLOSE(c.source_unit);
        LOG_WRITE(geo_record_text("Formatfehler in Record:", n), LOG_KIND_ERROR());
        s.finished = 1;
        return status;
      }
      // The first day without values ends the month; later records of the file are not looked at.
      if (status == 0) break;
      const DATE_VALUE day_start = date_value_of_fields(year, month, n, 0, 0);
      for (int32_t x = 0; x < layout.values; ++x) {
        ++lines;
        const float value = run.day[static_cast<size_t>(x)];
        if (REAL_DBLE_EQUAL(value, run.header.error_value)) continue;
        ++s.count;
        // Dates count in hours: value 7 of a 10-minute file lies 70 / 60 hours after midnight. A
        // negative day start is passed on unchanged, since adding hours could lift it above zero
        // and past the test below.
        const DATE_VALUE date = day_start < 0.0 ? day_start : day_start + (x * step) / 60.0;
        if (date < 0.0) {
          FILE_CLOSE(c.source_unit);
          LOG_WRITE(geo_record_text("Dateiname ungueltig [ABBRUCH]! Record:", n), LOG_KIND_ERROR());
          s.finished = 1;
          return -107;
        }
        if (s.count > 1 && date <= s.last_date) {
          FILE_CLOSE(c.source_unit);
          LOG_WRITE(geo_record_text("Datum nicht aufsteigend [ABBRUCH]! Record:", n), LOG_KIND_ERROR());
          s.finished = 1;
          return -120;
        }
        // The value was counted before the tests, so one outside the range is taken off the count
        // again. A bound of 0 or less is open.
        if ((s.range_start > 0.0 && date < s.range_start) || (s.range_end > 0.0 && date > s.range_end)) {
          --s.count;
          continue;
        }
        c.write_record(date, value);
      }
    }
    FILE_CLOSE(c.source_unit);
    // A separate buffer, because a failed search also writes a name, and run.file should keep the
    // file read last.
    Text512 next;
    if (!TIMPORT_GEO_NEXTFILE(c.source_unit, run.folder.view(), file, next)) {
      s.finished = 1;
      break;
    }
    run.file = next.view();
    path = std::string(run.folder.view()) + std::string(run.file.view());
    // Tested only between files, so a block always ends with a whole month and may exceed the
    // block size. Day records and skipped values count too: 31 days at 10 minutes make 31 + 31 *
    // 144 = 4495.
    if (lines >= c.block_size) break;
  }
  return s.count;
}

}  // namespace qx
