// M_D: five-minute depths in mm in a bulk-data layout. A station line (the
// station name in columns 21-50) and a setting line (the time step in minutes
// in columns 21-25, the decimal exponent of the values in 26-30, the number
// of further header lines in 59-63, "N" in 64-68), then the further header
// lines, then one line per hour: day, month, year and hour in columns 6-15, a
// day mark in column 20 ("E" passes the line over, "N" a day without values)
// and twelve values of five columns from column 21, scaled by 10 to the
// exponent. -777 marks a missing value; gaps are closed with zeros.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The M_D header record: the fields of the station line and of the setting
// line in their order.
struct MDHEADER {
  float missing = -777.0f;
  float value1 = 0.0f, value2 = 0.0f, value3 = 0.0f;  // the station line's three numbers
  int32_t station_number = 0;                          // station line, columns 14-15
  int32_t setting_number = 0;                          // setting line, columns 14-15
  int32_t time_step = 0;                               // minutes
  int32_t exponent = 0;                                // decimal exponent of the values
  std::array<int32_t, 12> dates{};                     // setting line, columns 31-58
  int32_t further_lines = 0;                           // setting line, columns 59-63
  FixedText<5> s1, s3, t1, t3;                         // columns 1-5 and 16-20 of both lines
  FixedText<8> s2, t2;                                 // columns 6-13 of both lines
  FixedText<3> s8;                                     // station line, columns 69-71
  FixedText<5> letter;                                 // setting line, columns 64-68
  FixedText<31> station;
  FixedText<6> unit;
};

// Finds the header past comment, empty and unfitting lines: the lines read up
// to and including the last further header line; -106 end of file, -107 a
// blank station name or a read error, -122 more than 100 lines without a
// header, or the open's code. The exponent becomes the remembered per-file
// decimals of the time-series module (ts_constants_state().file_decimals).
// With a file name it opens the file and closes it again, whatever the
// result; without one it rewinds the open unit and leaves it open.
int32_t TIMPORT_MD_HEADER(int32_t unit, MDHEADER& header, std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the first call's hook
// (it reads the header itself: the driver hands it a header count of 0) and
// the parser of a line.
extern const ImportRunning kMdRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_md_header(void* running, int32_t unit, std::string_view source);
int32_t TIMPORT_MD_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_MD_LINE(std::string_view line, ImportRecord& record);

}  // namespace qx
