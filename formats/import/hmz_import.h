// HMZ: a ";" table. A heading line names the columns; every data line holds
// its date DD.MM.YYYY HH in the field before the first ";" and one value per
// column, each ended by ";". "#" lines before the heading are comments. A
// series whose dates descend is written as it comes and reversed at the end.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of one HMZ import.
struct HMZHEADER {
  float missing = -777.0f;  // the format's missing code
  int32_t select_by_key = 0;  // in: 1 = the column whose heading equals `key`
  int32_t column = 0;         // out: the chosen column, 1 = the first after the date
  FixedText<256> key;
  FixedText<256> heading;
  FixedText<6> unit;
};

// Finds the heading line and the column to import: the number of lines read
// up to and including the heading line; -106 end of file before it, -107 a
// read error or the chosen heading missing from the line, -122 more than 100
// lines without a heading (only when `lines` is below 1), or the open's
// code. `column` in: the number of the column to choose, 0 for none; out:
// the chosen column. Mode 1 rewinds and skips `lines` lines, 2 goes on where
// the unit stands, any other rewinds.
int32_t TIMPORT_HMZ_HEADER(int32_t unit, int32_t mode, int32_t lines, int32_t& column, HMZHEADER& header,
                           std::optional<bool> close = std::nullopt,
                           std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the comments (blank
// lines), the first call's hook, the parser of a line (the column and the
// missing code come from the header record in the running values) and the
// hook at the end of the source, which turns a descending series round.
// Lines are cut at 200 characters.
extern const ImportRunning kHmzRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_hmz_header(void* running, int32_t unit, std::string_view source);
// The header record in the running values, which the parser reads.
HMZHEADER& import_hmz_record(void* running);
bool TIMPORT_HMZ_COMMENT(std::string_view line);
int32_t TIMPORT_HMZ_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_HMZ_LINE(std::string_view line, ImportRecord& record);
int32_t TIMPORT_HMZ_END(ImportCall& c, void* running);
inline constexpr ImportLines kHmzLines = {.cut = 200, .comment = TIMPORT_HMZ_COMMENT};

// Writes the value as data record i of the target when its date lies within
// the range (a bound of 0 or less is open). True when it was written.
bool TIMPORT_WRITE_IN_RANGE(DATE_VALUE range_start, DATE_VALUE range_end, int32_t target_unit, int32_t i,
                            DATE_VALUE date, float value);

}  // namespace qx
