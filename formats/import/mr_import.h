// MR: minute records, one line per hour of one station. Columns 1-2 hold
// "MR", 3-7 the station, 8-19 the date YYYYMMDDHHMM (the minutes unused),
// then six groups of 81 columns for ten minutes each: ten readings of 3
// columns (tenths), ten of 4 columns (hundredths), ten flags (1: the minute
// has data) and one unused digit. Equal readings in consecutive minutes form
// a run; the import writes the sum of each run at the minute after it ends,
// and 0.0 where a run starts.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of an MR import.
struct MRHEADER {
  float missing = -999.0f;
  int32_t search = 0;          // in: 1 = look for the line of `station_key`
  FixedText<7> heading;
  FixedText<6> unit;           // "mm"
  FixedText<26> station_key;
  FixedText<6> station;        // out: columns 3-7 of the line found
};

// Checks that the file holds an MR line: without search 0, the unit before
// the first MR line; with search, `lines` plus the lines before the line of
// the wanted station. -106 end of file, -107 a line that is no MR line, or
// the open's code. Mode 1 rewinds and skips `lines` lines, 2 goes on where
// the unit stands, any other rewinds.
int32_t TIMPORT_MR_HEADER(int32_t unit, int32_t mode, int32_t lines, MRHEADER& header,
                          std::optional<bool> close = std::nullopt,
                          std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the first call's hook
// (the check of the first line when the driver counted no header), the
// parser of a line and the hook at the end of the source, which closes the
// open run. Lines are not cut.
extern const ImportRunning kMrRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_mr_header(void* running, int32_t unit, std::string_view source);
int32_t TIMPORT_MR_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_MR_LINE(std::string_view line, ImportRecord& record);
int32_t TIMPORT_MR_END(ImportCall& c, void* running);
inline constexpr ImportLines kMrLines = {.cut = std::string_view::npos};

}  // namespace qx
