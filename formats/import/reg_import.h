// REG: rain series in five-minute steps. A three-line header (a description,
// a line that begins with one of six "hN =" forms, a line passed over), then
// one line per hour: day, month, year and hour in columns 6-7, 9-10, 12-15
// and 19-20, and twelve values in thousandths in five columns each from
// column 21. Value k of an hour belongs to hh:00 plus 5k minutes; gaps in the
// five-minute sequence are closed with zeros.
//
// The five-minute frame that REG, M_D and IGN share is declared here as well:
// the dates of an hour's values, and the values of one line written with the
// date order and the gap rule.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"
#include "timeseries/date_value.h"

namespace qx {

// The REG header record.
struct REGHEADER {
  float missing = -777.0f;
  int32_t number = 0;
  float factor = 1.0f;
  FixedText<101> description;
  FixedText<6> unit;
};

// Reads the three header lines from the top of the file: 3, -106 end of
// file, -107 a second line of none of the six forms, or the open's code. With
// a file name it opens the file and closes it again, whatever the result.
int32_t TIMPORT_REG_HEADER(int32_t unit, REGHEADER& header, std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the first call's hook (the header read
// again when the driver counted none) and the parser of a line.
int32_t TIMPORT_REG_BEGIN(ImportCall& c, void* running);
// The running values of the reader: the header record.
extern const ImportRunning kRegRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_reg_header(void* running, int32_t unit, std::string_view source);
ImportKind TIMPORT_REG_LINE(std::string_view line, ImportRecord& record);

// --- The five-minute frame --------------------------------------------------

// The date of value k (1 to 12) of the hour that begins at `hour_start`
// (a whole hour), exact to the second: the twelfth is the next full hour.
inline DATE_VALUE five_minute_date(DATE_VALUE hour_start, int32_t k) {
  return k == 12 ? hour_start + 1.0 : hour_start + static_cast<double>(5 * k) / 60.0;
}

// A date rounded to the second, as its internal text reads it back;
// DATE_ERROR_VALUE for a year beyond 9999.
DATE_VALUE five_minute_snap(DATE_VALUE date);

// How the values of one line are taken.
struct FiveMinuteRule {
  int32_t gap_minutes = 5;        // a later value more than this after the last one opens a gap
  bool abort_on_order = true;     // a date not later than the last one: -120, else a WARNING
  bool has_missing = false;       // values equal to `missing` within 0.001 become MISSING_VALUE
  float missing = 0.0f;
  bool skip_leading_missing = false;  // missing values are passed over while nothing is written
  size_t message_cut = 512;       // the length of a log entry
};

// The values of one line, the first dated hour_start + 5 minutes and each
// next one 5 minutes later. Every value is counted; from the second on a date
// not later than the last date stops the line (WARNING, count taken back, 0)
// or the import (the ERROR entry with the line read again, -120). From the
// third on, a date more than the rule's minutes after the last date opens a
// gap: a zero that many minutes before the date closes it, and for a gap of
// more than twice that a zero that many minutes after the last date comes
// first. Each zero becomes the last date and takes a record number before
// the value's own, written when its date lies within the import's period.
// 0 when the line is done.
int32_t five_minute_values(ImportCall& c, DATE_VALUE hour_start, std::span<const float> values,
                           const FiveMinuteRule& rule, std::string_view line);

}  // namespace qx
