// The start of every run, the mixing of each element's inflow from the
// outflows of its feeders, and the outflow temperatures after the element's
// own step.
#include <algorithm>
#include <cmath>

#include "elements/temperature/temperature.h"
#include "model/cycles.h"
#include "model/system_series.h"

namespace qx {

namespace {

// Water density [kg/m3] and specific heat [J/(kg K)] at T [degC].
constexpr float RHO_0 = 1000.6878f, RHO_1 = 0.18272194f;
constexpr float CP_0 = 4213.2373f, CP_1 = 1.2579534f;
constexpr float LAPSE = 0.6f;      // [K/100 m]
constexpr float T_REACH_MIN = 0.1f;  // [degC] lowest reach outflow temperature
constexpr float MASS_MIN = 1e-6f;

float rho(float t) { return RHO_0 - RHO_1 * t; }
double rho(double t) { return static_cast<double>(RHO_0) - static_cast<double>(RHO_1) * t; }
double cp(double t) { return static_cast<double>(CP_0) - static_cast<double>(CP_1) * t; }

void ensure_links() {
  if (!temperature_state().links_ready) temp_resolve_links();
}

// The feeder outlets and the state slots of the systems of one object.
void resolve_object(TEMP_OBJECT& obj) {
  const TemperatureState& st = temperature_state();
  const int32_t n = obj.NSYS;
  for (int32_t i = 0; i < n; ++i) {
    TEMP_SYSTEM& s = obj.PTRSYS[static_cast<size_t>(i)];
    s.n_contributions = 0;
    for (const int32_t u : s.IZU) {
      if (u == 0) break;
      if (u < 1 || u > n) continue;
      const TEMP_SYSTEM& up = obj.PTRSYS[static_cast<size_t>(u - 1)];
      for (int32_t m = 0; m < 3; ++m) {
        if (up.IAB[static_cast<size_t>(m)] != i + 1 || s.n_contributions >= 24) continue;
        s.contributions[static_cast<size_t>(s.n_contributions++)] = {u - 1, m};
      }
    }
    std::array<TempKey, 5> keys{};
    const int32_t nk = temp_kind_keys(s.KSYS, keys);
    s.n_slots = 0;
    for (int32_t k = 0; k < nk; ++k) {
      const TempKey key = keys[static_cast<size_t>(k)];
      const int32_t slot = st.slot[static_cast<size_t>(key)];
      if (slot <= 0) continue;
      const float* value = nullptr;
      switch (key) {
        case K_T1Z: value = &s.TZU[0]; break;
        case K_T1A: value = &s.TAB[0][0]; break;
        case K_T2A: value = &s.TAB[0][1]; break;
        case K_T3A: value = &s.TAB[0][2]; break;
        case K_TVM: value = &s.TVOL[0]; break;
        default: break;
      }
      if (value != nullptr) s.slots[static_cast<size_t>(s.n_slots++)] = {slot - 1, value};
    }
    if (s.PTRTQAB) s.PTRTQAB->zre_slot = s.PTRTQAB->IZRE > 0 ? ZRE_FINDBYNUMBER(s.PTRTQAB->IZRE) : 0;
    if (s.PTRTTRS) s.PTRTTRS->zre_slot = s.PTRTTRS->IZRE > 0 ? ZRE_FINDBYNUMBER(s.PTRTTRS->IZRE) : 0;
  }
}

// The temperature of a relation at the step's date: the series' value
// corrected for the elevation, or the base value times its cycle factors.
template <typename Relation>
double relation_value(const Relation& r, int32_t month, int32_t day, int32_t weekday, int32_t hour) {
  if (r.IZRE == 0)
    return static_cast<double>(
        JGG_GETVALUE(static_cast<float>(r.R8TVAL), month, day, weekday, hour, r.IJGG, 0, r.ITGG));
  double v = static_cast<double>(ZRE_STEPVALUE(r.zre_slot));
  if (r.IZRE > 0) {
    // A series without a station elevation (none, or the missing value) is
    // taken as it is, as it is while the relation's own elevation is missing.
    const float h = ZRE_GETPARAM(r.zre_slot);
    if (std::fabs(h - (-777.0f)) > 1e-6f && h != TEMP_MISSING_ELEVATION && r.R4HOEHE != TEMP_MISSING_ELEVATION)
      v -= (static_cast<double>(r.R4HOEHE) - static_cast<double>(h)) / 100.0 * static_cast<double>(LAPSE);
  }
  return v;
}

// Given outflow temperature.
void outflow_given(TEMP_SYSTEM& s, int32_t dt, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                   float inflow, std::span<const float, 3> q, std::optional<float> volume) {
  TEMP_TQAB& r = *s.PTRTQAB;
  const double t = relation_value(r, month, day, weekday, hour);
  r.R8TAB = t;
  const float tf = static_cast<float>(t);
  float sum = 0.0f;
  for (size_t k = 0; k < 3; ++k) {
    s.QAB[0][k] = 0.0f;
    s.TAB[0][k] = tf;
    if (s.IAB[k] > 0) {
      s.QAB[0][k] = q[k];
      sum += q[k];
    }
  }
  s.VOL[0] = volume ? *volume : std::max(0.0f, (inflow - sum) * static_cast<float>(dt) + s.VOL[1]);
  s.T[0][0] = tf;
  s.LTABSET = true;
}

// Passage through a routing reach, in double precision.
void outflow_reach(TEMP_SYSTEM& s, int32_t dt, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                   float inflow, std::span<const float, 3> q, std::optional<float> volume) {
  const TEMP_TTRS& r = *s.PTRTTRS;
  const int32_t nab = std::clamp(r.NAB, 0, 3);
  s.QZU[0] = inflow;
  double sum = 0.0;
  for (int32_t k = 0; k < nab; ++k) {
    s.QAB[0][static_cast<size_t>(k)] = q[static_cast<size_t>(k)];
    sum += static_cast<double>(q[static_cast<size_t>(k)]);
  }
  const double tl = relation_value(r, month, day, weekday, hour);
  const double dtd = static_cast<double>(dt);
  s.VOL[0] = volume ? *volume
                    : static_cast<float>(std::max(0.0, (static_cast<double>(s.QZU[0]) - sum) * dtd +
                                                           static_cast<double>(s.VOL[1])));
  const double t_in = static_cast<double>(s.TZU[0]);
  const double t_old = static_cast<double>(s.T[1][0]);
  const double m_in = static_cast<double>(static_cast<float>(dt) * s.QZU[0]) * rho(t_in);
  const double m_v = static_cast<double>(s.VOL[0]) * rho(t_old);
  const double t_mix = m_v + m_in > static_cast<double>(MASS_MIN) ? (t_old * m_v + t_in * m_in) / (m_v + m_in)
                                                                   : (t_old + t_in) / 2.0;
  double travel = dtd;
  if (r.R8VEL > 1e-6) travel = std::min(dtd, static_cast<double>(std::llround(r.R8LEN / r.R8VEL)));
  const double heat = r.R8ALPHA * r.R8AREA * (tl - t_mix) * travel;
  const double capacity = cp(t_mix) * m_v;
  const double warming = capacity >= 1e-6 ? heat / capacity : 0.0;
  const float t_new = static_cast<float>(std::max(static_cast<double>(T_REACH_MIN), t_mix + warming));
  s.T[0][0] = t_new;
  for (int32_t k = 0; k < nab; ++k) s.TAB[0][static_cast<size_t>(k)] = t_new;
  s.LTABSET = true;
}

// The inflow mixed with the stored water, in single precision; every outlet
// that feeds another element takes the mixed temperature.
void outflow_mixed(TEMP_SYSTEM& s, int32_t dt, float inflow, std::span<const float, 3> q,
                   std::optional<float> volume) {
  float sum = 0.0f;
  for (size_t k = 0; k < 3; ++k) {
    s.QAB[0][k] = q[k];
    s.TAB[0][k] = s.TAB[1][k];
    if (s.IAB[k] > 0) sum += q[k];
  }
  s.VOL[0] = volume ? *volume : std::max(0.0f, (inflow - sum) * static_cast<float>(dt) + s.VOL[1]);
  const float t_old = s.T[1][0], t_in = s.TZU[0];
  const float m_v = rho(t_old) * s.VOL[0];
  const float m_in = (static_cast<float>(dt) * inflow) * rho(t_in);
  const float t_mix = m_v + m_in > MASS_MIN ? (t_old * m_v + t_in * m_in) / (m_v + m_in) : (t_old + t_in) / 2.0f;
  s.T[0][0] = t_mix;
  s.TVOL[0] = t_mix;
  for (size_t k = 0; k < 3; ++k)
    if (s.IAB[k] > 0) s.TAB[0][k] = t_mix;
}

}  // namespace

void temp_resolve_links() {
  TemperatureState& st = temperature_state();
  for (int32_t i = 1; i <= static_cast<int32_t>(st.TEMPCONT.size()); ++i)
    if (TEMP_OBJECT* obj = TEMP_GETOBJ(i)) resolve_object(*obj);
  st.links_ready = true;
}

bool TEMP_START() {
  TemperatureState& st = temperature_state();
  // The links and series slots belong to the run: resolved at its start.
  temp_resolve_links();
  if (!st.on) return true;
  TEMP_OBJECT* obj = TEMP_GETOBJ(1);
  if (obj == nullptr) return true;
  const float t = static_cast<float>(st.STARTTEMP);
  for (int32_t i = 0; i < obj->NSYS; ++i) {
    TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(i)];
    for (size_t j = 0; j < 2; ++j) {
      s.TVOL[j] = t;
      s.TZU[j] = t;
      s.TAB[j].fill(t);
      s.T[j].fill(t);
      // Nothing of the run before enters this one.
      s.QZU[j] = 0.0f;
      s.QAB[j].fill(0.0f);
      s.VOL[j] = 0.0f;
    }
    s.LTABSET = false;
  }
  return true;
}

void TEMP_STEP(int32_t system, int32_t dt, float inflow) {
  TemperatureState& st = temperature_state();
  ensure_links();
  for (int32_t o = 1; o <= st.count; ++o) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(o);
    if (obj == nullptr || system < 1 || system > obj->NSYS) continue;
    TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(system - 1)];
    s.LTABSET = false;
    s.QZU[0] = inflow;
    const int32_t n = s.n_contributions;
    float sm = 0.0f, smt = 0.0f, stt = 0.0f;
    for (int32_t c = 0; c < n; ++c) {
      const TempContribution& from = s.contributions[static_cast<size_t>(c)];
      const TEMP_SYSTEM& u = obj->PTRSYS[static_cast<size_t>(from.system)];
      const size_t m = static_cast<size_t>(from.outlet);
      const double t = static_cast<double>(u.TAB[0][m]);
      const double mass = static_cast<double>(static_cast<float>(dt) * u.QAB[0][m]) * rho(t);
      st.R8T[static_cast<size_t>(c)] = t;
      st.R8M[static_cast<size_t>(c)] = mass;
      const float mf = static_cast<float>(mass), tf = static_cast<float>(t);
      sm += mf;
      smt += mf * tf;
      stt += tf;
    }
    if (sm > MASS_MIN) {
      s.TZU[0] = smt / sm;
    } else if (n >= 1) {
      s.TZU[0] = stt / static_cast<float>(n);
    } else {
      s.TZU[0] = s.TZU[1];
    }
  }
}

void TEMP_STEP_OUTFLOW(int32_t system, int32_t dt, int32_t month, int32_t day, int32_t weekday, int32_t hour,
                       float inflow, std::span<const float, 3> outflows, std::optional<float> volume) {
  TemperatureState& st = temperature_state();
  ensure_links();
  for (int32_t o = 1; o <= st.count; ++o) {
    TEMP_OBJECT* obj = TEMP_GETOBJ(o);
    if (obj == nullptr || system < 1 || system > obj->NSYS) continue;
    TEMP_SYSTEM& s = obj->PTRSYS[static_cast<size_t>(system - 1)];
    if (s.ITYP == 1 && s.PTRTQAB) {
      outflow_given(s, dt, month, day, weekday, hour, inflow, outflows, volume);
    } else if (s.ITYP == 2 && s.PTRTTRS) {
      outflow_reach(s, dt, month, day, weekday, hour, inflow, outflows, volume);
    }
    if (!s.LTABSET) outflow_mixed(s, dt, inflow, outflows, volume);
  }
}

}  // namespace qx
