// The end marker of a job: closes the message files and the log, writes the
// one-line end-marker file that tells an outside caller how the job ended,
// and removes the run marker.
#pragma once
#include <cstdint>

namespace qx {

// Results of SIM_ENDMARKER.
inline constexpr int32_t ENDMARKER_OK = 0;
inline constexpr int32_t ENDMARKER_CANCELLED = 1;
inline constexpr int32_t ENDMARKER_FAILED = 2;

inline constexpr int32_t UNIT_END_MARKER = 8000;

// run_result: 1 success (also when no run took place), 0 failure;
// run_state: SIM_RUNSTATE of the run driver. Returns 0, 1 or 2.
// A job that formed its file names but never got the run marker (another
// job holds it) writes no end marker and leaves the run marker alone: 2.
int32_t SIM_ENDMARKER(int32_t run_result, int32_t run_state);

}  // namespace qx
