// ZRX and ZRXP: text files of one or more series, each a block of "#"
// header lines of keyword/value pairs ended by "|*|", followed by lines of
// a date YYYYMMDDHHMM[SS], one blank and a value. "##" lines are comments.
// One series is chosen by its key: the "REXCHANGE" value for ZRX, the
// "SNAME" value for ZRXP.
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
};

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
// As TIMPORT_ZRX_HEADER with the key compared with the "SNAME" value.
int32_t TIMPORT_ZRXP_HEADER(int32_t unit, int32_t mode, int32_t start, ZRXHEADER& header,
                            std::optional<bool> close = std::nullopt,
                            std::optional<std::string_view> file = std::nullopt);

// The value reader of the driver for both codes.
int32_t TIMPORT_ZRX_READ(ImportCall& c);

// Opens the file, reads its ZRX header (code 3 only, else -101) and closes it.
int32_t TIMPORT_ZRX_OPEN(int32_t unit, std::string_view file, int32_t code, ZRXHEADER& header);

}  // namespace qx
