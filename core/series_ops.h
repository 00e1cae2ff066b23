// Element-wise combination of a value series with a constant and a second
// series, steered by operator codes. Arrays hold element i at [i-1]; n is
// bounded by the sizes of the arrays passed.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

// For each i: v = WERTAKT (set to fill first when constant_values), f =
// WERTFAKTOR, c = K. A missing v or f (within 0.001 of the error value) gives
// the error value. Otherwise the constant operator acts on c, the value
// operator on v, the combining operator joins v and c, and the final
// operator joins f (0 or 1 when neutral_second) and v into WERTRESP.
// all_nonnegative: no result value is negative.
void SERIES_OPERATE(bool neutral_second, bool& all_nonnegative, double error_value,
                    bool constant_values, float fill, int32_t final_op, int32_t value_op,
                    int32_t combining_op, int32_t constant_op, float K, int32_t n,
                    std::span<float> WERTAKT, std::span<const float> WERTFAKTOR,
                    std::span<float> WERTRESP);
// The same operation under a second name.
void SERIES_OPERATE_2(bool neutral_second, bool& all_nonnegative, double error_value,
                      bool constant_values, float fill, int32_t final_op, int32_t value_op,
                      int32_t combining_op, int32_t constant_op, float K, int32_t n,
                      std::span<float> WERTAKT, std::span<const float> WERTFAKTOR,
                      std::span<float> WERTRESP);

}  // namespace qx
