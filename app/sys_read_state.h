// The set-up step "System states": the state vector of the current element
// sized for the substances of the run.
#pragma once
#include <span>

#include "core/fixed_text.h"

namespace qx {

// Writes the step's two console lines, allocates the state vector for the
// substances and gives each its key; sets the error flag when that fails.
// `substances` are the keys of the substances, in their order.
void SYS_READSTATE(bool& error, std::span<const FixedText<4>> substances);
// The same for the substances of the run's water quality (none while it is
// off), inactive ones included.
void SYS_READSTATE(bool& error);

}  // namespace qx
