// The routing reach's row of the element-kind table, with its options row
// (ChannelFlow, kept in reach_options()).
#pragma once
#include "network/element_kinds.h"

namespace qx {

// Fills the reach's row (kind 3) of the element-kind table with its set-up.
void register_reach_kind(ElementKindTable& kinds);

// Resets the reaches' module.
void reach_kind_reset();

}  // namespace qx
