// The SERIE job: the annual series or the partial-duration series of maxima
// or minima of one input series.
#pragma once
#include <cstdint>
#include <string_view>

#include "tasks/calc/calc_module.h"

namespace qx {

bool TSERIE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TSERIE_PROCESS(int32_t id);
bool TSERIE_PROCESS_CALC(SerieJob& job);

}  // namespace qx
