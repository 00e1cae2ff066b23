// The single-storage step of the hydrotopes of kind 1: interception, then
// the soil as one storage with three outflows solved by the storage solver.
#include <algorithm>
#include <array>
#include <cmath>

#include "elements/element_index.h"
#include "elements/hydrology/interception.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "elements/soil/land_use_values.h"
#include "model/storage_solver.h"

namespace qx {
namespace {

using zero_based::at;

constexpr int32_t kSinglePoints = 5;  // 0, wilting point, the function's own point, field capacity, pore volume
constexpr int32_t kSingleFunctions = 3;
constexpr std::array<int32_t, 1> kSingleLoadSign = {1};
constexpr std::array<int32_t, kSingleFunctions> kSingleSigns = {-1, -1, -1};
constexpr std::array<int32_t, kSingleFunctions> kSingleCounts = {kSinglePoints, kSinglePoints, kSinglePoints};

// The land use of the date for record ih: its own run copy when the start
// made one, else the land use as read.
bool single_land_use(int32_t ih, const EFL_RECORD& h, const EflStepSingleArgs& a, LnzDateParams& p) {
  const HydrotopeRunState& run = hydrotope_run_state();
  const size_t i = at(ih);
  if (i < run.land_use_record.size() && i < run.land_use.size() && i < run.land_use_slot.size() &&
      run.land_use_record[i].record != nullptr) {
    LNZ_GETPARAMS(*run.land_use_record[i].record, run.land_use_slot[i], run.land_use[i],
                  LnzDate{a.month, a.day, a.weekday}, p);
    return true;
  }
  return LNZ_GETPARAMS(h.ILNZ, a.month, a.day, a.weekday, p.maxintc, p.lai, p.bedgrad, p.faktor1, p.faktor2,
                       p.bd_shift, p.ptaw, p.we, &p.kst);
}

// The soil storage of record h over the step from content s0 [mm] with the
// inflow `infil` [mm] and the evaporation demand `demand` [mm]: the end
// content and the three outflow amounts [mm]. False when the solver fails.
bool single_soil(const EflStepSingleArgs& a, const EFL_RECORD& h, double s0, double infil, double demand,
                 double& s_end, std::array<double, kSingleFunctions>& out) {
  const double d = h.DICKE[1];
  const double wp = static_cast<double>(h.WP[1]) * d, fk = static_cast<double>(h.FK[1]) * d;
  const double gpv = static_cast<double>(h.GPV[1]) * d;
  const double half = wp + (fk - wp) / 2.0, two_thirds = wp + (fk - wp) * 2.0 / 3.0;
  // Drainage rises on the line from the two-thirds point to the pore volume.
  const double at_fk = gpv > two_thirds ? std::clamp((fk - two_thirds) / (gpv - two_thirds), 0.0, 1.0) : 1.0;
  std::array<std::array<double, kSinglePoints>, kSingleFunctions> X = {{{0.0, wp, half, fk, gpv},
                                                            {0.0, wp, two_thirds, fk, gpv},
                                                            {0.0, wp, two_thirds, fk, gpv}}};
  const std::array<std::array<double, kSinglePoints>, kSingleFunctions> Y = {
      {{0.0, 0.0, 1.0, 1.0, 1.0}, {0.0, 0.0, 0.0, at_fk, 1.0}, {0.0, 0.0, 0.0, at_fk, 1.0}}};
  std::array<std::array<double, kSinglePoints>, kSingleFunctions> M{};
  StorageTables tables;
  for (size_t f = 0; f < kSingleFunctions; ++f) {
    // Coinciding points (a wilting point of 0, field capacity at the pore
    // volume) keep the axis ascending.
    for (size_t i = 1; i < kSinglePoints; ++i) X[f][i] = std::max(X[f][i], X[f][i - 1]);
    FUN_SLOPES(kSinglePoints, X[f], Y[f], M[f]);
    tables.set(static_cast<int32_t>(f) + 1, X[f], Y[f], M[f]);
  }
  const double dt = a.dt;
  // Load rate and the functions' scales [mm/s].
  const std::array<double, 1 + kSingleFunctions> bela = {infil / dt, demand / dt, static_cast<double>(h.KF[1]) / 3600.0,
                                                   static_cast<double>(h.KF[1] * h.SLOPE) / 3600.0};
  const std::array<double, 1 + kSingleFunctions> belax = {1.0, 1.0, 1.0, 1.0};
  const StorageTerms terms{.load_flag = true,
                           .NB = 1,
                           .VORZZREI = kSingleLoadSign,
                           .NFUN = kSingleFunctions,
                           .ANZSTZ = kSingleCounts,
                           .VORZFUN = kSingleSigns,
                           .tables = &tables,
                           .BELA = bela,
                           .BELAX = belax};
  // The soil as one storage takes a soil layer's choices of the solver.
  const StorageStep step{.KENSYS = a.kensys,
                         .kind = 20,
                         .AKTDATUM = a.aktdatum,
                         .dt = a.dt,
                         .capacity = gpv,
                         .substep_limit = 5,
                         .slope_square_test = false,
                         .layer_form = true};
  std::array<double, kSingleFunctions> rates{};
  StorageResults results{.PROZMIT = rates};
  double s = s0;
  s_end = s0;
  if ((STORAGE_ROUTE(step, terms, s, s_end, results) & 1) != 0) return false;
  for (size_t f = 0; f < kSingleFunctions; ++f) out[f] = -rates[f] * dt;
  return true;
}

}  // namespace

bool EFL_STEPSINGLE(EflStepSingleArgs& a) {
  a.eta = a.percolation = a.interflow = a.etintc = a.runoff = 0.0;
  if (a.dt <= 0) return false;
  const double T = a.dt / 3600.0;  // [h]
  for (int32_t s = a.ifirst; s < a.ifirst + a.nslot; ++s) {
    const EFL_RECORD* slot = EFL_GET(s);
    if (slot == nullptr || !slot->LACTIVE || slot->HRUKIND != 1) continue;
    EFL_RECORD* hp = EFL_GET(slot->IEFLVAL);
    if (hp == nullptr) continue;
    EFL_RECORD& h = *hp;
    LnzDateParams lu{};
    if (!single_land_use(slot->IEFLVAL, h, a, lu)) return false;
    // Interception, as rates over the step.
    double demand_rate = 0.0, etintc_rate = 0.0;
    const double passed = HYO_STORAGE_BALANCE(T, lu.maxintc, lu.bedgrad, a.pin / T, a.epot / T, h.INTC[1],
                                              demand_rate, h.INTC[0], etintc_rate);
    const double thd = passed * T;  // [mm]
    h.ETINTC = etintc_rate * T;
    const double demand = demand_rate * T;
    // The soil: every layer starts where the step started, layer 2 moves.
    for (auto& b : h.BF) b[0] = b[1];
    double infil = 0.0, runoff = thd;
    std::array<double, kSingleFunctions> out{};
    if (h.NLAYER >= 2 && h.DICKE[1] > 0.0f) {
      const double d = h.DICKE[1];
      const double s0 = h.BF[1][1] * d;
      infil = std::min(thd, std::max(0.0, static_cast<double>(h.GPV[1]) * d - s0));
      runoff = thd - infil;
      double s_end = s0;
      if (!single_soil(a, h, s0, infil, demand, s_end, out)) return false;
      h.BF[1][0] = s_end / d;
    }
    h.NIED = a.pin;
    h.ETPOT = a.epot;
    h.INFIL = infil;
    h.RUNOFF = runoff;
    h.EXCESS = 0.0;
    h.EVASOIL = 0.0;
    h.TRANSP = out[0];
    h.DBAS1 = out[1];
    h.DBAS2 = 0.0;
    h.DINT1 = out[2];
    h.DINT2 = 0.0;
    h.ETACT = h.ETINTC + out[0];
    h.BFSUM = 0.0;
    for (int32_t l = 0; l < std::clamp(h.NLAYER, 0, EFL_MAXLAYER); ++l)
      h.BFSUM += static_cast<double>(h.DICKE[at(l + 1)]) * h.BF[at(l + 1)][0];
    // The running sums: each the start of the step plus its amount.
    const auto add = [](Sums2& v, double x) { v[0] = v[1] + x; };
    add(h.SUMMENIED, a.pin);
    add(h.SUMMEHNBRUTTO, a.pin);
    add(h.SUMMEETP, a.epot);
    add(h.SUMMEDURCHNIED, thd);
    add(h.SUMMEETA_INTC, h.ETINTC);
    add(h.SUMMEETA, out[0]);
    add(h.SUMMEINFIL, infil);
    add(h.SUMMERUNOFF, runoff);
    add(h.SUMMEINT, out[2]);
    add(h.SUMMEEXX, out[1]);
    for (Sums2* v : {&h.SUMMEEXCESS, &h.SUMMEHNSCHNEEAKK, &h.SUMMEHNSCHNEEAB, &h.SUMMEIRR, &h.SUMMEUPSTREAM,
                     &h.SUMMEUIS})
      add(*v, 0.0);
    const double share = h.AEFRAC;
    a.eta += share * out[0];
    a.percolation += share * out[1];
    a.interflow += share * out[2];
    a.etintc += share * h.ETINTC;
    a.runoff += share * runoff;
  }
  return true;
}

}  // namespace qx
