/*
 * Sizes the state vector for the run's substances and gives each slot its key. The short overload
 * collects the keys from the water-quality module and passes them to the other, which allocates
 * first and sets keys only when that succeeded.
 */
#include "app/sys_read_state.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/run_state.h"
#include "core/console.h"
#include "network/module_keys.h"
#include "network/module_objects.h"
#include "network/state_vector.h"

namespace qx {

void SYS_READSTATE(bool& error, std::span<const FixedText<4>> substances) {
  console_write_indented(15, "       Reading System State       ");
  console_write_indented(15, "   -------------------------------");
  const int32_t n = static_cast<int32_t>(std::min<size_t>(substances.size(), INT32_MAX));
  if (!ZUST_ALLOCATE(n, sim_job_state().base_name.str() + ".QUA")) {
    error = true;
    return;
  }
  for (int32_t s = 1; s <= n; ++s) ZUST_SETSTOFF(s, substances[static_cast<size_t>(s - 1)].view());
}

}  // namespace qx

namespace qx {

void SYS_READSTATE(bool& error) {
  // The codes of the substances, when there are any.
  std::vector<FixedText<4>> codes;
  const ModuleObjectOps& qual = module_object_ops(ModuleObject::QUAL);
  const ModuleSetupOps& qual_setup = module_setup_ops(ModuleObject::QUAL);
  // Both operations must be present, otherwise the count is 0 and the vector is allocated without
  // substances. The clamp keeps a count outside 0 to QUAL_NSUBST_MAX from reaching the loop.
  const int32_t n = qual.COUNT && qual_setup.KEY ? std::clamp(qual.COUNT(), 0, QUAL_NSUBST_MAX) : 0;
  codes.reserve(static_cast<size_t>(n));
  for (int32_t s = 1; s <= n; ++s) codes.emplace_back(qual_setup.KEY(s).full());
  SYS_READSTATE(error, codes);
}

}  // namespace qx
