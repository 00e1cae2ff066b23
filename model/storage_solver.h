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
// flow, 5 storage basin, 10 reservoir, 20 soil layer.
//
// The working arrays are module state: the solver is not reentrant, and
// every call starts from its own values; it leaves nothing for the next
// call but the test table and the run's error code.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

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

// One storage over one step. The tables of the functions are views the
// caller owns (XWERT, FUNWERT and MFUN of function i). S is the running
// volume during the call and restored on return; S_end must hold S on
// entry. Returns 0; −1 when a function has no usable points or a count is
// out of range (NB > 5, NFUN > 20, ANZSTZ(i) above 400 or its view); on a
// volume overflow SIM_ERRCODE is set (−3 kind 3, −2 kind 10, −1 other),
// message 51 written and −1 returned (0 for kind 3). The callers test the
// low bit. last_inflow and last_outflows feed the reservoirs'
// storage-indication method.
int32_t STORAGE_ROUTE(bool explicit_flag, std::string_view KENSYS, int32_t kind, std::string_view AKTDATUM,
                      int32_t dt, double capacity, double& S, double& S_end, bool load_flag, int32_t NB,
                      std::span<const int32_t> VORZZREI, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                      std::span<const int32_t> VORZFUN, const StorageTables& tables, std::span<const double> BELA,
                      std::span<const double> BELAX, int32_t& limit_flag, std::span<double> PROZMIT,
                      double& fun_volume_sum, double& load_volume_sum, double& residual, float last_inflow = 0.0f,
                      std::span<const float> last_outflows = {});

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
