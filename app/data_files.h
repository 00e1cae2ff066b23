// The system's data files <Path><System>.<ext>, each opened on its fixed
// unit before any is read; their presence decides which objects exist.
#pragma once
#include <array>
#include <cstdint>

namespace qx {

// One presence flag per element kind code 1..10 (index 0 is kind 1).
using KindFiles = std::array<bool, 10>;

void SYS_OPEN_FILES(int32_t sysidx, KindFiles& kindfiles, bool& error, bool& warning);

}  // namespace qx
