// The waves of a series: peaks above a threshold with the lows that bound
// them on either side, and the maxima of a second series within the limits
// of such waves.
//
// Arrays hold element k at [k-1]; the counts are bounded by the sizes of the
// arrays passed. A capacity of 0 makes a call a counting call that writes
// nothing and returns the number of entries.
#pragma once
#include <cstdint>
#include <span>

#include "timeseries/date_value.h"

namespace qx {

// One entry per wave: its peak, its right limit where the recession ended
// and its left limit where the rise began. A wave starts at a value that
// rises above its predecessor, is not below its successor and exceeds the
// threshold; a side ends where a value exceeds the low found so far by the
// factor peak/lower and the low lies below the peak (the dominant peak on the
// left) times the factor lower-right (lower-left); a higher value takes over
// the dominant peak when its rise above the trough exceeds the dominant
// peak's by the factor peak/peak. A missing value that starts no wave takes
// part as the number it is. Results: the number of waves, -301 when they
// exceed the capacity.
int32_t TSALGO_EXTREMES(float threshold, int32_t n, std::span<const DATE_VALUE> DBLEDATUM,
                        std::span<const float> SNGLWERT, float FactorLowerRight,
                        float FactorLowerLeft, float FactorPeakLower, float FactorPeakPeak,
                        int32_t capacity, std::span<DATE_VALUE> DBLEDATUMOUT,
                        std::span<float> SNGLWERTOUT, std::span<DATE_VALUE> DBLEDATUMGRENZERE,
                        std::span<float> SNGLWERTGRENZERE, std::span<DATE_VALUE> DBLEDATUMGRENZELI,
                        std::span<float> SNGLWERTGRENZELI);

// For every reference wave (ascending limits) the largest value of the
// searched series between its limits shifted by N units of the period code
// (1..7), both ends included, the earliest of equal ones; a wave without a
// value there gives no entry. Results: the number of entries, -301 when they
// exceed the capacity.
int32_t TSALGO_PEAK_MATCH(int32_t n_ref, std::span<const DATE_VALUE> DBLEDATUMMA,
                          std::span<const float> SNGLWERTMA, std::span<const DATE_VALUE> DBLEGRENZELI,
                          std::span<const DATE_VALUE> DBLEGRENZERE, int32_t n_sl,
                          std::span<const DATE_VALUE> DBLEDATUMSL, std::span<const float> SNGLWERTSL,
                          int16_t period_code, int32_t N, int32_t capacity,
                          std::span<DATE_VALUE> DBLEDATUMOUTMA, std::span<float> SNGLWERTOUTMA,
                          std::span<DATE_VALUE> DBLEDATUMOUTSL, std::span<float> SNGLWERTOUTSL);

}  // namespace qx
