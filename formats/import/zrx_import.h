// ZRX and ZRXP: text files of one or more series, each a block of "#"
// header lines of keyword/value pairs ended by "|*|", followed by lines of
// a date YYYYMMDDHHMM[SS], one blank and a value. "##" lines are comments.
// One series is chosen by its key: the "REXCHANGE" value for ZRX, the
// "SNAME" value for ZRXP.
//
// ZRXP takes a series' header as the block of "#" lines in front of its
// data and asks of it only what the format requires: a block is selected by
// its SNAME, its SANR or its REXCHANGE, one without any of them by the
// file's name (without folder and extension); CMW and CNAME may be left out. "LAYOUT(...)" names the columns of the
// data lines (timestamp, value, status, forecast, member, ...; blank
// separated): the date is read from the timestamp column and the value from
// the value column, the others are passed over; without a LAYOUT the
// columns are timestamp and value. A value equal to the series' RINVAL
// (-777 without one) marks a missing value. "TZ" (UTC+1, UTC-7, UTC, MEZ,
// MESZ, ...) gives the zone of the dates, which are kept as written.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of one series.
struct ZRXHEADER {
  float RINVAL = -9999.999f;  // from "RINVAL"; checked, never compared with values
  ImportSelection key;        // in: flag set and text the wanted key; without a key
                              // the text receives the last "REXCHANGE" value read
  int32_t CMW = 0;
  FixedText<101> SANR;
  FixedText<101> SNAME;
  FixedText<101> CNAME;
  FixedText<101> CUNIT;
  bool RINVAL_read = false;   // the header gives RINVAL
  FixedText<101> TZ;          // as written
  FixedText<16> time_zone;    // TZ in hours east of UTC ("1.0"); empty when none or unknown
  FixedText<101> LAYOUT;      // the bracket's text, "timestamp,value"
  FixedText<101> REXCHANGE;   // ZRXP: the series' exchange key
  int32_t block = 0;          // ZRXP: the number of the series' block in the file, from 1
};

// How the value reader reads the data lines of the series a ZRXP header
// scan chose: the 1-based columns of date and value (0: the plain layout
// of date, blank, value) and the missing-value marker.
struct ZRXP_COLUMNS {
  int32_t timestamp = 0;
  int32_t value = 0;
  float missing = -777.0f;
};

// The zone of a ZRXP "TZ" text in hours east of UTC; false for a text that
// names no zone this reader knows.
bool zrxp_zone_hours(std::string_view tz, double& hours);

// Finds the header of the wanted (or the first) series and returns the
// number of lines in front of its first data line, counted from `start`,
// the unit standing before that line; -107 end of file, a keyword without
// its separator or a value that does not read; -122 no usable header or the
// key not found; -130 a new header after the matched one before any data
// line; or the open's code. Mode 1 rewinds and skips `start` lines, mode 2
// goes on where the unit stands, any other rewinds.
int32_t TIMPORT_ZRX_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& header,
                           std::optional<bool> close = std::nullopt,
                           std::optional<std::string_view> file = std::nullopt);
// The header of the wanted (or the first) ZRXP series, its key compared
// with the "SNAME" value (or what stands in for it); results as for
// TIMPORT_ZRX_HEADER, and -122 (after an ERROR entry naming it) for a
// RINVAL of 0 or a LAYOUT without timestamp or value column. The columns
// and the marker of the series go to the value reader.
int32_t TIMPORT_ZRXP_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& header,
                            std::optional<bool> close = std::nullopt,
                            std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver for both codes: the running values, the
// comments (blank lines and "##" lines), the first call's hook (ZRXP takes
// the columns and the marker its header reader found) and the parser of a
// line; a "#" line ends the series. A date not later than the last one
// aborts with the date-order switch, else it is passed over with a warning.
extern const ImportRunning kZrxRunning;
// The header readers of the two rows (the record and the selection going
// into the running values of the import's slot), the record a selection goes
// into and the header information written after an import
// (TIMPORT_ZRX_HEADERINFO_WRITE with ZRX's marker -777 or the ZRXP header's).
int32_t import_zrx_header(void* running, int32_t unit, std::string_view source);
int32_t import_zrxp_header(void* running, int32_t unit, std::string_view source);
ImportSelection* import_zrx_selection(void* running);
int32_t import_zrx_info(void* running, int32_t unit, std::string_view file, std::string_view target);
int32_t import_zrxp_info(void* running, int32_t unit, std::string_view file, std::string_view target);
bool TIMPORT_ZRX_COMMENT(std::string_view line);
int32_t TIMPORT_ZRX_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_ZRX_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kZrxLines = {.comment = TIMPORT_ZRX_COMMENT, .order = ImportOrder::by_switch,
                                          .order_text = "Date not ascending [ABORT]! Line: ",
                                          .warning_text = "Date not ascending in line: "};

// Opens the file, reads its ZRX header (code 3 only, else -101) and closes it.
int32_t TIMPORT_ZRX_OPEN(int32_t unit, std::string_view file, int32_t code, ZRXHEADER& header);

// Writes the header information of a series imported from a ZRX or ZRXP
// header: the file's missing value, the step of CMW (values per day), its
// key, its ExchangeId "location|parameter", station, unit (as the file gave
// it), the zone of TZ, and the range, count, minimum and maximum of the
// series written. The location is SNAME, else SANR, else REXCHANGE, else
// the key; the parameter CNAME, else CUNIT, else the block's number.
// BININFO_WRITE's result.
int32_t TIMPORT_ZRX_HEADERINFO_WRITE(int32_t unit, std::string_view file, const ZRXHEADER& h, float missing,
                                     std::string_view series);

}  // namespace qx
