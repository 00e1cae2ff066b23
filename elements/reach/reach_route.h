// One section of a channel or curve over one step: the storage solver's
// closed-form route written out for the shape every section has, one load
// (the inflow) and two functions (outflow and loss) on one volume axis at
// the section length's scale. The arithmetic and its order are the
// solver's, so that the volumes and rates are the same to the last bit;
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
void trs_route_keep_intervals(TrsRouteCheck& c, TrsRouteTerms& terms);

// Routes one section from volume S: the end volume and the mean rates of
// both functions (signed as the solver's), hint moved to the interval
// reached. False, with nothing set, where the solver has to route.
bool trs_route_section(const TrsRouteTerms& terms, double S, double& S_end, double rates[2], int32_t& hint);

}  // namespace qx
