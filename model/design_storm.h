// The precipitation module: spreads a design or forecast storm (total depth
// N, duration D in whole minutes, a distribution type) over the simulation
// time steps.
//
// A storm's time shape is a list of time points DTI(0..m), in minutes from
// the storm's start, with a constant intensity NI(k) (unit of N per minute)
// from DTI(k) to DTI(k+1); NI(m) is 0 and closes the list. The shape is
// rebuilt at every call from its inputs and integrated over the step
// ((s-1)*R, s*R], R the step length in minutes. All real arithmetic is
// single precision. The fixed shapes live in module arrays and the table
// shape in scratch arrays sized once, so a call allocates nothing.
#pragma once
#include <array>
#include <cstdint>
#include <limits>
#include <span>
#include <string_view>
#include <vector>

namespace qx {

// Distribution type codes. There is no type 8.
inline constexpr int32_t RAIN_TYPE_UNIFORM = 0;
inline constexpr int32_t RAIN_TYPE_PEAK_43_50 = 1;
inline constexpr int32_t RAIN_TYPE_THREE_BLOCKS = 2;
inline constexpr int32_t RAIN_TYPE_PEAK_START = 3;
inline constexpr int32_t RAIN_TYPE_PEAK_MIDDLE = 4;
inline constexpr int32_t RAIN_TYPE_PEAK_END = 5;
inline constexpr int32_t RAIN_TYPE_DEPTH_DURATION = 6;
inline constexpr int32_t RAIN_TYPE_TABLE = 7;
inline constexpr int32_t RAIN_TYPE_SMOOTHED = 9;

// Number of standard durations of the depth-duration storm.
inline constexpr int32_t RAIN_NDURATIONS = 18;
// Longest duration of the depth-duration storm, minutes.
inline constexpr int32_t RAIN_MAX_DURATION = 4320;
// Entries of the fixed shape arrays (the largest fixed shape has 14 points,
// the depth-duration storm 20).
inline constexpr size_t RAIN_SHAPE_SIZE = 20;

// Default smoothing factor of type 9.
inline constexpr float RAIN_DVWK_DELTA_DEFAULT = 0.2f;

struct DesignStormState {
  float dvwk_delta = RAIN_DVWK_DELTA_DEFAULT;  // smoothing factor of type 9 [-]
  // Shape of the current call: time points [min] and intensities [unit of N / min].
  std::array<float, RAIN_SHAPE_SIZE> dti{};
  std::array<float, RAIN_SHAPE_SIZE> ni{};
  // Depth-duration storm: axis, block intensities, order, laid-out storm.
  std::array<float, RAIN_SHAPE_SIZE> dur_dti{};
  std::array<float, RAIN_SHAPE_SIZE> dur_ni{};
  std::array<int32_t, RAIN_SHAPE_SIZE> izeiger{};
  // Scratch of the table type, n + 2 entries (sized by rain_table_reserve).
  std::vector<float> tab_dti;
  std::vector<float> tab_ni;
};

DesignStormState& design_storm_state();
void design_storm_reset();

// The smoothing factor of type 9 (0.2 until set); the calibration reading
// of the snow and evapotranspiration start sets it at every run's start.
void rain_set_dvwk_delta(float delta);
float rain_dvwk_delta();

// Sizes the table type's scratch arrays for tables of up to n rows; the
// forecast reader calls it once with its largest table so that no step
// allocates.
void rain_table_reserve(int32_t n);

// The shape of type 0, 1, 2, 3, 4, 5 or 9 into DTI/NI (at least 14 entries
// each); returns the upper index m, 0 for a code that builds no shape or
// arrays too small.
int32_t RAIN_SHAPE_BUILD(int32_t type, float N, int32_t D, float R, int32_t NSTEP, std::span<float> DTI,
                         std::span<float> NI);

// The shape of type 7 from n rows of cumulative depth (NIEDWERTE, percent of
// N) and time (DTWERTE, percent of D); returns m = n + 1, or 0 when the
// table is unusable (see RAIN_TABLE_CHECK) or the arrays hold fewer than
// n + 2 entries.
int32_t RAIN_SHAPE_TABLE(float N, int32_t D, float R, int32_t NSTEP, int32_t n, std::span<const float> NIEDWERTE,
                         std::span<const float> DTWERTE, std::span<float> DTI, std::span<float> NI);

// The depth of step s under a shape: the integral of the intensity from
// TA = (s-1)*R to TE = TA + R, with TE cut to `until` (the storm's duration:
// nothing is integrated after it). The intensity is 0 after DTI(m); no
// search passes index m.
float RAIN_STEP_DEPTH(int32_t s, float R, int32_t m, std::span<const float> DTI, std::span<const float> NI,
                      float until = std::numeric_limits<float>::infinity());

// The depth-duration storm of type 6: NIEDWERTE(k) is the depth of the k-th
// standard duration; returns the depth of step s (up to minute D).
float RAIN_SHAPE_DURATIONS(float R, int32_t D, int32_t s, int32_t n, std::span<const float> NIEDWERTE);

// 18 after writing the standard durations into durations(1..18) when count
// is 18 (and the array holds them); 0 with nothing written otherwise.
int32_t RAIN_DURATIONS(int32_t count, std::span<int32_t> durations);

// Depth of step s for every type except 6 and 7 (those give 0 here).
float RAIN_DISTRIBUTE(int32_t type, int32_t step_seconds, float N, int32_t D, int32_t s, int32_t NSTEP);
// Depth of step s for every type; types 6 and 7 use the table of n rows.
float RAIN_DISTRIBUTE_TAB(int32_t type, int32_t step_seconds, float N, int32_t D, int32_t s, int32_t NSTEP,
                          int32_t n, std::span<const float> NIEDWERTE, std::span<const float> DTWERTE);

// Why a table of type 6 or 7 gives no precipitation. The forecast reader
// checks every catchment's table once and warns with the fault's text.
inline constexpr int32_t RAIN_TABLE_OK = 0;
inline constexpr int32_t RAIN_TABLE_TOO_FEW_DEPTHS = 1;    // type 6: fewer than 18 depths
inline constexpr int32_t RAIN_TABLE_DURATION_TOO_LONG = 2; // type 6: D above 4320 minutes
inline constexpr int32_t RAIN_TABLE_DEPTHS_NOT_RISING = 3; // type 6: a block of no depth
inline constexpr int32_t RAIN_TABLE_NO_ROWS = 4;           // type 7: n below 1
inline constexpr int32_t RAIN_TABLE_TIMES_NOT_RISING = 5;  // type 7: an interval of no length

// RAIN_TABLE_OK for a usable table and for every other type; else the fault.
// n is also checked against the arrays' sizes (a table longer than its rows
// counts as too few depths or no rows).
int32_t RAIN_TABLE_CHECK(int32_t type, int32_t D, int32_t n, std::span<const float> NIEDWERTE,
                         std::span<const float> DTWERTE);
// The fault's text for a log entry; empty for RAIN_TABLE_OK.
std::string_view rain_table_fault_text(int32_t fault);

// The balance of one bucket store over the time t (> 0), in double
// precision: C the supply, p the percentage of the store S and of the
// demand A that is drawn, B the bucket's content (replaced), Y the draw
// (written), S reduced by it. The result: what remains of A, at least 0.
double RAIN_BUCKET_BALANCE_R8(double& t, double& C, double& p, double& A, double& S, double& B, double& Y);
// The factor of hour h (0..23) of day d of the year: the hour's share of
// the day times the seasonal weight of the day. 0 for another hour.
float RAIN_HOURFACTOR(int32_t h, int32_t d);
// The constant 1.
float RAIN_ONE();

}  // namespace qx
