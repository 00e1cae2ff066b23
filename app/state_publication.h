// Publication of the element just computed or started: its values become
// the current state vector (network/state_vector.h), which the controls,
// objectives and balances read.
#pragma once
#include <cstdint>

#include "app/element_pass.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"

namespace qx {

// Takes the release functions of a basin or reservoir into the pass's
// function buffers (none for every other kind, and none without `ops`), then
// publishes the state buffer and the functions (ZUST_PUT, ZUST_SETFKT).
void publish_element_state(ElementPassState& pass, const KindTraits& kind, ElementKindOps* ops, int32_t idobj);

}  // namespace qx
