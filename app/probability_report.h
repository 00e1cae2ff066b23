// The empirical probability report <Path><System>.PRB: for every result
// series of every balance element, the share of simulated time during which
// the series' absolute value stayed below each of 27 class bounds, for the
// whole period and for each calendar month. The series are read back from
// the run's text result file <Path><System>.WEL, all columns in one pass.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

struct SYSCONT;

inline constexpr int32_t PRB_CLASSES = 27;  // classes 0 to 26
inline constexpr int32_t PRB_COLUMNS = 13;  // 0 the whole period, 1 to 12 January to December

// The summed durations (minutes) of one table by class and column, the
// cumulative shares of the same shape and the class bounds.
struct PrbTable {
  float STAT_V[PRB_CLASSES][PRB_COLUMNS] = {};
  float share[PRB_CLASSES][PRB_COLUMNS] = {};
  float bound[PRB_CLASSES] = {};
};

// Computes the table of one series: `month_minutes` are the minutes simulated
// in each calendar month (January first), `elapsed_minutes` those of the whole
// run. At most `n` values are taken, and never more than the arrays hold.
void prb_table_compute(int32_t dtsec, bool monthstep, std::span<const int32_t, 12> month_minutes,
                       int64_t elapsed_minutes, int32_t n, std::span<const DATE_VALUE> dates,
                       std::span<const float> values, PrbTable& table);

// Writes the table of one series to the open report on `unit`: the heading
// line, the 27 rows (class bounds with one decimal for the result code "VOL",
// three for every other) and an empty line.
void SYS_OUTPRB_TABLE(int32_t unit, int32_t dtsec, bool monthstep, std::span<const int32_t, 12> month_minutes,
                      int64_t elapsed_minutes, int32_t n, std::span<const DATE_VALUE> dates,
                      std::span<const float> values, std::string_view code);

}  // namespace qx
