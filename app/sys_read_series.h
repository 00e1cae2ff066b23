// The set-up step "Timeseries" of a plain time-series run and the
// connection of the time-series module to the run's hooks.
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

struct SimHooks;

// Reads the time-series definitions on unit 28 and loads every series for
// the period that the run and the series need. A failure sets `error`.
void SYS_READZRE(int32_t system, bool& error, bool& warning);

// The number of steps from `from` to `to` (internal date texts) including
// both ends, for steps of `dt_min` minutes or, when monthly, of one month.
int32_t sys_series_steps(std::string_view from, std::string_view to, int32_t dt_min, bool monthly);

// The time series' operations in the run's hooks: start value, step value,
// and the save of the previous value first in the step close.
void register_system_series(SimHooks& hooks);

}  // namespace qx
