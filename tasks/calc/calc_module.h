// The calculation task module: the job types CALCULATE, SERIE, REGRESSION and
// TRANSFORMATION. It owns one container of job records per type, the input
// series that every job reads through the module's series reader (gaps filled
// by interpolation), the result arrays of each type and the file units of the
// running job. The result arrays stay until the next run of the same type or
// the module's terminate.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"
#include "core/work_vector.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "timeseries/date_value.h"

namespace qx {

inline constexpr int32_t TCALC_MAX_WEIGHTS = 1000;
inline constexpr int32_t TTRANS_MAX_POINTS = 10000;
inline constexpr int32_t TTRANS_FUNCTIONS = 13;  // the whole year, then January .. December
inline constexpr float TCALC_MISSING = -9999.999f;

// CALCULATE: a series on another time step.
struct CalcJob {
  std::vector<float> R4WEIGHT;  // the moving-average weights, as many as read (at most 1000)
  int32_t slot = 0;
  int32_t id = 0;
  int32_t TimeStepCount = 0;
  int32_t weight_count = 0;
  int32_t input_var = 0, output_var = 0, unit_var = 0, startdate_var = 0, enddate_var = 0, timestepdate_var = 0,
          interp_var = 0, interptarget_var = 0, timestep_var = 0, timestepcount_var = 0, calcmode_var = 0,
          timemode_var = 0;
  int16_t Interpretation = 0;
  int16_t InterpretationTarget = 0;
  int16_t calc_code = 0;
  int16_t time_code = 0;
  Text512 section;
  Text512 Unit;
  FixedText<16> StartDate;
  FixedText<16> EndDate;
  FixedText<16> TimeStepDate;
  Text512 Input;
  Text512 Output;
  Text512 CalcMode;
  Text512 TimeMode;
  FixedText<1> TimeStep;
  // Weight i (1-based); 1.0 beyond the weights read.
  float weight(int32_t i) const {
    return i >= 1 && static_cast<size_t>(i) <= R4WEIGHT.size() ? R4WEIGHT[static_cast<size_t>(i - 1)] : 1.0f;
  }
};

// SERIE: annual and partial-duration series.
struct SerieJob {
  float Threshold = 0.0f;
  float mean_factor = 1.0f;
  float drop_fraction = 0.5f;
  float IndependentDeltaQProz = 0.5f;
  int32_t slot = 0;
  int32_t id = 0;
  int32_t Values = 0;
  int32_t period_code = 0;
  int32_t TimeStepCount = 0, IndependentCount = 0, IndependentHour = 0;
  int32_t input_var = 0, output_var = 0, startdate_var = 0, enddate_var = 0, values_var = 0, partial_var = 0,
          threshold_var = 0, timestepcount_var = 0, indcount_var = 0, returnmean_var = 0, seriemode_var = 0,
          timemode_var = 0, indhour_var = 0, deltaq_var = 0;
  bool PartielleSerie = false;
  bool ReturnMean = false;
  Text512 section;
  Text512 Input;
  Text512 Output;
  FixedText<16> StartDate;
  FixedText<16> EndDate;
  Text512 SerieMode;
  Text512 TimeMode;
};

// REGRESSION: a regression line between two series.
struct RegressionJob {
  double slope = 0.0, intercept = 0.0, correlation = 0.0;
  double mean_x = 0.0, mean_y = 0.0;
  double Xvon = 0.0;
  double Xbis = 1.7976931348623157e308;
  double X0 = 0.0, Y0 = 0.0;
  double res_mean = 0.0, res_std = 0.0, res_skew = 0.0, res_variance = 0.0;
  int32_t slot = 0;
  int32_t id = 0;
  int32_t Lag = 0;
  int32_t inputx_var = 0, inputy_var = 0, output_var = 0, key_var = 0, xvon_var = 0, xbis_var = 0, x0_var = 0,
          y0_var = 0, lag_var = 0, calcmode_var = 0, timemode_var = 0, koordtrans_var = 0, residuen_var = 0,
          writeinput_var = 0;
  int16_t calc_code = 0;
  int16_t time_code = 0;
  bool KoordTrans = false, Residuen = false, WriteInput = false;
  bool res_count_flag = false;
  Text512 section;
  Text512 Key;
  Text512 InputX, InputY, Output;
};

// The search aid of a function whose x rise strictly: its range from the
// first x cut into buckets of equal width (bucket of v: (v - x0) * scale,
// truncated), and for each bucket b the first point whose bucket is b or
// more. Empty for a function searched by the plain scan.
struct TransSearch {
  float x0 = 0.0f;
  float scale = 0.0f;
  std::vector<int32_t> first;  // buckets + 1 entries
};

// TRANSFORMATION: values mapped through transfer functions. The points of each
// of the 13 functions hold at least Count entries; `rising` tells, per
// function as last read, whether its x rise strictly, and `search` holds the
// search aid built for such a function.
struct TransformationJob {
  std::vector<float> R4X[TTRANS_FUNCTIONS];
  std::vector<float> R4Y[TTRANS_FUNCTIONS];
  bool rising[TTRANS_FUNCTIONS] = {};
  TransSearch search[TTRANS_FUNCTIONS];
  float FunctionFactor = 1.0f;
  float MinYFunc = -1.0e15f, MaxYFunc = 1.0e15f, Min = -1.0e15f, Max = 1.0e15f;
  int32_t slot = 0;
  int32_t id = 0;
  int32_t Count = 0;
  int32_t input_var = 0, output_var = 0, function_var = 0, functioninput_var = 0, functionfactor_var = 0,
          monthly_var = 0, calcmode_var = 0, minyfunc_var = 0, maxyfunc_var = 0, min_var = 0, max_var = 0;
  int16_t calc_code = 0;
  bool Monthly = false;
  Text512 section;
  Text512 Input, Output;
  Text512 Function, FunctionInput, CalcMode;
};

// Unit offsets: input unit = slot + offset, output unit = slot + offset + 1.
inline constexpr int32_t TCALC_UNIT_BASE = 710;
inline constexpr int32_t TSERIE_UNIT_BASE = 1010;
inline constexpr int32_t TREG_UNIT_BASE = 1510;
inline constexpr int32_t TTRANS_UNIT_BASE = 1910;

// The module's state; each job type keeps its container in its job file.
struct CalcModuleState {
  // The input series of the running job.
  WorkVector<DATE_VALUE> M_R8ARR;
  WorkVector<float> M_R4ARR;
  int32_t M_NARR = 0;
  std::vector<int32_t> M_I4ARR;
  // CALCULATE
  std::vector<DATE_VALUE> M_R8CALC;
  std::vector<float> M_R4CALC;
  int32_t M_NCALC = 0;
  // SERIE
  std::vector<DATE_VALUE> M_R8SERIE;
  std::vector<float> M_R4SERIE;
  int32_t M_NSERIE = 0;
  // REGRESSION
  std::vector<double> M_R8REGX, M_R8REGY, M_R8REGDATE, M_R8REGXOUT, M_R8REGYOUT, M_R8REGDATEOUT;
  std::vector<float> M_R4REGRES, M_R4REGRESFKT, M_R4REGRESVERTLG, M_R4REGRESPROB;
  int32_t M_NREG = 0;
  // TRANSFORMATION
  std::vector<float> M_R4TRANS;
  int32_t M_NTRANS = 0;
  int32_t M_IUNITIN = 0;
  int32_t M_IUNITOUT = 0;
  int32_t M_IUNITFUNC = 0;
};

CalcModuleState& calc_state();
// The module's state as at process start (calc_reset() also empties the job
// types' containers).
void calc_state_reset();

// --- Life cycle ---------------------------------------------------------------

// The READ preamble of the calculation types and the rows of operations of
// those built on the life-cycle template.
std::string calc_not_opened(std::string_view file);
JobTypeOps TCALC_OPS();
JobTypeOps TSERIE_OPS();
JobTypeOps TREG_OPS();
JobTypeOps TTRANS_OPS();
bool TCALC_INI(int32_t n);
bool TSERIE_INI(int32_t n);
bool TREG_INI(int32_t n);
bool TTRANS_INI(int32_t n);
int32_t TCALC_CREATE();
int32_t TSERIE_CREATE();
int32_t TREG_CREATE();
int32_t TTRANS_CREATE();
// The record of an id (the first of slots 1..created whose id it is); nullptr
// when there is none.
CalcJob* TCALC_FIND(int32_t id);
SerieJob* TSERIE_FIND(int32_t id);
RegressionJob* TREG_FIND(int32_t id);
TransformationJob* TTRANS_FIND(int32_t id);
// The record of slot 1..created; nullptr outside.
CalcJob* TCALC_GET(int32_t slot);
SerieJob* TSERIE_GET(int32_t slot);
RegressionJob* TREG_GET(int32_t slot);
TransformationJob* TTRANS_GET(int32_t slot);
// The trimmed text as the section name of the job with the id.
void TCALC_SET_SECTION(int32_t id, std::string_view text);
void TSERIE_SET_SECTION(int32_t id, std::string_view text);
void TREG_SET_SECTION(int32_t id, std::string_view text);
void TTRANS_SET_SECTION(int32_t id, std::string_view text);
// The containers of the four types (in their job files).
JobContainer<CalcJob>& calculate_jobs();
JobContainer<SerieJob>& serie_jobs();
JobContainer<RegressionJob>& regression_jobs();
JobContainer<TransformationJob>& transformation_jobs();
// The result arrays of one type released, before its INI sizes its container
// anew.
void TCALC_RELEASE_CALC();
void TCALC_RELEASE_SERIE();
void TCALC_RELEASE_REG();
void TCALC_RELEASE_TRANS();
// A type's result arrays and container released.
void TREG_FREE();
void TTRANS_FREE();
// Releases the four containers and every array, closes the units; may run
// again and again (defined beside the registration, which knows the
// containers).
void TCALC_TERMINATE();
// Ends a run: the input series released, the units closed.
void TCALC_PROCESS_CLOSE();
std::string_view TCALC_VERSION();

// --- Series input and output ------------------------------------------------------

// The series of the file between the two German date texts (blank: open) into
// M_R8ARR / M_R4ARR / M_NARR, gaps interpolated. False after the ERROR entry.
bool TCALC_PROCESS_READBIN(std::string_view start, std::string_view end, std::string_view file);
// A new series file of the n values. True when at least one was written.
bool TCALC_PROCESS_WRITEBIN(std::string_view file, int32_t n, std::span<const DATE_VALUE> dates,
                            std::span<const float> values);
// The job's result series as a text file: date, blank, value (F10.3).
bool TCALC_PROCESS_WRITE(const CalcJob& job);

// The rows CALCULATE, SERIE, REGRESSION and TRANSFORMATION of the job-type table.
void register_calc_jobs(JobTypeTable& table);

// --- Helpers of the job types ---------------------------------------------------------

void calc_error(std::string_view text);
void calc_warning(std::string_view text);
// The INFO entry " ---" + text.
void calc_info(std::string_view text);
// The internal text of a German date text of day to minute (or second);
// false when it is no valid date.
bool calc_date_intern(std::string_view german, DateText17& intern);
// The number without blanks.
std::string calc_int_text(int64_t n);
// The temporary name's middle of the module's outputs ("%<n>taskcalcOut.tmp$"
// names the file of an Output variable that holds no text).
inline constexpr std::string_view kCalcTemporary = "taskcalcOut";

}  // namespace qx
