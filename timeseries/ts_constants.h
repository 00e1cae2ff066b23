// Constants and keyword tables that the readers and writers of time-series
// files share: format codes, comment marks, the decimals of the text writers,
// record lengths of result files and the gap-mode keywords.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"

namespace qx {

// TS_FORMAT_CODE: one code per time-series file format.
inline constexpr int32_t TS_FORMAT_NONE = 0;
inline constexpr int32_t TS_FORMAT_ZRE = 1;
inline constexpr int32_t TS_FORMAT_UVF = 2;
inline constexpr int32_t TS_FORMAT_ZRX = 3;
inline constexpr int32_t TS_FORMAT_WEL = 4;
inline constexpr int32_t TS_FORMAT_M_D = 6;
inline constexpr int32_t TS_FORMAT_REG = 7;
inline constexpr int32_t TS_FORMAT_MER = 8;
inline constexpr int32_t TS_FORMAT_DVW = 9;
inline constexpr int32_t TS_FORMAT_AQZ = 10;
inline constexpr int32_t TS_FORMAT_GEO = 11;
inline constexpr int32_t TS_FORMAT_SET = 12;
inline constexpr int32_t TS_FORMAT_STAR_COMMENT = 13;  // no keyword; comment mark "*"
inline constexpr int32_t TS_FORMAT_IGN = 14;
inline constexpr int32_t TS_FORMAT_IGQ = 15;
inline constexpr int32_t TS_FORMAT_TSP = 16;
inline constexpr int32_t TS_FORMAT_NIE = 17;
inline constexpr int32_t TS_FORMAT_KLI = 18;
inline constexpr int32_t TS_FORMAT_HMZ = 23;
inline constexpr int32_t TS_FORMAT_WMX = 24;
inline constexpr int32_t TS_FORMAT_MR = 25;
inline constexpr int32_t TS_FORMAT_SCO = 26;
inline constexpr int32_t TS_FORMAT_FEWS = 27;
inline constexpr int32_t TS_FORMAT_QUELIXVAR = 28;
inline constexpr int32_t TS_FORMAT_FEWSPARA = 29;
inline constexpr int32_t TS_FORMAT_URBS = 30;
inline constexpr int32_t TS_FORMAT_ZRXP = 31;
inline constexpr int32_t TS_FORMAT_WEB = 97;
inline constexpr int32_t TS_FORMAT_BIN = 99;  // also "HYD"

struct TsConstantsState {
  int32_t decimals = 2;  // decimals of the values the export's text writers write
  // Per-file values kept beside the current file name by the import readers
  // and the export writers.
  Text512 file_name;
  int64_t file_value64 = 0;
  int32_t file_int = 0;
  int32_t file_decimals = 0;  // the decimal exponent of an M_D file's values (head writer, M_D reader)
  int16_t file_value16 = 0;
};
TsConstantsState& ts_constants_state();
void ts_constants_reset();

// The format code of a keyword of export and conversion (exact, trailing
// blanks ignored); 0 for any other word.
int32_t TS_FILETYPE_CODE(std::string_view keyword);

// True when the line begins with the comment mark of the format (compared in
// upper case).
bool TS_COMMENT_MARK(std::string_view czeile, int32_t code);
// With code 3: true when the line begins with one "#". Other codes answer as
// TS_COMMENT_MARK.
bool TS_IS_COMMENT(std::string_view czeile, int32_t code);

void TS_SET_DECIMALS(int32_t n);
// Bytes of a result-file record of a date and n values: 8 + 4n (types 1, 2),
// 8 + 8n (type 3), 8 + n (type 4); 0 for any other type, a negative n or a
// length beyond the 32-bit range.
int32_t TS_VALUE_BYTES(int32_t n, int32_t value_type);
// Sets the four per-file values to 0; the file name stays.
void TS_CLEARSTATE();
// "ORIGINAL" 0, "IGNORE" 1, "REPLACE" 2, "INTERPOLATION" 3, "CANCEL" 4
// (exact, trailing blanks ignored); -1 for any other word.
int32_t TS_GAP_MODE(std::string_view keyword);
bool TS_GAP_MODE_OK(int16_t code);

// A record of six 32-bit integers, filled from six separate integers and
// copied back into them.
using IntRecord6 = std::array<int32_t, 6>;
void ts_ints_to_record6(int32_t i1, int32_t i2, int32_t i3, int32_t i4, int32_t i5, int32_t i6, IntRecord6& record);
void ts_record6_to_ints(const IntRecord6& record, int32_t& i1, int32_t& i2, int32_t& i3, int32_t& i4, int32_t& i5,
                        int32_t& i6);

}  // namespace qx
