// The set-up step "Update": reads the system's parameter-update file when
// the job runs a variation and applies the updates of the simulation
// settings to the system record at once.
#pragma once
#include <cstdint>

namespace qx {

// Reads <Path><System>.upd on unit 41 (input files from `base_unit` on) when
// the variation number is not 0 and the file exists, then the settings
// (SYS_UPDSETTINGS). The error flag is set when the reading fails or a
// setting leaves no valid period.
void SYS_READUPD(int32_t system, int32_t base_unit, bool& error, bool& warning);

// The updates of the simulation settings (parameter key "SIM"), then the
// number of steps of the changed period. The error flag is set for an
// empty or negative period.
void SYS_UPDSETTINGS(int32_t system, bool& error, bool& warning);

}  // namespace qx
