// The value of a series over a time step from the values at its stored
// stamps, according to the series' interpretation.
#pragma once
#include <cstdint>

namespace qx {

// Interpretation codes (TS_INTERPRETATION). 4 and 5 are amounts; every other
// code, also one outside 1..5, is a rate.
inline constexpr int16_t TS_INTERPOL = 1;  // linear between stamps
inline constexpr int16_t TS_BLOCKR = 2;    // holds from its stamp to the next
inline constexpr int16_t TS_BLOCKL = 3;    // holds over the interval ending at its stamp
inline constexpr int16_t TS_SUMME = 4;     // cumulative amount line
inline constexpr int16_t TS_SUMDT = 5;     // amount of the interval ending at its stamp

inline bool ts_is_amount(int16_t interpretation) {
  return interpretation == TS_SUMME || interpretation == TS_SUMDT;
}

// The value of the part r..s of the interval of length d between a stamp
// with value A and the next with value B (offsets from the start stamp).
// single_point: the start value has no successor. mean (interpretation 1
// only): the mean over the part rather than the value at its start.
float TS_STEP_VALUE(bool single_point, int16_t interpretation, bool mean, float A, float B,
                    double r, double s, double d);

// Adds one part of length dt with value v to the running sum and total.
void TS_VALUE_ACCUM(int16_t interpretation, double dt, double& total, float v, double& sum);

// The value of the whole step from the running sum: the time-weighted mean
// for rates, the sum for amounts.
float TS_VALUE_RATE(int16_t interpretation, double total, double sum);

}  // namespace qx
