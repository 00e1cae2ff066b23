// The run's one error code: set by the start conditions, the time loop, the
// functions' start and the storage solver, read by the time loop, which
// ends the run on it. 0 while the run is sound.
#pragma once
#include <cstdint>

namespace qx {

struct RunErrorState {
  int32_t SIM_ERRCODE = 0;
};
RunErrorState& run_error_state();
// The code itself, for reading and setting.
int32_t& SIM_ERRCODE();
void run_error_reset();

}  // namespace qx
