// The water-balance report <Path><System>.BLZ: eight pages (storage and
// storage water balance of reservoirs and basins, water levels, in- and
// outflows, release functions, targets, and the water balance of the
// catchments for the whole period and per year). The frames are written
// here; the rows come from the balance objects and the catchments.
#pragma once
#include <cstdint>

namespace qx {

// The annual factor of the per-year catchment page for a period of `days`
// whole days: 365.25 / days from a year on, 1.0 for a shorter period.
float blz_annual_factor(int64_t days);

// Writes the report of the system of the given index on `unit` when its
// balance switch is on; otherwise closes the unit.
void SYS_OUTBLZ(int32_t sysidx, int32_t unit);

}  // namespace qx
