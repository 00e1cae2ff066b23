// The diversion's time step: both flow streams split between outlets 1
// and 2 by the diversion's method. The step reaches its method record by
// its entry number; it searches and allocates nothing.
#include <algorithm>

#include "elements/diversion/diversion.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "model/table_interpolation.h"

namespace qx {

namespace {

// The discharge to outlet 1 at inflow q on the curve: never below 0 (a
// falling last segment or negative points would take water from outlet 2)
// and never above the inflow.
float curve_outlet1(const VKNL_RECORD& k, float q) {
  const float y = TAB_INTERPOL_R4(k.NSTVE, k.QASTVE, k.QZSTVE, q);
  return std::min(std::max(y, 0.0f), q);
}

}  // namespace

bool VER_STEP(int32_t i, int32_t month, int32_t day, int32_t weekday, int32_t hour, float qzu, float qtzu,
              std::span<float> outflows, std::span<float> outflows2) {
  DiversionState& s = diversion_state();
  VER_RECORD* r = s.VERCONT.GET(i);
  if (r == nullptr || outflows.size() < 2 || outflows2.size() < 2) return false;
  const float Q = qzu, Qt = qtzu;
  r->QZU = Q;
  float q1 = 0.0f, q2 = 0.0f, t1 = 0.0f, t2 = 0.0f;

  if (!r->LAKTIV) {
    // An inactive diversion passes the main stream to outlet 1 and drops
    // the second stream.
    q1 = Q;
  } else {
    switch (r->IMETHODE) {
      case VER_THRESHOLD: {
        const VSCHW_RECORD* m = s.VSCHWCONT.GET(r->IMETHID);
        if (m == nullptr) return false;
        const float S = m->QSCHW;
        // An accuracy factor above 5 would make the factor negative.
        const float c = std::max(1.25f - 0.25f * m->TRENN, 0.0f);
        if (Q <= S) {
          q1 = Q;
          t1 = Qt;
        } else {
          q2 = c * (Q - S);
          t2 = std::max(0.0f, c * (Qt - S));
          q1 = Q - q2;
          t1 = Qt - t2;
        }
        break;
      }
      case VER_SHARE: {
        const VPROZ_RECORD* m = s.VPROZCONT.GET(r->IMETHID);
        if (m == nullptr) return false;
        const float p = m->PROZ;
        q1 = p * Q;
        q2 = Q - q1;
        t1 = p * Qt;
        t2 = Qt - t1;
        break;
      }
      case VER_CURVE: {
        VKNL_RECORD* m = s.VKNLCONT.GET(r->IMETHID);
        if (m == nullptr) return false;
        q1 = curve_outlet1(*m, Q);
        q2 = Q - q1;
        t1 = curve_outlet1(*m, Qt);
        t2 = Qt - t1;
        if (m->NSTVE >= 1 && q1 > m->QASTVE[static_cast<size_t>(m->NSTVE - 1)]) m->LKNLExpol[0] = true;
        break;
      }
      case VER_RULE: {
        const VRGL_RECORD* m = s.VRGLCONT.GET(r->IMETHID);
        if (m == nullptr) return false;
        const float g = JGG_GETVALUE(m->QRGL, month, day, weekday, hour, m->JGGID, m->WGGID, m->TGGID);
        float h = 1.0f;
        if (m->KTRID > 0) {
          h = KTR_GETFAKTOR(m->KTRID, 1);
          if (!(h > 0.0f)) h = 0.0f;
        }
        const float R = std::min(g * h, Q);
        // The second stream's outlet f gets the rule discharge only as far
        // as the second stream carries it.
        const float Rt = std::max(std::min(R, Qt), 0.0f);
        const float qf = R, qo = std::max(0.0f, Q - R);
        const float tf = Rt, to = Qt - Rt;
        if (m->IABRGL == 1) {
          q1 = qf, q2 = qo, t1 = tf, t2 = to;
        } else {
          q2 = qf, q1 = qo, t2 = tf, t1 = to;
        }
        break;
      }
      default:
        return false;
    }
  }
  outflows[0] = q1;
  outflows[1] = q2;
  outflows2[0] = t1;
  outflows2[1] = t2;
  r->QABV = {q1, q2};
  return true;
}

}  // namespace qx
