/*
 * Serves local time from one shared state: the fixed value when set, otherwise the system clock
 * converted by localtime_r.
 */
#include "core/platform/clock.h"

namespace qx {

namespace {
ClockState g_clock;
}  // namespace

ClockState& clock_state() { return g_clock; }
void clock_reset() { g_clock = ClockState{}; }

std::tm local_time_now() {
  if (g_clock.fixed) return *g_clock.fixed;
  const std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  return t;
}

void clock_fix_local_time(const std::tm& t) { g_clock.fixed = t; }

}  // namespace qx
