// The maxima report <Path><System>.MAX: one ";"-separated row per element
// with its catchment areas, its maxima of the run and the date of its main
// value's maximum, then a note for every reservoir, basin, routing reach or
// diversion whose characteristic curve was extrapolated.
#pragma once
#include <cstdint>

namespace qx {

// Writes the report on the unit (10 at the end of the job) when the
// system's maxima switch is on; the unit is closed in every case.
void SYS_OUTMAX(int32_t sysidx, int32_t unit);

}  // namespace qx
