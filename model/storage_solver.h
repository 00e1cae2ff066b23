// The one solver of a storage's balance over a time step. A volume S gains
// the step's inflow loads and exchanges water with up to 20 tabulated
// functions of the volume. Within one interval of all tables every flow is
// linear in S, so dS/dt = C1 − C2·S is integrated in closed form; the step
// is split into sub-steps at the volumes where a function changes its
// interval. The solver returns the end volume, the volume each function
// moved and its mean rate, and closes the balance
// S end = S0 + loads + Σ VOLFUN.
//
// Kinds: 2 catchment storage cascade, 3 routing reach and hydrotope surface
// flow, 5 storage basin, 10 reservoir, 20 soil layer. What the solver does
// differently for a kind is set by the kind's call in its step record.
//
// The working arrays are module state: the solver is not reentrant, and
// every call starts from its own values; it leaves nothing for the next
// call but the test table and the run's error code. A call with a layout
// of its tables (StorageLayout, the soil layers') keeps its working values
// to itself and finds its intervals in the layout, with the same results
// to the bit.
#pragma once
#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/table_interpolation.h"

namespace qx {

inline constexpr int32_t STORAGE_TEST_UNIT = 9947;
inline constexpr int32_t NLESOLVER_MAXLOOPS_DEFAULT = 3;

struct StorageSolverState {
  // Settings of the run.
  int32_t NLESolverMaxLoops = NLESOLVER_MAXLOOPS_DEFAULT;
  int32_t TAL_PULSMODE = 0;   // 1: a reservoir's step goes to the storage-indication method
  bool SPEIOUT = false;       // write the test table
  std::string test_table;     // its file name (TSTSPEI.TMP in the project folder)
  // Working arrays of one call.
  std::array<double, STORAGE_MAXFUN> VOLFUN{};    // signed volume moved by each function
  std::array<int32_t, STORAGE_MAXFUN> LAM{};      // upper point of each function's interval
  std::array<double, STORAGE_MAXFUN> GRENUN{}, GRENOB{};  // that interval on the scaled axis
  std::array<double, STORAGE_MAXFUN> MAKFUN{};    // current slope (scaled flow per scaled volume)
  std::array<double, STORAGE_MAXFUN> FUNGUN{};    // value at the common lower bound
  std::array<double, STORAGE_MAXFUN> PROZINDT{};  // signed mean rate in the current sub-step
  std::array<double, STORAGE_MAXPOINTS> MYXWERT{};  // one scaled axis of the explicit evaluation
  double RANDUN = 0.0, RANDOB = 0.0, C1 = 0.0, C2 = 0.0;
  double nudge_offset = 0.0;  // last offset of a nudge
  // The last exponential taken: the boundary search, the end volume and
  // the mean rates of a sub-step ask for the same one.
  double exp_arg = 0.0, exp_value = 1.0;
  // The last closed-form volume: the boundary search and the sub-step's end
  // ask for the same one.
  double vol_tau = 0.0, vol_C1 = 0.0, vol_C2 = 0.0, vol_S0 = 0.0, vol_value = 0.0;
  bool vol_valid = false;
  int32_t substeps = 0;       // sub-steps of the last call
};
StorageSolverState& storage_solver_state();
// Back to the start values (the test table's unit is left as it is).
void storage_solver_reset();

// The test-table switch and the table's file name, handed over by the
// initialisation.
void storage_solver_set_test_output(bool on, std::string_view file_name);

// Reads [CALC] NLESolverMaxLoops from the calibration file (default 3; a
// value ≤ 0 or not a whole number is ignored) and logs a value taken.
void NLESOLVER_READMAXLOOPS(std::string_view calibration_file);

// The storage and its step.
struct StorageStep {
  std::string_view KENSYS{};   // element key (message 51, test table)
  int32_t kind = 0;            // 2, 3, 5, 10 or 20 (above)
  std::string_view AKTDATUM{}; // date text of the step (test table)
  int32_t dt = 0;              // [s] step length
  double capacity = 0.0;       // [volume] an end volume of 2 (kind 3: 100) times it overflows
  bool explicit_flag = false;  // every function at the start volume over the whole step
  // The kind's choices (the defaults those of catchment cascades and basins):
  int32_t substep_limit = 75;      // reversals (and, times NLESolverMaxLoops, sub-steps) before the
                                   // explicit evaluation; soil layers 5
  bool slope_square_test = true;   // C2 made 0 also where C2² is below 1e-15; not reaches and surface
                                   // flow, reservoirs and soil layers
  bool jump_test = false;          // tables with a vertical step: the volume of a jump shared out (reservoirs)
  bool pulse_mode = false;         // with the run's TAL_PULSMODE 1 the step goes to the
                                   // storage-indication method (reservoirs)
  bool layer_form = false;         // a soil layer: its form of seven functions and the form with a layout
};

// The intervals of a storage's tables, made once where the caller sets its
// tables up, so that a call finds the interval of every function by one
// search over all their points. For volumes in [points[k-1], points[k])
// (k = 0: below the first point; k = points.size(): at or above the last)
// entry k holds the upper point of each function's interval (1-based, as
// LAM) and in its last byte 1 where a volume lies below a function's first
// point; the entry after them holds the intervals of an empty storage. A
// layout is made of at most seven functions, each of 2 to 255 points on an
// ascending axis (equal neighbours allowed), the axes at scale 1; a call
// uses it only where its counts and views fit the layout's counts.
struct StorageLayout {
  static constexpr int32_t kMaxFunctions = 7;
  int32_t nfun = 0;                             // 0: no layout
  std::array<int32_t, kMaxFunctions> counts{};  // the points of each function it was made of
  std::vector<double> points;                   // every function's points, ascending, each once
  std::vector<std::array<uint8_t, 8>> entries;  // points.size() + 2 entries
  // A direct index of the entries: the axis from the first to the last
  // point cut into equal cells (storage_layout_cell), each holding the
  // number of points in the cells below it and at most two points of its
  // own; the entry of a volume is that number and one for each of the
  // cell's points at or below it. None (a search of the points) where no
  // such cutting into at most 4096 cells exists.
  double cell_origin = 0.0, cell_scale = 0.0, cell_top = 0.0;
  std::vector<uint8_t> cells;
  std::vector<double> cell_points;  // the points and two NaN behind them
  // The values of the tables at every entry, where they were added
  // (storage_layout_add_values): the common interval and the segment of
  // each function in one block of three cache lines, read in place of the
  // scattered tables. A layout with values serves only the tables it was
  // made of.
  struct alignas(64) Segments {
    double lower = 0.0, upper = 0.0;             // the common interval (at least 1e-6 wide)
    std::array<double, kMaxFunctions> offset{};  // lower less each function's lower point
    std::array<double, kMaxFunctions> slope{};   // each function's slope
    std::array<double, kMaxFunctions> base{};    // each function's value at its lower point
    uint8_t below = 0;                           // the entry's last byte, in the block's spare bytes
  };
  std::vector<Segments> values;  // none, or one per entry
};
// The cell of the layout's direct index that holds volume S (S > 0, not
// NaN); the cells grow with the volume.
[[gnu::always_inline]] inline size_t storage_layout_cell(const StorageLayout& layout, double S) {
  const double x = std::min(std::max((S - layout.cell_origin) * layout.cell_scale, 0.0), layout.cell_top);
  // x lies in [0, cell_top]: converted to the index's width at once.
  return static_cast<size_t>(static_cast<int64_t>(x));
}
// The entry of the layout for volume S: the number of its points at or
// below S, the empty storage's entry (the last) for S at or below 1e-6.
size_t storage_layout_entry(const StorageLayout& layout, double S);
// Makes the layout of the NFUN functions of the tables; false (and an
// empty layout) where they do not fit one.
bool storage_layout_make(StorageLayout& layout, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                         const StorageTables& tables);
// Adds the values of the tables the layout was made of (the same tables,
// unchanged since); false (and none added) where there is no layout.
bool storage_layout_add_values(StorageLayout& layout, const StorageTables& tables);

// The terms of the balance: NB loads and NFUN tabulated functions of the
// volume. BELA holds the NB load rates [volume/s] and then the NFUN flow
// scales of the functions, BELAX at the same places the scales of their
// volume axes. The tables are views the caller owns (XWERT, FUNWERT and
// MFUN of function i). The last inflow and outflows feed the reservoirs'
// storage-indication method.
struct StorageTerms {
  bool load_flag = false;             // the loads take part
  int32_t NB = 0;                     // loads, 0..5
  std::span<const int32_t> VORZZREI{};  // sign of each load
  int32_t NFUN = 0;                   // functions, 0..20
  std::span<const int32_t> ANZSTZ{};    // points of each function, 1..400
  std::span<const int32_t> VORZFUN{};   // sign of each function
  const StorageTables* tables = nullptr;
  std::span<const double> BELA{}, BELAX{};
  // The layout of these tables and counts (made by storage_layout_make,
  // and its values added, after the tables were last changed), or none. With a layout of the
  // call's NFUN functions and every axis scale 1, a soil layer's call
  // (kind 20), without the explicit flag and the test table, searches its
  // intervals in it.
  const StorageLayout* layout = nullptr;
  // VORZFUN as doubles where the caller keeps them so, eight of them (a
  // soil layer's seven signs and +0 behind them), or none: the call's own
  // form of a layout reads them as they are (storage_layout_direct_fits).
  const double* sign_values = nullptr;
  float last_inflow = 0.0f;
  std::span<const float> last_outflows{};
};

// What a call hands back beside the volumes; the caller owns the values.
struct StorageResults {
  int32_t limit_flag = 0;        // set to -1 when the volume left a table or ended empty; else left as it is
  std::span<double> PROZMIT{};   // [volume/s] signed mean rate of each function
  double fun_volume_sum = 0.0;   // [volume] added to: the functions' volume of the step
  double load_volume_sum = 0.0;  // [volume] added to: the loads' volume of the step
  double residual = 0.0;         // [volume] S end - (S0 + loads + functions)
  // false: the caller reads neither the two sums nor the residual, which a
  // call with a layout then leaves as they are.
  bool sums = true;
};

// One storage over one step. S is the running volume during the call and
// restored on return; S_end must hold S on entry. Returns 0; −1 when a
// function has no usable points or a count is out of range (NB > 5,
// NFUN > 20, ANZSTZ(i) above 400 or its view); on a volume overflow
// SIM_ERRCODE is set (−3 kind 3, −2 kind 10, −1 other), message 51 written
// and −1 returned (0 for kind 3). The callers test the low bit.
//
// The call runs in phases: the checks; the start (the functions' tables,
// the load rate); sub-steps of the integration, each of them the interval
// of every function (storage_intervals), the line dS/dt = C1 − C2·S within
// them (storage_line) and the advance to the nearest interval bound or the
// end of the step; then the explicit evaluation or the share-out at a
// vertical step where the integration ends so; last the balance and the
// results.
int32_t STORAGE_ROUTE(const StorageStep& step, const StorageTerms& terms, double& S, double& S_end,
                      StorageResults& results);

// Whether a call with step, terms and results takes the form with a layout
// of seven functions, the test table aside: the checks STORAGE_ROUTE makes
// on every call (counts, views, signs, axis scales, the layout's shape, the
// kind and the explicit flag). A caller that solves terms whose counts,
// scales and layout stay as they are step after step checks them once and
// then calls STORAGE_ROUTE_LAYOUT.
bool storage_layout_form_fits(const StorageStep& step, const StorageTerms& terms, const StorageResults& results);
// STORAGE_ROUTE for a call for which storage_layout_form_fits holds, with
// the same results and without its checks; with the test table on it is
// STORAGE_ROUTE.
int32_t STORAGE_ROUTE_LAYOUT(const StorageStep& step, const StorageTerms& terms, double& S, double& S_end,
                             StorageResults& results);

// STORAGE_ROUTE_LAYOUT for a call for which storage_layout_direct_fits
// holds, a soil layer's one inflow of sign +1, its signs as doubles (sign_values),
// a layout with values and a direct index and results without the sums
// (StorageResults::sums false), without any test on the way: one call of the routine of the run's
// form (the test table's, the processor's width), chosen where those are
// set. A caller that settles it once calls it step after step.
using StorageRouteFn = int32_t (*)(const StorageStep&, const StorageTerms&, double&, double&, StorageResults&);
namespace storage_detail {
extern StorageRouteFn g_layer_direct;
}
bool storage_layout_direct_fits(const StorageStep& step, const StorageTerms& terms, const StorageResults& results);
inline int32_t STORAGE_ROUTE_LAYOUT_DIRECT(const StorageStep& step, const StorageTerms& terms, double& S,
                                           double& S_end, StorageResults& results) {
  return storage_detail::g_layer_direct(step, terms, S, S_end, results);
}

// The form with a layout is built for two doubles side by side (any x86-64
// processor) and for four (where the processor has the wider registers,
// chosen when the program starts); both give the same bits. For a call
// for which storage_layout_form_fits holds: STORAGE_ROUTE_LAYOUT in the
// form of `width` doubles (2 or 4) without the test table; -1 where the
// processor lacks that form (storage_layer_width_available).
bool storage_layer_width_available(int32_t width);
// The form the soil layers' calls take from now on: 2 the pairs, any other
// width the widest the processor has (as at start). For benchmarks.
void storage_layer_width_use(int32_t width);
int32_t storage_route_layer_width(int32_t width, const StorageStep& step, const StorageTerms& terms, double& S,
                                  double& S_end, StorageResults& results);

// The sub-step's interval of every function at volume S: LAM, GRENUN,
// GRENOB, MAKFUN and the common interval RANDUN..RANDOB (at least 1e-6
// wide) in the solver state. limit_flag becomes −1 when S lies below a
// function's first point.
void storage_intervals(const StorageTerms& terms, double S, int32_t& limit_flag);
// The line within the common interval: FUNGUN of every function and the
// coefficients C1 (load rate L0 plus the signed values at RANDUN less the
// slopes' share) and C2 (the signed slopes), each below 1e-15 made 0, C2
// with C2² below 1e-15 made 0 where slope_square_test (StorageStep). Kept
// as C1, C2 in the solver state.
void storage_line(const StorageTerms& terms, bool slope_square_test, double L0);

// The closed-form volume after τ seconds (the exponent limited to 200).
double STORAGE_VOLUME_AT(double tau, double C1, double C2, double S0);
// The time at which the path from S0 reaches B; dt when it does not within
// the step; fail = −1 (result 0) when both probes contradict.
double STORAGE_BOUNDTIME(double C1, double C2, double B, double S0, int32_t dt, int32_t& fail);
// The logarithmic form, STORAGE_BOUNDTIME where the logarithm cannot be used.
double STORAGE_BOUNDTIME_LOG(int32_t dt, double C1, double C2, double B, double S0, int32_t& fail);
// Counts a change of direction; true after more than two, else the jump
// volume becomes the boundary.
bool STORAGE_DIRCHANGE(int32_t direction, int32_t previous, int32_t& changes, double boundary, double& jump_volume);
// The bound moved just past itself: bound ∓ offset, the offset (from the
// first one) multiplied by 10 until the result differs from the bound by
// more than 1e-15. The offset used is kept in the state.
double STORAGE_NUDGE_DOWN(double bound, double first_offset);
double STORAGE_NUDGE_UP(double bound, double first_offset);
// Shares the balance error (S0 − S end) + load volume + Σ VOLFUN among the
// functions in proportion to their volumes' magnitudes.
void STORAGE_BALANCE_FIX(double S0, double S_end, double load_volume, int32_t NFUN, std::span<double> VOLFUN);
// −1 when two successive points of a function lie less than 1e-6 apart.
int32_t FUN_HASJUMP(int32_t NFUN, std::span<const int32_t> ANZSTZ, const StorageTables& tables);

}  // namespace qx
