// The storage basin's row of the element-kind table.
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the basin's row (kind 5) of the element-kind table with its
// operations and its storage row.
void register_basin_kind(ElementKindTable& kinds);

// Resets the basins' module.
void basin_kind_reset();

}  // namespace qx
