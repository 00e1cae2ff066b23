// The sections of a channel or curve, one after the other, each section's
// outflow the next one's inflow: by their own route (the storage solver's
// arithmetic for their shape) where the tables fit it, else by the solver.
#pragma once
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "elements/reach/reach.h"
#include "elements/reach/reach_route.h"
#include "elements/reach/reach_run.h"
#include "model/storage_solver.h"

namespace qx {

struct TrsCascadeResult {
  float q1 = 0.0f;           // [m3/s] outflow of the last section
  float q2 = 0.0f;           // [m3/s] loss of the last section
  double last_volume = 0.0;  // [m3] volume of the last section
  double total = 0.0;        // [m3] volume of all sections
};

inline constexpr int32_t TRS_LOAD_SIGN[1] = {1};
inline constexpr int32_t TRS_FUNCTION_SIGNS[2] = {-1, -1};

// Routes the step's inflow through the NSECT sections of t with the
// discharge factors f1 (outflow) and f2 (loss), writing UFKT(k, 1) and the
// quality work arrays. 0, or the solver's failure status. An overflow of a
// section is the solver's (its message, the run's error code): the cascade
// goes on.
template <typename Rec>
int32_t trs_cascade(const TRS_RECORD& r, Rec& t, const TrsStepInput& in, double f1, double f2,
                    TrsCascadeResult& res) {
  ReachState& st = reach_state();
  // The views follow the record (set at the start; a moved record's anew).
  if (t.solver_tables.X[0] != t.VSAM.v[0].data())
    t.solver_tables = StorageTables::block(t.VSAM.v[0].data(), t.QSAM.v[0].data(), t.MSAM.v[0].data(),
                                           TRS_NROWS_MAX, 2);
  double bela[3] = {static_cast<double>(in.inflow[0]), f1, f2};
  const double dx = static_cast<double>(t.DX);
  if (t.route.axis != t.VSAM.v[0].data() || t.route.rows != t.NROWS || t.route.dx != t.DX) {
    t.route.axis = t.VSAM.v[0].data();
    t.route.rows = t.NROWS;
    t.route.dx = t.DX;
    trs_route_fits(t.solver_tables, t.NROWS, t.DX, t.route);
  }
  TrsRouteTerms route{.Xs = t.route.Xs.data(), .Y = {t.solver_tables.Y[0], t.solver_tables.Y[1]},
                      .M = {t.solver_tables.M[0], t.solver_tables.M[1]}, .rows = t.NROWS, .b = {f1, f2},
                      .b_per_dx = {f1 / dx, f2 / dx}, .inflow = bela[0], .dt = in.dt, .capacity = t.VMAX};
  StorageSolverState& solver = storage_solver_state();
  // The sections' own route where the tables fit it and no test table is
  // written, else the solver.
  const bool own_route = t.route.fits && !solver.SPEIOUT;
  if (own_route) trs_route_keep_intervals(t.route, route);
  res = TrsCascadeResult{};
  const int32_t nsect = std::min(t.NSECT, TRS_NSECT_MAX);
  for (int32_t k = 0; k < nsect; ++k) {
    const size_t s = static_cast<size_t>(k);
    double v = static_cast<double>(t.UFKT[s][1]);
    double v_end = v;
    // An overflow returns before the rates are set: they are cleared first.
    double rates[2] = {0.0, 0.0};
    route.inflow = bela[0];
    if (const int32_t substeps = own_route ? trs_route_common(route, v, v_end, rates[0], t.route.hint[s]) : 0) {
      solver.substeps = substeps;
    } else if (!own_route || !trs_route_section(route, v, v_end, rates, t.route.hint[s])) {
      const int32_t counts[2] = {t.NROWS, t.NROWS};
      const double belax[3] = {1.0, dx, dx};
      const StorageStep step{.KENSYS = r.KENSYS.view(), .kind = 3, .AKTDATUM = in.date_text, .dt = in.dt,
                             .capacity = t.VMAX, .slope_square_test = false};
      const StorageTerms terms{.load_flag = true, .NB = 1, .VORZZREI = TRS_LOAD_SIGN, .NFUN = 2, .ANZSTZ = counts,
                               .VORZFUN = TRS_FUNCTION_SIGNS, .tables = &t.solver_tables, .BELA = bela,
                               .BELAX = belax};
      StorageResults out{.PROZMIT = rates};
      const int32_t rc = STORAGE_ROUTE(step, terms, v, v_end, out);
      if ((rc & 1) != 0) return rc;
    }
    const float q1 = static_cast<float>(TRS_FUNCTION_SIGNS[0] * rates[0]);
    const float q2 = static_cast<float>(TRS_FUNCTION_SIGNS[1] * rates[1]);
    bela[0] = static_cast<double>(q1);
    t.UFKT[s][0] = static_cast<float>(v_end);
    res.total += v_end;
    st.R4QAB[3 * s] = std::fabs(q1);
    st.R4QAB[3 * s + 1] = st.R4QAB[3 * s + 2] = 0.0f;
    st.R4VOLIN[s] = t.UFKT[s][0];
    res.q1 = q1;
    res.q2 = q2;
    res.last_volume = v_end;
  }
  return 0;
}

}  // namespace qx
