// Fills the run context that the element kinds read from the system record
// and the run settings: at set-up before the element readers, and at every
// run start (after the parameter updates that come before it).
#pragma once
#include "app/system_record.h"

namespace qx {

void run_context_setup(const SYSCONT& sys, const RunSettings& settings);

}  // namespace qx
