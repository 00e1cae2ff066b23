// The closed form of one sub-step of a storage balance, dS/dt = C1 - C2 S,
// with the solver's arithmetic in the solver's order: the routes that the
// channel sections and the reservoirs take beside the storage solver share
// it, so that their volumes and bounds have the solver's bits.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "model/storage_solver.h"

namespace qx {

inline constexpr double kStorageRouteEps = STORAGE_EPS15;  // zero tests
inline constexpr double kStorageRouteMaxExponent = 200.0;

// The line dS/dt = C1 - C2 S of a sub-step with C2 not 0, its quotients
// formed once, and the last exponential taken: the bound's time, the end
// volume and the rates of a sub-step ask for the same one.
struct StorageRouteLine {
  double C1, C2;
  double q;        // C1 / C2, the volume the path tends to
  double inverse;  // 1 / C2
  double exp_arg = std::numeric_limits<double>::quiet_NaN(), exp_value = 1.0;

  double exp_of(double e) {
    if (e == 0.0) return 1.0;  // exactly, as exp gives it
    if (!(e == exp_arg)) {
      exp_arg = e;
      exp_value = std::exp(e);
    }
    return exp_value;
  }
  // The closed-form volume after tau seconds from S0.
  double volume_at(double tau, double S0) {
    double e = -C2 * tau;
    if (e > kStorageRouteMaxExponent) e = kStorageRouteMaxExponent;
    const double x = exp_of(e);
    return q * (1.0 - x) + S0 * x;
  }
};

// The side of S0 on which the closed-form volume a step back lies, where
// its rounding cannot change it (+1 above, -1 below), else 0; as the
// solver's search for the time of a bound decides it.
inline int32_t storage_route_side_a_step_back(const StorageRouteLine& l, double S0, double step) {
  double e = l.C2 * step;
  if (e > kStorageRouteMaxExponent) e = kStorageRouteMaxExponent;
  const double q = l.q;
  const double ae = std::fabs(e);
  if (!(ae >= 0x1p-20) || !std::isfinite(q) || !std::isfinite(S0)) return 0;
  const double gap = std::fabs(S0 - q) * ae;
  const double reach = 0x1p-49 * (std::fabs(q) * ae + std::fabs(S0) * (1.0 + ae));
  if (!(gap > reach)) return 0;
  return (S0 > q) == (e > 0.0) ? 1 : -1;
}

// The solver's search for the time of the bound B, up to its halving of
// the step, which is left to the solver itself.
inline double storage_route_boundtime_search(StorageRouteLine& l, double B, double S0, int32_t dt, int32_t& fail) {
  fail = 0;
  const double D = B - S0;
  if (std::fabs(D) < kStorageRouteEps) return 1.0;
  const double tol = std::max(B / 1e6, STORAGE_EPS6);
  const auto on_b_side = [&](double s) { return (D > 0.0 && s > S0) || (D < 0.0 && s < S0); };
  const double step = dt;
  const int32_t back = storage_route_side_a_step_back(l, S0, step);
  const bool from_b_side = back != 0 ? (D > 0.0 && back > 0) || (D < 0.0 && back < 0)
                                     : on_b_side(l.volume_at(-step, S0));
  if (from_b_side) {
    if (on_b_side(l.volume_at(step, S0))) {
      fail = -1;
      return 0.0;
    }
    return step;
  }
  const double s_dt = l.volume_at(step, S0);
  if (std::fabs(s_dt - B) < tol) return step;
  const double sign = on_b_side(s_dt) ? 1.0 : 0.0;
  double t1 = step * sign;
  if (t1 * l.C2 < 0.0) t1 = std::fabs(200.0 / l.C2) * sign;
  // The volume a whole step on is the one just formed.
  const double s1 = t1 == step ? s_dt : l.volume_at(t1, S0);
  if ((D > 0.0 && s1 <= B) || (D < 0.0 && s1 >= B)) return step;
  return STORAGE_BOUNDTIME(l.C1, l.C2, B, S0, dt, fail);
}

// What the search for the bound of a sub-step ends in.
enum class StorageSubstepEnd : uint8_t {
  found,   // tau, reached and B say how far the sub-step goes
  failed,  // no time of the bound was found: the caller takes the line as C2 = 0
  jumped,  // a hook ended the call at a jump of the storage
};

// What the search does after a bound of time 0 or less turned the
// direction: the plain rule (a negative time tries the other bound, a time
// of 0 ends the search on no bound), the other bound at once, or the end of
// the call at a jump.
enum class StorageSubstepTurn : uint8_t { plain, retry, jumped };

// The hooks of the plain search: nothing beside it. A hook object has
//   sides(direction)        before the side of a found time is looked at,
//   turned(direction, B)    after the direction turned on B,
//   arrived(direction, B)   after the sub-step is chosen; true: a jump.
struct StorageSubstepPlain {
  void sides(int32_t) {}
  StorageSubstepTurn turned(int32_t, double) { return StorageSubstepTurn::plain; }
  bool arrived(int32_t, double) { return false; }
};

// The search for the bound that a sub-step of the exponential path runs to,
// from T within a step of dt seconds: the bound ahead in `direction`
// (RANDOB above, RANDUN below) and its time boundtime(B, fail). A time of 0
// or less turns the direction (`reversed` set); after more than 3 L turns
// the sub-step has no length. A time within the step's rest ends the
// sub-step on the bound (reached), a longer one at the step's end.
template <typename BoundTime, typename Hooks = StorageSubstepPlain>
inline StorageSubstepEnd storage_substep_bound(BoundTime&& boundtime, int32_t L, double RANDOB,
                                                                      double RANDUN, double T, int32_t dt,
                                                                      int32_t& direction, bool& reversed, double& tau,
                                                                      bool& reached, double& B, Hooks&& hooks = {}) {
  int32_t attempts = 0;
  reached = false;
  for (;;) {
    if (attempts > 3 * L) {
      tau = 0.0;
      reached = false;
      return StorageSubstepEnd::found;
    }
    B = direction > 0 ? RANDOB : RANDUN;
    int32_t fail = 0;
    const double tb = boundtime(B, fail);
    if (fail != 0) return StorageSubstepEnd::failed;
    hooks.sides(direction);
    if (tb <= 0.0) {
      direction = -direction;
      reversed = true;
      const StorageSubstepTurn turn = hooks.turned(direction, B);
      if (turn == StorageSubstepTurn::jumped) return StorageSubstepEnd::jumped;
      ++attempts;
      if (turn == StorageSubstepTurn::retry) continue;
      tau = 0.0;
      if (tb < 0.0) continue;
      reached = false;
      return StorageSubstepEnd::found;
    }
    if (tb + T >= dt) {
      tau = dt - T;
      reached = false;
    } else {
      tau = tb;
      reached = true;
    }
    return hooks.arrived(direction, B) ? StorageSubstepEnd::jumped : StorageSubstepEnd::found;
  }
}

// A sub-step at the constant rate C1 (C2 = 0, C1 not 0) from S: its
// direction (+1 up, -1 down), the bound of that direction (RANDOB up,
// RANDUN down), the distance D to it and the time tb to reach it.
struct StorageConstantSubstep {
  int32_t direction = 1;
  double B = 0.0, D = 0.0, tb = 0.0;
};
[[gnu::always_inline]] inline StorageConstantSubstep storage_constant_substep(double C1, double S, double RANDOB,
                                                                              double RANDUN) {
  StorageConstantSubstep c;
  if (C1 > 0.0) {
    c.direction = 1;
    c.B = RANDOB;
  } else {
    c.direction = -1;
    c.B = RANDUN;
  }
  c.D = std::fabs(c.B - S);
  c.tb = std::fabs(c.D / C1);
  return c;
}
// Its length tau and end volume S_end: the rest of the step where the bound
// lies beyond it, else the time to the bound and the bound reached.
[[gnu::always_inline]] inline void storage_constant_advance(const StorageConstantSubstep& c, double C1, double S,
                                                            double rest, double& tau, double& S_end) {
  if (c.tb >= rest) {
    tau = rest;
    S_end = S + C1 * tau;
  } else {
    tau = c.tb;
    S_end = S + (std::fabs(C1) * c.D) / C1;
  }
}

// The volume at the end of a sub-step of tau seconds from S: the closed
// form, 0 below the zero test, B itself when the sub-step ended on the
// bound B; x is the exponential it took.
inline double storage_route_end_volume(StorageRouteLine& l, double S, double tau, bool reached, double B,
                                       double& x) {
  double E = -l.C2 * tau;
  if (E > kStorageRouteMaxExponent) E = kStorageRouteMaxExponent;
  x = l.exp_of(E);
  double S_end = l.q * (1.0 - x) + S * x;
  if (S_end < kStorageRouteEps) S_end = 0.0;
  if (reached) S_end = B;
  return S_end;
}

// The divisor C2 * C2 * tau of the rates' shape term, kept off zero (with
// the sign of C2) where C2 passes the zero test.
inline double storage_route_shape_divisor(double C2, double tau) {
  double K = C2 * C2 * tau;
  if (std::fabs(C2) < kStorageRouteEps) {
    K = static_cast<double>(static_cast<float>(tau) * 1e-30f);
    if (C2 < 0.0) K = -K;
  }
  return K;
}


// --- the sub-step engine ----------------------------------------------------

// The running values of a step's integration in sub-steps: the volume, the
// elapsed time, the sub-step's common interval RANDUN..RANDOB and its line
// dS/dt = C1 - C2 S, the direction of the last bound and the counts of
// reversals and sub-steps.
struct StorageSubstepRun {
  double S = 0.0;      // running volume
  double S_end = 0.0;  // end volume of the sub-step
  double T = 0.0;      // [s] elapsed time of the step
  double RANDUN = 0.0, RANDOB = 0.0;
  double C1 = 0.0, C2 = 0.0;
  int32_t direction = 1, reversals = 0, substeps = 0;
  bool reversed = false;
};

// How the integration ends.
enum class StorageSubstepsEnd : uint8_t {
  step_end,  // the step's end reached
  empty,     // the volume empty under a net outflow: the step ends there
  limit,     // too many reversals or sub-steps: the explicit evaluation
  jump,      // a hook ended it at a jump of the storage
  overflow,  // the volume overflowed (kind.overflows)
};

// The integration of one step of dt seconds in sub-steps, each within one
// interval of every function, written once for every storage: the kind
// object holds the storage's own tables and volumes and answers
//   form_line(run)                 the interval and the line at run.S,
//   add_constant(tau, steady)      the volumes of a sub-step at a constant
//                                  rate (steady: C1 = C2 = 0),
//   constant_turned(previous, direction, B)  after a constant-rate sub-step
//                                  chose its direction; true: a jump,
//   line(run)                      the exponential path's line, and
//   boundtime(line, run, B, fail)  the time of bound B along it,
//   hooks()                        the hooks of the bound search,
//   slope_dropped()                after a failed search made C2 0,
//   exponential_end(line, run, tau, reached, B)  the end volume and the
//                                  volumes of an exponential sub-step,
//   overflows(S)                   whether S overflows the storage.
// L bounds the reversals, M L the sub-steps. With formed the first
// sub-step has begun and its line is formed.
template <typename Kind>
[[gnu::always_inline]] inline StorageSubstepsEnd storage_substeps(Kind& kind, StorageSubstepRun& r, int32_t dt,
                                                                  int32_t L, int32_t M, bool formed = false) {
  for (bool have_line = formed;; have_line = false) {
    if (!have_line) {
      // Start of a sub-step.
      if (r.S < 0.0) r.S = 0.0;
      ++r.substeps;
      if (r.reversed) ++r.reversals;
      r.reversed = false;
      if (r.reversals >= L || r.substeps > M * L) return StorageSubstepsEnd::limit;
      kind.form_line(r);
    }
    // Empty under a net outflow: the step ends here.
    if (std::fabs(r.S) < kStorageRouteEps && r.C1 < 0.0) return StorageSubstepsEnd::empty;

    // The advance to the end of the step or to the bound ahead.
    double tau = 0.0;
    bool selected = false;
    while (!selected) {
      selected = true;
      if (r.C1 == 0.0 && r.C2 == 0.0) {
        // Steady: inflow equals outflow.
        tau = dt - r.T;
        kind.add_constant(tau, true);
        r.S_end = r.S;
      } else if (r.C2 == 0.0) {
        // Constant rate up or down to the next boundary.
        const int32_t previous = r.direction;
        const StorageConstantSubstep constant = storage_constant_substep(r.C1, r.S, r.RANDOB, r.RANDUN);
        r.direction = constant.direction;
        if (kind.constant_turned(previous, r.direction, constant.B)) return StorageSubstepsEnd::jump;
        storage_constant_advance(constant, r.C1, r.S, dt - r.T, tau, r.S_end);
        kind.add_constant(tau, false);
      } else {
        // The exponential path towards the boundary ahead.
        auto line = kind.line(r);
        bool reached = false;
        double B = 0.0;
        const auto boundtime = [&](double b, int32_t& fail) { return kind.boundtime(line, r, b, fail); };
        const StorageSubstepEnd found = storage_substep_bound(boundtime, L, r.RANDOB, r.RANDUN, r.T, dt, r.direction,
                                                              r.reversed, tau, reached, B, kind.hooks());
        if (found == StorageSubstepEnd::jumped) return StorageSubstepsEnd::jump;
        if (found == StorageSubstepEnd::failed) {
          // No time of the bound: the line taken at a constant rate.
          r.C2 = 0.0;
          kind.slope_dropped();
          selected = false;
          continue;
        }
        kind.exponential_end(line, r, tau, reached, B);
      }
    }

    // The end of the sub-step: the volume moves on, an overflow ends the
    // integration, the step's end ends it, and a volume on the bound it
    // moved to is nudged past it.
    if (r.S_end < kStorageRouteEps) r.S_end = 0.0;
    r.T += tau;
    r.S = r.S_end;
    if (kind.overflows(r.S)) return StorageSubstepsEnd::overflow;
    if (r.T >= dt) return StorageSubstepsEnd::step_end;
    if (r.direction < 0 && std::fabs(r.S - r.RANDUN) < kStorageRouteEps) {
      r.S = STORAGE_NUDGE_DOWN(r.RANDUN, STORAGE_EPS6);
    } else if (r.direction > 0 && std::fabs(r.RANDOB - r.S) < kStorageRouteEps) {
      r.S = STORAGE_NUDGE_UP(r.RANDOB, STORAGE_EPS6);
    }
  }
}

// The end of an exponential sub-step as most kinds take it: the end volume
// (storage_route_end_volume) and, for a sub-step longer than the zero test,
// the bracket of the rates' formula, the same for every function, handed
// to kind.add_line(shape, tau) (else kind.no_line()). Where the sub-step
// did not reach its bound and ends outside the interval,
// kind.left_interval() is called. The exponential taken is returned.
template <typename Kind>
[[gnu::always_inline]] inline double storage_exponential_volumes(Kind& kind, StorageRouteLine& line,
                                                                 StorageSubstepRun& r, double tau, bool reached,
                                                                 double B) {
  double x = 1.0;
  r.S_end = storage_route_end_volume(line, r.S, tau, reached, B, x);
  if (!reached && (r.S_end < r.RANDUN || r.S_end > r.RANDOB)) kind.left_interval();
  const double K = storage_route_shape_divisor(r.C2, tau);
  if (tau > kStorageRouteEps) {
    const double shape = line.q - r.RANDUN + (1.0 - x) * (r.S / (tau * r.C2) - r.C1 / K);
    kind.add_line(shape, tau);
  } else {
    kind.no_line();
  }
  return x;
}

}  // namespace qx
