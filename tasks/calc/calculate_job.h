// The CALCULATE job: a series on another time step from one input series (the
// mean, the integral, a running sum, the minimum or maximum per step), a shift
// in time, or a weighted moving average.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/calc/calc_module.h"

namespace qx {

bool TCALC_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TCALC_PROCESS(int32_t id);
bool TCALC_PROCESS_CALC(CalcJob& job);

}  // namespace qx
