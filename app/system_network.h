// The set-up steps of the flow network and the element parameters: the
// counting and reading passes on the .SYS file of the system, and the
// reading of the objects and parameters of every element through the
// element-kind table.
#pragma once
#include <cstdint>

#include "app/data_files.h"

namespace qx {

int32_t SYS_COUNTNET(bool& error, bool& warning);
// Reads the network counted by SYS_COUNTNET (the count kept by the module).
void SYS_READNET(int32_t sysidx, bool& error, bool& warning);
void SYS_READHYO(int32_t sysidx, bool& error, bool& warning);
void SYS_READHYA(int32_t sysidx, bool& error, bool& warning);
void SYS_READPAR(int32_t sysidx, const KindFiles& kindfiles, bool& error, bool& warning);

// The count of the last counting pass.
void system_network_reset();
int32_t sys_network_count();

}  // namespace qx
