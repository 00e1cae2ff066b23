// The EXTREMSTAT job: the twelve distribution functions fitted to a sample of
// one binary series (the largest value of every block of one year, or the
// whole series), the value of each for every return period, their goodness of
// fit, their parameters and the sample, written as a matrix result file.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "stats/stat_names.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

inline constexpr int32_t TSTAT_DIST_COUNT = 12;
inline constexpr int32_t TSTAT_RESULT_ROOM = TSTAT_DIST_COUNT * (TSTAT_MAX_TN + 1);  // 612

struct ExtremstatJob {
  float R4TN[TSTAT_MAX_TN] = {};  // the return periods [years], 1..tn_count used
  // 12 blocks of tn_count + 1 values: the value of each return period, then the
  // Kolmogorov-Smirnov statistic.
  float R4RESULT[TSTAT_RESULT_ROOM] = {};
  int32_t slot = 0;
  int32_t id = 0;
  int32_t tn_count = 0;       // 0..50
  int32_t CountYears = 0;     // years of the observation period
  int32_t result_size = 0;    // 12 (tn_count + 1), set by PROCESS
  int32_t ProbabilityMode = 0;  // 0 exceedance, 1 non-exceedance
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t inputformat_var = 0;
  int32_t simblock_var = 0;
  int32_t interpretation_var = 0;
  int32_t filterminmax_var = 0;
  int32_t tnpartielleserie_var = 0;
  int32_t countyears_var = 0;
  int32_t probabilitymode_var = 0;
  int16_t SimBlock = 0;        // period code of the yearly blocks and their months
  int16_t Interpretation = 0;  // TS_INTERPRETATION code of the input series
  int16_t I2PROBFUNCTIONCALC[TSTAT_DIST_COUNT] = {};  // 1 for a distribution whose results were computed
  bool FilterMinMax = true;       // the sample is the largest value of every yearly block
  bool TnPartielleSerie = false;  // a partial series: return periods converted with CountYears
  Text512 section;
  Text512 Key;
  Text512 InputFormat;  // only "BIN" is processed
  Text512 Input;
  Text512 Output;
};

// The container of the job type's jobs.
JobContainer<ExtremstatJob>& extremstat_jobs();
// The row of operations of the job type.
JobTypeOps TSTAT_OPS();
bool TSTAT_INI(int32_t n);
int32_t TSTAT_CREATE();
ExtremstatJob* TSTAT_FIND(int32_t id);
ExtremstatJob* TSTAT_GETOBJ(int32_t slot);
void TSTAT_FREE();
bool TSTAT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TSTAT_PROCESS(int32_t id);
// The sample (the series' yearly maxima, or its valid values) into the second
// pair of work arrays and the sample size.
bool TSTAT_PROCESS_FILTER(ExtremstatJob& job);
// The return periods handed to the fit and the fit of the twelve distributions.
bool TSTAT_PROCESS_CALC(ExtremstatJob& job);
bool TSTAT_PROCESS_WRITE(ExtremstatJob& job);
void TSTAT_SETSECTION(int32_t id, std::string_view section);

}  // namespace qx
