#include "app/registry.h"

#include "app/sim_hooks.h"
#include "network/element_kinds.h"

namespace qx {

void register_modules() {
  element_kind_table_reset();
  sim_hooks_reset();
  // No element kind and no module-wide subsystem of the run is built into
  // this program yet: the flow network runs with elements of the kinds that
  // have no operations (0, 4, 9, 99).
}

}  // namespace qx
