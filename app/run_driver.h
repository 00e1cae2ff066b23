// The run driver: takes one job from the initialisation through every run
// (pre-run, time loop, post-run) to the reports, the release of the system
// and post-processing.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// 1 when the job ended without failure or cancel, 0 otherwise.
int32_t SIM_RUN(std::string_view path, std::string_view system, int32_t variation);

}  // namespace qx
