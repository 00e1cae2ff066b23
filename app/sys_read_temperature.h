// The set-up step "Temperature": the temperature file read and one
// temperature system built per network element.
#pragma once
#include <cstdint>

namespace qx {

// While the temperature computation is on: reads <Path><System>.TEM (open
// on unit 52) and builds the systems of every object whose switch is on.
// An unreadable setting of the file sets the error flag; a file whose
// AKTIV is off switches the computation off.
void SYS_READTEMP(int32_t system, bool& error);

}  // namespace qx
