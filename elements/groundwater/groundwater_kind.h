// The groundwater storages' row of the element-kind table.
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the groundwater row (kind 11) of the element-kind table with its
// set-up and release and its exchange row, through which catchments,
// routing reaches and urban areas add water to a storage or take it.
void register_groundwater_kind(ElementKindTable& kinds);

}  // namespace qx
