// Depression storage, layer acceptance and the depth-to-flow factor of the
// hydrotopes.
#include <algorithm>

#include "core/lanes.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "network/run_context.h"

namespace qx {

void EFL_SUMDEPRESSION(int32_t nslot, int32_t ifirst, float pin, float evap, const std::array<float, 3>& smuld) {
  // Records a few slots on are fetched while this one is updated: the
  // slot's flags four on, the depression contents of the hydrotope two on.
  SlotSweep sweep(
      ifirst, nslot, [](int32_t i) { return EFL_GET(i); },
      [](const EFL_RECORD* ahead) { __builtin_prefetch(&ahead->IEFLVAL); },
      [](const EFL_RECORD* r) { __builtin_prefetch(&r->SUNVAB); });
  const DepressionCaps caps(smuld);
  for (int32_t s = ifirst; s < ifirst + nslot; ++s) {
    EFL_RECORD* slot = nullptr;
    EFL_RECORD* h = sweep.record(s, slot);
    if (slot == nullptr || !slot->LACTIVE || slot->HRUKIND != 2) continue;
    if (h == nullptr) continue;
    efl_depression_update(*h, pin, evap, caps);
  }
}

void efl_depression_update_plain(EFL_RECORD& h, float pin, float evap, const std::array<float, 3>& smuld) {
  // The depressions take up the water that reached them: what the
  // hydrotope's interception passed on of the catchment's liquid water.
  const float water = std::min(pin, h.DEPIN[1]);
  for (size_t j = 0; j < 3; ++j) {
    float v = h.SUNVAB[j][1] + water - evap;
    v = std::min(smuld[j], v);
    h.SUNVAB[j][0] = std::max(0.0f, v);
  }
}

void efl_depression_update(EFL_RECORD& h, float pin, float evap, const std::array<float, 3>& smuld) {
  efl_depression_update(h, pin, evap, DepressionCaps(smuld));
}

void efl_depression_update(EFL_RECORD& h, float pin, float evap, const DepressionCaps& caps) {
  // The three classes at once, with the same operations per class as the
  // plain form; the old halves keep their bits.
  static_assert(sizeof(h.SUNVAB) == 6 * sizeof(float), "the three pairs lie one after the other");
  lanes::bounded_firsts3(&h.SUNVAB[0][0], std::min(pin, h.DEPIN[1]), evap, caps.cap.data());
}

double EFL_DEPRESSION(int32_t h, double w, const std::array<float, 3>& smuld, double& dretain) {
  return efl_depression(EFL_GET(h), w, smuld, dretain);
}

double efl_depression(const EFL_RECORD* r, double w, const std::array<float, 3>& smuld, double& dretain) {
  double retained = 0.0, overflow = 0.0;
  for (size_t j = 0; j < 3; ++j) {
    const float capacity = smuld[j] - (r != nullptr ? r->SUNVAB[j][0] : 0.0f);
    float d = static_cast<float>(w - static_cast<double>(capacity));
    if (d < 0.0f) {
      d = 0.0f;
      retained += w;
    } else {
      retained += capacity;
    }
    overflow += static_cast<double>((1.0f / 3.0f) * d);
  }
  dretain = retained / 3.0;
  return std::max(overflow, 0.0);
}

float EFL_LAYERVALUES(int32_t irecv, int32_t l, bool first_pass) {
  if (irecv == 0) return 1.0f;
  const EFL_RECORD* r = EFL_GET(irecv);
  if (r == nullptr || l < 1 || l > EFL_MAXLAYER) return 1.0f;
  const size_t k = static_cast<size_t>(l - 1);
  const float wp = r->WP[k], gpv = r->GPV[k];
  const float x = first_pass ? 0.99f * wp : std::min(0.99f * wp, 0.9f * gpv);
  const double bf = r->BF[k][1];
  if (!(bf > static_cast<double>(x))) return 1.0f;
  // Moisture above the threshold: linear from 1 at the threshold to 0 at
  // the pore volume; a pore volume not above the threshold accepts nothing.
  const float span = gpv - x;
  if (!(span > 0.0f)) return 0.0f;
  const double f = (static_cast<double>(gpv) - bf) / static_cast<double>(span);
  return static_cast<float>(std::clamp(f, 0.0, 1.0));
}

float EFL_UNITFACTOR_AREA(float area_ha, int32_t dir) {
  const float t = static_cast<float>(run_context().dtsec) * 6.0f / 60.0f;
  return dir != 0 ? area_ha / t : t / area_ha;
}

float EFL_UNITFACTOR(int32_t h, int32_t dir) {
  const EFL_RECORD* r = EFL_GET(h);
  const EFL_RECORD* own = r != nullptr ? EFL_GET(r->IEFL) : nullptr;
  return EFL_UNITFACTOR_AREA(own != nullptr ? own->AE : 0.0f, dir);
}

}  // namespace qx
