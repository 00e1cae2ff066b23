/*
 * Sums what upstream outlets deliver to an element and keeps a flat plan of the same links.
 * ELEM_SUMINFLOW follows the links directly, while inflow_plan_update lists them for all elements
 * and rebuilds when the element generation has changed. The plan holds raw record pointers, so a
 * successful update must come before inflow_plan() is read.
 */
#include "network/element_inflow.h"

#include <new>

namespace qx {

namespace {
ElementInflowState g_inflow;
}  // namespace

ElementInflowState& element_inflow_state() { return g_inflow; }
void element_inflow_reset() { g_inflow = ElementInflowState{}; }

void ELEM_SUMINFLOW(ELEMENT_RECORD& element, int32_t i, std::array<float, ELEM_NZU_MAX>& parts,
                    float groundwater_inflow) {
  parts.fill(0.0f);
  float inflow = groundwater_inflow;
  float inflow2 = 0.0f;
  element.RKOMPZU.fill(0.0f);
  for (size_t m = 0; m < static_cast<size_t>(ELEM_NZU_MAX); ++m) {
    const int32_t u = element.IZU[m];
    if (u == 0) break;  // the list ends at its first 0
    if (u < 0) continue;
    const ELEMENT_RECORD* up = ELEM_GET(u);
    if (up == nullptr) continue;
    for (size_t k = 0; k < static_cast<size_t>(ELEM_NAB_MAX); ++k) {
      if (up->IAB[k] != i) continue;
      const float q = up->QQAB[0][k];
      inflow += q;
      parts[m] = q;  // of two outlets into the element, the later one's
      inflow2 += up->QTAB[0][k];
      for (size_t c = 0; c < element.RKOMPZU.size(); ++c) element.RKOMPZU[c] += up->RKOMPAB[c][k];
    }
    // Clamped after each upstream record, so the order counts: groundwater -2 with inflows 1 and 3
    // gives 0 and then 3, not 2. Without an upstream record a negative start value stays.
    if (inflow < 0.0f) inflow = 0.0f;
  }
  element.QQZU[0] = inflow;
  element.QTZU[0] = inflow2;
}

bool inflow_plan_update() {
  InflowPlan& p = g_inflow.plan;
  const uint64_t generation = element_generation();
  if (p.generation == generation) return true;
  // Element generations start at 1, so 0 marks the plan as not current while it is being rebuilt.
  p.generation = 0;
  const int32_t n = ELEM_COUNT();
  const size_t count = n > 0 ? static_cast<size_t>(n) : 0;
  try {
    p.records.assign(count, nullptr);
    // The extra entry closes the last range: the links of element i run from first[i-1] up to, not
    // including, first[i].
    p.first.assign(count + 1, 0);
    p.clamp_first.assign(count, 0);
    p.links.clear();
    for (int32_t i = 1; i <= n; ++i) {
      const size_t ii = static_cast<size_t>(i - 1);
      p.first[ii] = static_cast<uint32_t>(p.links.size());
      ELEMENT_RECORD* e = ELEM_GET(i);
      p.records[ii] = e;
      if (e == nullptr) continue;
      for (size_t m = 0; m < static_cast<size_t>(ELEM_NZU_MAX); ++m) {
        const int32_t u = e->IZU[m];
        if (u == 0) break;
        if (u < 0) continue;
        const ELEMENT_RECORD* up = ELEM_GET(u);
        if (up == nullptr) continue;
        const size_t before = p.links.size();
        for (size_t k = 0; k < static_cast<size_t>(ELEM_NAB_MAX); ++k) {
          if (up->IAB[k] == i)
            p.links.push_back(inflow_link(up, static_cast<int8_t>(m), static_cast<int8_t>(k)));
        }
        if (p.links.size() > before) {
          // Marks where one upstream element ends, the point at which ELEM_SUMINFLOW clamps.
          p.links.back().last = true;
        } else if (before == p.first[ii]) {
          // A record without an outlet into i adds nothing but still clamps a negative groundwater
          // start. After a first link the sum is already clamped, so no mark is needed.
          p.clamp_first[ii] = 1;  // before anything was added
        }
      }
    }
    p.first[count] = static_cast<uint32_t>(p.links.size());
  } catch (const std::bad_alloc&) {
    // Drops the half-filled lists, so no partial plan is left behind after the false.
    p = InflowPlan{};
    return false;
  }
  p.generation = generation;
  return true;
}

const InflowPlan& inflow_plan() { return g_inflow.plan; }

}  // namespace qx
