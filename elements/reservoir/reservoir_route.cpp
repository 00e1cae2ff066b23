// The reservoir's balance over a step by the storage solver's closed form,
// written out for the reservoir's shape: its inflow entries and release and
// surface functions, each on its own volume axis at scale 1. The
// arithmetic and its order are the solver's, so that the content and the
// rates are the same to the last bit; the interval of each function is
// sought from the one it had last, and not at all while the content stays
// in the intervals of the last sub-step (of this balance or the one
// before, on the same tables), the quotients and the exponential of a
// sub-step are formed once, and nothing the reservoir does not read is
// formed.
//
// What lies off that path (the solver's test table, the storage-indication
// method, the explicit evaluation, a table with a vertical step or one
// that does not ascend, a scaled axis, an overflow) is left to the solver:
// the route then reports that it did not route and has set nothing.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "elements/reservoir/reservoir_run.h"
#include "model/storage_route_line.h"
#include "model/storage_solver.h"

namespace qx {

namespace {

constexpr double kTalEmpty = STORAGE_EPS6;  // content treated as empty; first nudge
constexpr double kTalMinWidth = 1e-6;       // least width of the common interval
constexpr double kTalFar = 1e15;
constexpr int32_t kTalReversals = 75;       // bound of the reversals of a reservoir

// The time at which the path from S0 reaches B, by the logarithm where it
// can be used, else by the search. A time below 0 is known without the
// logarithm: with turn, as the solver takes it for a storage of seven
// functions; else only where the logarithm's time cannot come out as 0
// (see the routing reach's route).
double tal_boundtime(StorageRouteLine& l, int32_t dt, double B, double S0, bool turn, int32_t& fail) {
  fail = 0;
  const float c = static_cast<float>(l.q);
  const float a = static_cast<float>(S0) - c;
  const float b = static_cast<float>(B) - c;
  if (std::fabs(a) < kStorageRouteEps || b / a <= 0.0f) return storage_route_boundtime_search(l, B, S0, dt, fail);
  const float qb = b / a;
  const double inverse = l.inverse;
  if (turn) {
    if (qb > 0.0f && qb != 1.0f && std::fabs(inverse) > 0.0 && (inverse > 0.0) == (qb > 1.0f)) return -1.0;
  } else if (qb != 1.0f && std::fabs(inverse) > 0x1p-900 && std::isfinite(inverse) &&
             (inverse > 0.0) == (qb > 1.0f)) {
    return -1.0;
  }
  const float g = std::log(qb);
  if (std::fabs(g) < kStorageRouteEps) return storage_route_boundtime_search(l, B, S0, dt, fail);
  return -inverse * g;
}

// The first point j (1-based) of an ascending axis above S, or n + 1, walked
// from the hint.
int32_t tal_upper_point(const double* X, int32_t n, double S, int32_t hint) {
  int32_t j = std::clamp(hint, 1, n + 1);
  while (j > 1 && S < X[j - 2]) --j;
  while (j <= n && !(S < X[j - 1])) ++j;
  return j;
}

// Two doubles side by side: each operation on them is the IEEE operation
// on either, rounded alone, as the scalar one.
using TalPair = double __attribute__((vector_size(16)));
using TalPairMask = int64_t __attribute__((vector_size(16)));

// Whether every point of the axis lies at least 1e-6 above the one before
// it (no vertical step, no fall, no point not a number), two at a time.
bool tal_axis_rises(const double* X, int32_t n) {
  const TalPair eps = {STORAGE_EPS6, STORAGE_EPS6};
  TalPairMask bad = {0, 0}, bad2 = {0, 0};
  int32_t j = 1;
  // Four points a round, in two pairs, then a last pair.
  for (; j + 3 < n; j += 4) {
    TalPair hi, lo, hi2, lo2;
    std::memcpy(&hi, X + j, sizeof hi);
    std::memcpy(&lo, X + j - 1, sizeof lo);
    std::memcpy(&hi2, X + j + 2, sizeof hi2);
    std::memcpy(&lo2, X + j + 1, sizeof lo2);
    bad |= ~((hi - lo) >= eps);
    bad2 |= ~((hi2 - lo2) >= eps);
  }
  for (; j + 1 < n; j += 2) {
    TalPair hi, lo;
    std::memcpy(&hi, X + j, sizeof hi);
    std::memcpy(&lo, X + j - 1, sizeof lo);
    bad |= ~((hi - lo) >= eps);
  }
  bad |= bad2;
  bool steps = (bad[0] | bad[1]) != 0;
  if (j < n) steps |= !(X[j] - X[j - 1] >= STORAGE_EPS6);
  return !steps;
}

// Whether the first n entries of x are all 1 (not a number is not), two at
// a time.
bool tal_all_ones(const double* x, size_t n) {
  const TalPair one = {1.0, 1.0};
  TalPairMask other = {0, 0};
  size_t k = 0;
  for (; k + 1 < n; k += 2) {
    TalPair v;
    std::memcpy(&v, x + k, sizeof v);
    other |= v != one;
  }
  bool differ = (other[0] | other[1]) != 0;
  if (k < n) differ |= !(x[k] == 1.0);
  return !differ;
}

}  // namespace

bool tal_route_own(const TAL_RECORD& r, const TalStepInput& in, const TalWork& w, std::span<const double> bela,
                   double VOL0, double& VOL1, std::span<double> PROZMIT) {
  StorageSolverState& solver = storage_solver_state();
  if (solver.SPEIOUT || solver.TAL_PULSMODE == 1 || r.LSOLVEJN) return false;
  if (r.NFUN < 0 || r.NFUN > TAL_NFUN_MAX || r.NPRE < 0 || r.NPRE > TAL_NPRE_MAX) return false;
  const size_t nf = static_cast<size_t>(r.NFUN), nb = static_cast<size_t>(r.NPRE);
  if (bela.size() < nb + nf || PROZMIT.size() < nf) return false;
  const StorageTables& t = w.tables;
  if (!tal_all_ones(w.BELAX.data(), nb + nf)) return false;
  // Every table usable and ascending without a vertical step (a reservoir's
  // vertical step is shared out by the solver). A table of the same place,
  // length and generation (not 0) as one checked before is that table, with
  // the same room and columns: the check made holds for it.
  TAL_RECORD::AxesChecked& checked = r.route_axes;
  bool same = checked.nf == static_cast<int32_t>(nf) && !checked.unknown;
  for (size_t i = 0; i < nf && same; ++i)
    same = checked.generation[i] == w.table_generation[i] && checked.X[i] == t.X[i] && checked.n[i] == w.ANZSTZ[i];
  TAL_RECORD::RouteIntervals& kept = r.route_intervals;
  if (!same) {
    kept.valid = false;
    for (size_t i = 0; i < nf; ++i) {
      const int32_t n = w.ANZSTZ[i];
      if (!t.usable(static_cast<int32_t>(i) + 1, n) || t.X[i] == nullptr || t.Y[i] == nullptr || t.M[i] == nullptr)
        return false;
    }
    checked.nf = static_cast<int32_t>(nf);
    checked.rise = true;
    checked.single = false;
    checked.unknown = false;
    for (size_t i = 0; i < nf; ++i) {
      checked.single |= w.ANZSTZ[i] == 1;
      checked.unknown |= w.table_generation[i] == 0;
      checked.X[i] = t.X[i];
      checked.n[i] = w.ANZSTZ[i];
      checked.generation[i] = w.table_generation[i];
      if (checked.rise && !tal_axis_rises(t.X[i], w.ANZSTZ[i])) checked.rise = false;
    }
  }
  if (!checked.rise) return false;
  const int32_t dt = in.DT;
  const bool turn = nf == 7;  // the solver's form of seven functions turns without the logarithm
  const int32_t L = kTalReversals;
  const int32_t M = std::max(1, solver.NLESolverMaxLoops);
  double L0 = 0.0;
  if (r.NPRE > 0)
    for (size_t k = 0; k < nb; ++k) L0 += w.VORZZREI[k] * bela[k];
  const double V_L = dt * L0;
  const double S0 = VOL0;

  // Only the volumes start from 0; the rest is set in every sub-step, the
  // intervals' lower points, table values and slopes into the kept ones.
  std::array<double, TAL_NFUN_MAX> VOLFUN, MAKFUN, FUNGUN;
  std::array<double, TAL_NFUN_MAX>& GRENUN = kept.GRENUN;
  if (kept.nf != static_cast<int32_t>(nf)) kept.valid = false;
  std::fill_n(VOLFUN.begin(), nf, 0.0);
  std::array<int32_t, TAL_NFUN_MAX>& hint = r.route_hint;
  double S = VOL0, S_end = VOL0;
  double T = 0.0;
  int32_t direction = 1, reversals = 0, substeps = 0;
  bool reversed = false;

  for (;;) {
    if (S < 0.0) S = 0.0;
    ++substeps;
    if (reversed) ++reversals;
    reversed = false;
    if (reversals >= L || substeps > M * L) return false;  // the explicit evaluation: the solver's

    // The interval of every function and the common one: those of the last
    // sub-step while the content lies in them.
    double RANDUN, RANDOB;
    if (kept.valid && S > kTalEmpty && kept.lower <= S && S < kept.upper) {
      RANDUN = kept.lower;
      RANDOB = kept.RANDOB;
    } else {
      double upper = kTalFar, lower = -kTalFar;
      for (size_t i = 0; i < nf; ++i) {
        const int32_t n = w.ANZSTZ[i];
        if (n == 1) {
          GRENUN[i] = -kTalFar;
          kept.Ylow[i] = t.Y[i][0];
          upper = std::min(upper, kTalFar);
          lower = std::max(lower, GRENUN[i]);
          continue;
        }
        const double* X = t.X[i];
        int32_t lam = 2;
        if (S > kTalEmpty) {
          lam = tal_upper_point(X, n, S, hint[i]);
          if (lam > n) lam = n;
          if (lam == 1) lam = 2;
        }
        hint[i] = lam;
        GRENUN[i] = X[lam - 2] * 1.0;
        kept.Ylow[i] = t.Y[i][lam - 2];
        kept.slope[i] = t.M[i][lam - 1];
        upper = std::min(upper, X[lam - 1] * 1.0);
        lower = std::max(lower, GRENUN[i]);
      }
      // Kept where they were sought (the empty reservoir takes the first
      // interval of every table).
      kept.valid = S > kTalEmpty;
      kept.nf = static_cast<int32_t>(nf);
      kept.lower = lower;
      kept.upper = upper;
      if (upper - lower < kTalMinWidth) upper = lower + kTalMinWidth;
      kept.RANDOB = upper;
      RANDUN = lower;
      RANDOB = upper;
    }

    // The line within it.
    double C1 = L0, C2 = 0.0;
    if (!checked.single) {
      // No table of one point: every function on its interval's line.
      for (size_t i = 0; i < nf; ++i) {
        const double b = bela[nb + i];
        MAKFUN[i] = b / 1.0 * kept.slope[i];
        FUNGUN[i] = kept.Ylow[i] * b + (RANDUN - GRENUN[i]) * MAKFUN[i];
        C1 += w.VORZFUN[i] * (FUNGUN[i] - MAKFUN[i] * RANDUN);
        C2 -= w.VORZFUN[i] * MAKFUN[i];
      }
    } else {
      for (size_t i = 0; i < nf; ++i) {
        const double b = bela[nb + i];
        const int32_t n = w.ANZSTZ[i];
        if (n == 1) {
          MAKFUN[i] = 0.0;
          FUNGUN[i] = kept.Ylow[i] * b;
        } else {
          MAKFUN[i] = b / 1.0 * kept.slope[i];
          FUNGUN[i] = kept.Ylow[i] * b + (RANDUN - GRENUN[i]) * MAKFUN[i];
        }
        C1 += w.VORZFUN[i] * (FUNGUN[i] - MAKFUN[i] * RANDUN);
        C2 -= w.VORZFUN[i] * MAKFUN[i];
      }
    }
    if (std::fabs(C1) < kStorageRouteEps) C1 = 0.0;
    if (std::fabs(C2) <= kStorageRouteEps) C2 = 0.0;

    // Empty under a net outflow: the step ends here.
    if (std::fabs(S) < kStorageRouteEps && C1 < 0.0) break;

    double tau = 0.0;
    bool selected = false;
    while (!selected) {
      selected = true;
      if (C1 == 0.0 && C2 == 0.0) {
        tau = dt - T;
        for (size_t i = 0; i < nf; ++i) VOLFUN[i] += tau * (w.VORZFUN[i] * FUNGUN[i]);
        S_end = S;
      } else if (C2 == 0.0) {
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
        for (size_t i = 0; i < nf; ++i) VOLFUN[i] += tau * (w.VORZFUN[i] * FUNGUN[i]);
      } else {
        StorageRouteLine line{.C1 = C1, .C2 = C2, .q = C1 / C2, .inverse = 1.0 / C2};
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
          const double tb = tal_boundtime(line, dt, B, S, turn, fail);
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
        const double K = storage_route_shape_divisor(C2, tau);
        if (tau > kStorageRouteEps) {
          const double shape = line.q - RANDUN + (1.0 - x) * (S / (tau * C2) - C1 / K);
          for (size_t i = 0; i < nf; ++i) VOLFUN[i] += w.VORZFUN[i] * (MAKFUN[i] * shape + FUNGUN[i]) * tau;
        }
      }
    }

    // The end of the sub-step.
    if (S_end < kStorageRouteEps) S_end = 0.0;
    T += tau;
    S = S_end;
    if (S >= 2.0 * r.VOLMAX) return false;  // an overflow: the solver's message
    if (T >= dt) break;
    if (direction < 0 && std::fabs(S - RANDUN) < kStorageRouteEps) {
      S = STORAGE_NUDGE_DOWN(RANDUN, kTalEmpty);
    } else if (direction > 0 && std::fabs(RANDOB - S) < kStorageRouteEps) {
      S = STORAGE_NUDGE_UP(RANDOB, kTalEmpty);
    }
  }

  // The balance closed over the functions, and their mean rates.
  double sum = 0.0, abs_sum = 0.0;
  for (size_t i = 0; i < nf; ++i) {
    sum += VOLFUN[i];
    abs_sum += std::fabs(VOLFUN[i]);
  }
  const double err = (S0 - S_end) + V_L + sum;
  if (abs_sum > kStorageRouteEps) {
    for (size_t i = 0; i < nf; ++i) {
      VOLFUN[i] -= std::fabs(VOLFUN[i] / abs_sum) * err;
      PROZMIT[i] = VOLFUN[i] / dt;
    }
  } else {
    for (size_t i = 0; i < nf; ++i) PROZMIT[i] = VOLFUN[i] / dt;
  }
  VOL1 = S_end;
  solver.substeps = substeps;
  return true;
}

}  // namespace qx
