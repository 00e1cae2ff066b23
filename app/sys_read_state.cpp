#include "app/sys_read_state.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "app/run_state.h"
#include "core/console.h"
#include "network/state_vector.h"

namespace qx {

namespace {

void console_15(std::string_view text) { console_write_record(" " + std::string(15, ' ') + std::string(text)); }

}  // namespace

void SYS_READSTATE(bool& error, std::span<const FixedText<4>> substances) {
  console_15("       Reading System State       ");
  console_15("   -------------------------------");
  const int32_t n = static_cast<int32_t>(std::min<size_t>(substances.size(), INT32_MAX));
  if (!ZUST_ALLOCATE(n, sim_job_state().base_name.str() + ".QUA")) {
    error = true;
    return;
  }
  for (int32_t s = 1; s <= n; ++s) ZUST_SETSTOFF(s, substances[static_cast<size_t>(s - 1)].view());
}

}  // namespace qx
