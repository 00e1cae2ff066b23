// The hand-over of flows from element to element: the inflow of an element
// summed from the current outflows of its upstream elements.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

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

// The links of the network resolved once: per element the upstream outlets
// that lead to it, in the order ELEM_SUMINFLOW visits them, so that the
// element pass sums the inflows without looking records up.
struct InflowLink {
  const ELEMENT_RECORD* up = nullptr;
  int8_t slot = 0;    // inflow slot m (0-based)
  int8_t outlet = 0;  // outlet k of the upstream element (0-based); -1: none leads here
  bool last = false;  // the last link of this upstream element: the sum is clamped after it
};

struct InflowPlan {
  uint64_t generation = 0;  // of the element records it was built from; 0 none
  // Element i (1-based) at [i-1]: its record (nullptr when ELEM_GET gives
  // none) and its links links[first[i-1]] .. links[first[i]-1].
  std::vector<ELEMENT_RECORD*> records;
  std::vector<uint32_t> first;
  std::vector<InflowLink> links;
};

struct ElementInflowState {
  InflowPlan plan;
};
ElementInflowState& element_inflow_state();
void element_inflow_reset();

// The plan for elements 1 .. ELEM_COUNT(), rebuilt when the element records
// changed since it was built. False when there was no memory for it.
bool inflow_plan_update();
const InflowPlan& inflow_plan();

// ELEM_SUMINFLOW of element i through the plan (same sums, same order).
// The plan must be current and i within it.
inline void inflow_sum_planned(const InflowPlan& plan, ELEMENT_RECORD& element, int32_t i,
                               std::array<float, ELEM_NZU_MAX>& parts, float groundwater_inflow) {
  parts.fill(0.0f);
  float inflow = groundwater_inflow;
  float inflow2 = 0.0f;
  element.RKOMPZU.fill(0.0f);
  const size_t k0 = plan.first[static_cast<size_t>(i - 1)];
  const size_t k1 = plan.first[static_cast<size_t>(i)];
  for (size_t l = k0; l < k1; ++l) {
    const InflowLink& link = plan.links[l];
    if (link.outlet >= 0) {
      const size_t k = static_cast<size_t>(link.outlet);
      const ELEMENT_RECORD& up = *link.up;
      const float q = up.QQAB[0][k];
      inflow += q;
      parts[static_cast<size_t>(link.slot)] += q;
      inflow2 += up.QTAB[0][k];
      for (size_t c = 0; c < element.RKOMPZU.size(); ++c) element.RKOMPZU[c] += up.RKOMPAB[c][k];
    }
    if (link.last && inflow < 0.0f) inflow = 0.0f;
  }
  element.QQZU[0] = inflow;
  element.QTZU[0] = inflow2;
}

}  // namespace qx
