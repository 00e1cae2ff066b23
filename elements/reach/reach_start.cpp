// The reach's start state before every run: a steady reach at the start
// discharge, both halves of every pair alike.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/log_file.h"
#include "core/text_util.h"
#include "elements/reach/reach_pairs.h"
#include "elements/reach/reach_run.h"
#include "network/run_context.h"
#include "network/state_pairs.h"
#include "network/temperature_quality_ops.h"

namespace qx {

namespace {

// The first table row whose discharge s x QSAM exceeds q; row 2 for no
// flow, the extension row when none does.
template <typename Rec>
int32_t start_row(const Rec& t, float q, double s) {
  if (q <= 1e-6f) return 2;
  for (int32_t j = 1; j <= t.NROWS; ++j)
    if (s * t.QSAM(j, 1) > static_cast<double>(q)) return std::max(j, 2);
  return t.NROWS;
}

// Section volumes and level of a channel or curve at the steady discharge
// q, with s the square root of the slope (1 for a curve).
template <typename Rec>
void start_sections(Rec& t, float q, double s) {
  const int32_t J = start_row(t, q, s);
  const double a = t.VSAM(J - 1, 1) + (static_cast<double>(q) - s * t.QSAM(J - 1, 1)) / (s * t.MSAM(J, 1));
  float v = static_cast<float>(static_cast<double>(t.DX) * a);
  if (!(v >= 1e-6f)) v = 1e-6f;
  for (int32_t k = 1; k <= t.NSECT; ++k) t.UFKT[static_cast<size_t>(k - 1)] = {v, v};
  const float h = TRS_GETWSP(static_cast<double>(v) / static_cast<double>(t.DX), t.NROWS, t.VSAM.v[0], t.WSP);
  t.WSPAKT = {h, h};
  t.solver_tables = StorageTables::block(t.VSAM.v[0].data(), t.QSAM.v[0].data(), t.MSAM.v[0].data(),
                                         TRS_NROWS_MAX, 2);
  // The tables are checked anew for the sections' route, and their
  // interval terms formed anew, in every run.
  t.route = TrsRouteCheck{};
}

// The sum of the first n section values of column 0.
float section_sum(const std::array<TrsFloatPair, TRS_NSECT_MAX>& a, int32_t n) {
  float s = 0.0f;
  for (int32_t k = 0; k < n && k < TRS_NSECT_MAX; ++k) s += a[static_cast<size_t>(k)][0];
  return s;
}

}  // namespace

float TRS_GETWSP(double v, int32_t n, std::span<const double> VSAM, std::span<const float> WSP) {
  const int32_t rows = std::min<int32_t>(n, static_cast<int32_t>(std::min(VSAM.size(), WSP.size())));
  int32_t j = 1;
  while (j < rows && VSAM[static_cast<size_t>(j - 1)] <= v) ++j;
  if (j < 2) return 0.0f;
  const size_t lo = static_cast<size_t>(j - 2), hi = static_cast<size_t>(j - 1);
  return static_cast<float>(static_cast<double>(WSP[lo]) + (v - VSAM[lo]) / (VSAM[hi] - VSAM[lo]) *
                                                               static_cast<double>(WSP[hi] - WSP[lo]));
}

float TRS_GETWSP_FROM(double v, int32_t n, std::span<const double> VSAM, std::span<const float> WSP, int32_t& hint) {
  const int32_t rows = std::min<int32_t>(n, static_cast<int32_t>(std::min(VSAM.size(), WSP.size())));
  // The first row j (1-based, at most rows) whose volume is not at or below
  // v: on an ascending axis the test changes once along it, so the walk
  // from the hint ends where the search from the first row does.
  int32_t j = std::clamp(hint, 1, std::max(rows, 1));
  while (j > 1 && !(VSAM[static_cast<size_t>(j - 2)] <= v)) --j;
  while (j < rows && VSAM[static_cast<size_t>(j - 1)] <= v) ++j;
  hint = j;
  if (j < 2) return 0.0f;
  const size_t lo = static_cast<size_t>(j - 2), hi = static_cast<size_t>(j - 1);
  return static_cast<float>(static_cast<double>(WSP[lo]) + (v - VSAM[lo]) / (VSAM[hi] - VSAM[lo]) *
                                                               static_cast<double>(WSP[hi] - WSP[lo]));
}

bool TRS_START(int32_t i, float f) {
  ReachState& st = reach_state();
  if (st.NTRSREC != st.NTRS) return false;
  TRS_RECORD* r = TRS_GET(i);
  if (r == nullptr) return false;
  const RunContext& ctx = run_context();
  const float q0 = f * r->QREF;
  // Nothing of a run before survives the start.
  state_pairs_start<TrsPairs>(*r);
  r->Q1ZU = r->Q1AB = r->Q2AB = r->OBF = r->VEL = 0.0f;
  bool ok = false;
  switch (r->KIND) {
    case TRS_KIND_TFIK: {
      TFIK_RECORD* t = st.TFIKCONT.GET(r->KINDIDX);
      if (t == nullptr) break;
      // A steady outlet 1 carries what does not leave through outlet 2; the
      // buffer holds that water in transit, which is the reach's volume.
      const float q1 = (1.0f - t->SHARE2AB) * q0;
      for (int32_t k = 1; k <= t->NTRANS && static_cast<size_t>(k) < t->PTRTRANS.size(); ++k)
        t->PTRTRANS[static_cast<size_t>(k)] = q1;
      const float v = static_cast<float>(t->NTRANS) * q1 * static_cast<float>(ctx.dtsec);
      r->r4Vol = {v, v};
      r->r4Volg = {v, v};
      r->QCAP = 0.0f;
      ok = true;
      const QualityReachOps& q = temperature_quality_ops().quality_reach;
      if (ctx.quality_on && q.QUAL_ALLOC_REACTORS != nullptr) ok = q.QUAL_ALLOC_REACTORS(r->ELEMIDX, t->NTRANS);
      break;
    }
    case TRS_KIND_TROR: {
      TROR_RECORD* p = st.TRORCONT.GET(r->KINDIDX);
      if (p == nullptr) break;
      const float v = p->AREA * std::min(1.0f, q0 / p->QFULL) * p->DX;
      // A full pipe gives no more than its full-flow discharge: a start
      // above it would release water the pipe does not hold.
      const float qs = std::min(q0, p->QFULL);
      if (q0 > p->QFULL) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "Reach %.4s: the start discharge %.6g m3/s is above the full-flow discharge %.6g m3/s; "
                      "the pipe starts full at that discharge",
                      r->KENSYS.full().data(), static_cast<double>(q0), static_cast<double>(p->QFULL));
        LOG_WRITE(trim_right_blanks(text), LOG_KIND_WARNING());
      }
      for (int32_t k = 1; k <= p->NSECT; ++k) {
        p->UFKT[static_cast<size_t>(k - 1)] = {qs, qs};
        p->VOL[static_cast<size_t>(k - 1)] = {v, v};
      }
      const float sum = section_sum(p->VOL, p->NSECT);
      r->r4Vol = {sum / static_cast<float>(p->NSECT), sum / static_cast<float>(p->NSECT)};
      r->r4Volg = {sum, sum};
      ok = true;
      break;
    }
    case TRS_KIND_TGER: {
      TGER_RECORD* g = st.TGERCONT.GET(r->KINDIDX);
      if (g == nullptr) break;
      start_sections(*g, q0, std::sqrt(static_cast<double>(g->SLOPE)));
      const float sum = section_sum(g->UFKT, g->NSECT);
      r->r4Vol = {sum / static_cast<float>(g->NSECT), sum / static_cast<float>(g->NSECT)};
      r->r4Volg = {sum, sum};
      ok = true;
      break;
    }
    case TRS_KIND_TKNL: {
      TKNL_RECORD* c = st.TKNLCONT.GET(r->KINDIDX);
      if (c == nullptr) break;
      start_sections(*c, q0, 1.0);
      const float sum = section_sum(c->UFKT, c->NSECT);
      r->r4Vol = {sum / static_cast<float>(c->NSECT), sum / static_cast<float>(c->NSECT)};
      r->r4Volg = {sum, sum};
      ok = true;
      break;
    }
    default:
      break;
  }
  if (ctx.temperature_on) {
    const TemperatureReachOps& t = temperature_quality_ops().temperature_reach;
    r->TEMPLINK = t.TEMP_HASREACH != nullptr && t.TEMP_HASREACH(r->ELEMIDX);
    if (r->TEMPLINK && t.TEMP_TRS_START != nullptr) t.TEMP_TRS_START(r->ELEMIDX, 2, r->LENGTH, r->ZBASE);
  }
  return ok;
}

}  // namespace qx
