// The generic import driver: one foreign time-series file turned into a
// binary series, one block of lines per call. The first call of an import
// deletes the old target, logs the file names, opens source and target and
// skips the header lines that the format's header reader counted; every call
// then hands the files to the value reader of the format code, which appends
// the values it accepts to the target. The caller repeats the call while the
// state record says the import is not finished.
//
// Every value reader is one function on an ImportCall: the driver's
// arguments, the import object and the date-order switch, and the frame that
// every line reader keeps to (the next line counted against the block size, a
// step back, a value written as the next data record, the format error).
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "timeseries/date_value.h"

namespace qx {

// The state record of one import, carried between the driver's calls.
struct TIMPORT_STATE {
  double time_step_unit = 0.0;   // SCO: the time unit's code
  double time_step_count = 0.0;  // SCO: units per step
  DATE_VALUE last_date = 0.0;    // date of the last value written
  DATE_VALUE range_start = 0.0;  // first date to import; 0: no lower bound
  DATE_VALUE range_end = 0.0;    // last date to import; 0: no upper bound
  int32_t count = 0;             // values written; the last is data record `count`
  int32_t series_flag = 0;       // UVF: within a block of the wanted series
  int32_t finished = 0;          // 1 when the import is over
  int32_t column = 0;            // KLI: the column to import
  FixedText<513> TYPRESP;        // the wanted key of the import
};

// The selection fields of the readers that pick one series of a file by its
// key (ZRX and ZRXP, the PI XML series and parameters).
struct ImportSelection {
  int32_t flag = 0;
  FixedText<256> text;
};

// What a line reader gets of one next-line request.
enum class ImportLine : uint8_t { line, block_full, end };

// One call of a value reader.
struct ImportCall {
  bool& first_call;
  int32_t& header_lines;
  int32_t block_size;
  std::array<int32_t, 6>& date_parts;
  int32_t source_unit;
  std::string_view source_path;
  int32_t format_code;
  int32_t target_unit;
  std::string_view target_path;
  bool option;
  TIMPORT_STATE& state;
  std::string_view import_object;  // empty when no import object is set
  bool error_equal_date;           // the date-order switch
  int32_t lines = 0;               // lines counted by this call

  // Counts the next line and reads it (a view valid until the next read);
  // block_full, unread, when the count reaches the block size.
  ImportLine next_line(std::string_view& line);
  // The line before the next one becomes the next one again.
  void step_back();
  // Raises count by one and writes the value as data record `count`; its
  // date becomes the last date and fills the date parts.
  bool write_value(DATE_VALUE date, float value);
  // As write_value for the data record `count` as it stands.
  bool write_record(DATE_VALUE date, float value);
  // The ERROR entry of a message followed by the line (cut at 200
  // characters), finished set: -107.
  int32_t format_error(std::string_view message, std::string_view line);
};

using ImportReader = int32_t (*)(ImportCall&);

int32_t TIMPORT_DRIVER(bool& first_call, int32_t& header_lines, int32_t block_size,
                       std::array<int32_t, 6>& date_parts, int32_t source_unit, std::string_view source_path,
                       int32_t format_code, int32_t target_unit, std::string_view target_path, bool option,
                       TIMPORT_STATE& state);

// The import object: empty (no object) or the trimmed name.
void TIMPORT_SETFILE(std::string_view name);
// The date-order switch: abort when a date does not ascend.
void TIMPORT_SET_ERROREQUALDATE(int32_t on);
// The text of the delimited-file import's last message.
Text512 TIMPORT_CSV_MESSAGE();

}  // namespace qx
