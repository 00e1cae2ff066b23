// Publication of the element just computed or started: its values become
// the current state vector (network/state_vector.h), which the controls,
// objectives and balances read.
#pragma once
#include <cstdint>
#include <span>

#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "network/state_vector.h"

namespace qx {

// Takes the release functions of a basin or reservoir into the function
// buffers (their count NFKT, keys and discharges; none for every other kind,
// and none without `ops`), then publishes the state values and the
// functions (ZUST_PUT, ZUST_SETFKT). The element pass hands over its
// working buffers.
void publish_element_state(std::span<const float> state, int32_t& NFKT, std::span<StateName> keys,
                           std::span<double> discharges, const KindTraits& kind, ElementKindOps* ops, int32_t idobj);

}  // namespace qx
