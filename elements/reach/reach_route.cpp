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
constexpr double kRouteInfinity = std::numeric_limits<double>::infinity();

// The first point j (1-based) of the scaled axis above S, or rows + 1 when
// there is none, walked from the hint: the axis ascends, so the test
// "S below point j" changes from false to true once along it.
int32_t route_upper_point(const double* Xs, int32_t rows, double S, int32_t hint) {
  int32_t j = std::clamp(hint, 1, rows + 1);
  while (j > 1 && S < Xs[j - 2]) --j;
  while (j <= rows && !(S < Xs[j - 1])) ++j;
  return j;
}

// Whether the bound of quotient qb (the bound's distance from the volume
// the path tends to over the start's, 0 < qb, qb not 1) surely lies beyond
// the rest r of the step, given x = exp(-C2 r) and y = |C2| r as the end
// volume forms them, so that the time -ln(qb)/C2 that the single-precision
// logarithm gives is more than r (and the elapsed time plus it at least
// the step): ln qb <= -y (1 + 2^-20) for a decay (qb below x), ln qb >=
// y (1 + 2^-20) for a growth (qb above x). The margin 2^-20 covers the
// logarithm's error (below 2^-22 of its value) and the rounding of 1/C2,
// of r, of y and of the time; the terms 2^-50 the rounding of x and of the
// test; ln(1 - u) <= -u, and ln(1 + u) >= u (1 - u/2) for the u below 2^-10
// that y < 200 gives.
// The balance of a step closed over both functions' volumes: its error,
// `d` (the start less the end volume, plus the inflow's volume) plus their
// sum, shared out by each function's share, and their mean rates over `dt`.
inline void route_close_balance(double VOLFUN0, double VOLFUN1, double d, int32_t dt, double rates[2]) {
  const double sum = (0.0 + VOLFUN0) + VOLFUN1;
  const double abs_sum = (0.0 + std::fabs(VOLFUN0)) + std::fabs(VOLFUN1);
  const double err = d + sum;
  if (abs_sum > kStorageRouteEps) {
    // Without the second function VOLFUN0 / abs_sum is exactly +-1.
    VOLFUN0 -= VOLFUN1 == 0.0 && abs_sum < kRouteInfinity ? err : std::fabs(VOLFUN0 / abs_sum) * err;
    VOLFUN1 -= std::fabs(VOLFUN1 / abs_sum) * err;
  }
  rates[0] = VOLFUN0 / dt;
  rates[1] = VOLFUN1 / dt;
}

bool route_bound_beyond_step(float qb, double inverse, double x, double y) {
  const double q = qb;
  if (inverse > 0.0) return q < 1.0 && q <= x * (1.0 - (y * 0x1p-20 + 0x1p-50));
  return q > 1.0 && y < kStorageRouteMaxExponent && q >= x * (1.0 + (y * 0x1p-19 + 0x1p-50));
}

// The time at which the path from S0 reaches B, by the logarithm where it
// can be used, else by the search. A time below 0 (the path moves away from
// B) is known without the logarithm where it cannot come out as 0: the
// quotient qb is above 0 here and its logarithm has the sign of qb - 1, at
// least 2^-25 in size for a single-precision qb other than 1, so that the
// time -g/C2 keeps the sign of -g C2 while 1/C2 is not below 2^-900.
// Given the exponential x_rest of the rest of the step and y_rest = |C2|
// times that rest (NaN: none), a bound surely beyond the rest gives
// +infinity without the logarithm: the caller then ends the step before
// the bound as the logarithm's time would.
double route_boundtime(StorageRouteLine& l, int32_t dt, double B, double S0, int32_t& fail, double x_rest = NAN,
                       double y_rest = NAN) {
  fail = 0;
  const float c = static_cast<float>(l.q);
  const float a = static_cast<float>(S0) - c;
  const float b = static_cast<float>(B) - c;
  if (std::fabs(a) < kStorageRouteEps || b / a <= 0.0f) return storage_route_boundtime_search(l, B, S0, dt, fail);
  const float qb = b / a;
  const double inverse = l.inverse;
  if (qb != 1.0f && std::fabs(inverse) > 0x1p-900 && std::isfinite(inverse) && (inverse > 0.0) == (qb > 1.0f))
    return -1.0;
  if (route_bound_beyond_step(qb, inverse, x_rest, y_rest)) return kRouteInfinity;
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
  it.upper_past = STORAGE_NUDGE_UP(upper, kRouteEmpty);
  it.lower_past = STORAGE_NUDGE_DOWN(lower, kRouteEmpty);
  it.mak0 = mak0;
  it.mak1 = mak1;
  it.fun0 = fun0;
  it.fun1 = fun1;
  it.c1_part0 = kRouteSign * (fun0 - mak0 * lower);
  it.c1_part1 = kRouteSign * (fun1 - mak1 * lower);
  it.C2 = C2;
  it.inverse = C2 != 0.0 ? 1.0 / C2 : 0.0;
  it.one_settling = mak1 == 0.0 && fun1 == 0.0 && C2 > 0.0 && it.inverse > 0x1p-900 && std::isfinite(it.inverse);
  it.inverse_c2dt = C2 != 0.0 ? 1.0 / (C2 * terms.dt) : 0.0;
  // The exponent of a sub-step of the whole step, as the end volume forms
  // it; its exponential is kept once a sub-step has taken it.
  double e = -C2 * (terms.dt - 0.0);
  if (e > kStorageRouteMaxExponent) e = kStorageRouteMaxExponent;
  it.exp_arg = e;
  it.has_exp = it.ready = false;
  const double y = std::fabs(e);
  it.bound_size = std::max(std::fabs(lower), std::fabs(upper));
  it.edge_factor = 0x1p-16 * (1.0 + y);
  it.rest_factor = std::min(y, 1.0) * 0x1p30;
  it.formed = true;
}

// Marks the interval it, its whole-step exponential kept, for the
// cascade's inline step where it holds one function on a settling path,
// with the terms of its rate. The rate of a whole step is the balance
// -((S - S_end) + dt L0) / dt with S_end = q (1 - x) + S x and
// q = (L0 + p) / C2 (p the functions' share of C1): algebraically
// ((1 - x) / dt) (p / C2 - S) + ((1 - x) / (C2 dt) - 1) L0, whose terms
// hold for the interval, so that the inflow enters with one multiplication.
void route_make_ready(TrsIntervalTerms& it, int32_t dt) {
  it.ready = it.one_settling;
  const double one_less_x = 1.0 - it.exp_value;
  it.rate_F = one_less_x / dt;
  it.rate_P = (it.c1_part0 + it.c1_part1) / it.C2;
  it.rate_G = one_less_x / it.C2 / dt - 1.0;
}

// How the first sub-step of a step, starting at S0, meets the bound B of
// its interval on the path of line, a and b the single-precision distances
// of S0 and B from the volume the path tends to, as route_boundtime forms
// them (x and y the exponential of the whole step and |C2| dt as above,
// s_dt the closed-form volume a whole step on): 1 where route_boundtime
// surely gives a time of at least the step, so that the sub-step runs to
// the step's end before the bound; -1 where it gives -1 (the bound lies
// behind); 0 for every other outcome, which the general route takes. The
// search's outcome is the whole step where the volume a step back lies
// surely on the side away from B and the volume a step on lies on the side
// away from B or has not passed B (for a decay; a growth's search probes
// 200/|C2| on).
inline int32_t route_first_bound(const StorageRouteLine& l, int32_t dt, double B, double S0, float a, float b,
                                 double x, double y, double s_dt) {
  if (std::fabs(a) < kStorageRouteEps || b / a <= 0.0f) {
    const double D = B - S0;
    if (std::fabs(D) < kStorageRouteEps || !std::isfinite(l.q)) return 0;
    const int32_t back = storage_route_side_a_step_back(l, S0, dt);
    if (back == 0 || (D > 0.0 && back > 0) || (D < 0.0 && back < 0)) return 0;
    const bool on_b_side = (D > 0.0 && s_dt > S0) || (D < 0.0 && s_dt < S0);
    if (!on_b_side) return 1;
    return l.C2 > 0.0 && ((D > 0.0 && s_dt <= B) || (D < 0.0 && s_dt >= B)) ? 1 : 0;
  }
  const float qb = b / a;
  const double inverse = l.inverse;
  if (qb != 1.0f && std::fabs(inverse) > 0x1p-900 && std::isfinite(inverse) && (inverse > 0.0) == (qb > 1.0f))
    return -1;
  return route_bound_beyond_step(qb, inverse, x, y) ? 1 : 0;
}

// The interval of S (its upper point, 2..rows) as a sub-step seeks it.
int32_t route_interval_of(const TrsRouteTerms& terms, double S, int32_t hint) {
  if (!(S > kRouteEmpty)) return 2;
  int32_t lam = route_upper_point(terms.Xs, terms.rows, S, hint);
  if (lam > terms.rows) lam = terms.rows;
  if (lam == 1) lam = 2;
  return lam;
}

constexpr int32_t kRouteUnsure = 0, kRouteStaysInside = 1, kRouteCrossesUp = 2, kRouteCrossesDown = 3;

// Where the whole step's path ends against the interval it (see
// trs_route_common, whose margins it takes): inside, beyond the bound
// above or below, or unsure.
inline int32_t route_whole_step_fate(const StorageRouteLine& l, const TrsIntervalTerms& it, double S, double S_end) {
  if (!(l.C2 > 0.0)) return kRouteUnsure;
  const double size = (std::fabs(S) + std::fabs(l.q)) + it.bound_size;
  if (!(std::fabs(S - l.q) * it.rest_factor > size)) return kRouteUnsure;  // NaN too
  const double margin = it.edge_factor * size;
  if (S_end >= it.lower + margin && S_end <= it.upper - margin) return kRouteStaysInside;
  if (S_end > it.upper + margin) return kRouteCrossesUp;
  if (S_end < it.lower - margin) return kRouteCrossesDown;
  return kRouteUnsure;
}

// The step as the general route below takes it where its first sub-step
// runs to the step's end on the exponential path without reaching a bound
// of its interval, the common case, or (one function, trs_route_across_row)
// crosses one bound and ends in the next interval: the same operations in
// the same order for everything the results read. Whether the path stays
// inside is decided up front where the end volume lies surely inside or
// beyond a bound (trs_route_common's margins), else as the sub-step's bound
// time decides it. The sub-steps taken, or 0, with nothing set, wherever
// another case (steady, constant rate, empty, a bound reached, a reversal
// found twice, the search's failure, an overflow) may arise.
//
// With one function (the other's slope and rate 0) the balance gives it
// the whole error of the mean volume V, V - ((S0 - S_end + V_L) + V), which
// is -(S0 - S_end + V_L) whatever V: the step's rate is the balance over
// the step without the mean.
int32_t route_whole_step(const TrsRouteTerms& terms, double S, double& S_end_out, double rates[2], int32_t& hint) {
  const int32_t dt = terms.dt;
  if (!(S >= 0.0) || dt <= 0) return 0;
  const int32_t lam = route_interval_of(terms, S, hint);
  TrsIntervalTerms formed_here;
  formed_here.formed = false;
  TrsIntervalTerms& it = terms.interval != nullptr ? terms.interval[lam] : formed_here;
  if (!it.formed) route_form_interval(terms, lam, it);
  const double L0 = 0.0 + terms.inflow;
  double C1 = L0;
  C1 += it.c1_part0;
  C1 += it.c1_part1;
  const double C2 = it.C2;
  if (std::fabs(C1) < kStorageRouteEps) C1 = 0.0;
  if (C2 == 0.0 || (std::fabs(S) < kStorageRouteEps && C1 < 0.0)) return 0;
  StorageRouteLine line{.C1 = C1, .C2 = C2, .q = C1 / C2, .inverse = it.inverse};
  // The exponential of the whole step, which the end volume takes.
  if (!it.has_exp) {
    it.exp_value = line.exp_of(it.exp_arg);
    it.has_exp = true;
    route_make_ready(it, terms.dt);
  }
  line.exp_arg = it.exp_arg;
  line.exp_value = it.exp_value;
  const double x = it.exp_value;
  const double y = std::fabs(it.exp_arg);

  // The end volume after the whole step, where the step ends before a bound.
  const double tau = dt - 0.0;
  double S_end = line.q * (1.0 - x) + S * x;
  const int32_t fate = route_whole_step_fate(line, it, S, S_end);
  if (fate == kRouteCrossesUp || fate == kRouteCrossesDown)
    return trs_route_across_row(terms, lam, fate == kRouteCrossesUp, S, line.q, S_end_out, rates[0], hint);
  if (fate != kRouteStaysInside) {
    // Too near a bound for the sure decision: the bound time as the
    // sub-step forms it. Upwards first; a bound behind turns the path
    // downwards once.
    const float c = static_cast<float>(line.q);
    const float a = static_cast<float>(S) - c;
    int32_t ahead = route_first_bound(line, dt, it.upper, S, a, static_cast<float>(it.upper) - c, x, y, S_end);
    if (ahead < 0)
      ahead = route_first_bound(line, dt, it.lower, S, a, static_cast<float>(it.lower) - c, x, y, S_end);
    if (ahead != 1) return 0;
  }
  if (S_end < kStorageRouteEps) S_end = 0.0;
  if (S_end >= 100.0 * terms.capacity) return 0;  // an overflow: the solver's message
  const double V_L = dt * L0;
  const double d = (S - S_end) + V_L;
  if (it.mak1 == 0.0 && it.fun1 == 0.0 && std::fabs(d) > 1e-14 && std::fabs(d) < 1e100) {
    rates[0] = -d / dt;
    rates[1] = 0.0;
    S_end_out = S_end;
    hint = lam;
    return 1;
  }
  const double K = storage_route_shape_divisor(C2, tau);
  const double shape = line.q - it.lower + (1.0 - x) * (S / (tau * C2) - C1 / K);
  double VOLFUN0 = 0.0, VOLFUN1 = 0.0;
  VOLFUN0 += kRouteSign * (it.mak0 * shape + it.fun0) * tau;
  VOLFUN1 += kRouteSign * (it.mak1 * shape + it.fun1) * tau;
  route_close_balance(VOLFUN0, VOLFUN1, d, dt, rates);
  S_end_out = S_end;
  hint = lam;
  return 1;
}

}  // namespace

bool trs_route_fits(const StorageTables& t, int32_t rows, float dx, TrsRouteCheck& c) {
  c.fits = false;
  c.width2_kept = false;
  for (TrsIntervalTerms& it : c.interval) it.formed = it.ready = false;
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

int32_t trs_route_across_row(const TrsRouteTerms& terms, int32_t lam, bool up, double S0, double q, double& S_end_out,
                             double& rate, int32_t& hint) {
  // Without kept terms each interval's are formed here.
  TrsIntervalTerms formed_here[2];
  formed_here[0].formed = formed_here[1].formed = false;
  TrsIntervalTerms& it = terms.interval != nullptr ? terms.interval[lam] : formed_here[0];
  if (!it.formed) route_form_interval(terms, lam, it);
  if (!it.one_settling) return 0;
  const int32_t dt = terms.dt;
  const double L0 = 0.0 + terms.inflow;
  // The bound's time as route_boundtime forms it on this path, q beyond
  // the bound crossed: the single-precision quotient of the distances
  // from q, in (0, 1), and its logarithm; downwards after the bound above
  // turned out to lie behind (a quotient above 1), as the sub-step tries
  // them. Any other branch is the general route's.
  const float c = static_cast<float>(q);
  const float a = static_cast<float>(S0) - c;
  if (!(std::fabs(a) >= kStorageRouteEps)) return 0;
  const double inverse = it.inverse;
  if (!up) {
    const float qa = (static_cast<float>(it.upper) - c) / a;
    if (!(qa > 1.0f)) return 0;
  }
  const float qb = (static_cast<float>(up ? it.upper : it.lower) - c) / a;
  if (!(qb > 0.0f && qb < 1.0f)) return 0;
  const float g = std::log(qb);
  if (std::fabs(g) < kStorageRouteEps) return 0;
  const double tb = -inverse * g;
  if (!(tb > 0.0) || !(tb + 0.0 < dt)) return 0;
  // The first sub-step ends on the bound, nudged past it.
  double S = up ? it.upper : it.lower;
  if (S < kStorageRouteEps) S = 0.0;
  const double T = 0.0 + tb;
  if (S >= 100.0 * terms.capacity) return 0;  // an overflow: the solver's message
  if (!up && std::fabs(S - it.lower) < kStorageRouteEps) {
    S = it.lower_past;
  } else if (up && std::fabs(it.upper - S) < kStorageRouteEps) {
    S = it.upper_past;
  }
  if (!(S > kRouteEmpty)) return 0;
  // The rest of the step in the next interval.
  // The interval past the bound, where the search from lam ends: the
  // neighbour when S lies in it.
  const double* Xs = terms.Xs;
  int32_t lam2;
  if (up && lam < terms.rows && S >= Xs[lam - 1] && S < Xs[lam]) {
    lam2 = lam + 1;
  } else if (!up && lam > 2 && S >= Xs[lam - 3] && S < Xs[lam - 2]) {
    lam2 = lam - 1;
  } else {
    lam2 = route_interval_of(terms, S, lam);
  }
  if (lam2 == lam) return 0;
  TrsIntervalTerms& it2 = terms.interval != nullptr ? terms.interval[lam2] : formed_here[1];
  if (!it2.formed) route_form_interval(terms, lam2, it2);
  if (!it2.one_settling) return 0;
  double C1b = L0;
  C1b += it2.c1_part0;
  C1b += it2.c1_part1;
  const double C2 = it2.C2;
  if (std::fabs(C1b) < kStorageRouteEps) C1b = 0.0;
  StorageRouteLine l2{.C1 = C1b, .C2 = C2, .q = C1b / C2, .inverse = it2.inverse};
  const double tau = dt - T;
  double E = -C2 * tau;
  if (E > kStorageRouteMaxExponent) E = kStorageRouteMaxExponent;
  const double x_rest = E == 0.0 ? 1.0 : std::exp(E);
  double S_end = l2.q * (1.0 - x_rest) + S * x_rest;
  // The rest surely ends inside the next interval by the same margins as
  // a whole step, its exponent in place of the step's; else the bound's
  // time as the sub-step forms it.
  const double y_rest = std::fabs(E);
  const double size = (std::fabs(S) + std::fabs(l2.q)) + it2.bound_size;
  const double margin = 0x1p-16 * (1.0 + y_rest) * size;
  const bool inside = std::fabs(S - l2.q) * (std::min(y_rest, 1.0) * 0x1p30) > size &&
                      S_end >= it2.lower + margin && S_end <= it2.upper - margin;
  if (!inside) {
    if (it2.has_exp) {
      l2.exp_arg = it2.exp_arg;
      l2.exp_value = it2.exp_value;
    }
    int32_t fail = 0;
    const double tb2 = route_boundtime(l2, dt, up ? it2.upper : it2.lower, S, fail, x_rest, y_rest);
    if (fail != 0 || !(tb2 > 0.0) || !(tb2 + T >= dt)) return 0;
  }
  if (S_end < kStorageRouteEps) S_end = 0.0;
  if (S_end >= 100.0 * terms.capacity) return 0;  // an overflow: the solver's message
  const double d = (S0 - S_end) + dt * L0;
  if (!(std::fabs(d) > 1e-14 && std::fabs(d) < 1e100)) return 0;
  rate = -d / dt;
  S_end_out = S_end;
  hint = lam2;
  return 2;
}


namespace {

// The routing reach's storage for the sub-step engine: its two functions
// on the section's one scaled axis, the interval found from the hint, the
// terms of each interval kept where the caller keeps them.
struct ReachSubsteps {
  const TrsRouteTerms& terms;
  bool exact;
  double L0;
  int32_t lam;
  TrsIntervalTerms* it = nullptr;
  TrsIntervalTerms formed_here;
  double mak0 = 0.0, mak1 = 0.0, fun0 = 0.0, fun1 = 0.0;
  double VOLFUN0 = 0.0, VOLFUN1 = 0.0;
  bool balanced = false;  // a sub-step of one function formed no mean
  // Past the step's start the exponential of its rest.
  double x_rest = NAN, y_rest = NAN, e_rest = NAN;

  ReachSubsteps(const TrsRouteTerms& t, bool exact_balance, double load, int32_t hint)
      : terms(t), exact(exact_balance), L0(load), lam(hint) {}

  // The interval of both functions and the line dS/dt = C1 - C2 S within it.
  [[gnu::always_inline]] void form_line(StorageSubstepRun& r) {
    if (r.S > kRouteEmpty) {
      lam = route_upper_point(terms.Xs, terms.rows, r.S, lam);
      if (lam > terms.rows) lam = terms.rows;
      if (lam == 1) lam = 2;
    } else {
      lam = 2;
    }
    formed_here.formed = false;
    it = terms.interval != nullptr ? &terms.interval[lam] : &formed_here;
    if (!it->formed) route_form_interval(terms, lam, *it);
    r.RANDUN = it->lower;
    r.RANDOB = it->upper;
    mak0 = it->mak0;
    mak1 = it->mak1;
    fun0 = it->fun0;
    fun1 = it->fun1;
    double C1 = L0;
    C1 += it->c1_part0;
    C1 += it->c1_part1;
    if (std::fabs(C1) < kStorageRouteEps) C1 = 0.0;
    r.C1 = C1;
    r.C2 = it->C2;
  }
  [[gnu::always_inline]] void add_constant(double tau, bool) {
    VOLFUN0 += tau * (kRouteSign * fun0);
    VOLFUN1 += tau * (kRouteSign * fun1);
  }
  [[gnu::always_inline]] bool constant_turned(int32_t, int32_t, double) { return false; }
  [[gnu::always_inline]] StorageRouteLine line(const StorageSubstepRun& r) {
    StorageRouteLine l{.C1 = r.C1, .C2 = r.C2, .q = r.C1 / r.C2, .inverse = it->inverse};
    if (it->has_exp) {
      l.exp_arg = it->exp_arg;
      l.exp_value = it->exp_value;
    }
    // The exponential of the rest, which the end volume takes where the
    // sub-step ends the step, is kept beside the line's, which still holds
    // the whole step's exponential that the bound search takes a step on.
    x_rest = y_rest = e_rest = NAN;
    if (r.T > 0.0) {
      double E = -r.C2 * (terms.dt - r.T);
      if (E > kStorageRouteMaxExponent) E = kStorageRouteMaxExponent;
      x_rest = E == 0.0 ? 1.0 : std::exp(E);
      e_rest = E;
      y_rest = std::fabs(E);
    }
    return l;
  }
  [[gnu::always_inline]] double boundtime(StorageRouteLine& l, const StorageSubstepRun& r, double b, int32_t& fail) {
    return route_boundtime(l, terms.dt, b, r.S, fail, x_rest, y_rest);
  }
  [[gnu::always_inline]] StorageSubstepPlain hooks() { return {}; }
  [[gnu::always_inline]] void slope_dropped() {}
  [[gnu::always_inline]] void exponential_end(StorageRouteLine& l, StorageSubstepRun& r, double tau, bool reached,
                                              double B) {
    // One function: the step's balance gives its rate, so a sub-step
    // needs only its end volume, and none on reaching the bound.
    const bool one_function = !exact && mak1 == 0.0 && fun1 == 0.0;
    if (one_function && reached) {
      r.S_end = B;
      balanced = true;
      return;
    }
    double x = 1.0;
    // A sub-step to the step's end takes the exponential of the rest.
    if (!reached && r.T > 0.0) {
      l.exp_arg = e_rest;
      l.exp_value = x_rest;
    }
    r.S_end = storage_route_end_volume(l, r.S, tau, reached, B, x);
    // A sub-step of the whole step took the exponential that the next
    // step in this interval takes again.
    if (!it->has_exp && l.exp_arg == it->exp_arg) {
      it->exp_value = l.exp_value;
      it->has_exp = true;
      route_make_ready(*it, terms.dt);
    }
    if (one_function) {
      balanced = true;
      return;
    }
    const double K = storage_route_shape_divisor(r.C2, tau);
    if (tau > kStorageRouteEps) {
      const double shape = l.q - r.RANDUN + (1.0 - x) * (r.S / (tau * r.C2) - r.C1 / K);
      const double v = kRouteSign * (mak0 * shape + fun0) * tau;
      VOLFUN0 += v;
      VOLFUN1 += kRouteSign * (mak1 * shape + fun1) * tau;
    }
  }
  [[gnu::always_inline]] bool overflows(double S) const { return S >= 100.0 * terms.capacity; }
};

// The route of a step in its sub-steps, as the solver takes them.
//
// With one function (the other's slope and rate 0) the balance gives the
// function the whole error of the mean volumes, so that its volume is the
// balance -(S0 - S_end + dt L0) itself, whatever the mean along the path:
// a sub-step in such an interval forms no mean (no rates' shape, and no
// exponential where it ends on a bound), and the step's rate is the
// balance over the step. Where the solver's mean lies more than a factor 2
// from the balance, its subtraction rounds the balance away; here the
// balance of the end volume holds. Unless exact
// is set: a balance below 1e-14, where the solver keeps the uncorrected
// mean, and a step that also crosses an interval of two functions, where
// the means give the shares of the error, are routed again with it.
[[gnu::noinline]] bool route_substeps(const TrsRouteTerms& terms, double S_start, double& S_end_out, double rates[2],
                                      int32_t& hint, StorageSolverState& solver, bool exact = false) {
  const int32_t dt = terms.dt;
  const int32_t M = std::max(1, solver.NLESolverMaxLoops);
  const double S0 = S_start;
  const double L0 = 0.0 + terms.inflow;
  const double V_L = dt * L0;

  ReachSubsteps kind(terms, exact, L0, hint);
  StorageSubstepRun run{.S = S_start, .S_end = S_start};
  const StorageSubstepsEnd end = storage_substeps(kind, run, dt, kRouteReversals, M);
  // The explicit evaluation and an overflow are the solver's.
  if (end == StorageSubstepsEnd::limit || end == StorageSubstepsEnd::overflow) return false;
  const double S_end = run.S_end;
  const int32_t substeps = run.substeps, lam = kind.lam;
  const double VOLFUN0 = kind.VOLFUN0, VOLFUN1 = kind.VOLFUN1;
  const bool balanced = kind.balanced;

  if (!exact && VOLFUN1 == 0.0 && !std::signbit(VOLFUN1)) {
    const double d = (S0 - S_end) + V_L;
    if (!(std::fabs(d) > 1e-14 && std::fabs(d) < 1e100))
      return route_substeps(terms, S_start, S_end_out, rates, hint, solver, true);
    rates[0] = -d / dt;
    rates[1] = 0.0;
    S_end_out = S_end;
    hint = lam;
    solver.substeps = substeps;
    return true;
  }

  // A balance in place of a mean would move the shares of two functions.
  if (balanced) return route_substeps(terms, S_start, S_end_out, rates, hint, solver, true);

  // The balance closed over both functions, and their mean rates.
  route_close_balance(VOLFUN0, VOLFUN1, (S0 - S_end) + V_L, dt, rates);
  S_end_out = S_end;
  hint = lam;
  solver.substeps = substeps;
  return true;
}

}  // namespace

bool trs_route_section(const TrsRouteTerms& terms, double S_start, double& S_end_out, double rates[2], int32_t& hint) {
  StorageSolverState& solver = storage_solver_state();
  if (solver.SPEIOUT) return false;
  if (const int32_t substeps = route_whole_step(terms, S_start, S_end_out, rates, hint)) {
    solver.substeps = substeps;
    return true;
  }
  return route_substeps(terms, S_start, S_end_out, rates, hint, solver);
}

}  // namespace qx
