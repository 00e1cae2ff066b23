#include "elements/reach/reach_route.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "model/storage_route_line.h"
#include "model/table_interpolation.h"

namespace qx {

namespace {

constexpr double kRouteEmpty = STORAGE_EPS6;  // volume treated as empty; first nudge
constexpr double kRouteMinWidth = 1e-6;       // least width of the common interval
constexpr double kRouteFar = 1e15;
constexpr int32_t kRouteReversals = 75;       // bound of the reversals of a routing reach
constexpr double kRouteSign = -1.0;           // both functions take water out of the section

// The first point j (1-based) of the scaled axis above S, or rows + 1 when
// there is none, walked from the hint: the axis ascends, so the test
// "S below point j" changes from false to true once along it.
int32_t route_upper_point(const double* Xs, int32_t rows, double S, int32_t hint) {
  int32_t j = std::clamp(hint, 1, rows + 1);
  while (j > 1 && S < Xs[j - 2]) --j;
  while (j <= rows && !(S < Xs[j - 1])) ++j;
  return j;
}

// The time at which the path from S0 reaches B, by the logarithm where it
// can be used, else by the search. A time below 0 (the path moves away from
// B) is known without the logarithm where it cannot come out as 0: the
// quotient qb is above 0 here and its logarithm has the sign of qb - 1, at
// least 2^-25 in size for a single-precision qb other than 1, so that the
// time -g/C2 keeps the sign of -g C2 while 1/C2 is not below 2^-900.
double route_boundtime(StorageRouteLine& l, int32_t dt, double B, double S0, int32_t& fail) {
  fail = 0;
  const float c = static_cast<float>(l.q);
  const float a = static_cast<float>(S0) - c;
  const float b = static_cast<float>(B) - c;
  if (std::fabs(a) < kStorageRouteEps || b / a <= 0.0f) return storage_route_boundtime_search(l, B, S0, dt, fail);
  const float qb = b / a;
  const double inverse = l.inverse;
  if (qb != 1.0f && std::fabs(inverse) > 0x1p-900 && std::isfinite(inverse) && (inverse > 0.0) == (qb > 1.0f))
    return -1.0;
  const float g = std::log(qb);
  if (std::fabs(g) < kStorageRouteEps) return storage_route_boundtime_search(l, B, S0, dt, fail);
  return -inverse * g;
}

// The terms of the interval below the upper point lam (2..rows), formed
// as a sub-step in it forms them.
void route_form_interval(const TrsRouteTerms& terms, int32_t lam, TrsIntervalTerms& it) {
  const double* Xs = terms.Xs;
  const double b0 = terms.b[0], b1 = terms.b[1];
  const double bb0 = terms.b_per_dx[0], bb1 = terms.b_per_dx[1];
  const double grenun = Xs[lam - 2], grenob = Xs[lam - 1];
  const double mak0 = bb0 * terms.M[0][lam - 1];
  const double mak1 = bb1 * terms.M[1][lam - 1];
  double upper = std::min(kRouteFar, grenob);
  const double lower = std::max(-kRouteFar, grenun);
  if (upper - lower < kRouteMinWidth) upper = lower + kRouteMinWidth;
  const double fun0 = terms.Y[0][lam - 2] * b0 + (lower - grenun) * mak0;
  const double fun1 = terms.Y[1][lam - 2] * b1 + (lower - grenun) * mak1;
  double C2 = 0.0;
  C2 -= kRouteSign * mak0;
  C2 -= kRouteSign * mak1;
  if (std::fabs(C2) <= kStorageRouteEps) C2 = 0.0;
  it.lower = lower;
  it.upper = upper;
  it.mak0 = mak0;
  it.mak1 = mak1;
  it.fun0 = fun0;
  it.fun1 = fun1;
  it.c1_part0 = kRouteSign * (fun0 - mak0 * lower);
  it.c1_part1 = kRouteSign * (fun1 - mak1 * lower);
  it.C2 = C2;
  it.inverse = C2 != 0.0 ? 1.0 / C2 : 0.0;
  // The exponent of a sub-step of the whole step, as the end volume forms
  // it; its exponential is kept once a sub-step has taken it.
  double e = -C2 * (terms.dt - 0.0);
  if (e > kStorageRouteMaxExponent) e = kStorageRouteMaxExponent;
  it.exp_arg = e;
  it.has_exp = false;
  it.formed = true;
}

}  // namespace

bool trs_route_fits(const StorageTables& t, int32_t rows, float dx, TrsRouteCheck& c) {
  c.fits = false;
  for (TrsIntervalTerms& it : c.interval) it.formed = false;
  c.interval_dt = 0;
  if (!(dx > 0.0f) || !std::isfinite(dx) || rows < 2 || rows > TRS_NROWS_MAX) return false;
  for (size_t i = 0; i < 2; ++i) {
    if (t.X[i] == nullptr || t.Y[i] == nullptr || t.M[i] == nullptr || rows > t.size[i]) return false;
  }
  const double bx = dx;
  for (int32_t j = 0; j < rows; ++j) {
    const double x = t.X[0][j];
    // The same bits on both axes, and no point below the one before it.
    if (!std::isfinite(x) || x != t.X[1][j] || std::signbit(x) != std::signbit(t.X[1][j])) return false;
    if (j > 0 && !(x >= t.X[0][j - 1])) return false;
    c.Xs[static_cast<size_t>(j)] = x * bx;
  }
  c.fits = true;
  return true;
}

void trs_route_keep_intervals(TrsRouteCheck& c, TrsRouteTerms& terms) {
  if (c.interval_dt == 0 || c.interval_dt != terms.dt || c.interval_b != terms.b ||
      c.interval_b_per_dx != terms.b_per_dx) {
    for (TrsIntervalTerms& it : c.interval) it.formed = false;
    c.interval_b = terms.b;
    c.interval_b_per_dx = terms.b_per_dx;
    c.interval_dt = terms.dt;
  }
  terms.interval = c.interval.data();
}

bool trs_route_section(const TrsRouteTerms& terms, double S_start, double& S_end_out, double rates[2], int32_t& hint) {
  StorageSolverState& solver = storage_solver_state();
  if (solver.SPEIOUT) return false;
  const double* Xs = terms.Xs;
  const int32_t n = terms.rows;
  const int32_t dt = terms.dt;
  const int32_t L = kRouteReversals;
  const int32_t M = std::max(1, solver.NLESolverMaxLoops);
  const double S0 = S_start;
  const double L0 = 0.0 + terms.inflow;
  const double V_L = dt * L0;

  double S = S_start, S_end = S_start;
  double VOLFUN0 = 0.0, VOLFUN1 = 0.0;
  double T = 0.0;
  int32_t direction = 1, reversals = 0, substeps = 0;
  bool reversed = false;
  int32_t lam = hint;

  for (;;) {
    // Start of a sub-step.
    if (S < 0.0) S = 0.0;
    ++substeps;
    if (reversed) ++reversals;
    reversed = false;
    if (reversals >= L || substeps > M * L) return false;  // the explicit evaluation: the solver's

    // The interval of both functions.
    if (S > kRouteEmpty) {
      lam = route_upper_point(Xs, n, S, lam);
      if (lam > n) lam = n;
      if (lam == 1) lam = 2;
    } else {
      lam = 2;
    }
    TrsIntervalTerms formed_here;
    formed_here.formed = false;
    TrsIntervalTerms& it = terms.interval != nullptr ? terms.interval[lam] : formed_here;
    if (!it.formed) route_form_interval(terms, lam, it);
    const double RANDUN = it.lower, RANDOB = it.upper;
    const double mak0 = it.mak0, mak1 = it.mak1;
    const double fun0 = it.fun0, fun1 = it.fun1;

    // The line dS/dt = C1 - C2 S within it.
    double C1 = L0;
    C1 += it.c1_part0;
    C1 += it.c1_part1;
    double C2 = it.C2;
    if (std::fabs(C1) < kStorageRouteEps) C1 = 0.0;

    // Empty under a net outflow: the step ends here.
    if (std::fabs(S) < kStorageRouteEps && C1 < 0.0) break;

    // The advance to the end of the step or to the bound ahead.
    double tau = 0.0;
    bool selected = false;
    while (!selected) {
      selected = true;
      if (C1 == 0.0 && C2 == 0.0) {
        // Steady: inflow equals outflow.
        tau = dt - T;
        VOLFUN0 += tau * (kRouteSign * fun0);
        VOLFUN1 += tau * (kRouteSign * fun1);
        S_end = S;
      } else if (C2 == 0.0) {
        // Constant rate up or down to the next boundary.
        double B;
        if (C1 > 0.0) {
          direction = 1;
          B = RANDOB;
        } else {
          direction = -1;
          B = RANDUN;
        }
        const double D = std::fabs(B - S);
        const double tb = std::fabs(D / C1);
        if (tb >= dt - T) {
          tau = dt - T;
          S_end = S + C1 * tau;
        } else {
          tau = tb;
          S_end = S + (std::fabs(C1) * D) / C1;
        }
        VOLFUN0 += tau * (kRouteSign * fun0);
        VOLFUN1 += tau * (kRouteSign * fun1);
      } else {
        // The exponential path towards the boundary ahead.
        StorageRouteLine line{.C1 = C1, .C2 = C2, .q = C1 / C2, .inverse = it.inverse};
        if (it.has_exp) {
          line.exp_arg = it.exp_arg;
          line.exp_value = it.exp_value;
        }
        int32_t attempts = 0;
        bool reached = false;
        double B = 0.0;
        for (;;) {
          if (attempts > 3 * L) {
            tau = 0.0;
            reached = false;
            break;
          }
          B = direction > 0 ? RANDOB : RANDUN;
          int32_t fail = 0;
          const double tb = route_boundtime(line, dt, B, S, fail);
          if (fail != 0) {
            C2 = 0.0;
            selected = false;
            break;
          }
          if (tb <= 0.0) {
            direction = -direction;
            reversed = true;
            ++attempts;
            tau = 0.0;
            if (tb < 0.0) continue;
            reached = false;
            break;
          }
          if (tb + T >= dt) {
            tau = dt - T;
            reached = false;
          } else {
            tau = tb;
            reached = true;
          }
          break;
        }
        if (!selected) continue;
        double x = 1.0;
        S_end = storage_route_end_volume(line, S, tau, reached, B, x);
        // A sub-step of the whole step took the exponential that the next
        // step in this interval takes again.
        if (!it.has_exp && line.exp_arg == it.exp_arg) {
          it.exp_value = line.exp_value;
          it.has_exp = true;
        }
        const double K = storage_route_shape_divisor(C2, tau);
        if (tau > kStorageRouteEps) {
          const double shape = line.q - RANDUN + (1.0 - x) * (S / (tau * C2) - C1 / K);
          VOLFUN0 += kRouteSign * (mak0 * shape + fun0) * tau;
          VOLFUN1 += kRouteSign * (mak1 * shape + fun1) * tau;
        }
      }
    }

    // The end of the sub-step.
    if (S_end < kStorageRouteEps) S_end = 0.0;
    T += tau;
    S = S_end;
    if (S >= 100.0 * terms.capacity) return false;  // an overflow: the solver's message
    if (T >= dt) break;
    if (direction < 0 && std::fabs(S - RANDUN) < kStorageRouteEps) {
      S = STORAGE_NUDGE_DOWN(RANDUN, kRouteEmpty);
    } else if (direction > 0 && std::fabs(RANDOB - S) < kStorageRouteEps) {
      S = STORAGE_NUDGE_UP(RANDOB, kRouteEmpty);
    }
  }

  // The balance closed over both functions, and their mean rates.
  const double sum = (0.0 + VOLFUN0) + VOLFUN1;
  const double abs_sum = (0.0 + std::fabs(VOLFUN0)) + std::fabs(VOLFUN1);
  const double err = (S0 - S_end) + V_L + sum;
  if (abs_sum > kStorageRouteEps) {
    VOLFUN0 -= std::fabs(VOLFUN0 / abs_sum) * err;
    VOLFUN1 -= std::fabs(VOLFUN1 / abs_sum) * err;
  }
  rates[0] = VOLFUN0 / dt;
  rates[1] = VOLFUN1 / dt;
  S_end_out = S_end;
  hint = lam;
  solver.substeps = substeps;
  return true;
}

}  // namespace qx
