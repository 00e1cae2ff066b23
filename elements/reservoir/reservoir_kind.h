// The reservoir's row of the element-kind table.
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the reservoir's row (kind 10) of the element-kind table with its
// set-up: the containers, the code lists, new numbers, the reader and the
// release.
void register_reservoir_kind(ElementKindTable& kinds);

// Resets the reservoirs' module.
void reservoir_kind_reset();

}  // namespace qx
