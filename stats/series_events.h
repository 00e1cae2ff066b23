// Annual and partial-duration series: the extreme window sum of every year or
// season, and the independent events of a series, the samples of the
// extreme-value statistics.
//
// Arrays hold element k at [k-1]; the counts are bounded by the sizes of the
// arrays passed. Series mode 2 is a maximum series, 1 a minimum series. A
// window is the sum of X consecutive values (missing values count as
// nothing), dated at its first value.
#pragma once
#include <cstdint>
#include <span>

#include "timeseries/date_value.h"

namespace qx {

// The extreme window of every year or season by the period code: 13
// hydrological years from 1 November, 14 calendar years, 15 May to October,
// 16 November to April, 1..12 that month of every year, 0 (and any other
// code) no window. A year begins with the window of 1 November (1 January)
// at the time of day of the first stamp, never within the first X windows; a
// season ends with the first window outside it. Every entry starts as -1e15
// (maximum series) or 1e15 (minimum series); an entry that receives no
// window keeps it without a date. The most extreme window of the whole series
// goes to the two out arguments when one was compared. The result is the
// number of entries, 0 for X below 1, X not below n or an unknown mode, and
// -301 when the entries exceed the capacity.
int32_t TSALGO_ANNUAL_SERIES(int32_t n, std::span<const DATE_VALUE> R8DATUM,
                             std::span<const float> R4WERTY, int32_t mode, int32_t period_code,
                             int32_t X, int32_t capacity, std::span<DATE_VALUE> R8DATEJ,
                             std::span<float> R4WERTJ, DATE_VALUE& extreme_date,
                             float& extreme_value);

// The extreme mean of R consecutive valid values of every season bounded by
// calendar dates (0 the whole series, 1..12 a month, 13 from 1 November, 14
// from 1 January, 15 1 May to 1 November, 16 1 November to 1 May), dated at
// the window's first value; a season without R valid values is 0 at date 0.
// The capacity comes back as the number of seasons, which is the result; -145
// for R below 1 or not below n, an unknown mode or a period code outside
// 0..16, -301 for a capacity below 1 or more seasons than it holds.
int32_t TSALGO_ANNUAL_SERIES_MEAN(int16_t mode, int16_t period_code, int32_t R, int32_t n,
                                  std::span<const DATE_VALUE> RDATUM, std::span<const float> WERT,
                                  int32_t& capacity, std::span<DATE_VALUE> RDATEJ,
                                  std::span<float> RWERTJ, DATE_VALUE& extreme_date,
                                  float& extreme_value);

// The independent events of the windows, inside the period (13 and 14 every
// month, 15 May to October, 16 November to April, 0..12 none): with the
// threshold flag 1 every event beyond the threshold, otherwise the N most
// extreme events; written from the largest value down. By steps an event
// must stand Y windows apart from the last one; by hours H apart, or more
// than H/2 apart with the series falling to f times the last event between.
// Results: the number written; 0 when nothing is found; -301 when n is not
// above X, n is below N, or the events exceed the outputs; -145 for X below
// 1, Y below 0 or not below n; -136 when the work arrays cannot be allocated.
int32_t TSALGO_PARTIAL_SERIES(int32_t n, std::span<const DATE_VALUE> R8DATUM,
                              std::span<const float> R4WERTY, int32_t mode, int32_t period_code,
                              int32_t X, int32_t Y, int16_t threshold_flag, float threshold,
                              int32_t N, std::span<DATE_VALUE> R8DATEJ, std::span<float> R4WERTJ);
int32_t TSALGO_PARTIAL_SERIES_H(int32_t n, std::span<const DATE_VALUE> R8DATUM,
                                std::span<const float> R4WERTY, int32_t mode, int32_t period_code,
                                int32_t X, int32_t H, float f, int16_t threshold_flag,
                                float threshold, int32_t N, std::span<DATE_VALUE> R8DATEJ,
                                std::span<float> R4WERTJ);

}  // namespace qx
