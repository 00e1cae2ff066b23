// The span of a result series file: its number of steps and the dates of
// its first and last row, read through the result-file reader (the file and
// its parts, text or binary).
#pragma once
#include <cstdint>
#include <string_view>

#include "timeseries/date_value.h"

namespace qx {

// Reads the description of the result file, then the rows at its first and
// at its last date. 1 with the number of rows from the first to the last
// (`steps`) and their dates; otherwise the first negative result of the
// reader (-107 when a row holds no date). Uses the unit and, for the
// description, the unit after it; closes both.
int32_t WEL_SPAN(int32_t unit, std::string_view name, int32_t& steps, DATE_VALUE& first, DATE_VALUE& last);

}  // namespace qx
