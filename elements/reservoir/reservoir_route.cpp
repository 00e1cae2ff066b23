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

#include "core/lanes_pairs.h"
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

// Whether the checked tables are those of the work: for each of the nf
// functions the same place, length and generation, compared on their bits
// without a branch per function.
bool tal_same_tables(const TAL_RECORD::AxesChecked& c, const TalWork& w, size_t nf) {
  return !lanes::words_differ(c.X.data(), w.tables.X.data(), c.generation.data(), w.table_generation.data(),
                              c.n.data(), w.ANZSTZ.data(), nf);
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
      // No table of one point: every function on its interval's line.
      lanes::line_terms(bela.data() + nb, kept.slope.data(), kept.Ylow.data(), GRENUN.data(), w.VORZFUN.data(), nf,
                        run.RANDUN, MAKFUN, FUNGUN, C1, C2);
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
    lanes::add_signed(VOLFUN, FUNGUN, w.VORZFUN.data(), nf, tau);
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
    lanes::add_signed_line(VOLFUN, MAKFUN, FUNGUN, w.VORZFUN.data(), nf, shape, tau);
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
  if (w.belax_ones < nb + nf && !lanes::all_equal(w.BELAX.data(), nb + nf, 1.0)) return false;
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
      if (checked.rise && !lanes::rises_by(t.X[i], w.ANZSTZ[i], STORAGE_EPS6)) checked.rise = false;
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
  lanes::clear(VOLFUN.data(), nf);
  TalSubsteps kind{w, bela, t, nf, nb, turn, L0, dt, r.VOLMAX, checked, kept, r.route_hint,
                   VOLFUN.data(), MAKFUN.data(), FUNGUN.data()};
  StorageSubstepRun run{.S = VOL0, .S_end = VOL0};
  const StorageSubstepsEnd end = storage_substeps(kind, run, dt, L, M);
  // The explicit evaluation and an overflow are the solver's.
  if (end == StorageSubstepsEnd::limit || end == StorageSubstepsEnd::overflow) return false;
  const double S_end = run.S_end;

  // The balance closed over the functions, and their mean rates.
  double sum = 0.0, abs_sum = 0.0;
  lanes::sums_and_magnitudes(VOLFUN.data(), nf, sum, abs_sum);
  const double err = (S0 - S_end) + V_L + sum;
  // Each function's share of the error taken off its volume, and the mean
  // rates.
  lanes::shared_rates(VOLFUN.data(), nf, abs_sum, err, abs_sum > kStorageRouteEps, dt, PROZMIT.data());
  VOL1 = S_end;
  solver.substeps = run.substeps;
  return true;
}

}  // namespace qx
