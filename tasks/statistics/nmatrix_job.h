// The NMATRIX job: the depth-duration-frequency evaluation of a 5-minute
// precipitation series. For 21 durations from 5 minutes to 6 days it forms
// the annual or partial series of the largest moving-window depths, fits
// depth = u + w * y, smooths u and w over three duration ranges and writes a
// text report ("<Output without extension>_Report.txt") and a matrix result
// file of depths by duration and return period.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/statistics/statistics_module.h"
#include "timeseries/date_value.h"

namespace qx {

struct NmatrixJob {
  float factor_z = 0.0f;  // FACTORBASEUNIT_Z of the unit
  float factor_n = 1.0f;  // FACTORBASEUNIT_N of the unit
  float Threshold = 0.0f;  // -9999.999: no threshold, Values decides
  int32_t slot = 0;
  int32_t id = 0;
  int32_t Values = 0;  // values of the extreme series; 0: the number of years
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t unit_var = 0;
  int32_t startdate_var = 0;
  int32_t enddate_var = 0;
  int32_t regression_var = 0;
  int32_t values_var = 0;
  int32_t interpretation_var = 0;
  int32_t partial_var = 0;
  int32_t dvwk_var = 0;
  int32_t makeserie_var = 0;
  int32_t serie5_var = 0;
  int32_t serie1h_var = 0;
  int32_t serie1d_var = 0;
  int32_t threshold_var = 0;
  int32_t skip5_var = 0;
  int32_t skipday_var = 0;
  int16_t Interpretation = 0;  // TS_INTERPRETATION code of the input series
  bool PartielleSerie = false;
  bool DVWK124 = true;  // "DVWK 124": durations from 5-minute, hourly and daily series
  bool MakeSerie = true;
  bool Skip5min = false;  // durations below 120 minutes left out
  bool SkipDay = false;   // durations below 1440 minutes left out (Skip<DAY)
  Text512 section;
  Text512 Key;
  Text512 Input;
  Text512 Output;
  Text512 report;  // the report file's name
  Text512 StartDate;
  Text512 EndDate;
  Text512 RegressionType;
  Text512 Unit;
  Text512 Serie_5min;
  Text512 Serie_1h;
  Text512 Serie_1d;
};

// The container of the job type's jobs.
JobContainer<NmatrixJob>& nmatrix_jobs();
// The row of operations of the job type.
JobTypeOps TNSTAT_OPS();
bool TNSTAT_INI(int32_t n);
int32_t TNSTAT_CREATE();
NmatrixJob* TNSTAT_FIND(int32_t id);
NmatrixJob* TNSTAT_GETOBJ(int32_t slot);
void TNSTAT_FREE();
void TNSTAT_SETSECTION(int32_t id, std::string_view section);
bool TNSTAT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TNSTAT_PROCESS(int32_t id);
// Reads Input over the job's period at `step` units of the DATE_UNIT code
// (6 minutes, 5 hours, 4 days) into M_R8ARR / M_R4ARR, in millimetres.
bool TNSTAT_PROCESS_READBIN(NmatrixJob& job, int32_t time_unit, int32_t step);
// The number of years of the series in the work arrays, then the evaluation.
bool TNSTAT_PROCESS_CALC(NmatrixJob& job);

}  // namespace qx
