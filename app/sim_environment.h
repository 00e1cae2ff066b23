// The simulation environment <Path><System>.ALL: the dispatch on its layout
// version and the readers of the INI layouts "1.1", "1.2" and "1.3"; the
// block layout "1.0" is read by SYS_ALL_V10 (sim_environment_legacy.cpp).
#pragma once
#include <cstdint>
#include <string_view>

namespace qx {

// Unit of the simulation environment.
inline constexpr int32_t ALL_FILE_UNIT = 9;

// Reads the environment on `unit`; the system index on success, 0 on failure.
// The length of the period, the number of time steps (both ends counted)
// and the period's date values of the system record, from its start, end
// and step; false when the number of steps does not fit the time loop.
bool SYS_PERIOD_STEPS(int32_t sysidx);
int32_t SYS_ALL(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                bool& error, bool& warning);
int32_t SYS_ALL_INI(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                    std::string_view version, bool& error, bool& warning);
int32_t SYS_ALL_V11(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                    bool& error, bool& warning);
int32_t SYS_ALL_V10(int32_t sysidx, int32_t unit, std::string_view path, std::string_view system,
                    bool& error, bool& warning);

}  // namespace qx
