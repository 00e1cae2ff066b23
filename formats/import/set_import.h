// SET: hourly values of many stations in one file. A record is one day of
// one station: a header line with the exchange number in columns 1-4 and
// 5-11, an unused text in 12-32 and the date YYYYMMDD in 33-40, then three
// lines of eight values of 9 columns for the hours 0-7, 8-15 and 16-23
// (three implied decimals). An import takes the records of one exchange
// number in file order.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/fixed_text.h"
#include "formats/import/import_driver.h"

namespace qx {

// The header record of a SET file.
struct SETHEADER {
  float error_value = -777.0f;
  int32_t select = 0;             // in: non-zero looks for the record of `exchange`
  int16_t year = 0, month = 0, day = 0;
  FixedText<12> exchange;         // the exchange number of the record found
  FixedText<5> part1;             // columns 1-4
  FixedText<8> part2;             // columns 5-11
  FixedText<22> text;             // columns 12-32
};

// Finds the first record header (with `select`, the first of the record's
// exchange number, the unit then standing before it): the number of lines
// read up to and including it, counted on from `lines`; -106 end of file
// before it, -122 more than 100 lines without one (without `select`, when
// `lines` is below 1), or the open's code. Mode 1 rewinds and skips `lines`
// lines, 2 goes on where the unit stands, any other rewinds.
int32_t TIMPORT_SET_HEADER(int32_t unit, int32_t mode, int32_t lines, SETHEADER& header,
                           std::optional<bool> close = std::nullopt,
                           std::optional<std::string_view> file = std::nullopt);

// The line reading of the driver: the running values, the first call's hook
// (-121 without a wanted exchange number in the state record's key; the
// file is read from its top) and the parser of a line, which takes a record
// of the wanted number with its three value lines. A date not later than
// the last one aborts.
extern const ImportRunning kSetRunning;
// The header reader of the format's row: the record goes into the running
// values of the import's slot.
int32_t import_set_header(void* running, int32_t unit, std::string_view source);
int32_t TIMPORT_SET_BEGIN(ImportCall& c, void* running);
ImportKind TIMPORT_SET_LINE(std::string_view line, ImportRecord& record);
inline constexpr ImportLines kSetLines = {.order = ImportOrder::abort};

}  // namespace qx
