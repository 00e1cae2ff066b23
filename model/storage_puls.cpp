/*
 * Routes a reservoir through one step by storage indication, and shares out volumes among its
 * outflow functions. STORAGE_PULS compares the caller's tables with the key of the last build, has
 * build_tables merge them when they differ, and then interpolates in the merged tables sub-step by
 * sub-step. STORAGE_JUMPSPLIT reads the function tables directly and needs no routing call before
 * it. Both work in the one file-wide state, so their calls must not overlap.
 */
#include "model/storage_puls.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

namespace qx {

namespace {

StoragePulsState g_puls;

constexpr double kPulsFar = 1e15;
constexpr size_t kCol = static_cast<size_t>(PULS_MAXPOINTS);

bool ensure_buffers(StoragePulsState& st) {
  // S stands for all five buffers; a failed allocation clears the whole state, so S is never left
  // filled on its own.
  if (!st.S.empty()) return true;
  try {
    st.S.assign(kCol, kPulsFar);
    st.QFOUT.assign(kCol * STORAGE_MAXFUN, 0.0);
    st.QOUT.assign(kCol, 0.0);
    st.S2DTO.assign(kCol, 0.0);
    st.key_values.assign(static_cast<size_t>(3 * STORAGE_MAXPOINTS * STORAGE_MAXFUN), 0.0);
  } catch (const std::bad_alloc&) {
    st = StoragePulsState{};
    return false;
  }
  return true;
}

// The interval of x on a function's scaled axis: the upper point j (1-based,
// 2..n) of the segment that holds x, the first segment below the table and
// the last one beyond it. n ≥ 2.
int32_t segment_of(double x, int32_t n, const double* X, double bx) {
  int32_t j = 1;
  while (j <= n && !(X[j - 1] * bx > x)) ++j;
  // The strict test puts a point into the segment above it: on 0, 10, 20 the value 10 gives j = 3,
  // and 25 gives 4, cut back to 3.
  return std::clamp(j, 2, n);
}

// Sub-steps of at most one hour: ⌈dt/3600⌉ for a step longer than an hour.
int32_t substeps(int32_t dt) { return dt <= 3600 ? 1 : dt / 3600 + (dt % 3600 != 0 ? 1 : 0); }

bool same_key(const StoragePulsState& st, int32_t NB, int32_t NFUN, double tau, std::span<const int32_t> ANZSTZ,
              std::span<const int32_t> VORZFUN, const StorageTables& t, std::span<const double> BELA,
              std::span<const double> BELAX) {
  // Values are compared bit by bit, so 0.0 and -0.0 count as different and lead to a rebuild.
  if (!st.built || st.key_nfun != NFUN || std::memcmp(&st.key_tau, &tau, sizeof tau) != 0) return false;
  for (int32_t i = 0; i < NFUN; ++i) {
    const size_t k = static_cast<size_t>(i), b = static_cast<size_t>(NB + i);
    if (st.key_n[k] != ANZSTZ[k] || st.key_sign[k] != VORZFUN[k]) return false;
    if (std::memcmp(&st.key_b[k], &BELA[b], sizeof(double)) != 0 ||
        std::memcmp(&st.key_bx[k], &BELAX[b], sizeof(double)) != 0)
      return false;
    const size_t n = static_cast<size_t>(ANZSTZ[k]) * sizeof(double);
    const double* key = st.key_values.data() + k * 3 * STORAGE_MAXPOINTS;
    if (std::memcmp(key, t.X[k], n) != 0 || std::memcmp(key + STORAGE_MAXPOINTS, t.Y[k], n) != 0 ||
        std::memcmp(key + 2 * STORAGE_MAXPOINTS, t.M[k], n) != 0)
      return false;
  }
  return true;
}

void build_tables(StoragePulsState& st, int32_t NB, int32_t NFUN, double tau, std::span<const int32_t> ANZSTZ,
                  std::span<const int32_t> VORZFUN, const StorageTables& t, std::span<const double> BELA,
                  std::span<const double> BELAX) {
  // The merged axis: every function's scaled points in ascending order,
  // points within 1e-6 of the one before dropped.
  std::fill(st.S.begin(), st.S.end(), kPulsFar);
  int32_t NX = 0, maxN = 0;
  for (int32_t i = 0; i < NFUN; ++i) maxN = std::max(maxN, ANZSTZ[static_cast<size_t>(i)]);
  for (int32_t j = 1; j <= maxN; ++j) {
    for (int32_t i = 0; i < NFUN; ++i) {
      const size_t fi = static_cast<size_t>(i);
      if (ANZSTZ[fi] < j) continue;
      const double v = t.X[fi][j - 1] * BELAX[static_cast<size_t>(NB + i)];
      // k stops at the first axis point above v. On the axis 0, 10 the value 5 gets k = 2 and
      // moves 10 up; a second 10 gets k = 3, matches the point before it and is dropped, so a
      // vertical step leaves one axis point.
      int32_t k = 1;
      while (k <= NX && !(v < st.S[static_cast<size_t>(k - 1)])) ++k;
      if (k > 1 && std::fabs(v - st.S[static_cast<size_t>(k - 2)]) <= STORAGE_EPS6) continue;
      if (NX >= PULS_MAXPOINTS) continue;
      for (int32_t m = NX; m >= k; --m) st.S[static_cast<size_t>(m)] = st.S[static_cast<size_t>(m - 1)];
      st.S[static_cast<size_t>(k - 1)] = v;
      ++NX;
    }
  }
  st.NX = NX;
  for (int32_t k = 0; k < NX; ++k) {
    const size_t pk = static_cast<size_t>(k);
    double q = 0.0;
    for (int32_t i = 0; i < NFUN; ++i) {
      const size_t fi = static_cast<size_t>(i), b = static_cast<size_t>(NB + i);
      const size_t n = static_cast<size_t>(ANZSTZ[fi]);
      const double f = FUN_VALUE_AT(st.S[pk], VORZFUN[fi], ANZSTZ[fi], {t.X[fi], n}, {t.Y[fi], n}, {t.M[fi], n},
                                    BELAX[b], BELA[b]);
      st.QFOUT[fi * kCol + pk] = f;
      // Magnitudes are summed, so flows of opposite sign do not cancel: 3 and -5 give 8.
      q += std::fabs(f);
    }
    st.QOUT[pk] = q;
    st.S2DTO[pk] = 2.0 * st.S[pk] / tau + std::fabs(q);
  }
  // The key of what was built.
  st.key_nfun = NFUN;
  st.key_tau = tau;
  for (int32_t i = 0; i < NFUN; ++i) {
    const size_t k = static_cast<size_t>(i), b = static_cast<size_t>(NB + i);
    st.key_n[k] = ANZSTZ[k];
    st.key_sign[k] = VORZFUN[k];
    st.key_b[k] = BELA[b];
    st.key_bx[k] = BELAX[b];
    double* key = st.key_values.data() + k * 3 * STORAGE_MAXPOINTS;
    const size_t n = static_cast<size_t>(ANZSTZ[k]);
    std::copy_n(t.X[k], n, key);
    std::copy_n(t.Y[k], n, key + STORAGE_MAXPOINTS);
    std::copy_n(t.M[k], n, key + 2 * STORAGE_MAXPOINTS);
  }
  st.built = true;
  ++st.builds;
}

}  // namespace

StoragePulsState& storage_puls_state() { return g_puls; }

void storage_puls_reset() { g_puls = StoragePulsState{}; }

std::span<const double> storage_puls_axis() { return {g_puls.S.data(), static_cast<size_t>(g_puls.NX)}; }
int32_t storage_puls_substeps(int32_t dt) { return substeps(dt); }
int64_t storage_puls_builds() { return g_puls.builds; }

[[gnu::noinline]] bool STORAGE_PULS(std::string_view, int32_t, std::string_view, int32_t dt, double, double S_start,
                                    float last_inflow, std::span<const float> QOUTINIT, bool load_flag, int32_t NB,
                                    std::span<const int32_t> VORZZREI, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                                    std::span<const int32_t> VORZFUN, const StorageTables& tables,
                                    std::span<const double> BELA, std::span<const double> BELAX, double& S_end,
                                    std::span<double> PROZMIT) {
  StoragePulsState& st = g_puls;
  if (NB < 0 || NB > STORAGE_MAXLOADS || NFUN < 0 || NFUN > STORAGE_MAXFUN) return false;
  const size_t nf = static_cast<size_t>(NFUN), nbela = static_cast<size_t>(NB + NFUN);
  if (ANZSTZ.size() < nf || VORZFUN.size() < nf || PROZMIT.size() < nf || QOUTINIT.size() < nf ||
      BELA.size() < nbela || BELAX.size() < nbela || (load_flag && VORZZREI.size() < static_cast<size_t>(NB)))
    return false;
  for (int32_t i = 1; i <= NFUN; ++i) {
    if (!tables.usable(i, ANZSTZ[static_cast<size_t>(i - 1)]) || tables.M[static_cast<size_t>(i - 1)] == nullptr)
      return false;
  }
  if (!ensure_buffers(st)) return false;

  const int32_t nsub = substeps(dt);
  // dt = 10000 gives 3 sub-steps of about 3333.33 s, the quotient being formed in single
  // precision. dt must be above 0, since both tau and dt serve as divisors below.
  const double tau = dt <= 3600 ? static_cast<double>(dt)
                                : static_cast<double>(static_cast<float>(dt) / static_cast<float>(nsub));
  if (!same_key(st, NB, NFUN, tau, ANZSTZ, VORZFUN, tables, BELA, BELAX))
    build_tables(st, NB, NFUN, tau, ANZSTZ, VORZFUN, tables, BELA, BELAX);

  const int32_t NX = st.NX;
  const std::span<const double> QOUT(st.QOUT.data(), static_cast<size_t>(NX));
  const std::span<const double> S2DTO(st.S2DTO.data(), static_cast<size_t>(NX));
  double O1 = 0.0;
  for (size_t i = 0; i < nf; ++i) {
    O1 += QOUTINIT[i];
    st.QVOL[i] = 0.0;
  }
  double I2 = 0.0;
  if (load_flag) {
    for (int32_t k = 0; k < NB; ++k) I2 += VORZZREI[static_cast<size_t>(k)] * BELA[static_cast<size_t>(k)];
  }
  // I2 stays constant over the whole step, so last_inflow matters in the first sub-step only.
  double I1 = last_inflow, S1 = S_start, S2 = S_start;
  for (int32_t step = 0; step < nsub; ++step) {
    // The balance (I1 + I2) / 2 - (O1 + O2) / 2 = (S2 - S1) / tau, solved for 2 * S2 / tau + O2.
    // With I1 = I2 = 3, S1 = 7200, tau = 3600 and O1 = 2 it gives 8.
    double SI = I1 + I2 + (2.0 * S1 / tau - std::fabs(O1));
    double O2 = TAB_INTERPOL_PULS(NX, QOUT, S2DTO, SI);
    S2 = (I2 - O2) * tau + S1;
    if (S2 <= STORAGE_EPS6) {
      S2 = STORAGE_EPS6;
      // The storage runs empty, so O2 is cut to what is there plus what flows in: S1 = 3600 and I2
      // = 1 over 3600 s give about 2. SI is then looked up backwards from O2, because the
      // functions' shares are read at SI.
      O2 = ((S1 - STORAGE_EPS6) + tau * I2) / tau;
      SI = TAB_INTERPOL_PULS(NX, S2DTO, QOUT, O2);
    }
    if (O2 > STORAGE_EPS6) {
      for (size_t i = 0; i < nf; ++i) {
        st.QFRAC[i] = TAB_INTERPOL_PULS(NX, {st.QFOUT.data() + i * kCol, static_cast<size_t>(NX)}, S2DTO, SI);
        st.QVOL[i] += std::fabs(st.QFRAC[i]) * tau;
      }
    }
    O1 = O2;
    I1 = I2;
    S1 = S2;
  }
  // The volumes of all sub-steps become a mean flow over dt with the function's sign: 7200 in 3600
  // s with sign -1 gives -2.
  for (size_t i = 0; i < nf; ++i) PROZMIT[i] = st.QVOL[i] / dt * VORZFUN[i];
  S_end = S2;
  return true;
}

double TAB_INTERPOL_PULS(int32_t n, std::span<const double> YK, std::span<const double> XK, double x) {
  const int64_t count = std::min<int64_t>({n, static_cast<int64_t>(YK.size()), static_cast<int64_t>(XK.size())});
  if (count <= 0) return 0.0;
  if (count == 1) return YK[0];
  const size_t last = static_cast<size_t>(count - 1);
  if (x < XK[0]) {
    const double w = XK[1] - XK[0];
    const double y = w == 0.0 ? YK[0] : YK[0] + (YK[1] - YK[0]) / w * (x - XK[0]);
    return y < STORAGE_EPS6 ? 0.0 : y;
  }
  if (x >= XK[last]) {
    const double w = XK[last] - XK[last - 1];
    return w == 0.0 ? YK[last] : YK[last] + (YK[last] - YK[last - 1]) / w * (x - XK[last]);
  }
  // The last point at or below x and the next one.
  const auto it = std::upper_bound(XK.begin(), XK.begin() + static_cast<ptrdiff_t>(count), x);
  // x lies between the first and the last point here, so lo and j are both valid and XK[j] > x >=
  // XK[lo] keeps the divisor above 0.
  const size_t j = static_cast<size_t>(it - XK.begin());
  const size_t lo = j - 1;
  return YK[lo] + (YK[j] - YK[lo]) * (x - XK[lo]) / (XK[j] - XK[lo]);
}

double FUN_VALUE_AT(double x, int32_t sign, int32_t n, std::span<const double> X, std::span<const double> Y,
                    std::span<const double> M, double bx, double b) {
  // The negated tests also turn a NaN in x or b into 0.
  if (!(x >= 0.0) || !(b > 0.0)) return 0.0;
  const int32_t count = static_cast<int32_t>(
      std::min<int64_t>({n, static_cast<int64_t>(X.size()), static_cast<int64_t>(Y.size()), static_cast<int64_t>(M.size())}));
  if (count <= 0) return 0.0;
  if (count == 1) return sign * (Y[0] * b);
  const size_t j = static_cast<size_t>(segment_of(x, count, X.data(), bx) - 1);
  // Volumes scale by bx and flows by b, so the slope scales by b / bx. For X 0, 10, Y 0, 5, M 0.5,
  // bx = 2 and b = 3 the line rises from 0 to 15 over 20, and x = 8 gives 6.
  return sign * (Y[j - 1] * b + (x - X[j - 1] * bx) * (b / bx) * M[j]);
}

void FUN_JUMPINDEX(int32_t, std::span<const double> X, int32_t j, int32_t& first, int32_t& second) {
  if (j < 2 || static_cast<size_t>(j) > X.size()) return;
  if (X[static_cast<size_t>(j - 1)] - X[static_cast<size_t>(j - 2)] <= STORAGE_EPS6) {
    first = j < 3 ? 1 : j - 2;
    second = j;
  }
}

[[gnu::noinline]] void STORAGE_JUMPSPLIT(double S_J, double DV, int32_t NB, int32_t NFUN,
                                         std::span<const int32_t> VORZFUN, std::span<const int32_t> ANZSTZ,
                                         const StorageTables& t, std::span<const double> BELA,
                                         std::span<const double> BELAX, int32_t, double tau, std::span<double> VOLFUN) {
  StoragePulsState& st = g_puls;
  if (NFUN < 1 || NFUN > STORAGE_MAXFUN || NB < 0 || NB > STORAGE_MAXLOADS) return;
  const size_t nf = static_cast<size_t>(NFUN);
  if (VORZFUN.size() < nf || ANZSTZ.size() < nf || VOLFUN.size() < nf || BELA.size() < nf + static_cast<size_t>(NB) ||
      BELAX.size() < nf + static_cast<size_t>(NB))
    return;
  for (int32_t i = 1; i <= NFUN; ++i) {
    if (!t.usable(i, ANZSTZ[static_cast<size_t>(i - 1)]) || t.M[static_cast<size_t>(i - 1)] == nullptr) return;
  }
  double R = DV;
  int32_t jumps = 0;
  st.MYY.fill(0.0);
  // With a negligible tau or DV every MYY stays 0, and the last loop only puts the sign on VOLFUN.
  if (std::fabs(tau) > STORAGE_EPS15 && std::fabs(DV) > STORAGE_EPS15) {
    for (size_t i = 0; i < nf; ++i) {
      const int32_t n = ANZSTZ[i];
      const double bx = BELAX[static_cast<size_t>(NB) + i];
      st.ISJUMP[i] = 0;
      st.LAM[i] = n == 1 ? 1 : segment_of(S_J, n, t.X[i], bx);
      const int32_t lam = st.LAM[i];
      // A jump: S_J sits on the lower point of its segment and the point before has the same
      // volume. On 0, 10, 10, 20 with factor 1, S_J = 10 gives lam = 4, and points 3 and 2
      // coincide.
      if (lam > 2 && std::fabs(S_J - t.X[i][lam - 2]) <= STORAGE_EPS6 &&
          t.X[i][lam - 2] - t.X[i][lam - 3] <= STORAGE_EPS6) {
        st.ISJUMP[i] = -1;
        ++jumps;
      }
    }
    // The flow of a function at S_J: its value at the lower point of its
    // segment plus the slope times the distance (a one-point function is a
    // constant).
    const auto base = [&](size_t i) {
      const int32_t lam = st.LAM[i];
      const double b = BELA[static_cast<size_t>(NB) + i];
      return ANZSTZ[i] == 1 ? t.Y[i][0] * b : t.Y[i][lam - 2] * b;
    };
    // Functions without a jump are served first with their flow at S_J over tau; the jump
    // functions get what is left.
    if (DV > 0.0) {
      double sum = 0.0;
      for (size_t i = 0; i < nf; ++i) {
        if (st.ISJUMP[i] != 0) continue;
        const double b = BELA[static_cast<size_t>(NB) + i], bx = BELAX[static_cast<size_t>(NB) + i];
        const int32_t lam = st.LAM[i];
        double flow = base(i);
        if (ANZSTZ[i] > 1) flow += (S_J - t.X[i][lam - 2] * bx) * (b / bx * t.M[i][lam - 1]);
        st.MYY[i] = flow * tau;
        sum += st.MYY[i];
      }
      R = DV - sum;
      // Shares above DV are scaled down together: DV = 6 with shares 4 and 8 leaves 2 and 4.
      if (sum > 0.0 && R < 0.0) {
        for (size_t i = 0; i < nf; ++i) {
          if (st.ISJUMP[i] == 0) st.MYY[i] *= DV / sum;
        }
      }
      if (R > 0.0) {
        for (size_t i = 0; i < nf && R > 0.0; ++i) {
          if (st.ISJUMP[i] == 0) continue;
          // Served in order, each up to its flow at the upper jump point: R = 5 with limits 3 and
          // 4 gives 3 and 2.
          st.MYY[i] = std::min(R, base(i) * tau);
          R = std::max(0.0, R - st.MYY[i]);
        }
      }
    } else if (DV < 0.0 && jumps > 0) {
      // A negative DV is split equally, -6 over two jump functions being -3 each.
      for (size_t i = 0; i < nf; ++i) {
        if (st.ISJUMP[i] != 0) st.MYY[i] = DV / jumps;
      }
    }
  }
  // A reduction cannot turn a flow round: a stored 5 with MYY -3 becomes 2, with -8 it becomes 0,
  // before the sign is applied.
  for (size_t i = 0; i < nf; ++i) VOLFUN[i] = VORZFUN[i] * std::max(0.0, std::fabs(VOLFUN[i]) + st.MYY[i]);
}

void STORAGE_VOLBYSIGN(double delta, int32_t NB, int32_t NFUN, std::span<const double> BELA,
                       std::span<const double> VORZZREI, std::span<const double> VORZFUN,
                       std::span<const double> FUNWERT, std::span<double> VOLZRPOS, std::span<double> VOLZRNEG,
                       std::span<double> VOLFUNPOS, std::span<double> VOLFUNNEG, double& outflow, double& net) {
  double pos = 0.0, neg = 0.0;
  const size_t nb = static_cast<size_t>(std::clamp(NB, 0, STORAGE_MAXLOADS));
  const size_t nf = static_cast<size_t>(std::clamp(NFUN, 0, STORAGE_MAXFUN));
  for (size_t k = 0; k < nb && k < BELA.size() && k < VORZZREI.size(); ++k) {
    const double r = BELA[k] * VORZZREI[k];
    // A load is classed by its sign value alone, a function further down by sign times factor,
    // where 0 counts as outflow.
    const bool in = VORZZREI[k] > 0.0;
    (in ? pos : neg) += r;
    if (k < VOLZRPOS.size()) VOLZRPOS[k] = in ? r * delta : 0.0;
    if (k < VOLZRNEG.size()) VOLZRNEG[k] = in ? 0.0 : r * delta;
  }
  for (size_t i = 0; i < nf && nb + i < BELA.size() && i < VORZFUN.size() && i < FUNWERT.size(); ++i) {
    const double r = VORZFUN[i] * BELA[nb + i] * FUNWERT[i];
    const bool out = VORZFUN[i] * BELA[nb + i] <= 0.0;
    (out ? neg : pos) += r;
    if (i < VOLFUNPOS.size()) VOLFUNPOS[i] = out ? 0.0 : r * delta;
    if (i < VOLFUNNEG.size()) VOLFUNNEG[i] = out ? r * delta : 0.0;
  }
  outflow = std::fabs(neg) * delta;
  net = (pos - std::fabs(neg)) * delta;
}

float UF_LINEAR_STORAGE_N(int32_t, int32_t, float DT, float I, int32_t n, float K, std::span<float> UF) {
  const float e = std::exp(-DT / K);
  const float c = K / DT * (1.0f - e);
  float p = I, q = 0.0f;
  const size_t count = std::min(static_cast<size_t>(std::max(n, 0)), UF.size());
  for (size_t i = 0; i < count; ++i) {
    // q is the storage's mean outflow over DT and feeds the next one; it needs the old UF[i], so
    // it comes before the update. With DT = K, UF 0 and p = 1, q is about 0.368 and UF becomes
    // about 0.632.
    q = UF[i] * c + (1.0f - c) * p;
    UF[i] = std::max(1e-15f, UF[i] * e) + (1.0f - e) * p;
    p = q;
  }
  return q;
}

}  // namespace qx
