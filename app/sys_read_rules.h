// The set-up step "Control clusters,Balance,Objectives": sizes the
// containers of the objectives, the balances and the controls, then walks
// the flow network once and lets each of them read or build the objects of
// every element.
#pragma once
#include <cstdint>

namespace qx {

// Reads the rules of the system of the given index; every failure sets
// `error` (the initialisation then fails at this step).
void SYS_READRULES(int32_t sysidx, bool& error, bool& warning);

// The console box "Error in Control Groups", written when the system's
// controls are on and the error flag is set.
void SYS_KGRPERRBOX(int32_t sysidx, bool error);

}  // namespace qx
