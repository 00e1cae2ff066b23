// The hand-over of flows from element to element: the inflow of an element
// summed from the current outflows of its upstream elements.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "network/element_container.h"

namespace qx {

// Sets the element's inflow (QQZU(1)) to the groundwater inflow plus, for
// each upstream element (at most 8; the list ends at its first 0), the
// current outflow QQAB(1,k) of every outlet k that leads to element i,
// clamped at 0 from below after each upstream element. Each upstream
// element's outflow into the element is its inflow part (of two outlets
// into it, the later one's). The second inflow (QTZU(1)) is summed from the
// upstream QTAB(1,k), the seven component inflows from the upstream
// component outflows of those outlets.
void ELEM_SUMINFLOW(ELEMENT_RECORD& element, int32_t i, std::array<float, ELEM_NZU_MAX>& parts,
                    float groundwater_inflow = 0.0f);

// The links of the network resolved once: per element the upstream outlets
// that lead to it, in the order ELEM_SUMINFLOW visits them, so that the
// element pass sums the inflows without looking records up.
struct InflowLink {
  const ELEMENT_RECORD* up = nullptr;
  int8_t slot = 0;    // inflow slot m (0-based)
  int8_t outlet = 0;  // outlet k of the upstream element (0-based)
  bool last = false;  // the last link of this upstream element: the sum is clamped after it
};

// An upstream element none of whose outlets leads to the element only
// clamps the sum; since clamping twice changes nothing, that matters only
// before the first upstream element that adds to it (clamp_first).
struct InflowPlan {
  uint64_t generation = 0;  // of the element records it was built from; 0 none
  // Element i (1-based) at [i-1]: its record (nullptr when ELEM_GET gives
  // none), its links links[first[i-1]] .. links[first[i]-1], and whether
  // the groundwater inflow is clamped before them.
  std::vector<ELEMENT_RECORD*> records;
  std::vector<uint32_t> first;
  std::vector<uint8_t> clamp_first;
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

// The sums of ELEM_SUMINFLOW over the links [begin, end) of one element
// (same sums, same order). Without `parts` the inflow parts are not formed
// (for an element whose kind takes none).
inline void inflow_sum_links(const InflowLink* begin, const InflowLink* end, bool clamp_first,
                             ELEMENT_RECORD& element, std::array<float, ELEM_NZU_MAX>* parts,
                             float groundwater_inflow) {
  if (parts != nullptr) parts->fill(0.0f);
  float inflow = groundwater_inflow;
  if (clamp_first && inflow < 0.0f) inflow = 0.0f;
  float inflow2 = 0.0f;
  // Summed apart from the record: the upstream record may be this one.
  std::array<float, 7> components{};
  for (const InflowLink* link = begin; link != end; ++link) {
    const size_t k = static_cast<size_t>(link->outlet);
    const ELEMENT_RECORD& up = *link->up;
    const float q = up.QQAB[0][k];
    inflow += q;
    if (parts != nullptr) (*parts)[static_cast<size_t>(link->slot)] = q;
    inflow2 += up.QTAB[0][k];
    for (size_t c = 0; c < components.size(); ++c) components[c] += up.RKOMPAB[c][k];
    if (link->last && inflow < 0.0f) inflow = 0.0f;
  }
  element.RKOMPZU = components;
  element.QQZU[0] = inflow;
  element.QTZU[0] = inflow2;
}

// ELEM_SUMINFLOW of element i through the plan, which must be current and
// hold i.
inline void inflow_sum_planned(const InflowPlan& plan, ELEMENT_RECORD& element, int32_t i,
                               std::array<float, ELEM_NZU_MAX>* parts, float groundwater_inflow) {
  const InflowLink* links = plan.links.data();
  const size_t ii = static_cast<size_t>(i - 1);
  inflow_sum_links(links + plan.first[ii], links + plan.first[ii + 1], plan.clamp_first[ii] != 0, element,
                   parts, groundwater_inflow);
}

}  // namespace qx
