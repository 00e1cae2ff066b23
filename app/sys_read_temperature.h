// The set-up step "Temperature": the temperature file read and one
// temperature system built per network element; and the registration of the
// temperature module's operations in the tables of the run.
#pragma once
#include <cstdint>

namespace qx {

struct SimHooks;

// While the temperature computation is on: reads <Path><System>.TEM (open
// on unit 52) and builds the systems of every object whose switch is on.
// An unreadable setting of the file sets the error flag; a file whose
// AKTIV is off switches the computation off.
void SYS_READTEMP(int32_t system, bool& error);

// The temperature module in the pass operations, the reach operations, the
// table of module-wide objects, the parameter updates and the run's hooks.
void register_temperature(SimHooks& hooks);

}  // namespace qx
