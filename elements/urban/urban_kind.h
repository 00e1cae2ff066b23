// The urban area's row of the element-kind table.
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the urban areas' row (kind 8) of the element-kind table.
void register_urban_kind(ElementKindTable& kinds);

// Resets the urban areas' module.
void urban_kind_reset();

}  // namespace qx
