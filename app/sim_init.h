// The initialisation of a job: file names, run marker, log, catalogue, the
// system record and every reader of the system description in its order.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

inline constexpr int32_t UNIT_RUN_MARKER = 55;
inline constexpr int32_t UNIT_LOG = 46;

// Returns the system index (1 or more), 0 on failure and after the
// overview-only stop. run_state: -1 on entry, 101 … 109 as the steps go on,
// -1 again on failure (101 after a log failure).
int32_t SIM_INIT(std::string_view path, std::string_view system, int32_t variation, int32_t& run_state);

// Closes the data-file units of the system description.
void SIM_CLOSEUNITS();

}  // namespace qx
