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

// A number that changes with everything tal_pass_possible reads: the
// reservoir records and their function list and active flag, and the
// function records' source and structure link. It only grows, also across
// a reset of the module, so that a decision kept from before a reset is
// never taken for one of after it.
uint64_t tal_pass_facts();

// Tells that something tal_pass_possible or the release evaluation's kept
// facts read has changed. Every writer of a reservoir's NFUN, FUNID or
// LAKTIV, of a function record's SKALTYP, HYAID, FKTTYP, IGRZ, KTRID or
// QABMODE, or of the containers calls it.
void tal_pass_facts_changed();

}  // namespace qx
