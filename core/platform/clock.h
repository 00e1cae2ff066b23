// The clock stand-in of the platform: the local date and time of day to the
// second. Tests can fix it so that time stamps are known in advance.
#pragma once
#include <ctime>
#include <optional>

namespace qx {

struct ClockState {
  std::optional<std::tm> fixed;  // when set, the local time every caller gets
};

ClockState& clock_state();
void clock_reset();

// The current local date and time (fields as in std::tm).
std::tm local_time_now();

// Makes local_time_now() return `t` until clock_reset().
void clock_fix_local_time(const std::tm& t);

}  // namespace qx
