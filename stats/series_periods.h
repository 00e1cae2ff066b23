// Series per period: a shift of the time stamps, the minimum or maximum per
// period, a weighted moving average, and the time-weighted mean, total or
// running sum per period by the interpretation of the input.
//
// Arrays hold element k at [k-1]; the counts are bounded by the sizes of the
// arrays passed. Periods are a date-unit code (1 year, 2 month, 3 week,
// 4 day, 5 hour, 6 minute, 7 second) and a count N of such units; a code or
// a count of 0 means no period. The operations whose result length depends
// on the data are called first with a capacity of 0, which writes nothing and
// returns the number of pairs to make room for, then with arrays of that size.
#pragma once
#include <cstdint>
#include <span>

#include "timeseries/date_value.h"

namespace qx {

// A new series from the input by the operation (1 LAG, 2 Mean, 3 MIN, 4 MAX,
// 5 MOVINGAVG, 6 INTEGRATION, 7 DIFF, 8 SUM): LAG shifts every stamp by N
// units of the period code (the values times the factor, gaps kept); MIN and
// MAX give the extreme of the values of every period whose month the period
// filter accepts, dated at its stamp (the earliest of equal ones); MOVINGAVG
// the average of the m weights normalised to their sum over every window of
// m stamps, dated by the output interpretation; Mean, INTEGRATION and SUM go
// to TSALGO_AGGREGATE with the period filter as its reset code. The reference
// date comes back as the aligned start of the period grid.
//
// Results: the number of pairs (for the counting call the room to provide);
// 0 with fewer than 2 values; -145 without a period for Mean, MIN, MAX or
// DIFF, a period code outside 0..7, a negative N with a period (not for LAG
// and MOVINGAVG), a period grid with dates that cannot be formed (a day 29..31
// of a monthly grid), a LAG month shift to a day the month lacks, MOVINGAVG
// weights that sum to 0, DIFF or an unknown operation when computing; -139
// MOVINGAVG with fewer values than weights; -301 MOVINGAVG with an even or
// negative number of weights, and every result that does not fit the
// capacity; -303 MOVINGAVG over stamps that are not equidistant.
int32_t TSALGO_RESAMPLE(int16_t operation, bool& rate_flag, int16_t interp_in, int16_t interp_out,
                        double factor, DATE_VALUE& reference, int32_t period_code, int32_t n_units,
                        int16_t period_filter, int32_t n, std::span<const DATE_VALUE> RDATUMIN,
                        std::span<const float> WERTIN, int32_t m, std::span<const float> WEIGHT,
                        int32_t capacity, std::span<DATE_VALUE> RDATUMOUT,
                        std::span<float> WERTOUT);

// Mean (2), total (INTEGRATION, 6) or running sum (SUM, 8) of the stamps
// first..last per period of the grid that starts at grid_start; the first
// period begins at the first stamp. A step that a period end divides gives
// each period its share, read by the input interpretation; shares are
// weighted by their seconds with the rate flag (Mean sets it). A period with
// a missing value read for it is MISSING_VALUE; so is a mean over no time.
// SUM starts again at every period and at the dates of the reset code (13
// 1 November, 14 1 January, 1..12 the first of every month), and writes a
// zero just after every period start. Without a grid the whole input is one
// period that ends at t(n). Stops at the capacity; the result is the number
// of pairs written, or -145 for a grid that cannot be formed.
int32_t TSALGO_AGGREGATE(int16_t operation, int16_t reset_code, bool& rate_flag, int16_t interp_in,
                         int16_t interp_out, int32_t first, int32_t last, bool part_mean,
                         double factor, DATE_VALUE grid_start, int32_t period_code,
                         int32_t n_units, int32_t n, std::span<const DATE_VALUE> RDATUMIN,
                         std::span<const float> WERTIN, int32_t capacity,
                         std::span<DATE_VALUE> RDATUMOUT, std::span<float> WERTOUT);

// A running sum per period of N units of the code 1..6 (gaps marked by the
// gap value count as 0): a zero just after every period start, then the sum
// at every stamp and at every period end inside a step. The reference date
// comes back as the grid start; a grid that starts after t(1) has a first
// period from t(1) to it. The result is the number of pairs (capacity 0: the
// room to provide), 0 with fewer than 2 values, -145 for a code outside
// 1..6, N below 1 or a grid that cannot be formed.
int32_t TSALGO_RUNNING_SUM(int16_t interp_in, bool rate_flag, float factor, DATE_VALUE& reference,
                           int32_t period_code, int32_t n_units, float gap_value, int32_t n,
                           std::span<const DATE_VALUE> RDATUMIN, std::span<const float> WERTIN,
                           int32_t capacity, std::span<DATE_VALUE> RDATUMOUT,
                           std::span<float> WERTOUT);

// The integral of a whole series over time in seconds (times the factor) by
// its interpretation: trapezoids, blocks to the right or to the left; a
// cumulative series gives its last value minus its first; any other 0.
float TSALGO_INTEGRAL(int16_t interpretation, float factor, int32_t n,
                      std::span<const DATE_VALUE> RDATUM, std::span<const float> WERT);

}  // namespace qx
