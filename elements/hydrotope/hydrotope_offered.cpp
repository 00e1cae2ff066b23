// Hydrotope operations offered besides the time step: the acceptance
// factors of a receiving hydrotope's three layers, depth-to-flow factors by
// index, the irrigation of a hydrotope's sub-area, the wetness by index, a
// concentration time that accounts for ponded water and the merging of a
// catchment's small hydrotopes into one collector.
#include <algorithm>
#include <cmath>
#include <string>

#include "core/edit_descriptor.h"
#include "core/unit_table.h"
#include "elements/element_index.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"

namespace qx {
namespace {

using zero_based::at;

}  // namespace

// The factors stay at 1 when the hydrotope is unknown or has no receiver, so multiplying by them
// then changes nothing.
void EFL_LAYERVALUES3(int32_t h, float& f1, float& f2, float& f3, bool first_pass) {
  f1 = f2 = f3 = 1.0f;
  const EFL_RECORD* r = EFL_GET(h);
  if (r == nullptr || r->IDOWN <= 0) return;
  f1 = EFL_LAYERVALUES(r->IDOWN, 1, first_pass);
  f2 = EFL_LAYERVALUES(r->IDOWN, 2, first_pass);
  f3 = EFL_LAYERVALUES(r->IDOWN, 3, first_pass);
}

// A given area takes precedence, and the index i is then not used at all.
float EFL_UNITFACTOR_IDX(int32_t i, int32_t dir, const float* area) {
  if (area != nullptr) return EFL_UNITFACTOR_AREA(*area, dir);
  return EFL_UNITFACTOR(i, dir);
}

// The results are cleared first, so a hydrotope without an irrigation object returns "not
// irrigated" and zero amounts instead of the caller's old values.
void EFL_IRRCALC(const EFL_RECORD& h, CWR_RECORD& g, int32_t dt, float r, int32_t grw, GroundwaterExchange* groundwater,
                 bool& irrigated, double& intensity, double& depth1, double& depth2) {
  irrigated = false;
  intensity = depth1 = depth2 = 0.0;
  if (h.IRRPTR != nullptr) IRR_CALC(*h.IRRPTR, g, dt, r, grw, groundwater, irrigated, intensity, depth1, depth2);
}

// Passes on only the first three layers; without an irrigation object g stays as it was.
void EFL_IRRTHRESHOLDS(const EFL_RECORD& h, CWR_RECORD& g, double pbrutto, double ep, double epc, double kc,
                       double kc2, float ptaw, float rd) {
  if (h.IRRPTR == nullptr) return;
  IRR_THRESHOLDS(*h.IRRPTR, g, pbrutto, ep, epc, kc, kc2, ptaw, rd, first3(h.DICKE), first3(h.WP), first3(h.FK),
                 first3(h.GPV));
}

float EFL_WETNESS(int32_t iefl) {
  const EFL_RECORD* r = EFL_GET(iefl);
  return r != nullptr ? EFL_WETNESS(*r) : 0.0f;
}

// Takes the longer of two times in hours: travel at the velocity of the ponded flow, and Kerby's
// time. kst has to be above zero, as this formula has no fallback like the one in EFL_KERBY.
float EFL_CONCTIME(const EFL_RECORD& h, float kst, float qflow) {
  const HydrotopeState& s = hydrotope_state();
  const float ezg = h.IEZG >= 1 && at(h.IEZG) <= s.EFL_EZG_AE_HA.size() ? s.EFL_EZG_AE_HA[at(h.IEZG - 1)] : 0.0f;
  // The flow length is the diagonal of a square of the hydrotope's area: a share of 0.25 of 4 ha
  // is 10000 m2, so the side is 100 m and the length 141.4 m.
  const float length = std::sqrt(h.AEFRAC * ezg * 100.0f * 100.0f) * 1.4142135f;
  const float a = EFL_WETNESS(h);
  float travel = 0.0f;
  if (a > 0.0f && length > 0.0f) {
    const float v = qflow / (a * length);
    // With almost no flow the quotient would grow without bound, so travel stays 0 and Kerby's
    // time decides. At 0.1 m/s, 141.4 m take 1414 s, or 0.39 hours.
    if (v > 1e-6f) travel = length / v / 3600.0f;
  }
  const float kerby =
      std::pow((1.0f / kst) * 2.0f * (length / 0.3048f) / (std::sqrt(std::max(1e-4f, h.SLOPE)) * 3.0f), 0.47f) / 60.0f;
  return std::max(travel, kerby);
}

// Replaces the collector's layer values by averages of the small hydrotopes, weighted by area, and
// switches those off. The result is true in every case, also when the collector or its monthly
// record does not exist and nothing is done.
bool EFL_MERGESMALL(int32_t ieflm, int32_t iefl, int32_t iez) {
  HydrotopeState& s = hydrotope_state();
  EFL_RECORD* c = EFL_GET(iefl);
  EFLM_RECORD* m = EFLM_GET(ieflm);
  if (c == nullptr || m == nullptr) return true;
  int32_t first = 0, count = 0;
  EFL_RANGE(iez, first, count);
  const float limit = s.cal.EFL_AEMINPROZ;
  // A share exactly at the limit is not small. Both loops below use this one test, so the sum and
  // the member list cover the same hydrotopes.
  const auto small = [&](const EFL_RECORD* u) { return u != nullptr && u->IEZG == iez && u->AEFRAC < limit; };
  double sum = 0.0;
  for (int32_t i = first; i < first + count; ++i)
    if (const EFL_RECORD* u = EFL_GET(i); small(u)) sum += u->AEFRAC;
  // The shares as they were before the collector's is cleared.
  std::vector<std::pair<int32_t, double>> members;
  for (int32_t i = first; i < first + count; ++i)
    if (const EFL_RECORD* u = EFL_GET(i); small(u)) members.emplace_back(i, u->AEFRAC);
  std::array<double, 3> boart{};
  // The monthly values are formed anew, like the collector's layers.
  m->MAXINTC.fill(0.0);
  m->LAI.fill(0.0);
  m->BEDGRAD.fill(0.0);
  for (size_t l = 0; l < 3; ++l) {
    c->DICKE[l] = c->WP[l] = c->FK[l] = c->GPV[l] = c->KF[l] = c->MAXINF[l] = c->MAXKAP[l] = 0.0f;
    c->BF[l] = {0.0, 0.0};
  }
  c->AEFRAC = 0.0f;
  for (const auto& [i, share] : members) {
    EFL_RECORD& u = *EFL_GET(i);
    u.LACTIVE = false;
    // The weights add up to 1: shares of 0.01 and 0.03 give 0.25 and 0.75, so DICKE values of 20
    // and 40 become 35. If all shares are 0, the weights are 0 too.
    const double w = sum > 0.0 ? share / sum : 0.0;
    const auto add = [w](float& to, float v) { to = static_cast<float>(to + w * static_cast<double>(v)); };
    for (size_t l = 0; l < 3; ++l) {
      add(c->DICKE[l], u.DICKE[l]);
      add(c->WP[l], u.WP[l]);
      add(c->FK[l], u.FK[l]);
      add(c->GPV[l], u.GPV[l]);
      add(c->KF[l], u.KF[l]);
      add(c->MAXINF[l], u.MAXINF[l]);
      add(c->MAXKAP[l], u.MAXKAP[l]);
      boart[l] += w * u.BOART[l];
      c->BF[l][0] += w * u.BF[l][0];
      c->BF[l][1] += w * u.BF[l][1];
    }
    add(c->SLOPE, u.SLOPE);
    for (int32_t month = 1; month <= 12; ++month) {
      float maxintc = 0, lai = 0, bedgrad = 0, f1 = 0, f2 = 0, ptaw = 0, we = 0;
      int32_t shift = 0;
      // A land use without values for the month adds nothing, and the other weights are not raised
      // to make up for it.
      if (!LNZ_GETPARAMS(u.ILNZ, month, 1, 1, maxintc, lai, bedgrad, f1, f2, shift, ptaw, we)) continue;
      const size_t k = at(month - 1);
      m->MAXINTC[k] += w * maxintc;
      m->LAI[k] += w * lai;
      m->BEDGRAD[k] += w * bedgrad;
    }
  }
  // BOART is a whole number, so its average is collected as a double and rounded only at the end:
  // 3 and 6 weighted 0.25 and 0.75 give 5.25, stored as 5.
  for (size_t l = 0; l < 3; ++l) c->BOART[l] = static_cast<int32_t>(std::lround(boart[l]));
  // Set after the loop from the sum taken beforehand, so the collector carries the whole area of
  // the merged hydrotopes.
  c->AEFRAC = static_cast<float>(sum);
  if (s.sys.eflout) {
    EFL_TESTOUT(EFL_TESTUNIT);
    for (int32_t l = 1; l <= 3; ++l) {
      const size_t k = at(l - 1);
      std::string line;
      put_I(line, iez, 6);
      put_I(line, iefl, 6);
      put_I(line, l, 6);
      put_I(line, c->BOART[k], 6);
      for (float v : {c->AEFRAC, c->DICKE[k], c->WP[k], c->FK[k], c->GPV[k], c->KF[k], c->MAXINF[k], c->MAXKAP[k]})
        put_F(line, v, 10, 4);
      unit_write_line(EFL_TESTUNIT, line);
    }
  }
  return true;
}

}  // namespace qx
