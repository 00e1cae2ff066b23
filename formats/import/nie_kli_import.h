// NIE and KLI: daily series of one station. Two header lines (the station
// name in columns 1-24 and the type "Nie" or "Kli" in 51-53; then the first
// date and the column headings), then one line per day: day, month and year
// in columns 2-3, 5-6 and 8-11, and the values in fields of 6 columns, NIE's
// one in 13-18, KLI's column n in n*7+6 to n*7+11. "#" lines are comments;
// -777 marks a missing value.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of a NIE file.
struct NIEHEADER {
  float missing = -777.0f;
  FixedText<7> heading;
  FixedText<6> unit;      // "mm"
  FixedText<26> station;
  FixedText<4> type;      // columns 51-53 of header line 1
};

// The header record of a KLI file.
struct KLIHEADER {
  float missing = -777.0f;
  float number1 = 0.0f, number2 = 0.0f, number3 = 0.0f;
  int32_t column = 0;     // in: the column to import, 0 for none; out: with 0, the number of columns
  FixedText<7> heading;
  FixedText<6> unit;
  FixedText<26> station;
  FixedText<4> type;
};

// Read the two header lines from the top of the file: the number of lines
// read up to and including header line 2; -106 end of file before one of
// them, -107 a read error or a field that does not fit, or the open's code.
// KLI also -305: header line 2 holds no heading of the chosen column.
int32_t TIMPORT_NIE_HEADER(int32_t unit, NIEHEADER& header, std::optional<std::string_view> file = std::nullopt);
int32_t TIMPORT_KLI_HEADER(int32_t unit, KLIHEADER& header, std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver for the two: the running values, the
// comments (blank lines and the format's comment lines), the first call's
// hook and the parser of a line. KLI takes its column from the state
// record's column (-305 when it is 0 or a line is too short for it). -777
// repeats the value before it; a date that does not ascend is passed over.
extern const ImportRunning kNieKliRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_nie_header(void* running, int32_t unit, std::string_view source);
bool TIMPORT_NIE_COMMENT(std::string_view line);
bool TIMPORT_KLI_COMMENT(std::string_view line);
int32_t TIMPORT_NIE_BEGIN(ImportCall& c, void* running);
int32_t TIMPORT_KLI_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_NIE_LINE(std::string_view line, ImportRecord& record);
ImportKind TIMPORT_KLI_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kNieLines = {.comment = TIMPORT_NIE_COMMENT};
inline constexpr ImportLines kKliLines = {.comment = TIMPORT_KLI_COMMENT};

}  // namespace qx
