// The empirical probability report <Path><System>.PRB: for every result
// series of every balance element, the share of simulated time during which
// the series' absolute value stayed below each of 27 class bounds, for the
// whole period and for each calendar month. The series are read back from
// the run's text result file <Path><System>.WEL, all columns in one pass.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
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

inline constexpr int32_t PRB_UNIT = 12;
inline constexpr int32_t PRB_WEL_UNIT = 163;

// What the report takes from the result output and the result-file reader,
// filled at start-up: the column heads of the run's main result series
// (characters 8 to 15 the series key), the rows of the text result file
// within a period (six date parts of its start and of its end) and the
// reading of many columns over rows first..last in one pass (column k's
// values at values[k * n ...]). With an empty slot the page has no tables.
struct PRB_SOURCES {
  std::function<std::vector<FixedText<15>>()> CWEL_ALLOC;
  std::function<int32_t(int32_t unit, std::string_view name, int32_t year1, int32_t month1, int32_t day1,
                        int32_t hour1, int32_t minute1, int32_t second1, int32_t year2, int32_t month2,
                        int32_t day2, int32_t hour2, int32_t minute2, int32_t second2, int32_t& first,
                        int32_t& last)>
      WEL_READSERIES_RANGE;
  std::function<int32_t(int32_t unit, std::string_view name, std::span<const std::string> keys, int32_t first,
                        int32_t last, int32_t n, std::span<DATE_VALUE> dates, std::span<float> values)>
      read_columns;
};

struct ProbabilityReportState {
  PRB_SOURCES sources;
};
ProbabilityReportState& probability_report_state();
void probability_report_reset();
void probability_report_register(const PRB_SOURCES& sources);

// The report of the system of the given index, when its switches Prob, Blz
// and Wel are all on: <Path><System>.PRB replaced on `unit` with the page
// header and one table per result column of every element that has both its
// balance and its result flag, the columns read from <Path><System>.WEL on
// unit 163. The run driver calls it with unit 12.
void SYS_OUTPRB(int32_t sysidx, int32_t unit);

}  // namespace qx
