// Exchange of water between the hydrotopes of a flow network: gathering of
// the inflow from upstream and branching hydrotopes, the surface storage of
// a hydrotope with its flow path and the split of its outflow by water
// levels, and the four subsurface linear storages of a hydrotope step.
#include <algorithm>
#include <cmath>

#include "elements/element_index.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"
#include "network/run_context.h"

namespace qx {
namespace {

using zero_based::at;

// The entry of catchment iezg (from 1) of a per-catchment array.
float per_catchment(const std::vector<float>& v, int32_t iezg) {
  // Catchments count from 1 and the vector from 0, so catchment 3 reads v[2]. A number out of
  // range gives 0, and the storage constant built from it is then 0 too.
  return iezg >= 1 && at(iezg) <= v.size() ? v[at(iezg - 1)] : 0.0f;
}

bool channel_losses(const EFL_RECORD& h) {
  const EFLSET_RECORD* s = EFLSET_GET(h.IEFLSET);
  return s != nullptr && s->LCHANNELINF;
}

// Without a settings record mode 1 applies, which holds the new level of EFL_SURFACEFLOW at or
// above the downstream one.
int32_t surface_mode(const EFL_RECORD& h) {
  const EFLSET_RECORD* s = EFLSET_GET(h.IEFLSET);
  return s != nullptr ? s->SURFMODE : 1;
}

// One member of a linear storage kept as (outflow end, outflow start).
float linear_storage(float dt_h, float inflow, float k, Linear5x2& uf) {
  CascadeOutflows c;
  for (size_t i = 0; i < 5; ++i) {
    c.now[i] = uf[i][0];
    c.before[i] = uf[i][1];
  }
  const float q = UF_LINEAR_STORAGE(dt_h, inflow, 1, k, c);
  // Only the end value goes back. The start column stays untouched, so a repeated pass of the step
  // begins from the same state.
  uf[0][0] = c.now[0];
  return q;
}

constexpr int32_t LOAD_SIGN[1] = {1};
// Both table functions drain the storage. Their mean rates therefore come back negative, and
// EFL_SURFACEFLOW turns the sign for QOUT and QINF.
constexpr int32_t FUNCTION_SIGNS[2] = {-1, -1};

}  // namespace

// An iwl of 1 reads the end of the step, any other value its start. The -9 for a missing target
// enters the level differences of EFL_SURFACEFLOW like a real level.
float EFL_GETLEVEL(int32_t iefl, int32_t iwl) {
  if (iefl == 0) return -9.0f;
  const EFL_RECORD* r = EFL_GET(iefl);
  if (r == nullptr) return -9.0f;
  return r->WL_M[iwl == 1 ? 0 : 1];
}

double EFL_GETBRANCHFLOW(int32_t iefl, int32_t code, int32_t slot) {
  const EFL_RECORD* r = EFL_GET(iefl);
  if (r == nullptr) return 0.0;
  const double dt = run_context().dtsec;
  // One mm on one hectare is 10 m³. With AE = 36 ha and a step of 3600 s, 1 mm becomes 10 * 36 /
  // 3600 = 0.1 m³/s.
  const double to_flow = 10.0 * static_cast<double>(r->AE) / dt;
  switch (code) {
    case 2:
      // Slot 0 is the share for IDOWN, slots 1 to NBRANCH are the shares for BRANCHID. Surface
      // flow is already a rate and needs no conversion.
      return slot >= 0 && slot <= EFL_MAXUP ? static_cast<double>(r->SURFACEFLOW[at(slot)]) : 0.0;
    case 3:
      return static_cast<double>(r->QINT1) * to_flow;
    case 4:
      return static_cast<double>(r->QINT2) * to_flow;
    case 5:
      return static_cast<double>(r->QBAS1) * to_flow;
    case 6:
      return static_cast<double>(r->QBAS2) * to_flow;
    default:
      return 0.0;
  }
}

double EFL_GETFLOW(int32_t iefl, int32_t code) { return EFL_GETBRANCHFLOW(iefl, code, 0); }

// The surface inflow is returned as a flow, the subsurface inflows as depths over the receiving
// hydrotope's own area. All four stay 0 when iefl has no record.
void EFL_UPSTREAMINFLOW(int32_t iefl, float& qsurfup, double& dint1up, double& dint2up, double& dbasup) {
  qsurfup = 0.0f;
  dint1up = dint2up = dbasup = 0.0;
  const EFL_RECORD* hp = EFL_GET(iefl);
  if (hp == nullptr) return;
  const EFL_RECORD& h = *hp;
  // Because this uses the receiver's area, depths change between hydrotopes: 1 mm from 36 ha is
  // 0.1 m³/s at a step of 3600 s, and on 18 ha that makes 0.1 * 3600 / 180 = 2 mm.
  const double to_depth = static_cast<double>(run_context().dtsec) / (10.0 * static_cast<double>(h.AE));
  for (int32_t m = 0; m < std::clamp(h.NUPSTREAM, 0, EFL_MAXUP); ++m) {
    const int32_t u = h.UPSTREAMHRU[at(m)];
    if (u == iefl) continue;
    const EFL_RECORD* up = EFL_GET(u);
    // An upstream hydrotope draining elsewhere sends nothing here.
    if (up == nullptr || up->IDOWN != iefl) continue;
    qsurfup += static_cast<float>(EFL_GETFLOW(u, 2));
    dint1up += EFL_GETFLOW(u, 3) * to_depth;
    dint2up += EFL_GETFLOW(u, 4) * to_depth;
    dbasup += EFL_GETFLOW(u, 5) * to_depth;
    dbasup += EFL_GETFLOW(u, 6) * to_depth;
  }
  // Branching hydrotopes deliver every share they address to h, counted
  // once per hydrotope however many entries it has in the list.
  for (size_t m = 0; m < h.UPBRANCHID.size(); ++m) {
    const int32_t u = h.UPBRANCHID[m];
    // The list ends at its first entry below 1; whatever follows is not read.
    if (u < 1) break;
    if (u == iefl) continue;
    // An id seen earlier in the list is skipped, since the loop below already collects all its
    // shares at the first occurrence. Without this a double entry would count the water twice.
    if (std::find(h.UPBRANCHID.begin(), h.UPBRANCHID.begin() + static_cast<std::ptrdiff_t>(m), u) !=
        h.UPBRANCHID.begin() + static_cast<std::ptrdiff_t>(m))
      continue;
    const EFL_RECORD* up = EFL_GET(u);
    if (up == nullptr) continue;
    for (int32_t k = 1; k <= std::clamp(up->NBRANCH, 0, EFL_MAXUP); ++k)
      if (up->BRANCHID[at(k - 1)] == iefl) qsurfup += static_cast<float>(EFL_GETBRANCHFLOW(u, 2, k));
  }
  // Water lost through the bed of the hydrotope's own flow path comes back to it here as
  // subsurface inflow.
  if (channel_losses(h) && h.CSPTR) dint1up += static_cast<double>(h.CSPTR->QINF) * to_depth;
}

// Levels at the start of the step fix the slope and the split weights, a linear storage then
// delays qin, and the flow path's storage is solved for outflow and infiltration. The outflow is
// finally shared out by the weights. TCONC is left in the record for the subsurface storages of
// EFL_ROUTE.
void EFL_SURFACEFLOW(EFL_RECORD& h, std::string_view kensys, std::string_view aktdatum, float kst, float epot,
                     float qin) {
  const HydrotopeState& hs = hydrotope_state();
  const float minslope = hs.cal.EFL_MINSLOPE;
  const int32_t dt = run_context().dtsec;
  std::array<double, EFL_MAXUP + 1> hds{}, weight{};
  // The own level is the one the previous step left, so that a repeated
  // pass of the step sees the same level as the first.
  const float wl = h.WL_M[1];
  // Without a downstream hydrotope the reference lies one percent below the bottom: a ZBOTTOM of
  // 100 gives 99.
  hds[0] = static_cast<double>(0.99f * h.ZBOTTOM);
  // The diagonal of a square of the hydrotope's area, in metres: 1 ha gives 100 * 1.414 = 141.4.
  const float length = std::sqrt(h.AE * 100.0f * 100.0f) * 1.4142135f;
  float slope = h.SLOPE;
  if (h.IDOWN > 0) {
    hds[0] = static_cast<double>(EFL_GETLEVEL(h.IDOWN, 2));
    slope = static_cast<float>(
        std::max(static_cast<double>(minslope), (static_cast<double>(wl) - hds[0]) / static_cast<double>(length)));
  }
  // The length goes in as feet, and the division by 60 turns minutes into hours. The lower bound
  // on the slope keeps the square root above 0, as it is a divisor.
  h.TCONC = std::pow((1.0f / kst) * 2.0f * (length / 0.3048f) / (std::sqrt(std::max(minslope, slope)) * 3.0f), 0.47f) /
            60.0f;
  const int32_t nb = std::clamp(h.NBRANCH, 0, EFL_MAXUP);
  for (int32_t j = 1; j <= nb; ++j) {
    const int32_t b = h.BRANCHID[at(j - 1)];
    hds[at(j)] = b == 0 ? -9.0 : static_cast<double>(EFL_GETLEVEL(b, 2));
  }
  const int32_t mode = surface_mode(h);
  // Comes after TCONC on purpose of order: a channel's outflow uses the bed slope, while TCONC
  // keeps the level slope where there is a downstream hydrotope.
  if (mode != 0 && h.LCHANNEL) slope = h.SLOPE;
  const float k = per_catchment(hs.EFL_NAT_RATIO, h.IEZG) * h.AEFRAC * h.TCONC;
  const float qlin = linear_storage(static_cast<float>(dt) / 3600.0f, qin, k, h.UF_NAT);

  double d = 0.0;
  // Each target is weighted by how far it lies below the own level. A level of 10 over targets at
  // 9 and 7 gives d = 4 and weights 0.25 and 0.75; a target above the own level gets 0.
  for (int32_t j = 0; j <= nb; ++j) d += std::max(0.0, static_cast<double>(wl) - hds[at(j)]);
  for (int32_t j = 0; j <= nb; ++j)
    weight[at(j)] = std::fabs(d) > 1e-6 ? std::max(0.0, static_cast<double>(wl) - hds[at(j)]) / d
                                        : 1.0 / static_cast<double>(nb + 1);

  EFL_CSTABLE* x = h.CSPTR.get();
  if (x == nullptr || x->NROW < 2) {
    // Without a flow path the water passes the surface unheld.
    for (int32_t j = 0; j <= nb; ++j) h.SURFACEFLOW[at(j)] = static_cast<float>(qlin * weight[at(j)]);
    return;
  }
  x->QOUT = x->QINF = x->QEVAP = 0.0f;
  const int32_t n = x->NROW;
  // The first table function is scaled by QMAX and the root of the slope to give the outflow rate.
  const double m1 = static_cast<double>(x->QMAX) * static_cast<double>(std::sqrt(slope));
  double m2 = 0.0;
  if (channel_losses(h)) {
    const float span = h.GPV[0] - h.FK[0];
    // A pore volume not above field capacity counts as a full top layer.
    const double r =
        span > 0.0f ? std::min(1.0, std::max(0.0, h.BF[0][0] - static_cast<double>(h.FK[0])) / static_cast<double>(span))
                    : 1.0;
    // Infiltration fades as the top layer fills from field capacity to pore volume. With FK 0.30,
    // GPV 0.45 and BF 0.35, r is 1/3 and two thirds of the rate remain. The last two factors turn
    // KF in mm/h into m³/s over the area.
    m2 = static_cast<double>(std::sqrt(h.SLOPE)) * (1.0 - r) *
         (static_cast<double>(dt) * static_cast<double>(h.KF[0]) / 3600.0) *
         (10.0 * static_cast<double>(h.AE) / static_cast<double>(dt));
  }
  const std::span<const double> s3(&x->s(1, 3), at(n)), y3(&x->y(1, 3), at(n));
  const double area = TAB_INTERPOL_R8(n, y3, s3, x->STORAGE[1]);
  x->QEVAP = static_cast<float>(area * static_cast<double>(epot) / 1000.0 / dt);
  // Evaporation is taken off before routing, so the solver starts from the reduced content, held
  // at 0 or above.
  double v = std::max(0.0, x->STORAGE[1] - static_cast<double>(x->QEVAP) * dt);
  double v_end = v;
  // Only the first two functions go to the solver; the third pair of columns served the water
  // surface area above.
  const StorageTables tables = StorageTables::block(x->S.data(), x->Y.data(), x->M.data(), n, 2);
  const int32_t counts[2] = {n, n};
  const double bela[3] = {static_cast<double>(qlin), m1, m2};
  const double belax[3] = {1.0, 1.0, 1.0};
  double rates[2] = {0.0, 0.0};
  const StorageStep step{
      .KENSYS = kensys, .kind = 3, .AKTDATUM = aktdatum, .dt = dt, .capacity = x->s(n, 1), .slope_square_test = false};
  const StorageTerms terms{.load_flag = true, .NB = 1, .VORZZREI = LOAD_SIGN, .NFUN = 2, .ANZSTZ = counts,
                           .VORZFUN = FUNCTION_SIGNS, .tables = &tables, .BELA = bela, .BELAX = belax};
  StorageResults results{.PROZMIT = rates};
  STORAGE_ROUTE(step, terms, v, v_end, results);
  x->QOUT = static_cast<float>(-rates[0]);
  x->QINF = static_cast<float>(-rates[1]);
  x->STORAGE[0] = v_end;
  const float depth = TAB_INTERPOL_R4R8(n, x->H, std::span<const double>(&x->s(1, 1), at(n)), x->STORAGE[0]);
  h.WL_M[0] = static_cast<float>(static_cast<double>(h.ZBOTTOM) + static_cast<double>(depth));
  // Backwater: where the mode asks for it, the new level cannot fall below the downstream level
  // read at the start of the step.
  if (mode == 1 || (mode == 2 && h.LCHANNEL)) h.WL_M[0] = std::max(h.WL_M[0], static_cast<float>(hds[0]));
  for (int32_t j = 0; j <= nb; ++j)
    h.SURFACEFLOW[at(j)] = static_cast<float>(static_cast<double>(x->QOUT) * weight[at(j)]);
}

// RUNOFF, EXCESS and the DINT and DBAS amounts of the step must be set before this call. The
// surface goes first, because the four storage constants below use the TCONC it computes.
void EFL_ROUTE(EFL_RECORD& h, std::string_view kensys, std::string_view aktdatum, float kst, float epot,
               const std::array<float, 8>& qzuexternal, float qsurfup) {
  const HydrotopeState& hs = hydrotope_state();
  float qin = static_cast<float>(h.RUNOFF + h.EXCESS) * EFL_UNITFACTOR_AREA(h.AE, 1) + qsurfup;
  if (h.IQZUEXT >= 1 && h.IQZUEXT <= 8) qin += qzuexternal[at(h.IQZUEXT - 1)];
  h.QSURFIN = static_cast<double>(qin);
  EFL_SURFACEFLOW(h, kensys, aktdatum, kst, epot, qin);
  const float dt_h = static_cast<float>(run_context().dtsec) / 3600.0f;
  const auto k = [&](const std::vector<float>& ratio) { return per_catchment(ratio, h.IEZG) * h.AEFRAC * h.TCONC; };
  // These outflows stay depths in mm over the hydrotope; EFL_GETBRANCHFLOW converts them to flows
  // when they are read.
  h.QINT1 = linear_storage(dt_h, static_cast<float>(h.DINT1), k(hs.EFL_INT1_RATIO), h.UF_INT1);
  h.QINT2 = linear_storage(dt_h, static_cast<float>(h.DINT2), k(hs.EFL_INT2_RATIO), h.UF_INT2);
  h.QBAS1 = linear_storage(dt_h, static_cast<float>(h.DBAS1), k(hs.EFL_BAS1_RATIO), h.UF_BAS1);
  h.QBAS2 = linear_storage(dt_h, static_cast<float>(h.DBAS2), k(hs.EFL_BAS2_RATIO), h.UF_BAS2);
}

}  // namespace qx
