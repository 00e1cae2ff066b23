// The linear storage cascades of a catchment: their constants for the run
// and the routing of one step.
#include <algorithm>
#include <cmath>

#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_step.h"
#include "elements/element_index.h"
#include "network/run_context.h"

namespace qx {
namespace {

using zero_based::at;

// One storage of a chain: the mean outflow over the step (from the
// committed outflow, before the new one is stored) and the new end-of-step
// outflow, kept above 1e-15.
inline float storage_step(float e, float c, float qin, float old, float& now) {
  const float mean = c * old + (1.0f - c) * qin;
  now = std::max(1e-15f, old * e) + (1.0f - e) * qin;
  return mean;
}

// A chain of N storages, N a constant, storage by storage in order.
template <int32_t N, class Pair>
[[gnu::always_inline]] inline float route_storages(float e, float c, float q, Pair pair) {
  float qi = q;
#pragma GCC unroll 8
  for (int32_t i = 0; i < N; ++i) {
    FloatPair& s = pair(i);
    qi = storage_step(e, c, qi, s[1], s[0]);
  }
  return qi;
}

// A chain of n storages whose pairs `pair(i)` (i = 0..n-1) hold the new
// value at 0 and the committed one at 1. The cascades hold 0 to
// EZG_CASC_MAXN storages: each number has its chain written out, so that
// the step's storages follow one another without a loop.
template <class Pair>
float route_chain(float e, float c, float q, int32_t n, Pair pair) {
  static_assert(EZG_CASC_MAXN == 5, "a chain written out for every number of storages");
  switch (n) {
    case 0: return q;
    case 1: return route_storages<1>(e, c, q, pair);
    case 2: return route_storages<2>(e, c, q, pair);
    case 3: return route_storages<3>(e, c, q, pair);
    case 4: return route_storages<4>(e, c, q, pair);
    case 5: return route_storages<5>(e, c, q, pair);
    default: break;
  }
  float qi = q;
  for (int32_t i = 0; i < n; ++i) {
    FloatPair& s = pair(i);
    qi = storage_step(e, c, qi, s[1], s[0]);
  }
  return qi;
}

int32_t storages(int32_t n) { return std::clamp(n, 0, EZG_CASC_MAXN); }

}  // namespace

void EZG_CASCADE_FACTORS(float dh, float k, float& e, float& c) {
  if (!(k > 0.0f)) {
    // No retention: the storage passes its inflow on within the step.
    e = 0.0f;
    c = 0.0f;
    return;
  }
  e = std::exp(-dh / k);
  c = (k / dh) * (1.0f - e);
}

float EZG_CASCADE_ROUTE(float dh, float q, int32_t n, float k, std::span<float, 10> s) {
  float e = 0.0f, c = 0.0f;
  EZG_CASCADE_FACTORS(dh, k, e, c);
  float qi = q;
  for (int32_t i = 0; i < storages(n); ++i) qi = storage_step(e, c, qi, s[at(i + 5)], s[at(i)]);
  return qi;
}

void EZG_CASCADE_CONSTANTS(int32_t idx) {
  EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr) return;
  const EzgCalibration& cal = catchment_state().cal;
  const int32_t dtsec = run_context().dtsec;
  const float dh = static_cast<float>(dtsec) / 60.0f / 60.0f;
  for (size_t k = 0; k < 3; ++k) r->CASC_K[at(EZG_CASC_NAT1) + k] = r->KSP[k] * cal.RetKonFakNat;
  r->CASC_K[EZG_CASC_URB] = r->KSP[0] * cal.RetKonFakUrb;
  r->CASC_K[EZG_CASC_INT] = r->kINT * cal.RetKonFakInt;
  r->CASC_K[EZG_CASC_INT2] = r->kINT2 * cal.RetKonFakInt2;
  r->CASC_K[EZG_CASC_BAS] = r->kBAS * cal.RetKonFakBas;
  r->CASC_K[EZG_CASC_BAS2] = r->kBAS2 * cal.RetKonFakBas2;
  r->CASC_N[EZG_CASC_URB] = storages(r->NSP[0]);
  for (size_t k = 0; k < 3; ++k) r->CASC_N[at(EZG_CASC_NAT1) + k] = storages(r->NSP[k]);
  // The interflow of option 3 keeps three storages under the old calibration.
  r->CASC_N[EZG_CASC_INT] = storages(r->LOSSOPTION == 3 && cal.EZGKALOLD ? 3 : cal.NKasInt);
  r->CASC_N[EZG_CASC_INT2] = storages(cal.NKasInt2);
  r->CASC_N[EZG_CASC_BAS] = storages(cal.NKasBas);
  r->CASC_N[EZG_CASC_BAS2] = storages(cal.NKasBas2);
  for (size_t k = 0; k < EZG_NCASC; ++k) EZG_CASCADE_FACTORS(dh, r->CASC_K[k], r->CASC_E[k], r->CASC_C[k]);
  r->CASC_DTSEC = dtsec;
}

float EZG_ROUTE(EZG_RECORD& r, int32_t cascade, float q) {
  const size_t k = at(cascade);
  const float e = r.CASC_E[k], c = r.CASC_C[k];
  const int32_t n = r.CASC_N[k];
  switch (cascade) {
    case EZG_CASC_URB: return route_chain(e, c, q, n, [&](int32_t i) -> FloatPair& { return r.UFVG[at(i)][0]; });
    case EZG_CASC_INT: return route_chain(e, c, q, n, [&](int32_t i) -> FloatPair& { return r.UFINT[at(i)]; });
    case EZG_CASC_INT2: return route_chain(e, c, q, n, [&](int32_t i) -> FloatPair& { return r.UFINT2[at(i)]; });
    case EZG_CASC_BAS: return route_chain(e, c, q, n, [&](int32_t i) -> FloatPair& { return r.UFBAS[at(i)]; });
    case EZG_CASC_BAS2: return route_chain(e, c, q, n, [&](int32_t i) -> FloatPair& { return r.UFBAS2[at(i)]; });
    default: {
      const size_t col = k - at(EZG_CASC_NAT1);
      return route_chain(e, c, q, n, [&](int32_t i) -> FloatPair& { return r.UFFLA[at(i)][col]; });
    }
  }
}

}  // namespace qx
