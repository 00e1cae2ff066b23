// The set-up step "System states": the state vector of the current element
// sized for the substances of the run.
#pragma once
#include <span>

#include "core/fixed_text.h"

namespace qx {

// Writes the step's two console lines, allocates the state vector for the
// substances and gives each its key; sets the error flag when that fails.
// `substances` are the keys of the water-quality owner's substances, in
// their order (none in this build: the "Water quality" step refuses a system
// with water-quality objects).
void SYS_READSTATE(bool& error, std::span<const FixedText<4>> substances = {});

}  // namespace qx
