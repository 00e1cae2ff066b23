// Duration curves: the values of a series in ascending order, each with the
// share of time during which the series does not exceed it; their thinning
// to evenly spaced fractions; and the class form with cumulative relative
// frequencies.
//
// A missing value (MISSING_VALUE) is left out of curves and classes; the
// values around it keep the weights their dates give them.
#pragma once
#include <cstdint>
#include <span>

#include "timeseries/date_value.h"

namespace qx {

// The curve of the first N values lying in the period (a TSALGO_PERIODCODE),
// each weighted by the interpretation (a TS_INTERPRETATION code): 1 half of
// each neighbouring interval, 2 the interval to the next stamp, 3 and 5 the
// interval from the previous stamp, any other code 1 per value; 4 (a
// cumulative sum, no weight per value) is -145. Writes n points: IDX the
// 1-based position of each point's value, DBLEXPOS its non-exceedance
// fraction (the last 1), RWERTOUT its value, all ascending. A total weight of
// 0 gives the fractions k/n. Equal values keep their series order. Returns n,
// or -145 for a calculation mode other than 0, interpretation 4 or arrays
// shorter than N. RWERT is left unchanged.
int32_t TSALGO_DURATION(int16_t calc_mode, int16_t interpretation, int16_t period, int32_t N,
                        std::span<const DATE_VALUE> DBLEDATUM, std::span<const float> RWERT, int32_t& n,
                        std::span<int32_t> IDX, std::span<double> DBLEXPOS, std::span<float> RWERTOUT);

// The same curve for one block of values, which it sorts in place: on return
// RWERT ascends and IDX refers to the positions before the call.
int32_t HYOJAHR_DURATION(int16_t interpretation, int16_t period, int32_t N, std::span<const DATE_VALUE> DBLEDATUM,
                         std::span<float> RWERT, int32_t& n, std::span<int32_t> IDX, std::span<double> DBLEXPOS,
                         std::span<float> RWERTOUT);

// Thins a curve of NIN points to NOUT points: the first and the last input
// point, and for each place k = 2..NOUT-1 the first input point at or after
// the scan whose fraction reaches (k - 1)/(NOUT - 1); no interpolation. When
// the input runs out early, the next place and every later one hold the last
// input point and the result is the first place holding it. Returns the
// number of places filled: NOUT; NIN when NIN = NOUT (a copy); 1 for
// NOUT = 1 (the last input point); 0 when NIN < 1; -145 when NOUT < 1.
int32_t TSALGO_DURATION_MAP(int32_t NIN, std::span<const double> DBLEXPUIN, std::span<const float> RWERTIN,
                            int32_t NOUT, std::span<double> DBLEXPUOUT, std::span<float> RWERTOUT);

// Counts the values lying in the period into NCLASS classes between the
// limits: equal widths unless both limits are 0, in which case the caller's
// NCLASS + 1 ascending limits in DBLEXPOS are used (and written back to the
// limits). A limit equal to the missing value becomes the smallest or
// largest valid value and is written back. Class j is [limit j, limit j+1),
// the last one closed; values outside the limits count nowhere. RSUMME gets
// the cumulative relative frequency at each limit. Returns the number of
// values counted, or -145 for NCLASS < 1, limits that do not ascend or
// arrays shorter than their counts.
int32_t TSALGO_DURATION_CLASSES(int16_t period, float& lower, float& upper, int32_t N,
                                std::span<const DATE_VALUE> DBLEDATUM, std::span<const float> RWERT, int32_t NCLASS,
                                std::span<double> DBLEXPOS, std::span<int32_t> IANZAHL, std::span<float> RSUMME);

}  // namespace qx
