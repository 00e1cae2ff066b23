// The hand-over of flows from element to element: the inflow of an element
// summed from the current outflows of its upstream elements.
#pragma once
#include <array>
#include <cstdint>

#include "network/element_container.h"

namespace qx {

// Sets the element's inflow (QQZU(1)) to the groundwater inflow plus, for
// each upstream element (at most 8), the current outflow QQAB(1,k) of every
// outlet k that leads to element i, clamped at 0 from below after each
// upstream element; each upstream element's contribution goes into its
// inflow part. The second inflow (QTZU(1)) is summed from the upstream
// QTAB(1,k), the seven component inflows from the upstream component
// outflows of those outlets.
void ELEM_SUMINFLOW(ELEMENT_RECORD& element, int32_t i, std::array<float, ELEM_NZU_MAX>& parts,
                    float groundwater_inflow = 0.0f);

}  // namespace qx
