// The channel's step: a Kalinin-Miljukov cascade over the channel's level
// tables, with the discharge on the effective slope towards the reach
// below it.
#include <algorithm>
#include <cmath>

#include "core/missing_values.h"
#include "elements/reach/reach_cascade.h"
#include "elements/reach/reach_run.h"
#include "model/table_interpolation.h"
#include "network/run_context.h"
#include "network/temperature_quality_ops.h"

namespace qx {

namespace {

constexpr float TRS_NO_LEVEL = -9999.999f;

// Each value by the same single-precision operations in the same order as
// the table interpolation takes for its table alone.
inline TrsWidthArea width_area_at(int32_t n, std::span<const float> width, std::span<const float> area,
                                  std::span<const float> level, float x) {
  const int64_t size = std::min<int64_t>(
      {static_cast<int64_t>(width.size()), static_cast<int64_t>(area.size()), static_cast<int64_t>(level.size())});
  // Tables of unequal lengths are bounded each by its own: leave them to the
  // general interpolation.
  if (static_cast<int64_t>(width.size()) != static_cast<int64_t>(area.size()) || size < 2 || n < 2)
    return {TAB_INTERPOL_R4(n, width, level, x), TAB_INTERPOL_R4(n, area, level, x)};
  const int64_t last = std::min<int64_t>(n, size) - 1;
  const auto at = [&](std::span<const float> y, int64_t lo, int64_t hi, float w, float d, bool dy_first) {
    const float dy = y[static_cast<size_t>(hi)] - y[static_cast<size_t>(lo)];
    return dy_first ? dy / w * d : dy * d / w;
  };
  if (x < level[0]) {
    const float w = level[1] - level[0];
    const float d = x - level[0];
    float b = w == 0.0f ? width[0] : at(width, 0, 1, w, d, true) + width[0];
    float a = w == 0.0f ? area[0] : at(area, 0, 1, w, d, true) + area[0];
    if (b < static_cast<float>(TOL_REAL)) b = 0.0f;
    if (a < static_cast<float>(TOL_REAL)) a = 0.0f;
    return {b, a};
  }
  if (!(x >= level[static_cast<size_t>(last)])) {
    for (int64_t k = 1; k <= last; ++k) {
      const size_t u = static_cast<size_t>(k), l = u - 1;
      if (level[u] > x) {
        const float w = level[u] - level[l];
        const float d = x - level[l];
        return {at(width, k - 1, k, w, d, false) + width[l], at(area, k - 1, k, w, d, false) + area[l]};
      }
    }
  }
  const size_t u = static_cast<size_t>(last), l = u - 1;
  const float w = level[u] - level[l];
  if (w == 0.0f) return {width[u], area[u]};
  const float d = x - level[u];
  return {at(width, last - 1, last, w, d, true) + width[u], at(area, last - 1, last, w, d, true) + area[u]};
}

}  // namespace

TrsWidthArea TRS_WIDTH_AREA(int32_t n, std::span<const float> width, std::span<const float> area,
                            std::span<const float> level, float x) {
  return width_area_at(n, width, area, level, x);
}

float TRS_EFFSLOPE(const TRS_RECORD& r, float slope, float own_first, float own_later, int32_t pass,
                   std::span<const int32_t> downstream) {
  float best = TRS_NO_LEVEL;
  float ld = 0.0f;
  for (const int32_t d : downstream) {
    const TRS_RECORD* o = TRS_GET(d);
    if (o == nullptr) continue;
    const float level = TRS_GETBASELEVEL(d);
    if (level > best) {
      best = level;
      ld = o->LENGTH;
    }
  }
  if (!(best > -9999.0f)) return slope;
  // Both levels above the same datum: each reach's base level with its own.
  const float own = r.ZBASE + (pass < 2 ? own_first : own_later);
  if (best < own) return (own - best) / ((r.LENGTH + ld) * 0.5f);
  return 0.001f;
}

bool TRS_STEP_TGER(TRS_RECORD& r, TGER_RECORD& g, const TrsStepInput& in, std::array<float, 2>& outflows,
                   std::array<float, 2>& copy, int32_t& status) {
  ReachState& st = reach_state();
  const float slope = TRS_EFFSLOPE(r, g.SLOPE, g.WSP[0], g.WSPAKT[0], in.pass, in.downstream);
  g.WSPAKT[0] = 0.0f;
  TrsCascadeResult res;
  status = trs_cascade(r, g, in, std::sqrt(static_cast<double>(slope)), std::sqrt(static_cast<double>(g.SLOPE)),
                       res);
  if (status != 0) return false;
  const size_t n = static_cast<size_t>(g.NROWS);
  const std::span<const float> wsp(g.WSP.data(), n);
  // Tables that fit the sections' route ascend: their level is sought from
  // the last step's rows.
  const double v_per_m = res.last_volume / static_cast<double>(g.DX);
  const float h = g.route.fits ? TRS_GETWSP_FROM(v_per_m, g.NROWS, g.VSAM.v[0], g.WSP, g.route.level_hint)
                               : TRS_GETWSP(v_per_m, g.NROWS, g.VSAM.v[0], g.WSP);
  g.WSPAKT[0] = h;
  const TrsWidthArea at_h = width_area_at(g.NROWS, std::span<const float>(g.BREITE.data(), n),
                                                   std::span<const float>(g.AQUER.data(), n), wsp, h);
  r.OBF = at_h.width * r.LENGTH;
  // The share of the loss: half below the second level, else the width
  // there over the width at h.
  float share = 0.5f;
  if (!(g.WSP[1] > h)) {
    // The width at the second level depends on the tables alone: kept
    // until the tables are checked anew.
    if (!g.route.width2_kept) {
      g.route.width2 = TAB_INTERPOL_R4(g.NROWS, std::span<const float>(g.BREITE.data(), n), wsp, g.WSP[1]);
      g.route.width2_kept = true;
    }
    const float S2 = g.route.width2 * r.LENGTH;
    share = S2 / r.OBF;
  }
  const float A = at_h.area;
  r.VEL = A > 1e-6f ? res.q1 / A : 0.0f;
  r.r4Vol[0] = static_cast<float>(res.total / static_cast<double>(g.NSECT));
  r.r4Volg[0] = static_cast<float>(res.total);
  outflows[0] = res.q1;
  outflows[1] = res.q2 * share;
  copy = outflows;
  if (run_context().quality_on) {
    const QualityReachOps& q = temperature_quality_ops().quality_reach;
    if (q.QUAL_WEL_REACTORKASKADE != nullptr &&
        q.QUAL_WEL_REACTORKASKADE(r.ELEMIDX, in.dt, in.inflow, g.NSECT, 1, st.R4QAB, st.R4VOLIN) < 0)
      return false;
  }
  return true;
}

}  // namespace qx
