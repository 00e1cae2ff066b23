// The inflow element's row of the element-kind table.
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the inflow element's row (kind 6) of the element-kind table, with
// its forecast capability row.
void register_inflow_kind(ElementKindTable& kinds);

// Resets the inflow elements' module and their table of quality operations.
void inflow_kind_reset();

}  // namespace qx
