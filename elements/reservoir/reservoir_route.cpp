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
#include <emmintrin.h>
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

// The signs of functions i and i + 1 as doubles.
[[gnu::always_inline]] inline TalPair tal_sign_pair(const int32_t* sign) {
  const __m128i two = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(sign));
  return reinterpret_cast<TalPair>(_mm_cvtepi32_pd(two));
}

// The volumes of a sub-step of length tau added to each function's: at
// its constant rate sign * FUNGUN, or along its line, two functions at a
// time (each operation on either alone, in the scalar form's order).
[[gnu::always_inline]] inline void tal_add_constant_volumes(double* VOLFUN, const double* FUNGUN, const int32_t* sign, size_t nf, double tau) {
  const TalPair tau2 = {tau, tau};
  size_t i = 0;
  for (; i + 1 < nf; i += 2) {
    TalPair v, f;
    std::memcpy(&v, VOLFUN + i, sizeof v);
    std::memcpy(&f, FUNGUN + i, sizeof f);
    v += tau2 * (tal_sign_pair(sign + i) * f);
    std::memcpy(VOLFUN + i, &v, sizeof v);
  }
  if (i < nf) VOLFUN[i] += tau * (sign[i] * FUNGUN[i]);
}

[[gnu::always_inline]] inline void tal_add_line_volumes(double* VOLFUN, const double* MAKFUN, const double* FUNGUN, const int32_t* sign, size_t nf,
                          double shape, double tau) {
  const TalPair tau2 = {tau, tau}, shape2 = {shape, shape};
  size_t i = 0;
  for (; i + 1 < nf; i += 2) {
    TalPair v, m, f;
    std::memcpy(&v, VOLFUN + i, sizeof v);
    std::memcpy(&m, MAKFUN + i, sizeof m);
    std::memcpy(&f, FUNGUN + i, sizeof f);
    v += tal_sign_pair(sign + i) * (m * shape2 + f) * tau2;
    std::memcpy(VOLFUN + i, &v, sizeof v);
  }
  if (i < nf) VOLFUN[i] += sign[i] * (MAKFUN[i] * shape + FUNGUN[i]) * tau;
}

// Whether the checked tables are those of the work: for each of the nf
// functions the same place, length and generation, compared on their bits
// two functions at a time without a branch per function.
bool tal_same_tables(const TAL_RECORD::AxesChecked& c, const TalWork& w, size_t nf) {
  TalPairMask differ = {0, 0};
  int64_t rest = 0;
  size_t i = 0;
  for (; i + 1 < nf; i += 2) {
    TalPairMask x0, x1, g0, g1;
    int64_t n0, n1;
    std::memcpy(&x0, c.X.data() + i, sizeof x0);
    std::memcpy(&x1, w.tables.X.data() + i, sizeof x1);
    std::memcpy(&g0, c.generation.data() + i, sizeof g0);
    std::memcpy(&g1, w.table_generation.data() + i, sizeof g1);
    std::memcpy(&n0, c.n.data() + i, sizeof n0);
    std::memcpy(&n1, w.ANZSTZ.data() + i, sizeof n1);
    differ |= (x0 ^ x1) | (g0 ^ g1);
    rest |= n0 ^ n1;
  }
  if (i < nf) {
    rest |= static_cast<int64_t>(c.generation[i] ^ w.table_generation[i]);
    rest |= c.X[i] != w.tables.X[i];
    rest |= c.n[i] ^ w.ANZSTZ[i];
  }
  return ((differ[0] | differ[1]) | rest) == 0;
}

// The reservoir's storage for the sub-step engine: its functions on their
// own axes at scale 1, the interval of each sought from the one it had
// last and kept with the line's terms while the content stays in them.
struct TalSubsteps {
  const TalWork& w;
  std::span<const double> bela;
  const StorageTables& t;
  size_t nf, nb;
  bool turn;  // the solver's form of seven functions turns without the logarithm
  double L0;
  int32_t dt;
  double VOLMAX;
  const TAL_RECORD::AxesChecked& checked;
  TAL_RECORD::RouteIntervals& kept;
  std::array<int32_t, TAL_NFUN_MAX>& hint;
  // The functions' volumes, slopes and values at the interval's lower
  // bound (the caller's arrays).
  double* VOLFUN;
  double* MAKFUN;
  double* FUNGUN;

  // The interval of every function and the common one at run.S, and the
  // line within it.
  [[gnu::always_inline]] void form_line(StorageSubstepRun& run) {
    std::array<double, TAL_NFUN_MAX>& GRENUN = kept.GRENUN;
    // The interval of every function and the common one: those of the last
    // sub-step while the content lies in them.
    if (kept.valid && run.S > kTalEmpty && kept.lower <= run.S && run.S < kept.upper) {
      run.RANDUN = kept.lower;
      run.RANDOB = kept.RANDOB;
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
        if (run.S > kTalEmpty) {
          lam = tal_upper_point(X, n, run.S, hint[i]);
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
      kept.valid = run.S > kTalEmpty;
      kept.nf = static_cast<int32_t>(nf);
      kept.lower = lower;
      kept.upper = upper;
      if (upper - lower < kTalMinWidth) upper = lower + kTalMinWidth;
      kept.RANDOB = upper;
      run.RANDUN = lower;
      run.RANDOB = upper;
    }

    // The line within it.
    double C1 = L0, C2 = 0.0;
    if (!checked.single) {
      // No table of one point: every function on its interval's line, two
      // functions at a time; C1 and C2 still take their terms one by one in
      // the functions' order.
      const TalPair lower2 = {run.RANDUN, run.RANDUN};
      size_t i = 0;
      for (; i + 1 < nf; i += 2) {
        TalPair b, slope, ylow, gren;
        std::memcpy(&b, bela.data() + nb + i, sizeof b);
        std::memcpy(&slope, kept.slope.data() + i, sizeof slope);
        std::memcpy(&ylow, kept.Ylow.data() + i, sizeof ylow);
        std::memcpy(&gren, GRENUN.data() + i, sizeof gren);
        const TalPair sign = tal_sign_pair(w.VORZFUN.data() + i);
        const TalPair mak = b * slope;
        const TalPair fun = ylow * b + (lower2 - gren) * mak;
        std::memcpy(MAKFUN + i, &mak, sizeof mak);
        std::memcpy(FUNGUN + i, &fun, sizeof fun);
        const TalPair c1 = sign * (fun - mak * lower2);
        const TalPair c2 = sign * mak;
        C1 += c1[0];
        C1 += c1[1];
        C2 -= c2[0];
        C2 -= c2[1];
      }
      if (i < nf) {
        const double b = bela[nb + i];
        MAKFUN[i] = b * kept.slope[i];
        FUNGUN[i] = kept.Ylow[i] * b + (run.RANDUN - GRENUN[i]) * MAKFUN[i];
        C1 += w.VORZFUN[i] * (FUNGUN[i] - MAKFUN[i] * run.RANDUN);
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
          FUNGUN[i] = kept.Ylow[i] * b + (run.RANDUN - GRENUN[i]) * MAKFUN[i];
        }
        C1 += w.VORZFUN[i] * (FUNGUN[i] - MAKFUN[i] * run.RANDUN);
        C2 -= w.VORZFUN[i] * MAKFUN[i];
      }
    }
    if (std::fabs(C1) < kStorageRouteEps) C1 = 0.0;
    if (std::fabs(C2) <= kStorageRouteEps) C2 = 0.0;
    run.C1 = C1;
    run.C2 = C2;

  }
  [[gnu::always_inline]] void add_constant(double tau, bool) {
    tal_add_constant_volumes(VOLFUN, FUNGUN, w.VORZFUN.data(), nf, tau);
  }
  [[gnu::always_inline]] bool constant_turned(int32_t, int32_t, double) { return false; }
  [[gnu::always_inline]] StorageRouteLine line(const StorageSubstepRun& run) {
    return StorageRouteLine{.C1 = run.C1, .C2 = run.C2, .q = run.C1 / run.C2, .inverse = 1.0 / run.C2};
  }
  [[gnu::always_inline]] double boundtime(StorageRouteLine& l, const StorageSubstepRun& run, double b, int32_t& fail) {
    return tal_boundtime(l, dt, b, run.S, turn, fail);
  }
  [[gnu::always_inline]] StorageSubstepPlain hooks() { return {}; }
  [[gnu::always_inline]] void slope_dropped() {}
  [[gnu::always_inline]] void exponential_end(StorageRouteLine& l, StorageSubstepRun& run, double tau, bool reached,
                                              double B) {
    storage_exponential_volumes(*this, l, run, tau, reached, B);
  }
  [[gnu::always_inline]] void left_interval() {}
  [[gnu::always_inline]] void add_line(double shape, double tau) {
    tal_add_line_volumes(VOLFUN, MAKFUN, FUNGUN, w.VORZFUN.data(), nf, shape, tau);
  }
  [[gnu::always_inline]] void no_line() {}
  [[gnu::always_inline]] bool overflows(double S) const { return S >= 2.0 * VOLMAX; }
};

}  // namespace

bool tal_route_own(const TAL_RECORD& r, const TalStepInput& in, const TalWork& w, std::span<const double> bela,
                   double VOL0, double& VOL1, std::span<double> PROZMIT) {
  StorageSolverState& solver = storage_solver_state();
  if (solver.SPEIOUT || solver.TAL_PULSMODE == 1 || r.LSOLVEJN) return false;
  if (r.NFUN < 0 || r.NFUN > TAL_NFUN_MAX || r.NPRE < 0 || r.NPRE > TAL_NPRE_MAX) return false;
  const size_t nf = static_cast<size_t>(r.NFUN), nb = static_cast<size_t>(r.NPRE);
  if (bela.size() < nb + nf || PROZMIT.size() < nf) return false;
  const StorageTables& t = w.tables;
  // The pass that wrote the scales says how many are 1; else they are read.
  if (w.belax_ones < nb + nf && !tal_all_ones(w.BELAX.data(), nb + nf)) return false;
  // Every table usable and ascending without a vertical step (a reservoir's
  // vertical step is shared out by the solver). A table of the same place,
  // length and generation (not 0) as one checked before is that table, with
  // the same room and columns: the check made holds for it.
  TAL_RECORD::AxesChecked& checked = r.route_axes;
  const bool same = checked.nf == static_cast<int32_t>(nf) && !checked.unknown && tal_same_tables(checked, w, nf);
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
  if (nb == 1) [[likely]]
    L0 += w.VORZZREI[0] * bela[0];  // the one inflow entry of nearly every reservoir
  else if (r.NPRE > 0)
    for (size_t k = 0; k < nb; ++k) L0 += w.VORZZREI[k] * bela[k];
  const double V_L = dt * L0;
  const double S0 = VOL0;

  if (kept.nf != static_cast<int32_t>(nf)) kept.valid = false;
  // Only the volumes start from 0; the rest is set in every sub-step, the
  // intervals' lower points, table values and slopes into the kept ones.
  std::array<double, TAL_NFUN_MAX> VOLFUN, MAKFUN, FUNGUN;
  {
    const TalPair zero = {0.0, 0.0};
    size_t i = 0;
    for (; i + 1 < nf; i += 2) std::memcpy(VOLFUN.data() + i, &zero, sizeof zero);
    if (i < nf) VOLFUN[i] = 0.0;
  }
  TalSubsteps kind{w, bela, t, nf, nb, turn, L0, dt, r.VOLMAX, checked, kept, r.route_hint,
                   VOLFUN.data(), MAKFUN.data(), FUNGUN.data()};
  StorageSubstepRun run{.S = VOL0, .S_end = VOL0};
  const StorageSubstepsEnd end = storage_substeps(kind, run, dt, L, M);
  // The explicit evaluation and an overflow are the solver's.
  if (end == StorageSubstepsEnd::limit || end == StorageSubstepsEnd::overflow) return false;
  const double S_end = run.S_end;

  // The balance closed over the functions, and their mean rates.
  // Both sums in the functions' order, the absolute values taken two at a
  // time.
  double sum = 0.0, abs_sum = 0.0;
  {
    const TalPairMask magnitude = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};
    size_t i = 0;
    for (; i + 1 < nf; i += 2) {
      TalPair v;
      std::memcpy(&v, VOLFUN.data() + i, sizeof v);
      const TalPair a = reinterpret_cast<TalPair>(reinterpret_cast<TalPairMask>(v) & magnitude);
      sum += v[0];
      sum += v[1];
      abs_sum += a[0];
      abs_sum += a[1];
    }
    if (i < nf) {
      sum += VOLFUN[i];
      abs_sum += std::fabs(VOLFUN[i]);
    }
  }
  const double err = (S0 - S_end) + V_L + sum;
  // Each function's share of the error taken off its volume, and the mean
  // rates, two functions at a time (each operation on either alone).
  const bool share = abs_sum > kStorageRouteEps;
  {
    const TalPairMask magnitude = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::max()};
    const TalPair abs2 = {abs_sum, abs_sum}, err2 = {err, err};
    const double step = dt;
    const TalPair dt2 = {step, step};
    size_t i = 0;
    for (; i + 1 < nf; i += 2) {
      TalPair v;
      std::memcpy(&v, VOLFUN.data() + i, sizeof v);
      if (share) v -= reinterpret_cast<TalPair>(reinterpret_cast<TalPairMask>(v / abs2) & magnitude) * err2;
      const TalPair rate = v / dt2;
      std::memcpy(PROZMIT.data() + i, &rate, sizeof rate);
    }
    if (i < nf) {
      double v = VOLFUN[i];
      if (share) v -= std::fabs(v / abs_sum) * err;
      PROZMIT[i] = v / dt;
    }
  }
  VOL1 = S_end;
  solver.substeps = run.substeps;
  return true;
}

}  // namespace qx
