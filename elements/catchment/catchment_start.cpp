#include "elements/catchment/catchment_start.h"

#include <algorithm>
#include <cmath>

#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_pairs.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "model/system_series.h"
#include "model/table_interpolation.h"
#include "network/run_context.h"

namespace qx {

namespace {

constexpr int32_t kAntecedentDays = 21;

template <size_t N>
void set_pairs(std::array<FloatPair, N>& a, float v) {
  for (FloatPair& p : a) p = {v, v};
}

// The series slot of a series number; 0 for no number or no such series.
int32_t series_slot(int32_t number) { return number > 0 ? ZRE_FINDBYNUMBER(number) : 0; }

// Every state pair of the record empty (both halves), the base-flow
// cascades except where an update set them before the start.
void clear_states(EZG_RECORD& e) {
  e.Q1ZU = e.QOB = e.QOBOLD = e.QNO = e.QUO = 0.0f;
  state_pairs_start<EzgStatePairs>(e);
  // The hydrotopes' layer values are added to at their start: a run begins
  // with none.
  for (std::array<double, 3>* a : {&e.BFLAYER, &e.BFLAYERMM, &e.BFLAYERPROZ, &e.BFLAYERX, &e.EZGWP, &e.EZGFK,
                                   &e.EZGGPV, &e.EZGKF})
    a->fill(0.0);
}

// The start of the catchment's hydrotopes; their layer values, range,
// irrigation flag and the start fraction of field capacity they used come
// back into the record.
bool start_hydrotopes(EZG_RECORD& e, double moisture, float start_fraction) {
  EflStartArgs a;
  a.iezg = e.EZGNR;
  a.kensys = e.KENSYS.view();
  a.network = e.HRUNETWORK;
  a.all_layers = e.HRUOPTION;
  a.bf0run = moisture;
  a.bf0ezg = e.BFAnf_EZG;
  a.unvfrac = start_fraction;
  a.unvcap = e.UNVMULD;
  const bool ok = EFL_START(a);
  e.Bof[0] = a.bf0used;
  e.EFLFIRST = a.ifirst;
  e.NEFL = a.nhru;
  e.INFLOWIRRIG = a.irrigated;
  for (size_t l = 0; l < 3; ++l) {
    e.BFLAYER[l] = a.bflayer[l][0];
    e.BFLAYERMM[l] = a.bflayer[l][1];
    e.BFLAYERPROZ[l] = a.bflayer[l][2];
    e.BFLAYERX[l] = a.bflayer[l][3];
  }
  e.EZGWP = a.ezgwp;
  e.EZGFK = a.ezgfk;
  e.EZGGPV = a.ezggpv;
  e.EZGKF = a.ezgkf;
  return ok;
}

// The subsurface cascades in steady state with the base flow QBasis: each
// start outflow spread over five storages of the cascade and of its inflow
// records, both halves. dh is the step length in hours.
void preset_cascades(EZG_RECORD& e, float dh) {
  const EzgCalibration& c = catchment_state().cal;
  const float q = e.QBasis;  // [m3/s]
  const float sint = LINRES_INFLOW(dh, e.Aezg, q, e.kINT) * c.SInt;
  e.Sint = {sint, sint};
  for (Float5Pair* s : {&e.UFINT, &e.UFZUURB, &e.UFZUNAT, &e.UFZUINT}) set_pairs(*s, sint / 5.0f);
  const float sint2 = LINRES_INFLOW(dh, e.Aezg, q, e.kINT2) * c.SInt2;
  e.Sint2 = {sint2, sint2};
  for (Float5Pair* s : {&e.UFINT2, &e.UFZUINT2}) set_pairs(*s, sint2 / 5.0f);
  if (!e.QBASSET) {
    const float sbas = LINRES_INFLOW(dh, e.Aezg, q, e.kBAS) * c.SBas;
    e.Sbas = {sbas, sbas};
    for (Float5Pair* s : {&e.UFBAS, &e.UFZUBAS}) set_pairs(*s, sbas / 5.0f);
  }
  if (!e.QBAS2SET) {
    const float sbas2 = LINRES_INFLOW(dh, e.Aezg, q, e.kBAS2) * c.SBas2;
    e.Sbas2 = {sbas2, sbas2};
    for (Float5Pair* s : {&e.UFBAS2, &e.UFZUBAS2}) set_pairs(*s, sbas2 / 5.0f);
  }
}

}  // namespace

void EZG_STARTRATIOS(const EZG_RECORD& e) {
  const EzgCalibration& c = catchment_state().cal;
  const float m = (e.KSP[1] + e.KSP[2]) / 2.0f;  // [h]
  // The share of percolation to the deep base flow, within 0..1 as the
  // step takes it.
  const float deep = std::clamp(e.BetaBasis * c.GWShare, 0.0f, 1.0f);
  EFL_RATIOS(e.EZGNR, e.Aezg, m, e.kINT * c.RetKonFakInt / m, e.kINT2 * c.RetKonFakInt2 / m,
             e.kBAS * c.RetKonFakBas / m, e.kBAS2 * c.RetKonFakBas2 / m, deep);
}

bool EZG_START(int32_t idobj, const ElementStartArgs& /*args*/) {
  CatchmentState& s = catchment_state();
  if (idobj < 1 || idobj > s.NEZG) return true;  // no catchment (a kind sharing the operations)
  if (s.NEZGREC != s.NEZG) return false;         // the container is incomplete
  EZG_RECORD* ep = EZG_GET(idobj);
  if (ep == nullptr) return false;
  EZG_RECORD& e = *ep;
  const RunContext& rc = run_context();
  const CatchmentOptions& o = catchment_options();

  const float dt = static_cast<float>(rc.dtsec) / 60.0f;  // [min]
  const float f = o.start_loss;                           // [-] free share of the depressions
  const double moisture = e.BF0SET ? 1.0 : o.soil_moisture;
  s.PsiEndScs = o.psi_end_scs;
  hydrotope_state().cal.EFL_AEMINPROZ = o.efl_threshold;
  e.STARTLOSSF = f;

  e.IZREN = series_slot(e.ZreIDN);
  e.IZREETP = series_slot(e.ZreIDEtp);
  e.IZRET = series_slot(e.ZreIDT);
  e.IZRESNOW = series_slot(e.ZreIDSnow);

  clear_states(e);
  e.VRG.fill(e.VorregenAnf / static_cast<float>(kAntecedentDays));
  e.VRGOLD = e.VRG;
  for (size_t i = 0; i < 3; ++i) {
    const float sealed = (e.VMULD[i] + 0.5f) * (1.0f - f);
    const float unsealed = e.UNVMULD[i] * (1.0f - f);
    e.SVAB[i] = {sealed, sealed};
    e.SUNVAB[i] = {unsealed, unsealed};
  }

  const float dh = dt / 60.0f;  // [h]
  switch (e.LOSSOPTION) {
    case 1: {
      const float loss = rc.urban_loss * f;
      e.HVAU = {loss, loss};
      break;
    }
    case 2: {
      e.EZG_SCSVerlustansatz = (e.SCSRAW % 2 != 0) ? 1 : o.scs_loss_option;
      const float vwert = EZG_VORREGEN(rc.start_hydro_day, kAntecedentDays, e.VRG);
      e.VWERT = {vwert, vwert};
      // Without a decay constant the initial loss is 0 (the curve number
      // then gives none either) instead of 0/0.
      const float hvau = e.CVW != 0.0f ? e.HVA0U * std::exp(-vwert / e.CVW) : 0.0f;
      e.HVAU = {hvau, hvau};
      if (e.WITHSOIL) {
        e.NEFL = EFL_COUNTHRU(e.EZGNR);
        if (e.NEFL > 0) {
          start_hydrotopes(e, moisture, f);
          preset_cascades(e, dh);
        }
        EZG_STARTRATIOS(e);
      }
      break;
    }
    case 3: {
      const bool ok = start_hydrotopes(e, moisture, f);
      e.Bof[1] = e.Bof[0];
      if (!ok) return false;
      preset_cascades(e, dh);
      EZG_STARTRATIOS(e);
      break;
    }
    default:
      break;
  }
  EZG_CASCADE_CONSTANTS(idobj);
  return true;
}

}  // namespace qx
