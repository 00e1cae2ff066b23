// The catchment time step: inputs, runoff formation under the three loss
// options, routing through the storage cascades, outlets and balance sums.
#include "elements/catchment/catchment_step.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "core/numeric.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_forecast.h"
#include "elements/catchment/catchment_step_phases.h"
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
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "network/scenario_wave_ops.h"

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

namespace {

// EZG_SCSPARAM of option 2; false, after code -9, where a curve number
// gives no finite constants.
bool scs_param(float cnii, float& hva0u, float& cvw) {
  cvw = 0.0f;
  hva0u = 0.0f;
  const float d = 2.334f - 0.01334f * cnii;
  if (std::fabs(d) < 1e-15f) {
    SIM_ERRCODE() = -9;
    return false;
  }
  const float cn = cnii / d;
  if (std::fabs(cn - 10.0f) < 1e-15f) {
    SIM_ERRCODE() = -9;
    return false;
  }
  const float s = (1000.0f / cn - 10.0f) * 25.4f;
  hva0u = 0.05f * s;
  if (std::fabs(hva0u) < 1e-15f) {
    SIM_ERRCODE() = -9;
    return false;
  }
  cvw = -100.0f / std::log(0.5f / hva0u);
  return true;
}

// The step's curve-number constants of record r: those formed from the
// same curve number again, else formed now and kept. A curve number that
// fails is asked again at every step, as it reports its code each time.
void scs_step_param(EZG_RECORD& r) {
  const uint32_t bits = std::bit_cast<uint32_t>(r.CNII);
  if (!r.SCS_FORMED || r.SCS_CNII_BITS != bits) {
    r.SCS_FORMED = false;
    if (!scs_param(r.CNII, r.HVA0U, r.CVW)) return;
    r.SCS_FORMED = true;
    r.SCS_CNII_BITS = bits;
    r.SCS_HVA0U = r.HVA0U;
    r.SCS_CVW = r.CVW;
    return;
  }
  r.HVA0U = r.SCS_HVA0U;
  r.CVW = r.SCS_CVW;
}

}  // namespace

void EZG_SCSPARAM(int32_t option, float cnii, float& hva0u, float& cvw) {
  if (option != 2) {
    cvw = 0.0f;
    hva0u = 0.0f;
    return;
  }
  scs_param(cnii, hva0u, cvw);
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

// --- Phases of the step --------------------------------------------------------

void ezg_step_begin(int32_t idobj, EZG_RECORD& r, const RunContext& ctx, float inflow, EzgStepWork& w) {
  const EzgCalibration& cal = catchment_state().cal;
  w.dtsec = ctx.dtsec;
  w.month = std::clamp(ctx.month, 1, 12);
  w.jday = ctx.hydro_day;
  w.soil_model = r.LOSSOPTION == 2 && r.WITHSOIL && r.NEFL > 0;
  w.hydrotopes = w.soil_model || r.LOSSOPTION == 3;

  // The first pass of a time step takes what the previous time step left.
  if (!ctx.repeated) {
    r.VRGOLD = r.VRG;
    r.QOBOLD = r.QOB;
  }
  if (r.CASC_DTSEC != w.dtsec) EZG_CASCADE_CONSTANTS(idobj);

  // 1. Step factors and resets.
  w.dt = static_cast<float>(w.dtsec) / 60.0f;
  w.nd = 86400.0f / static_cast<float>(w.dtsec);
  r.Q1ZU = inflow;
  r.r4Irr[0] = r.INFLOWIRRIG ? 6.0f * w.dt * inflow / r.Aezg : 0.0f;
  r.NEF = 0.0f;
  r.QUO = r.QNO = r.QIN = r.QIT = r.QBA = r.QGW = 0.0f;

  // 2. Deep share of percolation.
  w.s = r.WITHBAS2 ? std::min(1.0f, std::max(0.0f, r.BetaBasis * cal.GWShare)) : 0.0f;

  // 3. Depression capacities of the month, soil arrays, curve number.
  for (size_t i = 0; i < 3; ++i) {
    w.vd[i] = r.VMULD[i] * cal.EZG_FAKTOR_MULD_VG_JGG[at(w.month - 1)];
    w.ud[i] = r.UNVMULD[i] * cal.EZG_FAKTOR_MULD_UNV_JGG[at(w.month - 1)];
  }
  r.Del[0] = 0.0f;
  r.Runoff[0] = 0.0;
  r.BFLAYER = r.BFLAYERMM = r.BFLAYERPROZ = r.BFLAYERX = {};
  scs_step_param(r);
}

void ezg_upstream(EZG_RECORD& r, std::span<const float> components, EzgStepWork& w) {
  w.area = r.Aezg;
  w.unsealed = (1.0f - r.VG) * r.Aezg;
  for (size_t z = 0; z < 7; ++z) {
    const float q = z < components.size() ? components[z] : 0.0f;
    w.R[z] = (z <= 1 || z == 6) ? 6.0f * w.dt * q / w.area : 6.0f * w.dt * q / w.unsealed;
    w.sumu += w.R[z];
  }
  if (std::fabs(r.VG) <= 1e-15f) {
    w.R[1] += w.R[0];
    w.R[0] = 0.0f;
  }
  w.Su = w.R[0] + w.R[1];
  r.UiS[0] = static_cast<double>(w.R[2]) + static_cast<double>(w.R[3]);
}

void ezg_soil_uptake(const EZG_RECORD& r, const RunContext& ctx, const std::array<int32_t, 3>* receivers,
                     EzgStepWork& w) {
  if (!ctx.soil_interconnected || receivers == nullptr) return;
  for (int32_t l = 1; l <= 3; ++l) {
    const int32_t j = r.IQAB[at(l + 1)];
    if (j < 1 || j > 3) continue;
    const int32_t receiver = (*receivers)[at(j - 1)];
    if (receiver > 0) w.kf[at(l - 1)] = EZG_SOILLAYER(receiver, w.month, l, w.dt);
  }
}

void ezg_precipitation(int32_t idobj, EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w) {
  const int32_t dtsec = w.dtsec;
  if (r.IsSCE) {
    // A scenario object gives the step's precipitation.
    const auto& apply = scenario_wave_ops().SCE_APPLY;
    w.P = apply ? apply(r.SCEID, dtsec / 60, ctx.step_no) : 0.0f;
  } else if (!r.ISPROG) {
    w.P = ZRED_RAINVALUE(r.IZREN, r.DISTN) * 1000.0f / 10000.0f * static_cast<float>(dtsec) * r.PRECIPFACTOR;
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
    w.P = v * r.PROGFAK;
  }
  r.HN[0] = w.P;
  if (w.P > 0.0f) w.wet = true;
}

void ezg_temperature_etp(EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w) {
  const int32_t dtsec = w.dtsec;
  if (!r.ISPROG) {
    if (r.IZRET == 0) {
      r.TEM = JGG_GETVALUE(r.TempM, ctx.month, ctx.day, ctx.weekday, ctx.hour, r.JGGTEm, 0, r.TGGTem);
    } else {
      r.TEM = ZRED_TEMPVALUE(r.IZRET, r.HMEAN, w.y, r.DISTT);
    }
    const int32_t h = dtsec < 86400 ? ctx.hour : 9;
    if (r.ETPID >= 1 || r.IZREETP >= 1) {
      const float E = r.ETPID >= 1 ? ETP_CALC(r.ETPID, dtsec, r.TEM, w.y)
                                   : ZRED_ETPVALUE(r.IZREETP, r.DISTETP) * 1000.0f / (100.0f * 100.0f) *
                                         static_cast<float>(dtsec);
      r.ETpot[0] = E * ETP_HOURFACTOR(h, w.jday) / ETP_HOURFACTOR(9, w.jday);
    } else {
      r.ETpot[0] = ETP_HOURFACTOR(h, w.jday) * (r.ETp / 655.289f) / w.nd;
    }
  }
  r.ETa[0] = r.ETpot[0];
  r.Inc[0] = 0.0;
}

void ezg_snow(EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w) {
  const float P = w.P;
  const float ws = SNOW_STEP(r.SNOWID, ctx.date_text, static_cast<int32_t>(w.dt), r.TEM, P, 0.0f, w.o2);
  float v = 0.0f;
  if (r.IZRESNOW > 0) {
    v = ZRE_GETVALUE(r.IZRESNOW);
    r.STA = !REAL_EQUAL(v, MISSING);
  }
  if (r.STA) {
    v = v * 1000.0f * static_cast<float>(w.dtsec) / 10000.0f;
    if (SNOW_RECORD* sn = SNOW_GET(r.SNOWID)) sn->SNOWABG[0] = v;
    w.W = v;
    if (!SNOW_BELOWTHRESHOLD(r.TEM)) w.W += P;
  } else {
    w.W = ws;
  }
  r.WIN[0] = w.W;
  if (w.W > 0.0f || w.Su > 0.0f) w.wet = true;
  if (w.W < P) w.snow_acc = P - w.W;
  if (w.W > P) w.snow_melt = w.W - P;
}

void ezg_antecedent(EZG_RECORD& r, const RunContext& ctx, const EzgStepWork& w) {
  r.SumHN[0] = r.SumHN[1];
  if (ctx.day_changed && !w.wet) {
    for (size_t i = 20; i >= 1; --i) r.VRG[i] = r.VRGOLD[i - 1];
    r.VRG[0] = r.SumHN[0];
    r.SumHN[0] = 0.0f;
    r.VWERT[0] = EZG_VORREGEN(w.jday, 21, r.VRG);
  } else {
    // A first pass took the committed sums at its start: only a repeated
    // pass has sums of its own to undo.
    if (ctx.repeated) r.VRG = r.VRGOLD;
    r.VWERT[0] = r.VWERT[1] + w.W;
  }
  r.SumHN[0] += w.W;
}

void ezg_base_flow(EZG_RECORD& r, const RunContext& ctx, std::span<const float> components) {
  if (r.LOSSOPTION == 3) return;
  const float q7 = components.size() > 6 ? components[6] : 0.0f;
  r.QBA = JGG_GETVALUE(r.QBasis, ctx.month, ctx.day, ctx.weekday, ctx.hour, r.QbJGG, 0, 0) + q7;
}

// The depressions take up the liquid water that reached them in the
// previous step (rain and snow release; the snow that fell lies in the
// snow cover) and lose that step's potential evapotranspiration, before the
// present step's water is compared with their free capacity.
void ezg_depressions(EZG_RECORD& r, EzgStepWork& w) {
  const float w_old = r.WIN[1], etp_old = r.ETpot[1];
  for (size_t i = 0; i < 3; ++i) {
    r.SVAB[i][0] = std::max(std::min(r.SVAB[i][1] + w_old - etp_old, 0.5f + w.vd[i]), 0.0f);
  }
  // Where the hydrotopes compute, their step brings each one's depressions
  // up to date in its turn; otherwise a sweep of their own does.
  if (w.hydrotopes) {
    w.depression_water = w_old;
    w.depression_evap = etp_old;
  } else {
    EFL_SUMDEPRESSION(r.NEFL, r.EFLFIRST, w_old, etp_old, w.ud);
  }
  for (size_t i = 0; i < 3; ++i) {
    r.SUNVAB[i][0] = std::max(std::min(r.SUNVAB[i][1] + w_old - etp_old, w.ud[i]), 0.0f);
  }
}

void ezg_surface_excess(EZG_RECORD& r, EzgStepWork& w) {
  if (w.wet) {
    const float water = w.W + w.Su;
    std::array<float, 3> free{};
    for (size_t i = 0; i < 3; ++i) free[i] = 0.5f + w.vd[i] - r.SVAB[i][0];
    w.ev = bounded_excess(surface_excess(water, free, true, w.fv), water, r.ETa[0]);
    // What the sealed surface held back: its depressions' water and, where
    // the evapotranspiration bounds the excess, what its wet surface gave
    // off.
    w.fv = std::max(0.0f, water - w.ev);
    if (r.LOSSOPTION != 3) {
      for (size_t i = 0; i < 3; ++i) free[i] = w.ud[i] - r.SUNVAB[i][0];
      w.en = bounded_excess(surface_excess(water, free, false, w.fn), water, r.ETa[0]);
    }
    r.SumREG[0] = r.SumREG[1] + w.en;
  } else if (r.WITHSOIL) {
    r.DECAYH = 24.0f;
    r.SumREG[0] = r.SumREG[1] * std::exp(-static_cast<float>(w.dtsec) / (24.0f * 3600.0f));
  } else {
    r.SumREG[0] = 0.0f;
  }
}

namespace {

// The hydrotope step (option 2 with the soil model, option 3): the
// catchment's water of the step handed to its hydrotopes, their sums back
// into the record and the work values.
bool hydrotope_step(EZG_RECORD& r, const RunContext& ctx, std::span<const float> inflow_parts, EzgStepWork& w) {
  EflStepArgs h;
  h.kensys = r.KENSYS.view();
  h.ifirst = r.EFLFIRST;
  h.nslot = r.NEFL;
  h.network = r.HRUNETWORK;
  h.dt = w.dtsec;
  h.aktdatum = ctx.date_text;
  h.month = ctx.month;
  h.day = ctx.day;
  h.weekday = ctx.weekday;
  h.lsoila = r.HRUOPTION;
  h.lint2 = r.WITHINT2;
  h.first_pass = ctx.pass <= 1;
  h.irrigation = hydrotope_state().sys.irrigation;
  h.soil_interconnected = ctx.soil_interconnected;
  // The layer statistics go to the soil output and to the uptake of a
  // catchment that hands its soil water on.
  h.layer_statistics = ctx.soil_output_level > 0 || ctx.soil_interconnected;
  h.smuld = w.ud;
  h.depressions = w.hydrotopes;
  h.depression_water = w.depression_water;
  h.depression_evap = w.depression_evap;
  // The external inflows reach the hydrotopes of a flow network only.
  if (h.network)
    for (size_t i = 0; i < h.qzuexternal.size() && i < inflow_parts.size(); ++i) h.qzuexternal[i] = inflow_parts[i];
  h.tair = r.TEM;
  h.pbrutto = w.P;
  h.psnowacc = w.snow_acc;
  h.psnowmelt = w.snow_melt;
  h.pnet = w.W;
  h.qupsurf = w.Su;
  h.quplayer = {w.R[2], w.R[3], w.R[4]};
  h.epot = r.ETpot[0];
  h.pinflow = r.r4Irr[0];
  h.rirrsurf = r.CWRDemand;
  h.flayer = w.kf;
  h.iirrgrw = r.GRWIDX;
  h.groundwater = w.groundwater;
  // What the hydrotopes leave as they are when none is computed.
  h.dexcess2 = w.en;
  h.dretain = w.fn;
  h.sumrunoff = w.ens;
  const bool commit_after = ctx.commit_after_step && !h.irrigation;
  h.commit_iezg = commit_after ? r.EZGNR : 0;
  const bool ok = EFL_STEP(h);
  // Where nothing reads the hydrotopes' start-of-step values after this
  // step, they move on now, while their lines are in cache, in place of a
  // second walk over every record after the whole network. The crop-water
  // sub-areas' commit changes what the catchment publishes of them (their
  // demand), so with irrigation the hydrotopes move on at the end of the
  // step, as does a failed step's.
  r.EFLCOMMITTED = ok && commit_after;
  // Without a flow network the linear storages of the hydrotopes keep
  // their start values: the commit leaves them alone. The records are
  // still in cache from the step; the step moved them on itself where it
  // could.
  if (r.EFLCOMMITTED && !h.committed)
    EFL_COMMIT(r.EZGNR, r.HRUNETWORK, r.EFLFIRST, r.NEFL, {.linear_storages = r.HRUNETWORK, .fetch_ahead = false});
  w.t = h.dexcess;
  w.en = static_cast<float>(h.dexcess2);
  w.fn = static_cast<float>(h.dretain);
  w.ens = static_cast<float>(h.sumrunoff);
  r.Runoff[0] = h.sumexcess;
  r.ETa[0] = h.sumeta;
  r.Inc[0] = h.sumetintc;
  r.Bof[0] = h.sumbf;
  r.Inf[0] = h.suminfil;
  r.Int[0] = h.sumint1;
  r.Int2[0] = h.sumint2;
  r.Exx[0] = h.sumbas;
  w.qout = {h.qoutsurf, h.qoutint1, h.qoutint2, h.qoutbas1, h.qoutbas2};
  for (size_t l = 0; l < 3; ++l) {
    r.BFLAYER[l] = h.bflayer[l][0];
    r.BFLAYERMM[l] = h.bflayer[l][1];
    r.BFLAYERPROZ[l] = h.bflayer[l][2];
    r.BFLAYERX[l] = h.bflayer[l][3];
  }
  // The depression loss over the whole area: what the sealed surface held
  // back and what the hydrotopes' depressions retained.
  r.Del[0] = static_cast<float>(static_cast<double>(r.VG) * w.fv + static_cast<double>(1.0f - r.VG) * h.sumretain);
  w.earea = static_cast<double>(r.VG) * w.ev + static_cast<double>(1.0f - r.VG) * w.en;
  return ok;
}

}  // namespace

bool ezg_loss(EZG_RECORD& r, const RunContext& ctx, std::span<const float> inflow_parts, EzgStepWork& w) {
  const int32_t option = r.LOSSOPTION;
  if (option == 1) {
    r.HVAU[0] = static_cast<float>(
        std::min(4.0, std::max(0.0, static_cast<double>(r.HVAU[1]) - w.en + r.ETa[0])));
    w.ens = w.wet ? r.PSI * std::max(0.0f, w.en - r.HVAU[1]) : 0.0f;
  } else if (option == 2) {
    r.HVAU[0] = r.EZG_SCSVerlustansatz == 0 ? scs_loss(r) : r.HVAU[1];
    float psi = 0.0f;
    if (w.wet && r.SumREG[0] > r.HVAU[0]) {
      const float q = r.HVAU[0] / (0.05f * r.SumREG[0] + 0.95f * r.HVAU[0]);
      psi = 1.0f - q * q;
    }
    r.PSI = std::min(psi, catchment_state().PsiEndScs);
    w.ens = r.PSI * w.en;
    if (w.soil_model) {
      hydrotope_step(r, ctx, inflow_parts, w);  // its status does not stop the step
      r.Runoff[0] = w.ens;
    }
  } else if (option == 3) {
    if (!hydrotope_step(r, ctx, inflow_parts, w)) return false;
    if (w.ens + r.Runoff[0] > 0.0) w.wet = true;
  }
  return true;
}

void ezg_cascade_inflows(EZG_RECORD& r, const RunContext& ctx, EzgStepWork& w) {
  // 17. Inflows of the subsurface cascades.
  const bool si = ctx.soil_interconnected;
  const float s = w.s;
  const std::array<float, 7>& R = w.R;
  if (w.soil_model) {
    w.qint = static_cast<float>(r.Int[0]);
    w.qint2 = r.WITHINT2 ? static_cast<float>(r.Int2[0]) : R[3];
    w.qbas = static_cast<float>((1.0 - s) * r.Exx[0]);
    w.qbas2 = r.WITHBAS2 ? static_cast<float>(s * r.Exx[0]) : R[5];
  } else if (r.LOSSOPTION == 3) {
    w.qint = static_cast<float>(r.Int[0] + (si ? 0.0f : R[2]));
    w.qint2 = si ? static_cast<float>(r.Int2[0]) : r.WITHINT2 ? static_cast<float>(r.Int2[0] + R[3])
                                                              : R[3];
    w.qbas = static_cast<float>((1.0 - s) * r.Exx[0] + (si ? 0.0f : R[4]));
    w.qbas2 = static_cast<float>(s * r.Exx[0] + (si ? 0.0f : R[5]));
  }

  // 18. Inflows of the surface cascades. The hydrotopes' runoff of option 2
  // with the soil model is its natural runoff: it enters once.
  const float runoff_in = w.soil_model ? 0.0f : static_cast<float>(r.Runoff[0]);
  if (w.wet) {
    r.NEF = r.VG * w.ev + (1.0f - r.VG) * w.ens;
    w.q_urb = w.ev;
    w.q_nat = w.ens + runoff_in;
  } else {
    w.q_urb = R[0];
    w.q_nat = R[1] + static_cast<float>(r.Runoff[0]);
  }
}

void ezg_route(EZG_RECORD& r, EzgStepWork& w) {
  const int32_t option = r.LOSSOPTION;
  const float area = w.area, unsealed = w.unsealed;
  // Depths [mm per step] to discharges [m3/s].
  const float per_step = 6.0f * w.dt;
  auto flow = [&](float depth, float scale) { return depth * scale / per_step; };
  if (w.hydrotopes) {
    r.QIN = flow(EZG_ROUTE(r, EZG_CASC_INT, w.qint), unsealed);
    r.QIT = flow(EZG_ROUTE(r, EZG_CASC_INT2, w.qint2), unsealed);
    r.QBA = flow(EZG_ROUTE(r, EZG_CASC_BAS, w.qbas), unsealed);
    r.QGW = flow(EZG_ROUTE(r, EZG_CASC_BAS2, w.qbas2), unsealed);
  }
  if (option == 3 && w.wet) r.PSI = w.en > 1e-6f ? w.ens / w.en : 0.0f;
  r.QUO += flow(EZG_ROUTE(r, EZG_CASC_URB, w.q_urb), r.BETA[0] * area);
  const std::array<float, 3> shares = {0.0f, r.BETA[1], r.BETA[2]};
  float qno = 0.0f;
  for (int32_t k = 0; k < 3; ++k) qno += flow(EZG_ROUTE(r, EZG_CASC_NAT1 + k, w.q_nat), shares[at(k)] * area);
  // A dry step, or one after a step without surface runoff, restarts the loss.
  const bool restart = !w.wet || (r.QOBOLD < 0.0001f && option != 1);
  if (restart && option == 2) {
    r.HVAU[0] = scs_loss(r);
    r.PSI = 0.0f;
  } else if (restart && option == 3) {
    r.PSI = 0.0f;
  }
  if (r.HRUNETWORK) {
    r.QNO = w.qout[0];
    r.QIN = w.qout[1];
    r.QIT = w.qout[2];
    r.QBA = w.qout[3];
    r.QGW = w.qout[4];
  } else {
    r.QNO = qno;
  }
  r.QOB = r.QNO + r.QUO;
}

std::array<float, 3> ezg_outlets(const EZG_RECORD& r, std::array<std::array<float, 3>, 7>& kompab) {
  std::array<float, 3> qqab{};
  kompab = {};
  const std::array<float, 7> comp = {r.QUO, r.QNO, r.QIN, r.QIT, r.QBA, r.QGW, r.QBA};
  for (size_t z = 0; z < 7; ++z) {
    const int32_t j = r.IQAB[z];
    if ((z == 4 || z == 5) && r.BGWABLAUF[z]) continue;
    if (j < 1 || j > 3) continue;
    kompab[z][at(j - 1)] = comp[z];
    if (z < 6) qqab[at(j - 1)] += comp[z];
  }
  return qqab;
}

// The base flow components 5 and 6 that go to groundwater reach their
// storages (IQAB holds the storage's number).
void ezg_to_groundwater(const EZG_RECORD& r, GroundwaterExchange& groundwater) {
  if (r.BGWABLAUF[4]) groundwater.add_inflow(r.IQAB[4], r.QBA);
  if (r.BGWABLAUF[5]) groundwater.add_inflow(r.IQAB[5], r.QGW);
}

void ezg_balance(EZG_RECORD& r, const EzgStepWork& w) {
  auto add = [&](EzgBalance b, double amount) { r.BALANCE[b][0] = r.BALANCE[b][1] + amount; };
  add(EZG_B_HNSNOWAKK, w.snow_acc);
  add(EZG_B_ETP, r.ETpot[0]);
  add(EZG_B_NIED, w.earea);
  add(EZG_B_HNBRUTTO, w.P);
  add(EZG_B_HNSNOWAB, w.snow_melt);
  add(EZG_B_DURCHNIED, w.t);
  add(EZG_B_ETA_NAT, w.fn);
  add(EZG_B_ETA_INTC, r.Inc[0]);
  add(EZG_B_ETA_URB, w.fv);
  add(EZG_B_ETA, r.ETa[0]);
  add(EZG_B_DURCHNIEDURB, w.ev);
  add(EZG_B_DEPLOSS, r.Del[0]);
  add(EZG_B_RUNOFFURB, w.ev);
  add(EZG_B_RUNOFFNAT, w.ens);
  add(EZG_B_EXCESS, r.Runoff[0]);
  add(EZG_B_INFIL, r.Inf[0]);
  add(EZG_B_INT, r.Int[0] + (r.WITHINT2 ? r.Int2[0] : 0.0));
  add(EZG_B_IRRIG, r.r4Irr[0]);
  add(EZG_B_UPSTREAM, w.sumu);
  add(EZG_B_EXX, r.Exx[0]);
  add(EZG_B_UIS, r.UiS[0]);
}

// --- The step -----------------------------------------------------------------------

// The phases are inlined into the step, as one routine would be.
[[gnu::flatten]] bool EZG_STEP(int32_t idobj, ElementStepArgs& args) {
  EZG_RECORD* rp = EZG_GET(idobj);
  if (rp == nullptr) return true;
  EZG_RECORD& r = *rp;
  const RunContext& ctx = run_context();
  EzgStepWork w;
  w.groundwater = &args.groundwater;
  ezg_step_begin(idobj, r, ctx, args.inflow, w);
  ezg_upstream(r, args.component_inflows, w);
  ezg_soil_uptake(r, ctx, args.element != nullptr ? &args.element->RKOMPAB_IDOBJ : nullptr, w);
  ezg_precipitation(idobj, r, ctx, w);
  ezg_temperature_etp(r, ctx, w);
  ezg_snow(r, ctx, w);
  ezg_antecedent(r, ctx, w);
  ezg_base_flow(r, ctx, args.component_inflows);
  ezg_depressions(r, w);
  ezg_surface_excess(r, w);
  if (!ezg_loss(r, ctx, args.inflow_parts, w)) return false;
  ezg_cascade_inflows(r, ctx, w);
  ezg_route(r, w);
  const std::array<float, 3> qqab = ezg_outlets(r, args.component_outflows);
  ezg_to_groundwater(r, args.groundwater);
  ezg_balance(r, w);
  for (size_t j = 0; j < 3; ++j) r.QEZG[j][0] = qqab[j];
  args.outflows = qqab;
  return true;
}

}  // namespace qx
