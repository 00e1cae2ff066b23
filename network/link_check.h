// The validation of the links of a flow network before any element record
// exists, and the registration of one element that passed it.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "network/element_container.h"
#include "network/kind_traits.h"

namespace qx {

// Checks every element of the first n elements of `net` (all twelve checks,
// every element) and writes one numbered error message per fault. True when
// no check failed; n below 1 checks nothing. The slot counts are 8 and 3.
bool SYS_LINKNET(int32_t n, const NetworkArrays& net, int32_t nzu = ELEM_NZU_MAX,
                 int32_t nab = ELEM_NAB_MAX);

// The per-kind count of a kind code; nullptr for kinds without a count
// (0, 9, 99 and codes that name no kind).
int32_t* element_count_of_kind(ElementCounts& counts, int32_t ksys);

// Creates the element record in a new slot of the element container and
// counts it in its kind. False when no slot is free or the record cannot be
// made (the container has reported it).
bool SYS_ADDELEM(ElementCounts& counts, int32_t idelem, int32_t nrelem, std::string_view namsys,
                 std::string_view kensys, int32_t ksys, float xkoord, float ykoord, int32_t orient,
                 bool lkngbil, bool lkngwel, std::span<const int32_t, 8> izu,
                 std::span<const int32_t, 3> iab, std::span<const ElementKey, 3> absys);

}  // namespace qx
