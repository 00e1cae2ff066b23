#include "network/element_inflow.h"

namespace qx {

void ELEM_SUMINFLOW(ELEMENT_RECORD& element, int32_t i, std::array<float, ELEM_NZU_MAX>& parts,
                    float groundwater_inflow) {
  parts.fill(0.0f);
  float inflow = groundwater_inflow;
  float inflow2 = 0.0f;
  element.RKOMPZU.fill(0.0f);
  for (size_t m = 0; m < static_cast<size_t>(ELEM_NZU_MAX); ++m) {
    const int32_t u = element.IZU[m];
    if (u <= 0) continue;
    const ELEMENT_RECORD* up = ELEM_GET(u);
    if (up == nullptr) continue;
    for (size_t k = 0; k < static_cast<size_t>(ELEM_NAB_MAX); ++k) {
      if (up->IAB[k] != i) continue;
      const float q = up->QQAB[0][k];
      inflow += q;
      parts[m] += q;
      inflow2 += up->QTAB[0][k];
      for (size_t c = 0; c < element.RKOMPZU.size(); ++c) element.RKOMPZU[c] += up->RKOMPAB[c][k];
    }
    if (inflow < 0.0f) inflow = 0.0f;
  }
  element.QQZU[0] = inflow;
  element.QTZU[0] = inflow2;
}

}  // namespace qx
