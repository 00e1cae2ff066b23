// The urban area's time step in its two forms: the source/sink form adds
// the supply to the inflow, routes the sum through the linear store and
// splits it; the loss-type form keeps a share of the inflow, adds water
// withdrawn from a groundwater storage, lets the user consume part of it,
// splits the returning rest and routes the outlet-1 part through the store.
// The step reaches its sub-objects by their entry numbers; it searches and
// allocates nothing. What it takes from and returns to groundwater it asks
// and records through the step's exchange.
#include <algorithm>

#include "elements/urban/urban.h"
#include "model/cycles.h"
#include "model/system_series.h"
#include "model/table_interpolation.h"

namespace qx {

namespace {

// The raw outlet-1 shares of the three kinds, before the limits.
float threshold_share(const USCHW_RECORD& t, float q) {
  return q <= t.SCHWELLE ? 0.0f : (1.25f - 0.25f * t.TRENN) * (q - t.SCHWELLE);
}
float curve_share(UKNL_RECORD& k, float q) {
  const float s = TAB_INTERPOL_R4(k.NPOINTS, k.QAST, k.QZST, q);
  // Once above the last point, the flag stays for the rest of the run.
  if (k.NPOINTS >= 1 && s > k.QAST[static_cast<size_t>(k.NPOINTS - 1)]) k.LKNLExpol = true;
  return s;
}

// A share never below 0 and never above the flow it is taken from: a
// sharpness above 5 or a curve below 0 would otherwise send a negative
// flow to outlet 1 and more than the whole flow to outlet 2.
float limited(float s, float q) { return std::max(0.0f, std::min(s, q)); }

// The outlet-1 share of flow q by the element's split object.
float split(const URB_RECORD& r, float q) {
  UrbanState& st = urban_state();
  float s = 0.0f;
  switch (r.SPLITKIND) {
    case URB_SPLIT_THRESHOLD:
      if (const USCHW_RECORD* t = st.USCHWCONT.GET(r.ISPLIT)) s = threshold_share(*t, q);
      break;
    case URB_SPLIT_SHARE:
      if (const UPROZ_RECORD* p = st.UPROZCONT.GET(r.ISPLIT)) s = p->SHARE * q;
      break;
    case URB_SPLIT_CURVE:
      if (UKNL_RECORD* k = st.UKNLCONT.GET(r.ISPLIT)) s = curve_share(*k, q);
      break;
    default:
      break;
  }
  return limited(s, q);
}

// The linear store of flow x over the step: on the first step of a run
// that did not read the storage from a system state it starts steady, with
// the storage whose outflow is x. The storage at the end of the step is the
// linear reservoir's; the mean outflow is what entered less what the
// storage gained, so that the store neither makes nor loses water while it
// fills or drains. A step too short for the store keeps all of x.
// From a storage below the linear reservoir's small floor (an empty store
// on a first step without inflow, a negative storage read from a system
// state) the end storage can exceed what the store held and received, and
// the outflow would be negative: the store then releases nothing and keeps
// what entered.
float store(URB_RECORD& r, int32_t step_no, int32_t dtsec, float x) {
  if (step_no == 1 && !r.state_read) r.SURB0 = x * r.RETENTION * 3600.0f;
  const float dt = static_cast<float>(dtsec);
  if (dt < 1e-6f || dt / (r.RETENTION * 3600.0f) < 1e-6f) {
    r.SURB = r.SURB0 + x * std::max(dt, 0.0f);
    return 0.0f;
  }
  LINRES_STEP(dt, r.RETENTION, r.SURB0, r.SURB, x);
  const double R = static_cast<double>(x) +
                   (static_cast<double>(r.SURB0) - static_cast<double>(r.SURB)) / static_cast<double>(dt);
  if (!(R < 0.0)) return static_cast<float>(R);
  r.SURB = static_cast<float>(static_cast<double>(r.SURB0) + static_cast<double>(x) * static_cast<double>(dt));
  return 0.0f;
}

// What both forms begin with: the inflow, the supply value F and the
// demand of the step. False when the element or its objects are missing.
struct StepStart {
  URB_RECORD* r = nullptr;
  float F = 0.0f;
};
bool begin(int32_t i, int32_t month, int32_t day, int32_t weekday, int32_t hour, float inflow, int32_t npair,
           std::span<float> qqab, std::span<float> qtab, StepStart& out) {
  if (npair < 2 || qqab.size() < 2 || qtab.size() < 2) return false;
  UrbanState& st = urban_state();
  URB_RECORD* r = st.URBCONT.GET(i);
  if (r == nullptr) return false;
  const UZU_RECORD* z = st.UZUCONT.GET(r->IUZU);
  const UDE_RECORD* d = st.UDECONT.GET(r->IUDE);
  if (z == nullptr || d == nullptr) return false;
  r->Q1ZU = inflow;
  r->ZGW = 0.0f;
  r->DEF = 0.0f;
  out.F = z->IZRE == 0 ? JGG_GETVALUE(z->ZUMEAN, month, day, weekday, hour, z->IJGG, z->IWGG, 0)
                       : ZRE_STEPVALUE(z->IZRE);
  r->BED = d->IZRE == 0 ? JGG_GETVALUE(d->QM, month, day, weekday, hour, d->IJGG, d->IWGG, 0)
                        : ZRE_STEPVALUE(d->IZRE) * d->ZREFACTOR;
  out.r = r;
  return true;
}

}  // namespace

bool URB_STEP(int32_t i, int32_t step_no, int32_t dtsec, int32_t month, int32_t day, int32_t weekday, int32_t hour,
              float inflow, float inflow2, int32_t npair, std::span<float> qqab, std::span<float> qtab,
              GroundwaterExchange& groundwater) {
  const URB_RECORD* r = urban_state().URBCONT.GET(i);
  if (r != nullptr && r->URBMODE == URB_MODE_LOSS)
    return URB_STEP_LOSS(i, step_no, dtsec, month, day, weekday, hour, inflow, inflow2, npair, qqab, qtab,
                         groundwater);
  return URB_STEP_SOURCESINK(i, step_no, dtsec, month, day, weekday, hour, inflow, inflow2, npair, qqab, qtab,
                             groundwater);
}

bool URB_STEP_SOURCESINK(int32_t i, int32_t step_no, int32_t dtsec, int32_t month, int32_t day, int32_t weekday,
                         int32_t hour, float inflow, float /*inflow2*/, int32_t npair, std::span<float> qqab,
                         std::span<float> qtab, GroundwaterExchange& /*groundwater*/) {
  StepStart b;
  if (!begin(i, month, day, weekday, hour, inflow, npair, qqab, qtab, b)) return false;
  URB_RECORD& r = *b.r;
  r.ZUS = b.F;
  r.BDG = r.BED / r.USESHARE;
  const float X = r.Q1ZU + r.ZUS;
  r.DEF = std::max(0.0f, r.BDG - X);
  const float R = store(r, step_no, dtsec, X);
  const float s = split(r, R);
  r.VER = R - s;
  r.Q1AB = R - r.VER;
  r.Q2AB = r.VER;
  qqab[0] = r.Q1AB;
  qqab[1] = r.VER;
  qtab[0] = s;
  qtab[1] = R - s;
  return true;
}

bool URB_STEP_LOSS(int32_t i, int32_t step_no, int32_t dtsec, int32_t month, int32_t day, int32_t weekday,
                   int32_t hour, float inflow, float /*inflow2*/, int32_t npair, std::span<float> qqab,
                   std::span<float> qtab, GroundwaterExchange& groundwater) {
  StepStart b;
  if (!begin(i, month, day, weekday, hour, inflow, npair, qqab, qtab, b)) return false;
  URB_RECORD& r = *b.r;
  const UDE_RECORD& d = *urban_state().UDECONT.GET(r.IUDE);
  const float L = std::min(0.99f, std::max(0.0f, 1.0f - b.F));
  r.ZUS = r.Q1ZU * b.F;
  r.BDG = r.BED / (1.0f - L) / r.USESHARE;
  const float D = r.BED / r.USESHARE;
  if (r.GWMODE == URB_GW_MAX) {
    const float W = JGG_GETVALUE(d.GWMAX, month, day, weekday, hour, d.IGWCYCLE, 0, 0);
    r.ZGW = groundwater.withdraw(r.IGRW, std::min(W, D));
  } else if (r.GWMODE == URB_GW_SHARE) {
    r.ZGW = groundwater.withdraw(r.IGRW, d.GWSHARE * D);
  }
  const float Y = r.ZUS + r.ZGW;
  r.DEF = std::max(0.0f, D - Y);
  const float Qx = Y * (1.0f - r.USESHARE);
  const float s = split(r, Qx);
  r.VER = Qx - s;
  const float X = Qx - r.VER;
  const float R = store(r, step_no, dtsec, X);
  r.Q1AB = R;
  r.Q2AB = r.VER;
  qqab[0] = R;
  qqab[1] = r.VER;
  qtab[0] = s;
  qtab[1] = Qx - s;
  groundwater.add_inflow(r.IGRW, r.Q2AB);
  return true;
}

bool URB_SPLIT_BY_THRESHOLD(int32_t j, float q1, float q2, float& s1, float& s2) {
  const USCHW_RECORD* t = urban_state().USCHWCONT.GET(j);
  if (t == nullptr) return false;
  s1 = limited(threshold_share(*t, q1), q1);
  s2 = limited(threshold_share(*t, q2), q2);
  return true;
}

bool URB_SPLIT_BY_SHARE(int32_t j, float q1, float q2, float& s1, float& s2) {
  const UPROZ_RECORD* p = urban_state().UPROZCONT.GET(j);
  if (p == nullptr) return false;
  s1 = limited(p->SHARE * q1, q1);
  s2 = limited(p->SHARE * q2, q2);
  return true;
}

bool URB_SPLIT_BY_CURVE(int32_t j, float q1, float q2, float& s1, float& s2) {
  UKNL_RECORD* k = urban_state().UKNLCONT.GET(j);
  if (k == nullptr) return false;
  s1 = limited(curve_share(*k, q1), q1);
  // Only the first share sets the flag.
  const bool flag = k->LKNLExpol;
  s2 = limited(curve_share(*k, q2), q2);
  k->LKNLExpol = flag;
  return true;
}

void URB_GRW_ADDQ2AB(int32_t i, GroundwaterExchange& groundwater) {
  if (const URB_RECORD* r = URB_GET(i)) groundwater.add_inflow(r->IGRW, r->Q2AB);
}

}  // namespace qx
