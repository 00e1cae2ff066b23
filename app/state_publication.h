// Publication of the element just computed or started: its values become
// the current state vector (network/state_vector.h), which the controls,
// objectives and balances read.
#pragma once
#include <array>
#include <cstdint>

#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "network/state_vector.h"

namespace qx {

inline constexpr size_t ELEMENT_STATE_SIZE = static_cast<size_t>(STATE_VECTOR_SIZE);

// The buffers of the element being published (part of the element pass's
// working state): its state values and its release functions.
struct PublicationBuffers {
  std::array<float, ELEMENT_STATE_SIZE> VARSNGL{};
  // The release functions of a basin or reservoir: count, keys, discharges.
  int32_t NFKT = 0;
  std::array<StateName, ZUST_FUNCTIONS_MAX> VARCHAR{};
  std::array<double, ZUST_FUNCTIONS_MAX> VARDBLE{};
};

// Takes the release functions of a basin or reservoir into the function
// buffers (none for every other kind, and none without `ops`), then
// publishes the state buffer and the functions (ZUST_PUT, ZUST_SETFKT).
void publish_element_state(PublicationBuffers& pass, const KindTraits& kind, ElementKindOps* ops, int32_t idobj);

}  // namespace qx
