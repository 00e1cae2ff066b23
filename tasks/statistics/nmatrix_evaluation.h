// The evaluation of an NMATRIX job: for each duration the extreme series of
// moving-window depths (annual maxima or a partial series), corrected for the
// base interval, the fit depth = u + w * y, the report up to the u/w table,
// then the range smoothing and the depth tables.
#pragma once
#include <cstdint>

#include "tasks/statistics/nmatrix_job.h"

namespace qx {

// The correction factors by the number of base intervals (capped at 7).
inline constexpr float R4KORREKT[7] = {1.14f, 1.07f, 1.04f, 1.03f, 1.025f, 1.02f, 1.0f};

// The evaluation over M years of the series in the work arrays: the status
// of the range blocks (0 or above), negative after an ERROR entry.
int32_t TNSTAT_NMATRIX(NmatrixJob& job, int32_t M);

}  // namespace qx
