// The catchment time step: inputs, runoff formation under the three loss
// options, routing through the storage cascades, outlets and balance sums.
#include "elements/catchment/catchment_step.h"

#include <algorithm>
#include <cmath>

#include "core/numeric.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_forecast.h"
#include "elements/element_index.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotopes.h"
#include "model/cycles.h"
#include "model/design_storm.h"
#include "model/run_error.h"
#include "model/system_series.h"
#include "model/system_series_spatial.h"
#include "network/element_container.h"
#include "network/run_context.h"

namespace qx {
namespace {

using zero_based::at;

inline constexpr float MISSING = -9999.999f;  // missing value of a series
inline constexpr float THIRD = 0.33333334f;

// The excess of one surface over its three depression classes: the water
// w [mm] against each class's free capacity; `fill` gets the mean water
// held. `strict` decides whether an exactly full class counts as
// overflowing (sealed) or as holding (unsealed).
float surface_excess(float w, const std::array<float, 3>& free, bool strict, float& fill) {
  float excess = 0.0f;
  fill = 0.0f;
  for (size_t i = 0; i < 3; ++i) {
    float x = w - free[i];
    if (strict ? x > 0.0f : x >= 0.0f) {
      fill += free[i];
    } else {
      x = 0.0f;
      fill += w;
    }
    excess += x * THIRD;
  }
  fill /= 3.0f;
  return excess;
}

// The excess kept below what the water leaves after evapotranspiration; 0
// when nothing is left.
float bounded_excess(float excess, float w, double eta) {
  const float v = static_cast<float>(std::min(static_cast<double>(excess), static_cast<double>(w) - eta));
  return v <= 0.0f ? 0.0f : v;
}

// The curve-number loss of the step from the antecedent index.
float scs_loss(const EZG_RECORD& r) { return r.HVA0U * std::exp(-r.VWERT[0] / r.CVW); }

}  // namespace

void EZG_SCSPARAM(int32_t option, float cnii, float& hva0u, float& cvw) {
  cvw = 0.0f;
  hva0u = 0.0f;
  if (option != 2) return;
  const float d = 2.334f - 0.01334f * cnii;
  if (std::fabs(d) < 1e-15f) {
    SIM_ERRCODE() = -9;
    return;
  }
  const float cn = cnii / d;
  if (std::fabs(cn - 10.0f) < 1e-15f) {
    SIM_ERRCODE() = -9;
    return;
  }
  const float s = (1000.0f / cn - 10.0f) * 25.4f;
  hva0u = 0.05f * s;
  if (std::fabs(hva0u) < 1e-15f) {
    SIM_ERRCODE() = -9;
    return;
  }
  cvw = -100.0f / std::log(0.5f / hva0u);
}

float EZG_SOILLAYER(int32_t idx, int32_t /*month*/, int32_t l, float /*dt*/) {
  const EZG_RECORD* r = EZG_GET(idx);
  if (r == nullptr || l < 1 || l > 3) return 1.0f;
  const size_t k = at(l - 1);
  const double gpv = r->EZGGPV[k], wp = r->EZGWP[k], bf = r->BFLAYER[k];
  const double x = run_context().pass <= 1 ? 0.99 * wp : std::min(0.9 * gpv, 0.99 * wp);
  if (bf > x) return static_cast<float>((gpv - bf) / (gpv - x));
  return 1.0f;
}

float EZG_VORREGEN(int32_t d, int32_t n, std::span<const float> vrg) {
  const int32_t count = std::min<int32_t>(n, static_cast<int32_t>(std::min<size_t>(vrg.size(), 21)));
  if (count < 1) return 0.0f;
  const float mid = (0.9f + 0.8f) / 2.0f, amp = (0.9f - 0.8f) / 2.0f;
  const float k = mid + amp * std::sin(2.0f * 3.14159f * (static_cast<float>(d) + 0.75f) / 365.0f);
  float sum = 0.0f, ki = 1.0f;
  for (int32_t i = 0; i < count; ++i) {
    ki *= k;
    sum += ki * vrg[at(i)];
  }
  return sum;
}

bool EZG_STEP(int32_t idobj, ElementStepArgs& args) {
  EZG_RECORD* rp = EZG_GET(idobj);
  if (rp == nullptr) return true;
  EZG_RECORD& r = *rp;
  const CatchmentState& st = catchment_state();
  const EzgCalibration& cal = st.cal;
  const RunContext& ctx = run_context();
  const int32_t dtsec = ctx.dtsec;
  const int32_t month = std::clamp(ctx.month, 1, 12);
  const int32_t jday = ctx.hydro_day;
  const int32_t option = r.LOSSOPTION;
  const bool soil_model = option == 2 && r.WITHSOIL && r.NEFL > 0;  // option 2 with the hydrotopes' soil model
  const bool hydrotopes = soil_model || option == 3;

  // The first pass of a time step takes what the previous time step left.
  if (!ctx.repeated) {
    r.VRGOLD = r.VRG;
    r.QOBOLD = r.QOB;
  }
  if (r.CASC_DTSEC != dtsec) EZG_CASCADE_CONSTANTS(idobj);

  // 1. Step factors and resets.
  const float dt = static_cast<float>(dtsec) / 60.0f;  // [min]
  const float nd = 86400.0f / static_cast<float>(dtsec);
  r.Q1ZU = args.inflow;
  r.r4Irr[0] = r.INFLOWIRRIG ? 6.0f * dt * args.inflow / r.Aezg : 0.0f;
  r.NEF = 0.0f;
  r.QUO = r.QNO = r.QIN = r.QIT = r.QBA = r.QGW = 0.0f;
  std::array<float, 5> qout{};  // outlet flows of the hydrotope network [m3/s]
  float P = 0.0f, W = 0.0f, Su = 0.0f, sumu = 0.0f;
  std::array<float, 7> R{};
  float ev = 0.0f, en = 0.0f, fv = 0.0f, fn = 0.0f, ens = 0.0f;
  float snow_acc = 0.0f, snow_melt = 0.0f;
  float y = 2.0f;  // wind-measurement height [m] of this catchment
  double o2 = 0.0, t = 0.0, earea = 0.0;
  bool wet = false;

  // 2. Deep share of percolation.
  const float s = r.WITHBAS2 ? std::min(1.0f, std::max(0.0f, r.BetaBasis * cal.GWShare)) : 0.0f;

  // 3. Depression capacities of the month, soil arrays, curve number.
  std::array<float, 3> vd{}, ud{};
  for (size_t i = 0; i < 3; ++i) {
    vd[i] = r.VMULD[i] * cal.EZG_FAKTOR_MULD_VG_JGG[at(month - 1)];
    ud[i] = r.UNVMULD[i] * cal.EZG_FAKTOR_MULD_UNV_JGG[at(month - 1)];
  }
  r.Del[0] = 0.0f;
  r.Runoff[0] = 0.0;
  r.BFLAYER = r.BFLAYERMM = r.BFLAYERPROZ = r.BFLAYERX = {};
  EZG_SCSPARAM(2, r.CNII, r.HVA0U, r.CVW);

  // 4. Upstream components as depths; the subsurface ones over the unsealed part.
  const float area = r.Aezg, unsealed = (1.0f - r.VG) * r.Aezg;
  for (size_t z = 0; z < 7; ++z) {
    const float q = z < args.component_inflows.size() ? args.component_inflows[z] : 0.0f;
    R[z] = (z <= 1 || z == 6) ? 6.0f * dt * q / area : 6.0f * dt * q / unsealed;
    sumu += R[z];
  }
  if (std::fabs(r.VG) <= 1e-15f) {
    R[1] += R[0];
    R[0] = 0.0f;
  }
  Su = R[0] + R[1];
  r.UiS[0] = static_cast<double>(R[2]) + static_cast<double>(R[3]);

  // 5. Interconnected soils: how the receiving catchments take subsurface water.
  std::array<float, 3> kf = {1.0f, 1.0f, 1.0f};
  if (ctx.soil_interconnected && args.element != nullptr) {
    for (int32_t l = 1; l <= 3; ++l) {
      const int32_t j = r.IQAB[at(l + 1)];
      if (j < 1 || j > 3) continue;
      const int32_t receiver = args.element->RKOMPAB_IDOBJ[at(j - 1)];
      if (receiver > 0) kf[at(l - 1)] = EZG_SOILLAYER(receiver, month, l, dt);
    }
  }

  // 6. Precipitation.
  if (!r.ISPROG) {
    P = ZRED_RAINVALUE(r.IZREN, r.DISTN) * 1000.0f / 10000.0f * static_cast<float>(dtsec) * r.PRECIPFACTOR;
  } else {
    r.ETpot[0] = r.PROGETP;
    r.TEM = r.PROGTEMP;
    // A duration that is no multiple of the step keeps its last part step.
    const int32_t n = ezg_prog_steps(r.PROGDAUER, dtsec);
    int32_t k = ctx.step_no - 1 + r.PROGOFFSET;
    float v = 0.0f;
    if (k >= r.PROGSTART) {
      k = k - r.PROGSTART + 1;
      if (k <= n) {
        if (r.PROGTYP == 6 || r.PROGTYP == 7) {
          v = RAIN_DISTRIBUTE_TAB(r.PROGTYP, dtsec, r.PROGN, r.PROGDAUER, k, n, r.PROGNVAL, ezg_prog_nied_row(idobj),
                                  ezg_prog_dt_row(idobj));
        } else {
          v = RAIN_DISTRIBUTE(r.PROGTYP, dtsec, r.PROGN, r.PROGDAUER, k, n);
        }
      }
    }
    P = v * r.PROGFAK;
  }
  r.HN[0] = P;
  if (P > 0.0f) wet = true;

  // 7. Temperature and potential evapotranspiration.
  if (!r.ISPROG) {
    if (r.IZRET == 0) {
      r.TEM = JGG_GETVALUE(r.TempM, ctx.month, ctx.day, ctx.weekday, ctx.hour, r.JGGTEm, 0, r.TGGTem);
    } else {
      r.TEM = ZRED_TEMPVALUE(r.IZRET, r.HMEAN, y, r.DISTT);
    }
    const int32_t h = dtsec < 86400 ? ctx.hour : 9;
    if (r.ETPID >= 1 || r.IZREETP >= 1) {
      const float E = r.ETPID >= 1 ? ETP_CALC(r.ETPID, dtsec, r.TEM, y)
                                   : ZRED_ETPVALUE(r.IZREETP, r.DISTETP) * 1000.0f / (100.0f * 100.0f) *
                                         static_cast<float>(dtsec);
      r.ETpot[0] = E * ETP_HOURFACTOR(h, jday) / ETP_HOURFACTOR(9, jday);
    } else {
      r.ETpot[0] = ETP_HOURFACTOR(h, jday) * (r.ETp / 655.289f) / nd;
    }
  }
  r.ETa[0] = r.ETpot[0];
  r.Inc[0] = 0.0;

  // 8. Snow, or the snow-release series where it has a value.
  const float ws = SNOW_STEP(r.SNOWID, ctx.date_text, static_cast<int32_t>(dt), r.TEM, P, 0.0f, o2);
  float v = 0.0f;
  if (r.IZRESNOW > 0) {
    v = ZRE_GETVALUE(r.IZRESNOW);
    r.STA = !REAL_EQUAL(v, MISSING);
  }
  if (r.STA) {
    v = v * 1000.0f * static_cast<float>(dtsec) / 10000.0f;
    if (SNOW_RECORD* sn = SNOW_GET(r.SNOWID)) sn->SNOWABG[0] = v;
    W = v;
    if (!SNOW_BELOWTHRESHOLD(r.TEM)) W += P;
  } else {
    W = ws;
  }
  if (W > 0.0f || Su > 0.0f) wet = true;
  if (W < P) snow_acc = P - W;
  if (W > P) snow_melt = W - P;

  // 9. Antecedent precipitation: a dry first step of a day moves the day's
  // sum into the daily sums, shifted from the committed ones.
  r.SumHN[0] = r.SumHN[1];
  if (ctx.day_changed && !wet) {
    for (size_t i = 20; i >= 1; --i) r.VRG[i] = r.VRGOLD[i - 1];
    r.VRG[0] = r.SumHN[0];
    r.SumHN[0] = 0.0f;
    r.VWERT[0] = EZG_VORREGEN(jday, 21, r.VRG);
  } else {
    r.VRG = r.VRGOLD;
    r.VWERT[0] = r.VWERT[1] + W;
  }
  r.SumHN[0] += W;

  // 10. Base flow of options 1 and 2.
  if (option != 3) {
    const float q7 = args.component_inflows.size() > 6 ? args.component_inflows[6] : 0.0f;
    r.QBA = JGG_GETVALUE(r.QBasis, ctx.month, ctx.day, ctx.weekday, ctx.hour, r.QbJGG, 0, 0) + q7;
  }

  // 11. Depression storages take the previous step's water and evaporation.
  const float hn_old = r.HN[1], etp_old = r.ETpot[1];
  for (size_t i = 0; i < 3; ++i) {
    r.SVAB[i][0] = std::max(std::min(r.SVAB[i][1] + hn_old - etp_old, 0.5f + vd[i]), 0.0f);
  }
  EFL_SUMDEPRESSION(r.NEFL, r.EFLFIRST, hn_old, etp_old, ud);
  for (size_t i = 0; i < 3; ++i) {
    r.SUNVAB[i][0] = std::max(std::min(r.SUNVAB[i][1] + hn_old - etp_old, ud[i]), 0.0f);
  }

  // 12. Excess of the sealed and (options 1, 2) the unsealed surface.
  if (wet) {
    const float w = W + Su;
    std::array<float, 3> free{};
    for (size_t i = 0; i < 3; ++i) free[i] = 0.5f + vd[i] - r.SVAB[i][0];
    ev = bounded_excess(surface_excess(w, free, true, fv), w, r.ETa[0]);
    if (option != 3) {
      for (size_t i = 0; i < 3; ++i) free[i] = ud[i] - r.SUNVAB[i][0];
      en = bounded_excess(surface_excess(w, free, false, fn), w, r.ETa[0]);
    }
    r.SumREG[0] = r.SumREG[1] + en;
  } else if (r.WITHSOIL) {
    r.DECAYH = 24.0f;
    r.SumREG[0] = r.SumREG[1] * std::exp(-static_cast<float>(dtsec) / (24.0f * 3600.0f));
  } else {
    r.SumREG[0] = 0.0f;
  }

  // The hydrotope step (option 2 with the soil model, option 3).
  EflStepArgs h;
  bool hydro_ok = true;
  auto hydrotope_step = [&] {
    h.kensys = r.KENSYS.view();
    h.ifirst = r.EFLFIRST;
    h.nslot = r.NEFL;
    h.network = r.HRUNETWORK;
    h.dt = dtsec;
    h.aktdatum = ctx.date_text;
    h.month = ctx.month;
    h.day = ctx.day;
    h.weekday = ctx.weekday;
    h.lsoila = r.HRUOPTION;
    h.lint2 = r.WITHINT2;
    h.first_pass = ctx.pass <= 1;
    h.irrigation = hydrotope_state().sys.irrigation;
    h.soil_interconnected = ctx.soil_interconnected;
    h.smuld = ud;
    for (size_t i = 0; i < h.qzuexternal.size() && i < args.inflow_parts.size(); ++i)
      h.qzuexternal[i] = args.inflow_parts[i];
    h.tair = r.TEM;
    h.pbrutto = P;
    h.psnowacc = snow_acc;
    h.psnowmelt = snow_melt;
    h.pnet = W;
    h.qupsurf = Su;
    h.quplayer = {R[2], R[3], R[4]};
    h.epot = r.ETpot[0];
    h.pinflow = r.r4Irr[0];
    h.rirrsurf = r.CWRDemand;
    h.flayer = kf;
    h.iirrgrw = r.GRWIDX;
    // What the hydrotopes leave as they are when none is computed.
    h.dexcess2 = en;
    h.dretain = fn;
    h.sumrunoff = ens;
    hydro_ok = EFL_STEP(h);
    t = h.dexcess;
    en = static_cast<float>(h.dexcess2);
    fn = static_cast<float>(h.dretain);
    ens = static_cast<float>(h.sumrunoff);
    r.Runoff[0] = h.sumexcess;
    r.ETa[0] = h.sumeta;
    r.Inc[0] = h.sumetintc;
    r.Bof[0] = h.sumbf;
    r.Inf[0] = h.suminfil;
    r.Int[0] = h.sumint1;
    r.Int2[0] = h.sumint2;
    r.Exx[0] = h.sumbas;
    qout = {h.qoutsurf, h.qoutint1, h.qoutint2, h.qoutbas1, h.qoutbas2};
    for (size_t l = 0; l < 3; ++l) {
      r.BFLAYER[l] = h.bflayer[l][0];
      r.BFLAYERMM[l] = h.bflayer[l][1];
      r.BFLAYERPROZ[l] = h.bflayer[l][2];
      r.BFLAYERX[l] = h.bflayer[l][3];
    }
    r.Del[0] = (fv + fn) / 2.0f;
    earea = static_cast<double>(r.VG) * ev + static_cast<double>(1.0f - r.VG) * en;
  };

  // 13-15. Loss and runoff coefficient of each option.
  if (option == 1) {
    r.HVAU[0] = static_cast<float>(
        std::min(4.0, std::max(0.0, static_cast<double>(r.HVAU[1]) - en + r.ETa[0])));
    ens = wet ? r.PSI * std::max(0.0f, en - r.HVAU[1]) : 0.0f;
  } else if (option == 2) {
    r.HVAU[0] = r.EZG_SCSVerlustansatz == 0 ? scs_loss(r) : r.HVAU[1];
    float psi = 0.0f;
    if (wet && r.SumREG[0] > r.HVAU[0]) {
      const float q = r.HVAU[0] / (0.05f * r.SumREG[0] + 0.95f * r.HVAU[0]);
      psi = 1.0f - q * q;
    }
    r.PSI = std::min(psi, st.PsiEndScs);
    ens = r.PSI * en;
    if (soil_model) {
      hydrotope_step();  // its status does not stop the step
      r.Runoff[0] = ens;
    }
  } else if (option == 3) {
    hydrotope_step();
    if (!hydro_ok) return false;
    if (ens + r.Runoff[0] > 0.0) wet = true;
  }

  // 17. Inflows of the subsurface cascades.
  const bool si = ctx.soil_interconnected;
  float qint = 0.0f, qint2 = 0.0f, qbas = 0.0f, qbas2 = 0.0f;
  if (soil_model) {
    qint = static_cast<float>(r.Int[0]);
    qint2 = r.WITHINT2 ? static_cast<float>(r.Int2[0]) : R[3];
    qbas = static_cast<float>((1.0 - s) * r.Exx[0]);
    qbas2 = r.WITHBAS2 ? static_cast<float>(s * r.Exx[0]) : R[5];
  } else if (option == 3) {
    qint = static_cast<float>(r.Int[0] + (si ? 0.0f : R[2]));
    qint2 = si ? static_cast<float>(r.Int2[0]) : r.WITHINT2 ? static_cast<float>(r.Int2[0] + R[3])
                                                            : R[3];
    qbas = static_cast<float>((1.0 - s) * r.Exx[0] + (si ? 0.0f : R[4]));
    qbas2 = static_cast<float>(s * r.Exx[0] + (si ? 0.0f : R[5]));
  }

  // 18. Inflows of the surface cascades. The hydrotopes' runoff of option 2
  // with the soil model is its natural runoff: it enters once.
  float q_urb = 0.0f, q_nat = 0.0f;
  const float runoff_in = soil_model ? 0.0f : static_cast<float>(r.Runoff[0]);
  if (wet) {
    r.NEF = r.VG * ev + (1.0f - r.VG) * ens;
    q_urb = ev;
    q_nat = ens + runoff_in;
  } else {
    q_urb = R[0];
    q_nat = R[1] + static_cast<float>(r.Runoff[0]);
  }

  // Routing: depths [mm per step] to discharges [m3/s].
  const float per_step = 6.0f * dt;
  auto flow = [&](float depth, float scale) { return depth * scale / per_step; };
  if (hydrotopes) {
    r.QIN = flow(EZG_ROUTE(r, EZG_CASC_INT, qint), unsealed);
    r.QIT = flow(EZG_ROUTE(r, EZG_CASC_INT2, qint2), unsealed);
    r.QBA = flow(EZG_ROUTE(r, EZG_CASC_BAS, qbas), unsealed);
    r.QGW = flow(EZG_ROUTE(r, EZG_CASC_BAS2, qbas2), unsealed);
  }
  if (option == 3 && wet) r.PSI = en > 1e-6f ? ens / en : 0.0f;
  r.QUO += flow(EZG_ROUTE(r, EZG_CASC_URB, q_urb), r.BETA[0] * area);
  const std::array<float, 3> shares = {0.0f, r.BETA[1], r.BETA[2]};
  float qno = 0.0f;
  for (int32_t k = 0; k < 3; ++k) qno += flow(EZG_ROUTE(r, EZG_CASC_NAT1 + k, q_nat), shares[at(k)] * area);
  // A dry step, or one after a step without surface runoff, restarts the loss.
  const bool restart = !wet || (r.QOBOLD < 0.0001f && option != 1);
  if (restart && option == 2) {
    r.HVAU[0] = scs_loss(r);
    r.PSI = 0.0f;
  } else if (restart && option == 3) {
    r.PSI = 0.0f;
  }
  if (r.HRUNETWORK) {
    r.QNO = qout[0];
    r.QIN = qout[1];
    r.QIT = qout[2];
    r.QBA = qout[3];
    r.QGW = qout[4];
  } else {
    r.QNO = qno;
  }
  r.QOB = r.QNO + r.QUO;

  // Outlets: components 1..6 feed their outlet (5 and 6 not when they go to
  // groundwater); component 7 is handed on only.
  std::array<float, 3> qqab{};
  std::array<std::array<float, 3>, 7> local{};
  auto& kompab = args.element != nullptr ? args.element->RKOMPAB : local;
  kompab = {};
  const std::array<float, 7> comp = {r.QUO, r.QNO, r.QIN, r.QIT, r.QBA, r.QGW, r.QBA};
  for (size_t z = 0; z < 7; ++z) {
    const int32_t j = r.IQAB[z];
    if ((z == 4 || z == 5) && r.BGWABLAUF[z]) continue;
    if (j < 1 || j > 3) continue;
    kompab[z][at(j - 1)] = comp[z];
    if (z < 6) qqab[at(j - 1)] += comp[z];
  }

  // Balance sums of the run [mm].
  auto add = [&](EzgBalance b, double amount) { r.BALANCE[b][0] = r.BALANCE[b][1] + amount; };
  add(EZG_B_HNSNOWAKK, snow_acc);
  add(EZG_B_ETP, r.ETpot[0]);
  add(EZG_B_NIED, earea);
  add(EZG_B_HNBRUTTO, P);
  add(EZG_B_HNSNOWAB, snow_melt);
  add(EZG_B_DURCHNIED, t);
  add(EZG_B_ETA_NAT, fn);
  add(EZG_B_ETA_INTC, r.Inc[0]);
  add(EZG_B_ETA_URB, fv);
  add(EZG_B_ETA, r.ETa[0]);
  add(EZG_B_DURCHNIEDURB, ev);
  add(EZG_B_DEPLOSS, r.Del[0]);
  add(EZG_B_RUNOFFURB, ev);
  add(EZG_B_RUNOFFNAT, ens);
  add(EZG_B_EXCESS, r.Runoff[0]);
  add(EZG_B_INFIL, r.Inf[0]);
  add(EZG_B_INT, r.Int[0] + (r.WITHINT2 ? r.Int2[0] : 0.0));
  add(EZG_B_IRRIG, r.r4Irr[0]);
  add(EZG_B_UPSTREAM, sumu);
  add(EZG_B_EXX, r.Exx[0]);
  add(EZG_B_UIS, r.UiS[0]);

  for (size_t j = 0; j < 3; ++j) r.QEZG[j][0] = qqab[j];
  args.outflows = qqab;
  return true;
}

}  // namespace qx
