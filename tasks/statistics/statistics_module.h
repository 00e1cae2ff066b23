// The statistics task module: the job types MOMENT, EXTREMSTAT, PERCENTILE,
// PLOTPOS, NMATRIX and DURATION. It owns one container of job objects per type,
// the two file units that every PROCESS sets from its type's unit base and the
// job's slot, and the work arrays into which the jobs read their input series.
// Every PROCESS leaves the work arrays released and its units closed.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_kit.h"
#include "tasks/common/statistics_rows.h"
#include "tasks/statistics/nmatrix_regression.h"
#include "timeseries/date_value.h"

namespace qx {

inline constexpr int32_t TSTAT_MAX_TN = 50;  // EXTREMSTAT: return periods at the most

// The period of the NMATRIX reader, kept between its steps: start and end as
// dates and as components (all 0: that end of the file).
struct NmatrixPeriod {
  DATE_VALUE start = 0.0;
  DATE_VALUE end = 0.0;
  int32_t start_parts[5] = {0, 0, 0, 0, 0};
  int32_t end_parts[5] = {0, 0, 0, 0, 0};
};

// The input whose dates one PROCESS has found sound, known by its name, its
// size and the time of its last change: the PROCESS reads it once for each
// duration of the coarser series, and an unchanged file needs no second check.
struct NmatrixCheckedInput {
  bool known = false;
  std::string name;
  uintmax_t bytes = 0;
  int64_t changed = 0;
};

// Unit bases: input unit = base + slot, output unit = base + slot + 1.
inline constexpr int32_t TMOM_UNIT_BASE = 1310;
inline constexpr int32_t TSTAT_UNIT_BASE = 310;
inline constexpr int32_t TPERC_UNIT_BASE = 2810;
inline constexpr int32_t TPLOTPOS_UNIT_BASE = 1210;
inline constexpr int32_t TNSTAT_UNIT_BASE = 810;
inline constexpr int32_t TDAUER_UNIT_BASE = 1710;

// The module's work arrays (thirteen) and counters (seven).
struct StatisticsWork {
  WorkVector<double> M_R8ARR;   // dates of the series read (DATE_VALUE)
  WorkVector<float> M_R4ARR;    // its values
  std::vector<double> M_R8ARR2;  // second pair, same length, for the job's own use
  std::vector<float> M_R4ARR2;
  std::vector<double> M_R8ARR3;
  std::vector<float> M_R4ARR3;   // PLOTPOS: the return period of each ranked value
  std::vector<float> M_R4ARR4;
  std::vector<float> M_R4ARR5;
  std::vector<float> M_R4ARR6;
  std::vector<int32_t> M_I4ARR;
  std::vector<int32_t> M_I4ARR2;  // DURATION: the sort index
  std::vector<int32_t> M_I4ARR3;
  std::vector<int16_t> M_I2ARR;
  int32_t value_count = 0;   // values in M_R8ARR / M_R4ARR
  int32_t sample_count = 0;  // EXTREMSTAT: values in the sample (M_R8ARR2 / M_R4ARR2)
  int32_t counters[5] = {0, 0, 0, 0, 0};
};

// The module's state; each job type keeps its container in its job file.
struct StatisticsModuleState {
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t report_unit = 0;  // NMATRIX: the text report
  StatisticsWork work;
  float MYR4TN[TSTAT_MAX_TN] = {};  // EXTREMSTAT: the return periods handed to the fit
  // NMATRIX: u and w of the durations, the range fits and the reader's period.
  NmatrixDurations nmx_durations;
  NmatrixFits nmx_fits;
  NmatrixPeriod nmx_period;
  NmatrixCheckedInput nmx_checked;
};

StatisticsModuleState& statistics_state();
// The module's state as at process start (statistics_reset() also empties
// the job types' containers).
void statistics_state_reset();

// Sets the seven counters to 0 and releases every work array.
void TSTATIST_FREEWORK();
// Closes the two units and releases the work arrays; the containers stay.
void TSTATIST_TERMINATE();
// "1.1" into the text, 1.1 as the result.
float TSTATIST_VERSION(std::string& text);

// The READ preamble shared by the six types.
std::string stat_not_opened(std::string_view file);
void stat_error(std::string_view text);
inline constexpr ReadPreamble kStatReadPreamble{stat_progress, stat_not_opened, stat_error};

// --- Helpers of the types' READ and PROCESS -----------------------------------

// A literal of the source (UTF-8) as the Windows-1252 bytes of the log and files.
std::string stat_text(std::string_view utf8);
void stat_error(std::string_view text);
void stat_warning(std::string_view text);
// The number as an integer without blanks.
std::string stat_int_text(int64_t n);
// The number right-aligned in five columns (asterisks when too wide).
std::string stat_i5(int64_t n);
// Sets the module's units from the type's base and the slot.
void stat_set_units(int32_t base, int32_t slot);
// The text right-aligned in w columns (its first w characters when longer).
void stat_put_right(std::string& out, std::string_view s, int w);
// The task file opened on the unit for reading (left open when it is open).
bool stat_open_task_file(int32_t unit, std::string_view file);

}  // namespace qx
