/*
 * Evaluates piecewise linear tables and advances linear reservoirs by closed-form exponential
 * steps. StorageTables gathers pointers to the caller's tables, and STORAGE_FUNVALUES checks them
 * with usable() before it scales an axis and interpolates through TAB_INTERPOL_R8. Nothing is kept
 * between calls, so the tables must outlive their views and the caller carries storages and
 * cascade outflows from one step to the next.
 */
#include "model/table_interpolation.h"

#include <algorithm>
#include <cmath>

#include "core/interpolation.h"

namespace qx {

StorageTables StorageTables::block(const double* X, const double* Y, const double* M, int32_t ld, int32_t nfun) {
  StorageTables t;
  const int32_t n = std::clamp(nfun, 0, STORAGE_MAXFUN);
  for (int32_t i = 0; i < n; ++i) {
    const size_t k = static_cast<size_t>(i);
    const ptrdiff_t off = static_cast<ptrdiff_t>(i) * ld;
    t.X[k] = X ? X + off : nullptr;
    t.Y[k] = Y ? Y + off : nullptr;
    t.M[k] = M ? M + off : nullptr;
    // A missing X or Y gives length 0, which makes usable() refuse the function before a null
    // pointer is read. A missing M does not shorten the view.
    t.size[k] = X && Y ? std::max(ld, 0) : 0;
  }
  return t;
}

void StorageTables::set(int32_t i, std::span<const double> x, std::span<const double> y, std::span<const double> m) {
  if (i < 1 || i > STORAGE_MAXFUN) return;
  const size_t k = static_cast<size_t>(i - 1);
  X[k] = x.data();
  Y[k] = y.data();
  M[k] = m.empty() ? nullptr : m.data();
  size_t n = std::min(x.size(), y.size());
  // Slopes count towards the length only when given: 10 abscissae and 8 values make 8 points, with
  // 6 slopes 6.
  if (!m.empty()) n = std::min(n, m.size());
  size[k] = static_cast<int32_t>(std::min<size_t>(n, STORAGE_MAXPOINTS));
}

float TAB_INTERPOL_R4(int32_t n, std::span<const float> YK, std::span<const float> XK, float x) {
  return NUM_TAB_INTERPOL_R4(n, YK, XK, x, 0.0f);
}

double TAB_INTERPOL_R8(int32_t n, std::span<const double> YK, std::span<const double> XK, double x) {
  return NUM_TAB_INTERPOL_R8(n, YK, XK, x, 0.0);
}

float TAB_INTERPOL_R4R8(int32_t n, std::span<const float> YK, std::span<const double> XK, double x) {
  return NUM_TAB_INTERPOL(n, YK, XK, x, 0.0f);
}

double TAB_INTERPOL_R8R4(int32_t n, std::span<const double> YK, std::span<const float> XK, float x) {
  return NUM_TAB_INTERPOL_R8R4(n, YK, XK, x, 0.0);
}

bool FUN_SLOPES(int32_t n, std::span<const double> X, std::span<const double> Y, std::span<double> M) {
  if (M.empty()) return true;
  // Written before the count is looked at, so the first slope is set even for n = 0. X = 0, 2, 2
  // with Y = 1, 5, 9 gives M = 0, 2, 0.
  M[0] = 0.0;
  const int64_t count = std::min<int64_t>({n, static_cast<int64_t>(X.size()), static_cast<int64_t>(Y.size()),
                                           static_cast<int64_t>(M.size())});
  for (int64_t i = 1; i < count; ++i) {
    const double width = X[static_cast<size_t>(i)] - X[static_cast<size_t>(i - 1)];
    M[static_cast<size_t>(i)] =
        width == 0.0 ? 0.0 : (Y[static_cast<size_t>(i)] - Y[static_cast<size_t>(i - 1)]) / width;
  }
  return true;
}

void STORAGE_FUNVALUES(int32_t N, double x, int32_t NB, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                       const StorageTables& tables, std::span<const double> BELA, std::span<const double> BELAX,
                       std::span<double> VOLFUN) {
  const int32_t nb = std::clamp(NB, 0, STORAGE_MAXLOADS);
  const int32_t nfun = std::clamp(NFUN, 0, STORAGE_MAXFUN);
  std::array<double, STORAGE_MAXPOINTS> scaled;  // the scaled axis of one function
  for (int32_t j = 1; j <= nfun; ++j) {
    const size_t k = static_cast<size_t>(j - 1);
    // The factors of the functions follow the nb load entries: with nb = 2, function 1 reads index
    // 2.
    const size_t b = static_cast<size_t>(nb + j - 1);
    if (k >= VOLFUN.size()) break;
    const int32_t n = k < ANZSTZ.size() ? ANZSTZ[k] : 0;
    if (!tables.usable(j, n) || b >= BELA.size() || b >= BELAX.size()) {
      VOLFUN[k] = 0.0;
      continue;
    }
    const size_t un = static_cast<size_t>(n);
    // usable() has limited n to STORAGE_MAXPOINTS, so the points fit into scaled. Axis 0, 10 with
    // values 0, 4 and BELAX 2 becomes 0, 20; x = 5 then gives 1, and BELA 3 with N = 2 makes it 6.
    for (size_t l = 0; l < un; ++l) scaled[l] = tables.X[k][l] * BELAX[b];
    const double y = TAB_INTERPOL_R8(n, {tables.Y[k], un}, {scaled.data(), un}, x);
    VOLFUN[k] = y * BELA[b] * N;
  }
}

namespace {

template <typename S>
float linres_step(float DT, float K, S storage, S& S_end, float Q) {
  if (DT < STORAGE_EPS6F || K < STORAGE_EPS6F) return 0.0f;
  const float k = 1.0f / (K * 3600.0f);
  // Also keeps the divisions by DT * k below away from tiny values: K = 1 h and DT = 0.003 s give
  // about 8.3e-7 and return 0.
  if (k * DT < STORAGE_EPS6F) return 0.0f;
  const float e = std::exp(-k * DT);
  // The old storage decays by e while the inflow fills towards Q / k. The storage comes in by
  // value, so a caller may pass one variable as both start and end.
  const S end = static_cast<S>((Q / k) * (1.0f - e)) + storage * static_cast<S>(e);
  S_end = std::max(static_cast<S>(STORAGE_EPS6F), end);
  return static_cast<float>(k * (Q / k + (1.0f - e) * (S_end / static_cast<S>(DT * k) - Q / (k * k * DT))));
}

}  // namespace

float LINRES_STEP(float DT, float K, float S, float& S_end, float Q) { return linres_step<float>(DT, K, S, S_end, Q); }

float LINRES_STEP_R8(float DT, float K, double S, double& S_end, float Q) {
  return linres_step<double>(DT, K, S, S_end, Q);
}

float UF_LINEAR_STORAGE(float DT, float I, int32_t n, float K, CascadeOutflows& UF) {
  // Below −104 the exponential is 0 in single precision: a storage far
  // quicker than the step would reach that 0 through the library's slow
  // path of an underflow, step after step.
  const float x = -DT / K;
  const float e = x < -104.0f ? 0.0f : std::exp(x);
  // Mean of the decay factor over the step, the weight of the old outflow; the inflow gets the
  // rest. For DT = K, c is about 0.632 and e about 0.368.
  const float c = (K / DT) * (1.0f - e);
  float inflow = I, out = 0.0f;
  const int32_t count = std::min(n, 5);
  for (int32_t i = 0; i < count; ++i) {
    const size_t k = static_cast<size_t>(i);
    out = UF.before[k] * c + (1.0f - c) * inflow;
    // now is the value at the end of the step, whereas out is the mean that feeds the next
    // reservoir. The floor keeps a decaying remainder from sinking into denormal numbers. Moving
    // now to before is left to the caller.
    UF.now[k] = std::max(1e-15f, UF.before[k] * e) + (1.0f - e) * inflow;
    inflow = out;
  }
  return out;
}

float LINRES_INFLOW(float T, float A, float Q, float K) {
  if (K < STORAGE_EPS6F) return 0.0f;
  // With an area, the discharge becomes a depth in mm over T: Q = 1, T = 1 and A = 36 give 10.
  // Without one, Q is taken as it is.
  const float W = A > STORAGE_EPS6F ? 1000.0f * Q * (T * 3600.0f) / (A * 100.0f * 100.0f) : Q;
  const float e = std::exp(-T / K);
  const float c = (K / T) * (1.0f - e);
  return c > STORAGE_EPS6F ? W / c : 0.0f;
}

float LINRES_OUTFLOW(float T, float Q, float K) {
  const float c = (K / T) * (1.0f - std::exp(-T / K));
  // The numerator equals c * Q, so the result is Q apart from rounding. T and K must be above 0,
  // as both are divisors.
  return (Q - (1.0f - c) * Q) / c;
}

}  // namespace qx
