// The pre-run of each run of a job: run counter, start conditions, result
// headers, the run's banner, and the period handed to the time loop.
#pragma once
#include <cstdint>

namespace qx {

bool SIM_PRERUN(int32_t& run_state, int32_t next_run);

}  // namespace qx
