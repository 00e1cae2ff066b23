// Percentiles of a list of values, interpolated linearly between the
// neighbouring order statistics of the valid values.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// For each of the NP levels of R4PIN (fractions strictly between 0 and 1) the
// value at the fractional rank 1 + (M - 1) * p of the M valid values of the
// first N of R4VALUES sorted ascending (missing values left out). A level
// outside (0, 1) gives -9999.0 and is not counted. Returns the number of
// levels computed; -130 when N < 1 or no value is valid (R4POUT then zeros);
// -145 for a negative NP or an array shorter than its count.
int32_t TSALGO_PERCENTILE(int32_t N, std::span<const float> R4VALUES, int32_t NP, std::span<const float> R4PIN,
                          std::span<float> R4POUT);

}  // namespace qx
