// The inflow mixing, the completely mixed reactor of an element's stored
// water and the split of its loads to the outlets; the start masses.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "elements/quality/quality.h"
#include "elements/quality/quality_internal.h"

namespace qx {

namespace {

// The end of a reactor step: the outflow loads of the concentration and
// the stored mass that remains. Where the loads would carry off more mass
// than there is (an estimate a little above the fixed point, or water that
// leaves an element without volume faster than it came in), they and the
// concentration are scaled down so that exactly the mass there is leaves:
// no substance is created.
void reactor_tail(int32_t dt, int32_t n, std::span<const float> q, float m_old, float m_in, float& c_new,
                  float& f_new, std::array<float, 3>& loads) {
  const float fdt = static_cast<float>(dt);
  loads = {0.0f, 0.0f, 0.0f};
  if (dt <= 0) {  // no time passes: nothing moves
    f_new = 0.0f;
    return;
  }
  float m_gone = 0.0f;
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    loads[k] = (1000.0f * fdt * q[k]) * c_new / 1.0e6f / fdt;
    m_gone += fdt * loads[k];
  }
  const float m_have = m_old + m_in;
  if (m_gone > m_have && m_gone > 0.0f) {
    const float f = std::max(0.0f, m_have) / m_gone;
    for (int32_t i = 0; i < n; ++i) loads[static_cast<size_t>(i)] *= f;
    c_new *= f;
    f_new = 0.0f;
    return;
  }
  f_new = std::max(0.0f, m_have - m_gone) / fdt;
}

}  // namespace

int32_t QUAL_MIXREACTOR(int32_t dt, float q_in, int32_t n, std::span<const float> q, float v, float f_old,
                        float c_old, float f_in, float& f_new, float& c_new, std::array<float, 3>& loads) {
  n = std::clamp(n, 0, std::min<int32_t>(3, static_cast<int32_t>(q.size())));
  const float fdt = static_cast<float>(dt);
  float qsum = 0.0f;
  for (int32_t i = 0; i < n; ++i) qsum += std::fabs(q[static_cast<size_t>(i)]);
  const float w_out = 1000.0f * qsum * fdt;  // [l] water leaving in the step
  const float w = 1000.0f * v;               // [l] water held
  const float w_in = 1000.0f * fdt * q_in;   // [l] water coming in
  const float m_old = fdt * f_old;           // [kg]
  const float m_in = fdt * f_in;             // [kg]
  double c = 0.0;
  if (w > QUAL_TINY) {
    const double tol = std::clamp(static_cast<double>(c_old) / 1000.0, 1e-8, 0.1);
    double c_est = c_old, c_mid = c_old;
    const float m_sum = m_old + m_in;
    const double w_half = static_cast<double>(w_out) / 2.0;
    for (int32_t it = 0; it < 101; ++it) {
      c_mid = (c_est + c_mid) / 2.0;
      const double m_out = c_mid * static_cast<double>(w_out) / 1.0e6;
      c_est = std::max(0.0, 1.0e6 * (static_cast<double>(m_sum) - m_out / 2.0) / (w_half + static_cast<double>(w)));
      if (std::fabs(c_mid - c_est) < tol) break;
    }
    c = c_est;
  } else if (w_in > QUAL_TINY) {
    c = 1.0e6 * static_cast<double>(m_in) / static_cast<double>(w_in);
  }
  c_new = static_cast<float>(c);
  reactor_tail(dt, n, q, m_old, m_in, c_new, f_new, loads);
  return 1;
}

int32_t QUAL_MIXREACTOR_DIRECT(int32_t dt, float q_in, int32_t n, std::span<const float> q, float v, float f_old,
                               float f_in, float& f_new, float& c_new, std::array<float, 3>& loads) {
  n = std::clamp(n, 0, std::min<int32_t>(3, static_cast<int32_t>(q.size())));
  const float fdt = static_cast<float>(dt);
  float qsum = 0.0f;
  for (int32_t i = 0; i < n; ++i) qsum += std::fabs(q[static_cast<size_t>(i)]);
  const float w_out = 1000.0f * qsum * fdt;
  const float w = 1000.0f * v;
  const float w_in = 1000.0f * fdt * q_in;
  const float m_old = fdt * f_old;
  const float m_in = fdt * f_in;
  double c = 0.0;
  if (w + w_out > QUAL_TINY) {
    c = 1.0e6 * (static_cast<double>(m_old) + static_cast<double>(m_in)) /
        (static_cast<double>(w) + static_cast<double>(w_out));
  } else if (w_in > QUAL_TINY) {
    c = 1.0e6 * static_cast<double>(m_in) / static_cast<double>(w_in);
  }
  c_new = static_cast<float>(c);
  reactor_tail(dt, n, q, m_old, m_in, c_new, f_new, loads);
  return 1;
}

void QUAL_MIXINFLOW(int32_t e, int32_t dt, float q_in) {
  QualityState& st = quality_state();
  if (st.n_active <= 0 || e < 1 || e > st.nsys) return;
  if (!st.links_ready && !qual_links_build()) return;
  const size_t na = static_cast<size_t>(st.n_active);
  QUAL_ELEM_RECORD* rec = st.records.data() + static_cast<size_t>(e - 1) * na;
  const QualLink* first = st.links.data() + st.link_first[static_cast<size_t>(e - 1)];
  const QualLink* last = st.links.data() + st.link_first[static_cast<size_t>(e)];
  const float w_in = 1000.0f * static_cast<float>(dt) * q_in;
  // The pass takes the elements in order: the next one's records are asked
  // for while this one and its kind's step are computed.
  if (e < st.nsys) qual_prefetch_step_lines(rec + na, na);
  for (size_t a = 0; a < na; ++a) {
    QUAL_ELEM_RECORD& r = rec[a];
    r.LQUALSET = false;
    r.QZU[0] = q_in;
    if (first == last) continue;  // no upstream outlet leads here: the inflow keeps its quality
    float load = 0.0f;
    for (const QualLink* l = first; l != last; ++l) {
      const QUAL_ELEM_RECORD& u = st.records[l->up_base + a];
      if (qual_mode_fra(u)) load += u.FAB[l->outlet][0];
    }
    r.FZU[0] = load;
    r.CZU[0] = w_in <= QUAL_TINY ? 0.0f : 1.0e6f * static_cast<float>(dt) * load / w_in;
  }
}

void QUAL_CALCOUTPUT_ELEM(int32_t e, int32_t dt, float q_in, std::span<const float, 3> q,
                          std::optional<float> volume) {
  QualityState& st = quality_state();
  if (st.n_active <= 0 || e < 1 || e > st.nsys) return;
  const size_t na = static_cast<size_t>(st.n_active);
  QUAL_ELEM_RECORD* rec = st.records.data() + static_cast<size_t>(e - 1) * na;
  // Every outlet takes part under its own number, connected or not: water
  // that leaves by an outlet leading nowhere takes its substance with it.
  const float qsum = q[0] + q[1] + q[2];
  const float fdt = static_cast<float>(dt);
  // The outlet loads of a reactor that stays empty: its concentration 0
  // carried off by each outlet's water, made once for all substances.
  std::array<float, 3> empty_loads{};
  bool empty_made = false;
  for (size_t a = 0; a < na; ++a) {
    QUAL_ELEM_RECORD& r = rec[a];
    if (r.LQUALSET) continue;
    for (size_t j = 0; j < 3; ++j) {
      r.QAB[j][0] = q[j];
      r.CAB[j][0] = 0.0f;
      r.FAB[j][0] = 0.0f;
    }
    const float v = volume ? *volume : std::max(0.0f, (q_in - qsum) * static_cast<float>(dt) + r.VOL[1]);
    r.VOL[0] = v;
    if (dt > 0 && qual_is_plus_zero(r.FREAC[0][1]) && qual_is_plus_zero(r.CREAC[0][1]) &&
        qual_is_plus_zero(r.FZU[0])) {
      // Nothing held and nothing coming in: the reactor ends the step empty
      // at concentration 0, which is what its mixing gives for these values.
      if (!empty_made) {
        for (size_t j = 0; j < 3; ++j) empty_loads[j] = (1000.0f * fdt * q[j]) * 0.0f / 1.0e6f / fdt;
        empty_made = true;
      }
      r.FVOL[0] = r.FREAC[0][0] = 0.0f;
      r.CVOL[0] = r.CREAC[0][0] = 0.0f;
      for (size_t j = 0; j < 3; ++j) r.FAB[j][0] = empty_loads[j];
      continue;
    }
    float f_new = 0.0f, c_new = 0.0f;
    std::array<float, 3> loads{};
    QUAL_MIXREACTOR(dt, q_in, 3, q, v, r.FREAC[0][1], r.CREAC[0][1], r.FZU[0], f_new, c_new, loads);
    r.FVOL[0] = r.FREAC[0][0] = f_new;
    r.CVOL[0] = r.CREAC[0][0] = c_new;
    for (size_t j = 0; j < 3; ++j) {
      r.FAB[j][0] = loads[j];
      r.CAB[j][0] = c_new;
    }
  }
}

bool QUAL_SETSTARTVOL(int32_t e, int32_t m, std::span<const QualCode> codes, std::span<const float> values) {
  QualityState& st = quality_state();
  if (st.count != st.n) return false;
  m = std::clamp(m, 0, static_cast<int32_t>(std::min(codes.size(), values.size())));
  for (int32_t i = 0; i < m; ++i) {
    const size_t k = static_cast<size_t>(i);
    for (int32_t s = 1; s <= st.count; ++s) {
      if (QUALPAR_GETKNG(s).full() != codes[k].full()) continue;
      QUAL_ELEM_RECORD* r = QUAL_GETREC(s, e);
      if (r == nullptr) continue;
      r->NREAC_COMMIT = QUAL_NREAC_MAX;
      r->FVOL = {values[k], values[k]};
      for (QualPair& f : r->FREAC) f = {values[k], values[k]};
    }
  }
  return true;
}

}  // namespace qx
