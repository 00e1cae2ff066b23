#pragma once
// Whether a reservoir can ask for another pass of a step.
#include <cstdint>

namespace qx {

// Whether reservoir i can ask for another pass (TAL_HYAFKT_CHANGED) after
// a first pass of a step in which no control moves a value: only through a
// structure function whose table its step does not build (one of another
// kind than weir, pipe outlet or power plant, or any of a reservoir not
// computed). False for a reservoir that does not exist.
bool tal_pass_possible(int32_t i);

}  // namespace qx
