// The stochastic inflow generator's operations in the slots of the
// environment reader.
#pragma once

#include "app/system_record.h"

namespace qx {

void register_generator(SystemHooks& system);

}  // namespace qx
