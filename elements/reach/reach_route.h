// One section of a channel or curve over one step: the storage solver's
// closed-form route written out for the shape every section has, one load
// (the inflow) and two functions (outflow and loss) on one volume axis at
// the section length's scale. The arithmetic and its order are the
// solver's, so that the volumes and rates are the same to the last bit
// (but for the inline step's rate, the same balance arranged otherwise);
// only what the shape makes common is formed once (the interval of both
// functions, the exponential of a sub-step), the interval is sought from
// the section's last one, and nothing the cascade does not read is formed.
//
// Whatever lies off that path (the solver's test table, a table the shape
// does not hold, an overflow, a step ending in the explicit evaluation)
// is left to the solver itself: the route then reports that it did not
// route, having changed nothing the solver does not set anew.
#pragma once
#include <array>
#include <cstdint>

#include "elements/reach/reach.h"
#include "model/storage_route_line.h"
#include "model/storage_solver.h"

namespace qx {

// The tables of a section and the step's terms.
struct TrsRouteTerms {
  const double* Xs = nullptr;              // volume axis of both functions times the section length
  std::array<const double*, 2> Y{}, M{};  // values and slopes of each function
  int32_t rows = 0;
  std::array<double, 2> b{};         // flow scale of each function
  std::array<double, 2> b_per_dx{};  // that scale over the section length
  double inflow = 0.0;               // [m3/s]
  int32_t dt = 0;                    // [s]
  double capacity = 0.0;             // [m3] an end volume of 100 times it overflows
  // The terms of the intervals kept from sub-step to sub-step and from step
  // to step (indexed by the interval's upper point); none: formed each time.
  TrsIntervalTerms* interval = nullptr;
};

// Checks the tables t (axis X, values Y, slopes M of functions 1 and 2) of
// rows rows and the section length dx for the route's shape, keeps the
// axis times dx in c and clears its interval terms. True when they fit.
bool trs_route_fits(const StorageTables& t, int32_t rows, float dx, TrsRouteCheck& c);

// Gives terms the interval terms kept in c, first cleared when the flow
// scales or the step length of terms differ from those they were formed
// for. The tables and the check must be those the terms route over.
inline void trs_route_keep_intervals(TrsRouteCheck& c, TrsRouteTerms& terms) {
  if (c.interval_dt == 0 || c.interval_dt != terms.dt || c.interval_b != terms.b ||
      c.interval_b_per_dx != terms.b_per_dx) {
    for (TrsIntervalTerms& it : c.interval) it.formed = it.ready = false;
    c.interval_b = terms.b;
    c.interval_b_per_dx = terms.b_per_dx;
    c.interval_dt = terms.dt;
  }
  terms.interval = c.interval.data();
}

// Routes one section from volume S: the end volume and the mean rates of
// both functions (signed as the solver's), hint moved to the interval
// reached. False, with nothing set, where the solver has to route.
bool trs_route_section(const TrsRouteTerms& terms, double S, double& S_end, double rates[2], int32_t& hint);

// A settling section of one function whose whole-step path from S0
// towards q surely crosses the bound above (up) or below its interval, the
// one below the upper point lam with its terms kept: the sub-step to that
// bound and the rest of the step in the next interval, with the general
// route's operations in its order (the bound's time by the
// single-precision logarithm, the end volume on the bound, the nudge past
// it, the rest's exponential), and the rate from the balance. 0, with
// nothing set, wherever the general route would go on otherwise (a bound
// behind or not within the step, a search, a third sub-step, two
// functions, an empty, growing or overflowing section); else the sub-steps
// taken, 2, with hint moved to the interval reached.
int32_t trs_route_across_row(const TrsRouteTerms& terms, int32_t lam, bool up, double S0, double q, double& S_end_out,
                             double& rate, int32_t& hint);

// The common step of a section of one function, inline (terms.interval
// set, as the cascade keeps them): its volume S (above the empty test) in
// the interval below its hint, whose terms and whole-step exponential are
// kept, on a settling path (C2 > 0). The path
// runs monotonically from S towards q = C1/C2, so it stays inside exactly
// where its end volume does and crosses the bound that the end volume lies
// beyond. The sub-step takes the time of a bound from single-precision
// quotients and their logarithm: their roundings (each below 2^-23 of the
// volumes' size |S| + |q| + the larger bound) and the logarithm's error
// (below 2^-22 of the time, which moves the volume a step on by at most
// |C2| dt times its distance from q) stay far below a distance of the end
// volume from either bound of 2^-16 (1 + |C2| dt) times the size, so that
// beyond it both decide alike; a path within 2^-30 of the size from q
// (over min(|C2| dt, 1)) is left to the full decision. Inside, the end
// volume is the general route's and the rate its balance over the step in
// an algebraically equal arrangement (route_make_ready), equal to a few
// units of the last place of the volumes' size over dt; across a bound,
// trs_route_across_row's. The sub-steps taken, or 0, with nothing set,
// where trs_route_section has to route.
inline int32_t trs_route_common(const TrsRouteTerms& terms, double S, double& S_end_out, double& rate,
                                int32_t& hint) {
  const int32_t lam = hint;
  if (static_cast<uint32_t>(lam - 2) > static_cast<uint32_t>(terms.rows - 2) || !(S > STORAGE_EPS6)) return 0;
  if (!(S >= terms.Xs[lam - 2] && S < terms.Xs[lam - 1])) return 0;
  const TrsIntervalTerms& it = terms.interval[lam];
  if (!it.ready) return 0;
  const double L0 = 0.0 + terms.inflow;
  double C1 = L0;
  C1 += it.c1_part0;
  C1 += it.c1_part1;
  if (std::fabs(C1) < kStorageRouteEps) return 0;  // the zero test: the general route's
  const double q = C1 / it.C2;
  const double x = it.exp_value;
  double S_end = q * (1.0 - x) + S * x;
  const double size = (std::fabs(S) + std::fabs(q)) + it.bound_size;
  if (!(std::fabs(S - q) * it.rest_factor > size)) return 0;  // NaN too
  const double margin = it.edge_factor * size;
  if (!(S_end >= it.lower + margin && S_end <= it.upper - margin)) {
    if (S_end > it.upper + margin) return trs_route_across_row(terms, lam, true, S, q, S_end_out, rate, hint);
    if (S_end < it.lower - margin) return trs_route_across_row(terms, lam, false, S, q, S_end_out, rate, hint);
    return 0;
  }
  if (S_end < kStorageRouteEps) S_end = 0.0;
  if (S_end >= 100.0 * terms.capacity) return 0;  // an overflow: the solver's message
  const int32_t dt = terms.dt;
  const double d = (S - S_end) + dt * L0;
  if (!(std::fabs(d) > 1e-14 && std::fabs(d) < 1e100)) return 0;
  // The balance -d / dt in the arrangement whose terms the interval keeps:
  // the inflow (as given; L0 is it up to the sign of a zero) enters it
  // with one multiplication and one addition, where -d / dt waits for the
  // end volume and a division.
  rate = it.rate_F * (it.rate_P - S) + it.rate_G * terms.inflow;
  S_end_out = S_end;
  return 1;
}

}  // namespace qx
