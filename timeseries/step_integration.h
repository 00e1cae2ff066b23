// The integration of one time step over the records of a series, shared by
// the range copy and the regular-step reader.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// The value of the step [S, E] (dates in hours) from the records `dates` and
// `values`: record a (1-based) is the last at or before S, record b = a + 1
// the first after S. Every record interval that the step covers adds its part
// weighted by its length in minutes; the interval that holds E adds the part
// up to E when that part is longer than min_rest minutes. mean: the part's
// value is its mean over the part (interpolated series), else the value at
// its start. The rate for rates, the sum for amounts (TS_VALUE_RATE).
float integrate_step(double S, double E, int64_t a, int64_t b, std::span<const double> dates,
                     std::span<const float> values, int16_t interpretation, bool mean, double min_rest);

}  // namespace qx
