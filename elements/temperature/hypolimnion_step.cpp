// The step of the layered reservoir model: the circulation bookkeeping, the
// layers' balance and geometry, the inflow and heat exchange (or the
// mixing with the layer below), the boundary temperatures and the profile,
// the volume below 10 degC and the outflows of the reservoir's outlets.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <string>

#include "core/fixed_text.h"
#include "elements/temperature/hypolimnion.h"
#include "elements/temperature/temperature.h"
#include "model/controls.h"
#include "model/cycles.h"
#include "model/storage_curves.h"
#include "model/system_series.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace {

constexpr double HS_LIMIT = 1e-6;
constexpr double HS_T_MIN = 0.1;            // [degC] lowest layer temperature
constexpr double BOTTOM_VOLUME = 1e-6;   // [m3] below layer 1
constexpr double HS_LAPSE = static_cast<double>(0.6f);  // [K/100 m]
constexpr double HA_TO_M2 = 10000.0;

Hypolimnion_Lamelle& lay(Hypolimnion_Objekt& m, int32_t i) { return m.PTRLAM[static_cast<size_t>(i)]; }

// A report line of the step under way; written by the end of the step.
void report(Hypolimnion_Objekt& m, std::initializer_list<std::string_view> parts) {
  std::string& r = m.pending_report;
  if (!r.empty()) r += '\n';
  r += "Hypolimnion-Objekt; ";
  r += trim_right_blanks(m.KENSYS.view());
  for (const std::string_view p : parts) r += p;
}

// --- The first pass of a step and its repetition --------------------------------------

void keep(Hypolimnion_Objekt& m) {
  HypoKept& k = m.kept;
  k.R8T = m.R8T;
  k.R8H = m.R8H;
  k.R8TZUAB = m.R8TZUAB;
  k.R8TGRADIENT = m.R8TGRADIENT;
  k.R8GRADMITTEL = m.R8GRADMITTEL;
  k.R8GRADMITTELALT = m.R8GRADMITTELALT;
  k.R8DATTAG = m.R8DATTAG;
  k.R8SUMDH = m.R8SUMDH;
  k.R8SUMDT = m.R8SUMDT;
  k.R8TLUFT = m.R8TLUFT;
  k.R8VHYPO = m.R8VHYPO;
  k.last_level_10 = m.last_level_10;
  k.NPROFIL = m.NPROFIL;
  k.IGRADOBEN = m.IGRADOBEN;
  k.IGRADUNTEN = m.IGRADUNTEN;
  k.IJAHR = m.IJAHR;
  k.NTAGE = m.NTAGE;
  k.IZIRK = m.IZIRK;
  k.IZIRKENDE = m.IZIRKENDE;
  k.NANSTIEG = m.NANSTIEG;
  k.LZUGEORDNET = m.LZUGEORDNET;
  k.LZIRKBEREIT = m.LZIRKBEREIT;
  k.LNEUERTAG = m.LNEUERTAG;
  std::copy(m.PTRLAM.begin(), m.PTRLAM.end(), m.kept_layers.begin());
}

void restore(Hypolimnion_Objekt& m) {
  const HypoKept& k = m.kept;
  m.R8T = k.R8T;
  m.R8H = k.R8H;
  m.R8TZUAB = k.R8TZUAB;
  m.R8TGRADIENT = k.R8TGRADIENT;
  m.R8GRADMITTEL = k.R8GRADMITTEL;
  m.R8GRADMITTELALT = k.R8GRADMITTELALT;
  m.R8DATTAG = k.R8DATTAG;
  m.R8SUMDH = k.R8SUMDH;
  m.R8SUMDT = k.R8SUMDT;
  m.R8TLUFT = k.R8TLUFT;
  m.R8VHYPO = k.R8VHYPO;
  m.last_level_10 = k.last_level_10;
  m.NPROFIL = k.NPROFIL;
  m.IGRADOBEN = k.IGRADOBEN;
  m.IGRADUNTEN = k.IGRADUNTEN;
  m.IJAHR = k.IJAHR;
  m.NTAGE = k.NTAGE;
  m.IZIRK = k.IZIRK;
  m.IZIRKENDE = k.IZIRKENDE;
  m.NANSTIEG = k.NANSTIEG;
  m.LZUGEORDNET = k.LZUGEORDNET;
  m.LZIRKBEREIT = k.LZIRKBEREIT;
  m.LNEUERTAG = k.LNEUERTAG;
  std::copy(m.kept_layers.begin(), m.kept_layers.end(), m.PTRLAM.begin());
  m.pending_report.clear();
}

// --- Parts of the step -----------------------------------------------------------------

// Whether function j's withdrawal level lies in the layer. Surface functions
// (no outlet, "no level" 0 mNN) lie in none.
bool withdraws_from(const Hypolimnion_Objekt& m, int32_t j, const Hypolimnion_Lamelle& L) {
  const size_t u = static_cast<size_t>(j);
  return m.IAB[u] != 0 && L.R8HUNTEN <= m.R8FKT_Z[u] && m.R8FKT_Z[u] < L.R8HOBEN;
}

// The inflow layer: the lowest layer that takes a share of the inflow.
int32_t inflow_layer(Hypolimnion_Objekt& m) {
  const int32_t N = m.NLAM;
  if (m.R8TIEFE <= 0.0) return N + 2;
  const double Zs = lay(m, N).R8HOBEN;
  for (int32_t k = N; k >= 1; --k)
    if (Zs - lay(m, k).R8HMITTE >= m.R8TIEFE) return k + 1;
  return N;
}

// The layer's new volume from its share of the inflow and its withdrawals;
// a shortfall is taken from the layer above (the deficit D).
void TEMP_HYPO_BALANCE(Hypolimnion_Objekt& m, int32_t dt, int32_t i, int32_t KIN, double D_in, double& D_out) {
  const int32_t N = m.NLAM;
  Hypolimnion_Lamelle& L = lay(m, i);
  if (i >= KIN) {
    const float s = 1.0f / static_cast<float>(N - KIN + 1);
    L.R8QZU = m.R8QZUAB[0] * static_cast<double>(s);
    m.LZUGEORDNET = true;
  } else {
    L.R8QZU = 0.0;
  }
  if (i == N && !m.LZUGEORDNET) {
    L.R8QZU = m.R8QZUAB[0];
    m.LZUGEORDNET = true;
  }
  double q = 0.0;
  for (int32_t j = 1; j <= m.NFUN; ++j)
    if (withdraws_from(m, j, L)) q += m.R8QZUAB[static_cast<size_t>(j)];
  L.R8QAB = q;
  double V = (L.R8VOL - D_in) + (L.R8QZU - L.R8QAB) * static_cast<double>(dt);
  D_out = 0.0;
  if (V < 0.0) {
    D_out = -V;
    V = 0.0;
  }
  L.R8VOL = V;
}

void geometry(Hypolimnion_Objekt& m, int32_t i, double& Vb) {
  Hypolimnion_Lamelle& L = lay(m, i);
  if (i > 1) Vb += lay(m, i - 1).R8VOL;
  L.R8HUNTEN = i == 1 ? static_cast<double>(m.WSPMIN) : lay(m, i - 1).R8HOBEN;
  L.R8AUNTEN = FKNL_AREA_AT_VOL(m.FKNLID, Vb);
  L.R8HOBEN = static_cast<double>(FKNL_WSP_AT_VOL(m.FKNLID, Vb + L.R8VOL));
  L.R8AOBEN = FKNL_AREA_AT_VOL(m.FKNLID, Vb + L.R8VOL);
  L.R8HMITTE = (L.R8HOBEN + L.R8HUNTEN) / 2.0;
}

double koeff(const Hypolimnion_Objekt& m, double Zs, double z, double deflt) {
  return TEMP_HYPO_KOEFF(m.IKMETHODE, static_cast<double>(m.WSPMIN), Zs, m.R8TIEFE, m.R8KUNTEN, m.R8KOBEN, z,
                         deflt);
}

// Entering water mixed into the layer, then its heat exchange with the
// layers beside it (the top layer: with the air).
void TEMP_HYPO_EXCHANGE(Hypolimnion_Objekt& m, int32_t dt, int32_t i, int32_t KIN) {
  const int32_t N = m.NLAM;
  Hypolimnion_Lamelle& L = lay(m, i);
  const double T = L.R8TMITTE;
  const double M = L.R8VOL * TEMP_DENSITY(T);
  const double DT = static_cast<double>(dt);
  std::array<double, 21> Mj{}, Tj{};
  const bool takes_inflow = i >= KIN || (i == N && KIN > N);
  Tj[0] = T;
  if (takes_inflow) {
    Tj[0] = m.R8TZUAB[0];
    Mj[0] = DT * L.R8QZU * TEMP_DENSITY(Tj[0]);
  }
  double Msum = Mj[0];
  for (int32_t j = 1; j <= m.NFUN; ++j) {
    const size_t u = static_cast<size_t>(j);
    Tj[u] = T;
    if (withdraws_from(m, j, L) && m.R8QZUAB[u] < 0.0) {
      Tj[u] = m.R8TZUAB[u];
      Mj[u] = std::fabs(m.R8QZUAB[u]) * DT * TEMP_DENSITY(Tj[u]);
    }
    Msum += Mj[u];
  }
  const double Tin = TEMP_WMEAN(T, m.NFUN + 1, Mj, Tj);
  L.R8TMITTE = std::max(TEMP_MIXTEMP(M, T, Msum, Tin), HS_T_MIN);
  if (std::fabs(M) <= HS_LIMIT) return;

  const double Tm = L.R8TMITTE;
  const double Zs = lay(m, N).R8HOBEN;
  const Hypolimnion_Lamelle& below = lay(m, i - 1);
  double F1 = 0.0, F2 = 0.0;
  if (i < N) {
    const Hypolimnion_Lamelle& above = lay(m, i + 1);
    const double K1 = koeff(m, Zs, (L.R8HMITTE + above.R8HMITTE) / 2.0, m.R8KUNTEN);
    F1 = TEMP_HEATFLOW(dt, 1, K1, Tm, above.R8TMITTE, L.R8AOBEN * HA_TO_M2);
    const double K2 = koeff(m, Zs, (L.R8HMITTE + below.R8HMITTE) / 2.0, m.R8KUNTEN);
    F2 = TEMP_HEATFLOW(dt, 1, K2, Tm, below.R8TMITTE, L.R8AUNTEN * HA_TO_M2);
  } else {
    const double K = koeff(m, Zs, L.R8HMITTE, m.R8KOBEN);
    F1 = TEMP_HEATFLOW(dt, 1, K, Tm, m.R8TLUFT, L.R8AOBEN * HA_TO_M2);
    F2 = TEMP_HEATFLOW(dt, 1, K, Tm, below.R8TMITTE, L.R8AUNTEN * HA_TO_M2);
  }
  L.R8TMITTE = std::max(Tm + TEMP_DTEMP(Tm, F1 + F2, M), HS_T_MIN);
}

// Layer i mixed with the layer below (the bed layer counts with layer 1's mass).
void mix_with_below(Hypolimnion_Objekt& m, int32_t i, std::string_view date) {
  char number[4];
  std::snprintf(number, sizeof number, "%3d", std::clamp(i, 0, 999));
  report(m, {"; ", trim_right_blanks(date), "; Durchmischung fuer Lamelle ", std::string_view(number, 3)});
  Hypolimnion_Lamelle& L = lay(m, i);
  const Hypolimnion_Lamelle& b = lay(m, i - 1);
  const double Mi = L.R8VOL * TEMP_DENSITY(L.R8TMITTE);
  const double Mb = i == 1 ? Mi : b.R8VOL * TEMP_DENSITY(b.R8TMITTE);
  L.R8TMITTE = std::max(HS_T_MIN, TEMP_MIXTEMP(Mi, L.R8TMITTE, Mb, b.R8TMITTE));
}

void TEMP_HYPO_BOUNDTEMP(Hypolimnion_Objekt& m) {
  const int32_t N = m.NLAM;
  for (int32_t i = 1; i <= N; ++i) {
    Hypolimnion_Lamelle& L = lay(m, i);
    L.R8TUNTEN = lay(m, i - 1).R8TOBEN;
    L.R8TOBEN = i < N ? (L.R8TMITTE + lay(m, i + 1).R8TMITTE) / 2.0 : L.R8TMITTE;
  }
}

void TEMP_HYPO_PROFILE(Hypolimnion_Objekt& m) {
  const int32_t N = m.NLAM;
  size_t p = 0;
  for (int32_t i = 1; i <= N; ++i) {
    const Hypolimnion_Lamelle& L = lay(m, i);
    m.R8H[p] = L.R8HUNTEN;
    m.R8T[p++] = L.R8TUNTEN;
    m.R8H[p] = L.R8HMITTE;
    m.R8T[p++] = L.R8TMITTE;
  }
  const Hypolimnion_Lamelle& top = lay(m, N);
  m.R8H[p] = top.R8HOBEN;
  m.R8T[p++] = top.R8TOBEN;
  m.NPROFIL = static_cast<int32_t>(p);
}

// The stored water and the outflow and temperature of every outlet into the
// element's temperature record.
void TEMP_HYPO_OUTFLOW(TEMP_SYSTEM& s, int32_t dt, Hypolimnion_Objekt& m) {
  const int32_t N = m.NLAM;
  double Vt = 0.0, VT = 0.0;
  for (int32_t i = 1; i <= N; ++i) {
    Vt += lay(m, i).R8VOL;
    VT += lay(m, i).R8VOL * lay(m, i).R8TMITTE;
  }
  const double Tm = Vt > HS_LIMIT ? VT / Vt : lay(m, N).R8TMITTE;
  s.VOL[0] = static_cast<float>(Vt);
  s.TVOL[0] = static_cast<float>(Tm);
  s.T[0][0] = static_cast<float>(Tm);
  std::array<float, 3> Q{};
  std::array<double, 3> W{}, M{};
  const std::span<const double> H(m.R8H), T(m.R8T);
  for (int32_t j = 1; j <= m.NFUN; ++j) {
    const size_t u = static_cast<size_t>(j);
    const int32_t k = m.IAB[u];
    // Surface functions and functions without a valid outlet belong to none.
    if (k < 1 || k > 3) continue;
    const float q = std::max(0.0f, static_cast<float>(m.R8QZUAB[u]));
    const size_t o = static_cast<size_t>(k - 1);
    Q[o] += q;
    const double Tj = TEMP_HYPO_INTERPOL(m.R8FKT_Z[u], m.NPROFIL, H, T);
    const double mj = static_cast<double>(static_cast<float>(dt) * q) * TEMP_DENSITY(Tj);
    W[o] += Tj * mj;
    M[o] += mj;
  }
  const double start = temperature_state().STARTTEMP;
  for (size_t o = 0; o < 3; ++o) {
    s.QAB[0][o] = Q[o];
    s.TAB[0][o] = static_cast<float>(M[o] > HS_LIMIT ? W[o] / M[o] : start);
  }
  s.LTABSET = true;
}

}  // namespace

bool TEMP_HYPO_CIRCULATION(Hypolimnion_Objekt& m, const HypoStepDate& date) {
  const int32_t N = m.NLAM;
  if (m.IZIRKMODUS == 4) return false;
  const DATE_VALUE d = date.value;
  m.LNEUERTAG = false;
  if (DATE_DIFF(m.R8DATTAG, d, "h") >= 24.0) {
    m.LNEUERTAG = true;
    m.R8DATTAG = d;
  }
  // A running circulation moves its front up by one layer on each new day
  // and mixes only then.
  if (m.IZIRK >= 1) {
    if (!m.LNEUERTAG) return false;
    m.IZIRK += 1;
    if (m.IZIRK <= m.IZIRKENDE) return true;
    m.IZIRK = 0;
    return false;
  }
  const int32_t y = DATE_YEAR(d);
  if (y > m.IJAHR) {
    m.LZIRKBEREIT = false;
    m.IZIRK = m.NANSTIEG = 0;
    m.IZIRKENDE = N + 1;
    m.IJAHR = 0;
    m.R8GRADMITTEL = m.R8GRADMITTELALT = 0.0;
    m.IGRADUNTEN = 2;
    m.IGRADOBEN = N - 1;
    m.NTAGE = 0;
    m.R8DATTAG = 0.0;
    m.LNEUERTAG = false;
    m.R8SUMDH = m.R8SUMDT = 0.0;
    m.R8TGRADIENT.fill(0.0);
    report(m, {"; Init; ", trim_right_blanks(date.text)});
    m.LZIRKBEREIT = true;
    m.IJAHR = y;
    m.IZIRK = 1;
    m.IZIRKENDE = N;
    return true;
  }
  if (!m.LZIRKBEREIT) return false;
  const DATE_VALUE august = DATE_JOIN(y, 8, 1, 0, 0);
  if (DATE_DIFF(august, d, "n") <= 0.0) return false;
  double dz = 0.0, dT = 0.0;
  for (int32_t k = m.IGRADUNTEN + 1; k <= m.IGRADOBEN; ++k) {
    if (k < 1 || k > N) continue;
    dz += lay(m, k).R8HMITTE - lay(m, k - 1).R8HMITTE;
    dT += std::fabs(lay(m, k).R8TMITTE - lay(m, k - 1).R8TMITTE);
  }
  m.R8SUMDH += dz;
  m.R8SUMDT += dT;
  if (m.LNEUERTAG) {
    m.NTAGE += 1;
    double S = 0.0;
    for (size_t k = 29; k >= 1; --k) {
      m.R8TGRADIENT[k] = m.R8TGRADIENT[k - 1];
      S += m.R8TGRADIENT[k];
    }
    const double h = m.R8SUMDH / 24.0, t = m.R8SUMDT / 24.0;
    m.R8SUMDH = m.R8SUMDT = 0.0;
    const double span = static_cast<double>(m.WSPMAX - m.WSPMIN);
    // A column of no height has no gradient.
    m.R8TGRADIENT[0] = h > HS_LIMIT ? t / h : span != 0.0 ? t / span : 0.0;
    m.R8GRADMITTEL = (S + m.R8TGRADIENT[0]) / 30.0;
    if (m.NTAGE == 30) m.R8GRADMITTELALT = m.R8GRADMITTEL;
    if (m.NTAGE > 30) {
      if (m.R8GRADMITTEL - m.R8GRADMITTELALT > 0.001) {
        m.NANSTIEG += 1;
        report(m, {"; Zirkulation-Init; ", trim_right_blanks(date.text)});
      }
      m.R8GRADMITTELALT = m.R8GRADMITTEL;
      if (m.NANSTIEG > 5) {
        m.LZIRKBEREIT = false;
        m.IZIRKENDE = 366 - date.day_of_year;
        m.IZIRK += 1;
        report(m, {"; Zirkulation-Start; ", trim_right_blanks(date.text)});
        return true;
      }
    }
  }
  return false;
}

bool TEMP_HYPO_STEP(int32_t element, const HypoStepDate& date, int32_t dt, int32_t month, int32_t day,
                    int32_t weekday, int32_t hour) {
  Hypolimnion_Objekt* mp = TEMP_GETHYP(element);
  TEMP_SYSTEM* s = TEMP_GETSYS(element);
  if (mp == nullptr || s == nullptr || mp->PTRLAM.empty()) return false;
  Hypolimnion_Objekt& m = *mp;
  if (m.start_failed) return false;
  // A pass of the step the model kept is a repeated pass; any other date
  // begins a step (also after steps the run made without the model).
  if (!m.step_open || m.kept_date != date.value) {
    keep(m);
    m.step_open = true;
    m.kept_date = date.value;
  } else {
    restore(m);
  }
  const int32_t N = m.NLAM;
  const bool circ = TEMP_HYPO_CIRCULATION(m, date);
  m.R8TZUAB[0] = static_cast<double>(s->TZU[0]);

  double air = 0.0;
  if (m.IZRELUFT == 0) {
    air = static_cast<double>(JGG_GETVALUE(static_cast<float>(m.R8TLUFTKONST), month, day, weekday, hour,
                                           m.IJGGLUFT, 0, m.ITGGLUFT));
  } else {
    air = static_cast<double>(ZRE_STEPVALUE(m.zre_slot));
    if (m.IZRELUFT > 0) {
      const float P = ZRE_GETPARAM(m.zre_slot);
      if (std::fabs(static_cast<double>(P) - (-777.0)) > HS_LIMIT)
        air -= (static_cast<double>(m.WSPMAX) - static_cast<double>(P)) / 100.0 * HS_LAPSE;
    }
  }
  m.R8TLUFT = air;

  // A relation that names no function of the reservoir does nothing.
  for (int32_t j = 1; j <= m.NREL; ++j) {
    const int32_t f = m.IKTRIDX[static_cast<size_t>(j)];
    if (f >= 1 && f <= 20) m.R8TZUAB[static_cast<size_t>(f)] = static_cast<double>(KTR_GETFAKTOR(m.KTRID[static_cast<size_t>(j)], 1));
  }
  m.LZUGEORDNET = false;
  const int32_t KIN = inflow_layer(m);

  double D = 0.0, Vb = BOTTOM_VOLUME;
  for (int32_t i = 1; i <= N; ++i) {
    double D_out = 0.0;
    TEMP_HYPO_BALANCE(m, dt, i, KIN, D, D_out);
    D = D_out;
    geometry(m, i, Vb);
  }
  for (int32_t i = 1; i <= N; ++i) {
    if (circ && (i == m.IZIRK || m.IZIRK > N))
      mix_with_below(m, i, date.text);
    else
      TEMP_HYPO_EXCHANGE(m, dt, i, KIN);
  }
  TEMP_HYPO_BOUNDTEMP(m);
  TEMP_HYPO_PROFILE(m);

  std::array<double, HYPO_NPROFIL_MAX> levels{};
  const int32_t n10 = TEMP_HYPO_ISOLEVEL10(m.NPROFIL, m.R8T, m.R8H, levels);
  if (n10 > 0) m.last_level_10 = levels[0];
  m.R8VHYPO = FKNL_VOL_AT_WSP(m.FKNLID, static_cast<float>(m.last_level_10));
  TEMP_HYPO_OUTFLOW(*s, dt, m);
  return true;
}

}  // namespace qx
