// The hand-over of flows from element to element: the inflow of an element
// summed from the current outflows of its upstream elements.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>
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
  // The bytes of the upstream record from its outlet's column on: QQAB[0][k]
  // at once, QTAB[0][k] and RKOMPAB[c][k] at fixed distances (below), so
  // that the sum reads them without forming the outlet's address.
  const char* column = nullptr;
  int8_t slot = 0;    // inflow slot m (0-based)
  int8_t outlet = 0;  // outlet k of the upstream element (0-based)
  bool last = false;  // the last link of this upstream element: the sum is clamped after it

  const ELEMENT_RECORD* up() const {
    return reinterpret_cast<const ELEMENT_RECORD*>(column - static_cast<ptrdiff_t>(outlet) * sizeof(float));
  }
};

// Where the summed values of outlet k lie from QQAB[0][k].
static_assert(std::is_standard_layout_v<ELEMENT_RECORD>);
static_assert(sizeof(std::array<float, 3>) == 3 * sizeof(float));
inline constexpr size_t INFLOW_AT_QQ = offsetof(ELEMENT_RECORD, QQAB);
inline constexpr size_t INFLOW_AT_QT = offsetof(ELEMENT_RECORD, QTAB);
inline constexpr size_t INFLOW_AT_RKOMP = offsetof(ELEMENT_RECORD, RKOMPAB);
inline constexpr size_t INFLOW_RKOMP_STRIDE = sizeof(std::array<float, 3>);

inline InflowLink inflow_link(const ELEMENT_RECORD* up, int8_t slot, int8_t outlet) {
  InflowLink link;
  link.column = reinterpret_cast<const char*>(up) + static_cast<size_t>(outlet) * sizeof(float);
  link.slot = slot;
  link.outlet = outlet;
  return link;
}

// The float at byte distance `at` from a link's column.
[[gnu::always_inline]] inline float inflow_value(const InflowLink& link, size_t at) {
  float v;
  std::memcpy(&v, link.column + at, sizeof v);
  return v;
}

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
    const float q = inflow_value(*link, INFLOW_AT_QQ);
    inflow += q;
    if (parts != nullptr) (*parts)[static_cast<size_t>(link->slot)] = q;
    inflow2 += inflow_value(*link, INFLOW_AT_QT);
    for (size_t c = 0; c < components.size(); ++c)
      components[c] += inflow_value(*link, INFLOW_AT_RKOMP + c * INFLOW_RKOMP_STRIDE);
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
