// The reach's step on every pass: translation and pipe in closed form,
// curve and channel through the storage solver; then the outflows, the
// groundwater of outlet 2 and the temperature link.
#include <algorithm>
#include <cmath>

#include "core/message_numbers.h"
#include "core/messages.h"
#include "elements/reach/reach_cascade.h"
#include "elements/reach/reach_run.h"
#include "model/table_interpolation.h"
#include "network/element_kinds.h"
#include "network/run_context.h"
#include "network/temperature_quality_ops.h"

namespace qx {

namespace {

// Translation: the inflow leaves outlet 1 NTRANS steps later through the
// buffer, a share leaves outlet 2 at once.
bool step_tfik(TRS_RECORD& r, TFIK_RECORD& t, const TrsStepInput& in, std::array<float, 2>& out) {
  const float I = in.inflow[0];
  t.PTRTRANS[0] = (1.0f - t.SHARE2AB) * I;
  out[1] = t.SHARE2AB * I;
  out[0] = t.PTRTRANS[static_cast<size_t>(t.NTRANS)];
  r.OBF = 0.0f;
  // Without a travel time the water passes at once: no velocity to give.
  r.VEL = t.TRANSTIME > 0 ? r.LENGTH / (static_cast<float>(t.TRANSTIME) * 60.0f) : 0.0f;
  // Both outlets leave the reach: only what stays in transit is stored.
  float v = (I - out[0] - out[1]) * static_cast<float>(in.dt) + r.r4Vol[1];
  if (v < 0.0f) v = 0.0f;
  r.r4Vol[0] = v;
  r.r4Volg[0] = v;
  if (run_context().quality_on) {
    const QualityReachOps& q = temperature_quality_ops().quality_reach;
    if (q.QUAL_PASSTHROUGH != nullptr && q.QUAL_PASSTHROUGH(r.ELEMIDX, in.dt, in.inflow, 2, out) < 0) return false;
  }
  r.QCAP = std::max(r.QCAP, out[0]);
  return true;
}

// Pipe: a cascade of NSECT equal linear storages, each solved exactly for
// an inflow linear over the step.
void step_tror(TRS_RECORD& r, TROR_RECORD& p, const TrsStepInput& in, std::array<float, 2>& out) {
  const float dtm = static_cast<float>(in.dt) / 60.0f;
  const float c1 = dtm / p.KSTOR >= 15.0f ? 1.0f : 1.0f - std::exp(-dtm / p.KSTOR);
  const float c2 = 1.0f - c1 * p.KSTOR / dtm;
  float a = in.inflow[1], b = in.inflow[0];
  const float dt = static_cast<float>(in.dt);
  float q = 0.0f, sum = 0.0f;
  for (int32_t k = 0; k < p.NSECT; ++k) {
    const size_t s = static_cast<size_t>(k);
    const float q0 = p.UFKT[s][1];
    q = (a - q0) * c1 + q0 + (b - a) * c2;
    if (q < 1e-6f) q = 1e-6f;
    // The section's balance of its linear inflow and outflow over the step.
    float v = p.VOL[s][1] + ((a + b) * 0.5f - (q0 + q) * 0.5f) * dt;
    if (v < 0.0f) v = 0.0f;
    a = q0;
    b = q;
    p.UFKT[s][0] = q;
    p.VOL[s][0] = v;
    sum += v;
  }
  out[0] = (1.0f - p.SHARE2AB) * q;
  out[1] = p.SHARE2AB * q;
  r.OBF = 0.0f;
  r.VEL = out[0] / p.AREA;
  r.r4Vol[0] = sum / static_cast<float>(p.NSECT);
  r.r4Volg[0] = sum;
}

// Characteristic curve: one section through the storage solver.
bool step_tknl(TRS_RECORD& r, TKNL_RECORD& c, const TrsStepInput& in, std::array<float, 2>& out, int32_t& status) {
  ReachState& st = reach_state();
  TrsCascadeResult res;
  status = trs_cascade(r, c, in, 1.0, 1.0, res);
  if (status != 0) return false;
  const size_t n = static_cast<size_t>(c.NROWS);
  const std::span<const float> wsp(c.WSP.data(), n), a4(c.R4A.data(), n);
  const float h = TRS_GETWSP(res.last_volume / static_cast<double>(c.DX), c.NROWS, c.VSAM.v[0], c.WSP);
  c.WSPAKT[0] = h;
  const float w2 = c.WSP[1];
  const float b0 = 0.5f * c.R4A[1] / w2;
  const float A = TAB_INTERPOL_R4(c.NROWS, a4, wsp, h);
  const float w = h <= 0.0f ? 0.001f : 2.0f * A / h - b0;
  r.OBF = w * r.LENGTH;
  float share = 0.5f;
  if (w2 <= h) {
    const float A2 = TAB_INTERPOL_R4(c.NROWS, a4, wsp, w2);
    const float S2 = (2.0f * A2 / w2 - b0) * r.LENGTH;
    share = S2 / r.OBF;
  }
  r.VEL = A > 1e-6f ? res.q1 / A : 0.0f;
  r.r4Vol[0] = static_cast<float>(res.total / static_cast<double>(c.NSECT));
  r.r4Volg[0] = static_cast<float>(res.total);
  out[0] = res.q1;
  out[1] = res.q2 * share;
  if (run_context().quality_on) {
    const QualityReachOps& q = temperature_quality_ops().quality_reach;
    if (q.QUAL_WEL_REACTORKASKADE != nullptr &&
        q.QUAL_WEL_REACTORKASKADE(r.ELEMIDX, in.dt, in.inflow, c.NSECT, 1, st.R4QAB, st.R4VOLIN) < 0)
      return false;
  }
  return true;
}

}  // namespace

float TRS_INFLOW_BEFORE_START(int32_t i, float inflow) {
  const TRS_RECORD* r = TRS_GET(i);
  if (r == nullptr || r->KIND != TRS_KIND_TROR) return inflow;
  const TROR_RECORD* p = reach_state().TRORCONT.GET(r->KINDIDX);
  if (p == nullptr || p->NSECT < 1) return inflow;
  return p->UFKT[0][1];
}

bool TRS_STEP(int32_t i, const TrsStepInput& in, std::array<float, 2>& outflows, std::array<float, 2>& copy) {
  TRS_RECORD* r = TRS_GET(i);
  return r != nullptr && TRS_STEP_OF(*r, in, outflows, copy);
}

bool TRS_STEP_OF(TRS_RECORD& r, const TrsStepInput& in, std::array<float, 2>& outflows, std::array<float, 2>& copy) {
  ReachState& st = reach_state();
  r.Q1ZU = in.inflow[0];
  bool ok = false;
  int32_t status = 0;
  switch (r.KIND) {
    case TRS_KIND_TFIK:
      if (TFIK_RECORD* t = st.TFIKCONT.GET(r.KINDIDX)) ok = step_tfik(r, *t, in, outflows);
      break;
    case TRS_KIND_TROR:
      if (TROR_RECORD* p = st.TRORCONT.GET(r.KINDIDX)) {
        step_tror(r, *p, in, outflows);
        ok = true;
      }
      break;
    case TRS_KIND_TGER:
      if (TGER_RECORD* g = st.TGERCONT.GET(r.KINDIDX)) ok = TRS_STEP_TGER(r, *g, in, outflows, copy, status);
      break;
    case TRS_KIND_TKNL:
      if (TKNL_RECORD* c = st.TKNLCONT.GET(r.KINDIDX)) ok = step_tknl(r, *c, in, outflows, status);
      break;
    default:
      break;
  }
  copy = outflows;
  if (!ok) MSG_ERROR(MSG_SEVERE, r.KENSYS.view(), "    ", status);
  r.Q1AB = outflows[0];
  r.Q2AB = outflows[1];
  if (r.GRWID > 0 && in.groundwater != nullptr) in.groundwater->add_inflow(r.GRWID, r.Q2AB);
  if (r.TEMPLINK && run_context().temperature_on) {
    const TemperatureReachOps& t = temperature_quality_ops().temperature_reach;
    if (t.TEMP_TRS_STEP != nullptr) t.TEMP_TRS_STEP(r.ELEMIDX, r.OBF, r.VEL);
  }
  return ok;
}

}  // namespace qx
