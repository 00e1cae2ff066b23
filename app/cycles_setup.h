// The set-up step that has the cycle module read the system's daily, weekly
// and annual cycles from its .TGG, .WGG and .JGG data files.
#pragma once
#include <cstdint>

namespace qx {

inline constexpr int32_t UNIT_TGG = 25;
inline constexpr int32_t UNIT_JGG = 26;
inline constexpr int32_t UNIT_WGG = 27;

// Reads the cycle files that the system has, in the order daily, weekly,
// annual; the first reader that fails (or finds the error flag set) frames
// its box on the console and ends the step with the error flag set.
void SYS_READPAT(int32_t sysidx, bool& error, bool& warning);

}  // namespace qx
