#include "runs/waves/discharge_waves.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <new>

#include "runs/waves/wave_components.h"
#include "runs/waves/wave_state.h"

namespace qx {

namespace {

WaveState g_waves;

// Whether the type takes the form count; a time to peak below one step has
// no rising limb.
bool wave_accepted(int32_t type, int32_t nform, int32_t NTP) {
  if (NTP < 1) return false;
  switch (type) {
    case 0:
      return nform >= 1;
    case 1:
      return nform == 4 || nform == 5;
    case 3:
      return nform >= 5 && nform <= 7;
    default:
      return false;
  }
}

// A real truncated (or already rounded) to a whole number of steps, held
// within the 32-bit range; not-a-number counts 0.
int64_t whole_steps(float v) {
  if (std::isnan(v)) return 0;
  constexpr float lo = -2147483648.0f, hi = 2147483520.0f;
  return static_cast<int64_t>(std::clamp(std::trunc(v), lo, hi));
}

// The gamma shape base + (peak − base)·x^a·e^(a(1 − x)). Where the power or
// the exponential leaves the single-precision range the product x^a·e^(a(1−x))
// (at most 1, and 0 in the limit on either side of the peak) has no value:
// the wave is at its base there.
float gamma_shape(float base, float peak, float x, float a) {
  const float f = (peak - base) * std::pow(x, a) * std::exp(a * (1.0f - x));
  return std::isfinite(f) ? base + f : base;
}

// Origin t0 [d] of the recession, so that the curve continues from the peak.
float recession_origin(float QMAX, float QS, float B, float C) {
  const float QMp = QMAX - QS > 0.0f ? QMAX - 0.001f : QMAX;
  const float e = 2.0f * QS / QMp - 1.0f;
  if (e <= 1e-6f) return 0.0f;
  float z = 2.0f / std::log(e);
  if (z - B < 1e-6f) z = z + 0.001f;
  if (B > z) z = B + 0.001f;
  return C / (z - B);
}

// The recession curve at t [d]: QS·(1 − tanh(EXPN·u)), u = t/(B·t + C), at
// most QMAX. Where a power leaves the single-precision range the ratio
// takes its limit ±1.
float recession_value(const WaveShape& s, float t) {
  const float den = std::max(1e-6f, s.B * t + s.C);
  const float u = t / den;
  const float E = std::pow(std::exp(u), s.EXPN);
  const float H = std::pow(std::exp(-u), s.EXPN);
  double r;
  if (std::isinf(E))
    r = 1.0;
  else if (std::isinf(H))
    r = -1.0;
  else
    r = (static_cast<double>(E) - static_cast<double>(H)) / (static_cast<double>(E) + static_cast<double>(H));
  const float v = static_cast<float>(static_cast<double>(s.QS) * (1.0 - r));
  return std::min(s.QMAX, v);
}

// Time [d] on the recession curve k steps after its start.
float recession_time(const WaveShape& s, int64_t k) {
  return static_cast<float>(static_cast<double>(k) * static_cast<double>(s.step_minutes)) / 1440.0f + s.t0;
}

WaveShape make_shape(int32_t type, int32_t step_minutes, float QB, float QMAX, int32_t NTP, int32_t nform,
                     std::span<const float, 7> PAR) {
  WaveShape s;
  s.type = type;
  s.nform = nform;
  s.NTP = NTP;
  s.step_minutes = step_minutes;
  s.QB = QB;
  s.QBp = std::max(0.0f, QB);
  s.QMAX = QMAX;
  s.a = PAR[0];
  if (type == 1 || type == 3) {
    s.QS = PAR[1];
    s.B = PAR[2];
    s.EXPN = PAR[3];
    s.C = (type == 1 && nform == 5) || (type == 3 && nform >= 6) ? PAR[4] : 1.0f;
    s.t0 = recession_origin(QMAX, s.QS, s.B, s.C);
  }
  if (type == 3) s.NPL = whole_steps(PAR[5] / static_cast<float>(step_minutes));
  if (type == 3 && nform == 7) s.J = whole_steps(std::round(PAR[6]));
  return s;
}

// The value of an accepted wave at position i ≥ 1. The same formula holds
// at every position, however many are computed; a shifted wave takes the
// unshifted wave's value at i − J, the base flow before it.
float wave_value(const WaveShape& s, int64_t i) {
  if (s.type == 3 && s.nform == 7) {
    i -= s.J;
    if (i < 1) return s.QB;
  }
  const float x = static_cast<float>(i) / static_cast<float>(s.NTP);
  if (s.type == 0 || x <= 1.0f) return gamma_shape(s.QBp, s.QMAX, x, s.a);
  if (s.type == 1) return recession_value(s, recession_time(s, i - s.NTP));
  if (i <= s.NTP + s.NPL) return s.QMAX;
  return recession_value(s, recession_time(s, i - s.NTP - s.NPL));
}

WaveKey make_key(int32_t type, int32_t step_minutes, float QB, float QMAX, int32_t NTP, int32_t nform,
                 std::span<const float, 7> PAR) {
  WaveKey k;
  k.type = type;
  k.nform = nform;
  k.step_minutes = step_minutes;
  k.NTP = NTP;
  k.QB = std::bit_cast<uint32_t>(QB);
  k.QMAX = std::bit_cast<uint32_t>(QMAX);
  for (size_t j = 0; j < 7; ++j) k.PAR[j] = std::bit_cast<uint32_t>(PAR[j]);
  return k;
}

}  // namespace

WaveState& wave_state() { return g_waves; }

void waves_reset() {
  WaveState& st = g_waves;
  st.QWELLE.fill(0.0f);
  st.NQWELLE = 0;
  st.shape_valid = false;
  st.key = WaveKey{};
  st.shape = WaveShape{};
  st.wave.fill(0.0f);
  st.wave_count = 0;
  st.routed_valid = false;
  st.routed_length = 0;
  st.R4QURBUFKT = {};
  st.R4QOBSCHNELLUFKT = {};
  st.R4QOBLANGUFKT = {};
  st.R4QINTUFKT = {};
  st.R4QBASUFKT = {};
  st.settings = WaveComponentSettings{};
  st.separation_set = st.shares_set = st.factors_set = st.storage_set = false;
  st.M_R4QAUFTLG = {};
}

int32_t qwelle_length() { return g_waves.NQWELLE; }

bool QWELLE_CALC_N(int32_t type, bool routed, int32_t step_minutes, float QB, float QMAX, int32_t NTP,
                   int32_t nform, std::span<const float, 7> PAR, int32_t N, std::span<float> QWELLE) {
  if (!wave_accepted(type, nform, NTP) || N < 1 || QWELLE.size() < static_cast<size_t>(N)) return false;
  const WaveShape s = make_shape(type, step_minutes, QB, QMAX, NTP, nform, PAR);
  for (int32_t i = 1; i <= N; ++i) QWELLE[static_cast<size_t>(i - 1)] = wave_value(s, i);
  if (routed && type == 1) {
    // The routing reads the whole wave before it writes: it may route in place.
    int32_t position = 0;
    QWELLE_COMPONENTS(step_minutes, N, NTP, QMAX, QWELLE.first(static_cast<size_t>(N)), position,
                      QWELLE.first(static_cast<size_t>(N)));
  }
  return true;
}

float QWELLE_CALC(int32_t type, bool routed, int32_t step_minutes, int32_t N, float QB, float QMAX, int32_t NTP,
                  int32_t nform, std::span<const float, 7> PAR) {
  if (!wave_accepted(type, nform, NTP) || N < 1) return 0.0f;
  WaveState& st = g_waves;
  const int32_t L = static_cast<int32_t>(
      std::min<int64_t>(QWELLE_MAX, std::max<int64_t>(N, 4 * static_cast<int64_t>(NTP))));
  const int32_t p = std::min(N, QWELLE_MAX);
  st.NQWELLE = L;
  const WaveKey key = make_key(type, step_minutes, QB, QMAX, NTP, nform, PAR);
  if (!st.shape_valid || !(st.key == key)) {
    st.key = key;
    st.shape = make_shape(type, step_minutes, QB, QMAX, NTP, nform, PAR);
    st.shape_valid = true;
    st.wave_count = 0;
    st.routed_valid = false;
  }
  if (!(routed && type == 1)) return wave_value(st.shape, p);
  if (st.routed_valid && st.routed_length == L) return st.QWELLE[static_cast<size_t>(p - 1)];
  // The split table takes the longest wave once, so that no later call
  // allocates.
  if (st.M_R4QAUFTLG.capacity() < static_cast<size_t>(QWELLE_MAX)) {
    try {
      st.M_R4QAUFTLG.reserve(static_cast<size_t>(QWELLE_MAX));
    } catch (const std::bad_alloc&) {
    }
  }
  for (int32_t i = st.wave_count + 1; i <= L; ++i) st.wave[static_cast<size_t>(i - 1)] = wave_value(st.shape, i);
  st.wave_count = std::max(st.wave_count, L);
  int32_t position = 0;
  route_wave_components(step_minutes, L, NTP, QMAX, std::span<const float>(st.wave.data(), static_cast<size_t>(L)),
                        position, std::span<float>(st.QWELLE.data(), static_cast<size_t>(L)));
  st.routed_valid = true;
  st.routed_length = L;
  return st.QWELLE[static_cast<size_t>(p - 1)];
}

float QWELLE_VALUE(int32_t type, int32_t step_minutes, int32_t i, float QB, float QMAX, int32_t NTP, int32_t nform,
                   std::span<const float, 7> PAR) {
  if (i < 1 || NTP < 1) return 0.0f;
  const int32_t t = type == 1 ? 1 : 0;
  const WaveShape s = make_shape(t, step_minutes, QB, QMAX, NTP, nform, PAR);
  const float x = static_cast<float>(i) / static_cast<float>(NTP);
  if (t == 0 || x <= 1.0f) return gamma_shape(s.QBp, s.QMAX, x, s.a);
  if (nform != 4 && nform != 5) return 0.0f;
  return recession_value(s, recession_time(s, static_cast<int64_t>(i) - NTP));
}

float QWELLE_GAMMA2_VALUE(int32_t i, float QB, float QMAX, int32_t NTP, float a, float F) {
  if (i < 1 || NTP < 1) return 0.0f;
  const float x = static_cast<float>(i) / static_cast<float>(NTP);
  return gamma_shape(QB, QMAX, x, x > 1.0f ? a * std::max(0.0f, F) : a);
}

bool QWELLE_GAMMA2(float QB, float QMAX, int32_t NTP, float a, float F, int32_t N, std::span<float> QWELLE) {
  if (NTP < 1 || N < 1 || QWELLE.size() < static_cast<size_t>(N)) return false;
  for (int32_t i = 1; i <= N; ++i) QWELLE[static_cast<size_t>(i - 1)] = QWELLE_GAMMA2_VALUE(i, QB, QMAX, NTP, a, F);
  return true;
}

}  // namespace qx
