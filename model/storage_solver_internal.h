// What the two translation units of the storage solver share: the module
// state, the constants and lane types of its arithmetic, the small helpers
// of a call with a layout and the routines each unit calls in the other.
// storage_solver.cpp holds the general form, the checks and the test
// table; storage_solver_layer.cpp the soil layer's form with a layout,
// compiled apart from every other source so that no header it does not use
// changes how its loops are compiled. The helpers a sub-step calls are
// inlined by construction: an out-of-line call from the form of four lanes
// (compiled for the wider registers) into a routine compiled for the
// baseline processor costs far more than the routine's own work.
#pragma once
#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

#include "core/lanes.h"
#include "core/lanes_solver.h"
#include "model/storage_route_line.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"

namespace qx::storage_detail {

// The solver's working values (storage_solver_state()).
extern StorageSolverState g_solver;

inline constexpr double kEps = STORAGE_EPS15;   // zero tests
inline constexpr double kEmpty = STORAGE_EPS6;  // volume treated as empty; first nudge
inline constexpr double kMinWidth = 1e-6;       // least width of the common interval; bisection bracket
inline constexpr double kFar = 1e15;
inline constexpr double kMaxExponent = 200.0;
inline constexpr int32_t kMaxHalvings = 200;    // a NaN path moves neither bound
inline constexpr int32_t kLayerFunctions = 7;   // the soil-water functions of a soil layer
inline constexpr int32_t kLayerSubstepLimit = 5;  // a soil layer's limit of reversals (StorageStep)


// The sum of seven volumes of the functions of a soil layer as the form
// with a layout forms it in lanes (lanes_layer_sum): functions 1 and 2,
// 3 and 4, 5 and 6, 7 and a zero side by side, the pairs added two by two
// and the two lanes last, so that no addition waits for more than two
// before it.
[[gnu::always_inline]] inline double layer_sum(const double* v) {
  return ((v[0] + v[2]) + (v[4] + v[6])) + ((v[1] + v[3]) + (v[5] + 0.0));
}

// The entry of a layout for volume S: the number of its points at or below
// S by a search whose steps depend on their count only, each a comparison
// that selects without a branch (volumes from call to call in no order
// cost no mispredicted jumps); the empty storage's entry at or below the
// empty volume.
// The entry of a volume S above the empty volume by the layout's direct
// index (a layout with cells): the points below the cell and those of the
// cell at or below S (a NaN behind the points answers no). The cell's two
// points are tested side by side: they ascend, so that the second lies at
// or below S only where the first does.
[[gnu::always_inline]] inline size_t layout_cell_entry(const StorageLayout& layout, double S) {
  const double* points = layout.cell_points.data();
  const size_t at = layout.cells[storage_layout_cell(layout, S)];
  size_t entry = at;
  entry += points[at] <= S ? 1 : 0;
  entry += points[at + 1] <= S ? 1 : 0;
  return entry;
}

[[gnu::always_inline]] inline size_t layout_entry(const StorageLayout& layout, double S) {
  if (!(S > kEmpty)) return layout.entries.size() - 1;
  if (!layout.cells.empty()) return layout_cell_entry(layout, S);
  const double* points = layout.points.data();
  const double* base = points;
  size_t len = layout.points.size();
  while (len > 1) {
    const size_t half = len / 2;
    base = base[half] <= S ? base + half : base;
    len -= half;
  }
  return static_cast<size_t>(base - points) + (*base <= S ? 1 : 0);
}


// Whether the boundary time -ln(q)/C2 of the logarithmic form, with the
// single-precision logarithm of q, lies at or beyond the rest of the step
// for sure, so that the sub-step runs to the step's end whatever the
// logarithm's last bits: then the logarithm need not be formed. The form
// needs q below 1 where C2 > 0 and above 1 where C2 < 0 (else the time is
// not positive), and then |ln q| >= 1 - q below 1 and >= (q - 1)/q above
// 1. The logarithm is within 2^-22 of |ln q| relative, 1/C2 and the
// product with it round by 2^-53 each, so the time is at least
// |ln q|/|C2| (1 - 2^-21); it reaches the rest where |ln q| exceeds
// |C2| rest (1 + 2^-20). The bound taken for |ln q| is made smaller by
// 2^-40 and |C2| rest larger by 2^-18, more than their own roundings
// (a few 2^-53) can undo. Above 1 the quotient (q - 1)/q is compared as
// q - 1 against q |C2| rest (q > 0 there), without a division; NaN
// answers no.
[[gnu::always_inline]] inline bool bound_beyond_rest(float q, double C2, double rest) {
  const double qd = q;
  const bool settles = C2 > 0.0;
  const double low = (settles ? 1.0 - qd : qd - 1.0) * (1.0 - 0x1p-40);
  return low > std::fabs(C2 * rest) * (1.0 + 0x1p-18) * (settles ? 1.0 : qd);
}


// bound_beyond_rest where the slope's sign is known and rest > 0: C2 > 0
// where SETTLES, else C2 < 0 or NaN. The same answer: |C2 rest| is C2 rest
// where it settles; where not, both sides of the comparison are the
// negated ones (1 - q for q - 1, C2 rest for |C2 rest|), each rounded to
// the same magnitude, and a NaN answers no either way.
template <bool SETTLES>
[[gnu::always_inline]] inline bool bound_beyond_rest_of(float q, double C2, double rest) {
  const double qd = q;
  const double low = (1.0 - qd) * (1.0 - 0x1p-40);
  if constexpr (SETTLES) {
    return low > C2 * rest * (1.0 + 0x1p-18);
  } else {
    return low < C2 * rest * (1.0 + 0x1p-18) * qd;
  }
}


// The scalar operations of the soil layer's storage in the sub-step
// engine (storage_substeps), for its every form: the bound's time by the
// logarithmic form with the turn (boundtime_log), whose equilibrium, the
// start's distance from it and the rest of the step are formed once a
// sub-step; -1 where the path moves away from the bound, the step where
// the bound lies at or beyond the rest of the step (bound_beyond_rest:
// what counts of the time), else by the logarithm or the search.
struct LayerBoundLine {
  double upper;         // the bound above (RANDOB)
  float q_up, q_down;   // the quotients of the bound above and below
  bool finite_slope, empty_start;
  double rest;
};
struct LayerBoundtimes {
  double capacity;
  int32_t dt;
  [[gnu::always_inline]] LayerBoundLine line(const StorageSubstepRun& run) const {
    const float c = static_cast<float>(run.C1 / run.C2);
    const float a = static_cast<float>(run.S) - c;
    // Both quotients, each rounded alone as in single precision.
    float q_up, q_down;
    lanes::quotients2(static_cast<float>(run.RANDOB) - c, static_cast<float>(run.RANDUN) - c, a, q_up, q_down);
    return LayerBoundLine{run.RANDOB, q_up, q_down, std::isfinite(run.C2), std::fabs(a) < kEps, dt - run.T};
  }
  [[gnu::always_inline]] double boundtime(const LayerBoundLine& l, const StorageSubstepRun& run, double b,
                                          int32_t& fail) const {
    fail = 0;
    const float q = b == l.upper ? l.q_up : l.q_down;
    if (l.empty_start || q <= 0.0f) return STORAGE_BOUNDTIME(run.C1, run.C2, b, run.S, dt, fail);
    if (q > 0.0f && q != 1.0f && l.finite_slope && (run.C2 > 0.0) == (q > 1.0f)) return -1.0;
    if (bound_beyond_rest(q, run.C2, l.rest)) return dt;
    const float g = std::log(q);
    const double inverse = 1.0 / run.C2;
    return std::fabs(g) < kEps ? STORAGE_BOUNDTIME(run.C1, run.C2, b, run.S, dt, fail) : -inverse * g;
  }
  [[gnu::always_inline]] bool constant_turned(int32_t, int32_t, double) const { return false; }
  [[gnu::always_inline]] StorageSubstepPlain hooks() const { return {}; }
  [[gnu::always_inline]] bool overflows(double volume) const { return volume >= 2.0 * capacity; }
};

// Whether a call takes the form with a layout: a soil layer's of NF
// functions, each axis at scale 1, no explicit evaluation and no test
// table (the arithmetic is the one of the general form of seven functions,
// which serves soil layers only).
template <int NF>
[[gnu::always_inline]] inline bool layout_form_fits(const StorageStep& step, const StorageTerms& terms, bool test) {
  const StorageLayout* layout = terms.layout;
  // The call's views hold NF functions only where its count is NF.
  if (layout == nullptr || terms.NFUN != NF) return false;
  // The layout's shape, the call's counts the layout's and its views
  // holding them (the layout's intervals then index within the views),
  // every function's sign +1 or -1 and every axis at scale 1: all tests
  // made, four counts or two scales at a time (the last group overlapping
  // the one before), and one answer taken, as the calls of a run pass
  // nearly all of them.
  static_assert(NF == 7, "the checks of seven functions");
  const bool all = lanes::counts_fit7(terms.ANZSTZ.data(), layout->counts.data(), terms.tables->size.data(),
                                      terms.VORZFUN.data()) &
                   lanes::all_one7(terms.BELAX.data() + terms.NB);
  // A soil layer's choices: the form is built for them.
  const bool choices = step.layer_form & (step.substep_limit == kLayerSubstepLimit) & !step.slope_square_test &
                       !step.jump_test & !step.pulse_mode;
  const bool shape = (layout->nfun == NF) & !step.explicit_flag & !test & choices;
  return shape & all;
}

// Whether a call for which layout_form_fits holds takes the call's own
// form of a layout at once: its layout has values and a direct index, and
// it has a soil layer's one inflow. Every other such call is solved in the
// form with REST from the start.
[[gnu::always_inline]] inline bool layout_direct(const StorageTerms& terms) {
  const StorageLayout& layout = *terms.layout;
  return !layout.values.empty() & !layout.cells.empty() & terms.load_flag & (terms.NB == 1);
}
// And (storage_layout_direct_fits) the inflow's sign is +1 and the signs
// as doubles are the seven signs and +0 to the bit.
[[gnu::always_inline]] inline bool layout_direct_given(const StorageTerms& terms) {
  if (!layout_direct(terms) || (terms.VORZZREI[0] != 1) | (terms.sign_values == nullptr)) return false;
  bool same = true;
  for (size_t k = 0; k < static_cast<size_t>(kLayerFunctions); ++k)
    same &= terms.sign_values[k] == static_cast<double>(terms.VORZFUN[k]);
  uint64_t behind = 0;
  std::memcpy(&behind, terms.sign_values + kLayerFunctions, sizeof behind);
  return same & (behind == 0);
}

// Defined in storage_solver.cpp, called by the form with a layout off its
// common path (out of line by construction: they are not the sub-step's).
// Whether STORAGE_BOUNDTIME(C1, C2, B, S0, dt) surely answers dt without a
// failure (there, beside the search it spares).
[[gnu::noinline]] bool boundtime_surely_step(double C1, double C2, double B, double S0, int32_t dt);
// An overflow: the run's error code set and message 51 written.
[[gnu::cold, gnu::noinline]] void report_overflow(std::string_view KENSYS, int32_t code);
// The explicit evaluation: every function at volume S over the whole step,
// without sign, into VOLFUN of the state.
[[gnu::noinline]] void explicit_volumes(StorageSolverState& st, double S, int32_t dt, int32_t NB, int32_t NFUN,
                                        std::span<const int32_t> ANZSTZ, const StorageTables& t,
                                        std::span<const double> BELA, std::span<const double> BELAX);

// Defined in storage_solver_layer.cpp: the soil layer's call with a layout
// in the form the processor takes (STORAGE_ROUTE's way to it).
int32_t route_layer(const StorageStep& step, const StorageTerms& terms, double& S, double& S_end,
                    StorageResults& results);
// Defined there as well: points g_layer_direct at the routine of the run's
// form (the test table, the processor's width), called wherever those
// are set.
void layer_direct_choose();

}  // namespace qx::storage_detail
