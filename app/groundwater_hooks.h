// The groundwater storages in the run: their row of the element-kind table,
// their start, the steps around every pass and their delivery to the
// elements, their state blocks, their result series and the irrigation's
// withdrawal from them.
#pragma once
#include "app/result_output_hooks.h"
#include "app/sim_hooks.h"
#include "network/element_kinds.h"

namespace qx {

void register_groundwater(ElementKindTable& kinds, SimHooks& hooks, ResultOutputHooks& out);

}  // namespace qx
