// The diversion's row of the element-kind table.
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the diversion's row (kind 7) of the element-kind table, with its
// curve capability row.
void register_diversion_kind(ElementKindTable& kinds);

// Resets the diversions' module.
void diversion_kind_reset();

}  // namespace qx
