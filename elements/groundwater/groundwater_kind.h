// The groundwater storages' rows: their row of the element-kind table and
// their row of the module-wide objects.
#pragma once
#include "network/element_kinds.h"
#include "network/module_objects.h"

namespace qx {

// Fills the groundwater row (kind 11) of the element-kind table with its
// set-up and release, its exchange row, through which catchments, routing
// reaches and urban areas add water to a storage or take it, and its
// storage columns of the conceptual-storage output; and the groundwater's
// row of the module-wide objects: the start, the steps around every pass
// and the delivery to the elements, the state blocks and the columns of
// the groundwater output. The irrigation withdraws from the storages.
void register_groundwater_kind(ElementKindTable& kinds, ModuleObjectOps& module);

// Resets the groundwater storages' module.
void groundwater_kind_reset();

}  // namespace qx
