// The system's data files <Path><System>.<ext>, each opened on its fixed
// unit before any is read; their presence decides which objects exist.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

namespace qx {

// One presence flag per element kind code 1..10 (index 0 is kind 1).
using KindFiles = std::array<bool, 10>;

void SYS_OPEN_FILES(int32_t sysidx, KindFiles& kindfiles, bool& error, bool& warning);

// Opens <Path><System><ending> on the unit: with `binary` as a direct-access
// file that replaces an existing one; otherwise as a sequential text file,
// created when missing for mode 0 and required to exist for any other mode.
// True when the file is open.
bool SYS_OPENFILE(bool binary, int32_t unit, int32_t mode, std::string_view ending);

}  // namespace qx
