/*
 * Splits a wave into three components, spreads each component's volume over the rise and sums the
 * weighted outflows of five cascades into the routed wave. route_wave_components leads: it takes
 * the separation lines from the first and last value, lets QWELLE_SPLIT fill the split table and
 * the volumes, then steps the cascades through the wave. Settings, storages and split table live
 * in the one wave_state(), which QWELLE_CALC shares. A change of settings therefore clears
 * routed_valid, so that the kept wave is not returned for old settings.
 */
#include "runs/waves/wave_components.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "runs/waves/wave_state.h"

namespace qx {

namespace {

// Copies a wave that has no step after its peak and gives its first
// maximum's position: such a wave stays unrouted.
void copy_unrouted(int32_t N, std::span<const float> in, int32_t& position_of_max, std::span<float> out) {
  float qmax = -1e15f;
  for (int32_t i = 1; i <= N; ++i) {
    const float q = in[static_cast<size_t>(i - 1)];
    out[static_cast<size_t>(i - 1)] = q;
    // The strict comparison keeps the first of equal maxima: 3, 5, 5 gives position 2.
    if (q > qmax) {
      qmax = q;
      position_of_max = i;
    }
  }
}

// The split table made for N rows: kept when it has them, else made anew;
// false (and no table) when that fails.
bool split_table_rows(WaveState& st, int32_t N) {
  // Once QWELLE_CALC has reserved its 8640 rows, a resize up to that length does not allocate.
  // After a failure QWELLE_SPLIT still sums the volumes and only records no rows.
  if (st.M_R4QAUFTLG.size() == static_cast<size_t>(N)) return true;
  try {
    st.M_R4QAUFTLG.resize(static_cast<size_t>(N));
  } catch (const std::bad_alloc&) {
    st.M_R4QAUFTLG = {};
    return false;
  }
  return true;
}

}  // namespace

SeparationLines wave_separation_lines(int32_t NTP, float QMAX, float Q1, float QN) {
  const WaveComponentSettings& cs = wave_state().settings;
  const float ntp = static_cast<float>(NTP);
  SeparationLines l;
  l.Q1 = Q1;
  // Both slopes keep their 0 here, so the two lines lie flat at Q1.
  if (Q1 >= QMAX) {
    l.Bpk = l.Ipk = Q1;
    return l;
  }
  if (QN <= Q1) {
    l.Bpk = Q1;
  } else {
    // With the default settings, NTP = 10, Q1 = 9, QN = 10 and QMAX = 11 the addition is
    // 1.047·e^(−0.8) ≈ 0.47, so Bpk ≈ 10.47 and sB ≈ 0.147.
    l.Bpk = std::min(QMAX, QN + std::pow(ntp, cs.EXPB) * std::exp(cs.DECAY * (QMAX - QN)));
    l.sB = (l.Bpk - Q1) / ntp;
  }
  // Ipk may lie above QMAX (about 12.54 in the same example); QWELLE_SPLIT_STEP holds the line to
  // q.
  l.Ipk = l.Bpk + std::pow(ntp, cs.EXPI) * std::exp(cs.DECAY * (QMAX - l.Bpk));
  l.sI = (l.Ipk - Q1) / ntp;
  return l;
}

void QWELLE_SPLIT_STEP(int32_t i, float q, int32_t NTP, const SeparationLines& lines, float& B, float& I, float& S) {
  const float fi = static_cast<float>(i);
  float LB, LI;
  if (i <= NTP) {
    LB = fi * lines.sB + lines.Q1;
    LI = fi * lines.sI + lines.Q1;
  } else {
    LB = lines.sB >= 0.0f ? lines.Bpk : fi * lines.sB + lines.Q1;
    LI = lines.sI >= 0.0f ? lines.Ipk : fi * lines.sI + lines.Q1;
  }
  // The components fill from below: with LB = 10 and LI = 14, q = 20 gives B 10, I 4, S 6, and q =
  // 12 gives 10, 2, 0.
  B = std::min(LB, q);
  I = std::max(0.0f, std::min(LI, q) - B);
  S = std::max(0.0f, q - B - I);
  B = std::max(0.0f, B);
  const float sum = B + I + S;
  // A line below zero makes the sum too large once B is raised to 0: LB = −2, LI = 1, q = 5 gives
  // 0 + 3 + 4 = 7, which the factor 5/7 brings back to 5.
  if (sum > q) {
    const float f = q / sum;
    B = B * f;
    I = I * f;
    S = S * f;
  }
}

void QWELLE_SPLIT(int32_t step_minutes, int32_t N, int32_t NTP, std::span<const float> q, const SeparationLines& lines,
                  float& VB, float& VI, float& VS) {
  WaveState& st = wave_state();
  VB = VI = VS = 0.0f;
  const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(N, 0, static_cast<int64_t>(q.size())));
  const bool rows = n > 0 && split_table_rows(st, n);
  const float dt = static_cast<float>(step_minutes);
  for (int32_t i = 1; i <= n; ++i) {
    float B, I, S;
    QWELLE_SPLIT_STEP(i, q[static_cast<size_t>(i - 1)], NTP, lines, B, I, S);
    // The order S, I, B matches components 1 to 3 of QWELLE_COMPONENT_SERIES.
    if (rows) st.M_R4QAUFTLG[static_cast<size_t>(i - 1)] = {S, I, B};
    VB = VB + dt * B * 60.0f;
    VI = VI + dt * I * 60.0f;
    VS = VS + dt * S * 60.0f;
  }
}

namespace {

// A cascade's constants for a step: E = e^(−DT/K) and c = (K/DT)·(1 − E).
struct CascadeConstants {
  float E = 0.0f, c = 0.0f;
};

// For DT = 0.25 h and K = 0.5 h, E ≈ 0.607 and c ≈ 0.787.
CascadeConstants cascade_constants(float DT, float K) {
  CascadeConstants k;
  k.E = std::exp(-DT / K);
  k.c = K / DT * (1.0f - k.E);
  return k;
}

// One step of n storages: each storage's mean outflow over the step feeds
// the next; R4UF takes the outflows at the step's end.
float cascade_step(const CascadeConstants& k, float q, int32_t n, std::array<float, 5>& R4UF) {
  float out = 0.0f;
  for (int32_t j = 0; j < std::min(n, 5); ++j) {
    float& uf = R4UF[static_cast<size_t>(j)];
    // The mean needs the outflow at the step's start, so it is formed before uf is overwritten.
    // With those constants an empty storage fed 10 passes on about 2.13 and ends the step at about
    // 3.93.
    out = uf * k.c + (1.0f - k.c) * q;
    uf = std::max(1e-15f, uf * k.E) + (1.0f - k.E) * q;
    q = out;
  }
  return out;
}

}  // namespace

float QWELLE_CASCADE(float DT, float inflow, int32_t n, float K, std::array<float, 5>& R4UF) {
  return cascade_step(cascade_constants(DT, K), inflow, n, R4UF);
}

void route_wave_components(int32_t step_minutes, int32_t N, int32_t NTP, float QMAX, std::span<const float> in,
                           int32_t& position_of_max, std::span<float> out) {
  position_of_max = 0;
  if (N < 1 || in.size() < static_cast<size_t>(N) || out.size() < static_cast<size_t>(N)) return;
  if (N <= NTP || NTP < 1) {
    copy_unrouted(N, in, position_of_max, out);
    return;
  }
  WaveState& st = wave_state();
  const float DT = static_cast<float>(step_minutes) / 60.0f;
  // Emptied storages make the result independent of the wave routed before.
  st.R4QURBUFKT = {};
  st.R4QOBSCHNELLUFKT = {};
  st.R4QOBLANGUFKT = {};
  st.R4QINTUFKT = {};
  st.R4QBASUFKT = {};
  const float Q1 = in[0];
  // The last value shapes the lines, so the same wave cut at another length can route differently;
  // QWELLE_CALC therefore compares routed_length too.
  const float QN = in[static_cast<size_t>(N - 1)];
  const SeparationLines lines = wave_separation_lines(NTP, QMAX, Q1, QN);
  float VB, VI, VS;
  QWELLE_SPLIT(step_minutes, N, NTP, in, lines, VB, VI, VS);
  // Each component's volume spread over the steps of the rise.
  const float spread = static_cast<float>(step_minutes) * 60.0f * static_cast<float>(NTP);
  // A volume of 360000 m3 with 60-minute steps and NTP = 10 becomes 360000 / 36000 = 10 m3/s in
  // each step of the rise.
  const float Bm = VB / spread, Im = VI / spread, Sm = VS / spread;
  const WaveComponentSettings& cs = st.settings;
  // The constants of the five cascades are the same in every step.
  const CascadeConstants k1 = cascade_constants(DT, cs.K1), k2 = cascade_constants(DT, cs.K2),
                         k3 = cascade_constants(DT, cs.K3), k4 = cascade_constants(DT, cs.K4),
                         k5 = cascade_constants(DT, cs.K5);
  float qmax = -1e15f;
  for (int32_t i = 1; i <= N; ++i) {
    // After step NTP nothing flows in and the cascades only drain.
    const float B = i <= NTP ? Bm : 0.0f;
    const float I = i <= NTP ? Im : 0.0f;
    const float S = i <= NTP ? Sm : 0.0f;
    const float O1 = cascade_step(k1, S * cs.S1, 3, st.R4QURBUFKT);
    const float O2 = cascade_step(k2, S * cs.S2, 3, st.R4QOBSCHNELLUFKT);
    const float O3 = cascade_step(k3, S * cs.S3, 3, st.R4QOBLANGUFKT);
    const float OI = cascade_step(k4, I * cs.FI, 3, st.R4QINTUFKT);
    const float OB = cascade_step(k5, B * cs.FB, 3, st.R4QBASUFKT);
    const float surface = O1 * cs.F1 + O2 * cs.F2 + O3 * cs.F3;
    const float interflow = OI * cs.FINT;
    const float base = OB * cs.FBAS;
    const float q = surface + interflow + base;
    out[static_cast<size_t>(i - 1)] = q;
    if (q > qmax) {
      qmax = q;
      position_of_max = i;
    }
  }
}

void QWELLE_COMPONENTS(int32_t step_minutes, int32_t N, int32_t NTP, float QMAX, std::span<const float> R4QWELLEIN,
                       int32_t& position_of_max, std::span<float> R4QWELLEOUT) {
  // The split table is rewritten: the routed wave QWELLE_CALC keeps is
  // routed again at its next call.
  wave_state().routed_valid = false;
  route_wave_components(step_minutes, N, NTP, QMAX, R4QWELLEIN, position_of_max, R4QWELLEOUT);
}

// WaveKey does not contain the settings, so each setter has to clear routed_valid itself.
void QWELLE_SET_SEPARATION(float EXPB, float EXPI, float DECAY) {
  WaveState& st = wave_state();
  st.settings.EXPB = EXPB;
  st.settings.EXPI = EXPI;
  st.settings.DECAY = DECAY;
  st.separation_set = true;
  st.routed_valid = false;
}

void QWELLE_SET_SHARES(float S1, float S2, float S3, float FI, float FB) {
  WaveState& st = wave_state();
  st.settings.S1 = S1;
  st.settings.S2 = S2;
  st.settings.S3 = S3;
  st.settings.FI = FI;
  st.settings.FB = FB;
  st.shares_set = true;
  st.routed_valid = false;
}

void QWELLE_SET_FACTORS(float F1, float F2, float F3, float FINT, float FBAS) {
  WaveState& st = wave_state();
  st.settings.F1 = F1;
  st.settings.F2 = F2;
  st.settings.F3 = F3;
  st.settings.FINT = FINT;
  st.settings.FBAS = FBAS;
  st.factors_set = true;
  st.routed_valid = false;
}

void QWELLE_SET_STORAGE(float K1, float K2, float K3, float K4, float K5) {
  WaveState& st = wave_state();
  st.settings.K1 = K1;
  st.settings.K2 = K2;
  st.settings.K3 = K3;
  st.settings.K4 = K4;
  st.settings.K5 = K5;
  st.storage_set = true;
  st.routed_valid = false;
}

// The split table keeps the rows of the last split until a wave is routed again.
void QWELLE_RESET_SETTINGS() {
  WaveState& st = wave_state();
  st.settings = WaveComponentSettings{};
  st.separation_set = st.shares_set = st.factors_set = st.storage_set = false;
  st.routed_valid = false;
}

int32_t QWELLE_COMPONENT_SERIES(int32_t component, int32_t n, std::span<float> R4Q) {
  const auto& table = wave_state().M_R4QAUFTLG;
  if (n == 0) return static_cast<int32_t>(table.size());
  if (component < 1 || component > 3 || n < 0) return 0;
  const size_t rows = std::min({static_cast<size_t>(n), table.size(), R4Q.size()});
  for (size_t i = 0; i < rows; ++i) R4Q[i] = table[i][static_cast<size_t>(component - 1)];
  return 0;
}

}  // namespace qx
