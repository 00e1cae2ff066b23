// Keyword codes of the series algorithms: operations, periods of the year and
// comparison operators, and the test of a month against a period.
//
// Keywords match exactly: trailing blanks of the argument do not count,
// leading blanks and letter case do; an empty or all-blank argument matches
// no keyword.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// --- Operation codes (TSALGO_OPCODE) -----------------------------------------------
inline constexpr int32_t TSALGO_OP_SKAL = 0;
inline constexpr int32_t TSALGO_OP_LAG = 1;
inline constexpr int32_t TSALGO_OP_MEAN = 2;  // keyword "Mean", the only one in mixed case
inline constexpr int32_t TSALGO_OP_MIN = 3;
inline constexpr int32_t TSALGO_OP_MAX = 4;
inline constexpr int32_t TSALGO_OP_MOVINGAVG = 5;
inline constexpr int32_t TSALGO_OP_INTEGRATION = 6;
inline constexpr int32_t TSALGO_OP_DIFF = 7;
inline constexpr int32_t TSALGO_OP_SUM = 8;
inline constexpr int32_t TSALGO_OP_NONE = -1;

// --- Period codes (TSALGO_PERIODCODE) ------------------------------------------------
inline constexpr int16_t TSALGO_PERIOD_ALL = 0;
inline constexpr int16_t TSALGO_PERIOD_JAN = 1;  // 1..12: the months "JAN" .. "DEZ"
inline constexpr int16_t TSALGO_PERIOD_DEZ = 12;
inline constexpr int16_t TSALGO_PERIOD_HYO = 13;  // hydrological year: every month
inline constexpr int16_t TSALGO_PERIOD_KAL = 14;  // calendar year: every month
inline constexpr int16_t TSALGO_PERIOD_SOM = 15;  // summer half-year, May to October
inline constexpr int16_t TSALGO_PERIOD_WIN = 16;  // winter half-year, November to April
inline constexpr int16_t TSALGO_PERIOD_MAX = 16;  // the highest valid code
inline constexpr int32_t TSALGO_PERIOD_NONE = -1;

// --- Comparison codes (TSALGO_COMPARECODE) -------------------------------------------
inline constexpr int32_t TSALGO_CMP_NONE = 0;  // no operator (there is no equality operator)
inline constexpr int32_t TSALGO_CMP_LT = 1;    // "<"
inline constexpr int32_t TSALGO_CMP_LE = 2;    // "<="
inline constexpr int32_t TSALGO_CMP_GE = 3;    // ">="
inline constexpr int32_t TSALGO_CMP_GT = 4;    // ">"
inline constexpr int32_t TSALGO_CMP_RANGE = 5; // "<>": a range between two limits

// The operation code of a "CalcMode" keyword; -1 for any other text.
int32_t TSALGO_OPCODE(std::string_view keyword);
// The period code of a "TimeMode" keyword; -1 for any other text.
int32_t TSALGO_PERIODCODE(std::string_view keyword);
// The comparison code of an operator; 0 for any other text.
int32_t TSALGO_COMPARECODE(std::string_view op);
// True when the month (1..12) lies inside the period of the code; every code
// outside 0..16 accepts no month.
bool TSALGO_IN_PERIOD(int16_t code, int32_t month);

}  // namespace qx
