// The Monte-Carlo loop's operations in the slots of the environment reader
// and the time loop.
#pragma once

#include "app/sim_hooks.h"
#include "app/system_record.h"

namespace qx {

void register_montecarlo(SimHooks& hooks, SystemHooks& system);

}  // namespace qx
