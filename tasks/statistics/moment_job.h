// The MOMENT job: sum, mean, standard deviation, variance, coefficient of
// variation, skewness, minimum, maximum and count of the values of one binary
// series that lie in a period of the year and pass a comparison with one or
// two thresholds (optionally of their natural logarithms), written as a matrix
// result file of nine rows.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct MomentJob {
  int32_t slot = 0;
  int32_t id = 0;
  Text512 section;
  Text512 Input;
  Text512 Output;
  Text512 Key;
  Text512 ValueMode;  // comparison operator: "<", "<=", ">=", ">", "<>"; any other text: all values
  Text512 TimeMode;   // period keyword ("ALL", "JAN" .. "DEZ", "HYO", "KAL", "SOM", "WIN")
  float Threshold1 = 0.0f;
  float Threshold2 = 0.0f;  // upper bound of "<>"
  bool Log = false;         // natural logarithms of the values
  int16_t value_mode_code = 0;  // TSALGO_COMPARECODE of ValueMode
  int16_t period_code = 0;      // TSALGO_PERIODCODE of TimeMode
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t threshold1_var = 0;
  int32_t threshold2_var = 0;
  int32_t valuemode_var = 0;
  int32_t timemode_var = 0;
  int32_t log_var = 0;
  // Results of the last run (-9999.999 where none can be formed).
  double sum = 0.0;
  double mean = 0.0;
  double std = 0.0;
  double variance = 0.0;
  double cv = 0.0;
  double skew = 0.0;
  double minimum = 0.0;
  double maximum = 0.0;
  int32_t count = 0;
};

// The container of the job type's jobs.
JobContainer<MomentJob>& moment_jobs();
// The row of operations of the job type.
JobTypeOps TMOM_OPS();
bool TMOM_INI(int32_t n);
int32_t TMOM_CREATE();
// The job object of an id; nullptr when there is none.
MomentJob* TMOM_FIND(int32_t id);
// The job object of slot 1..created count; nullptr outside.
MomentJob* TMOM_GETOBJ(int32_t slot);
void TMOM_FREE();
bool TMOM_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TMOM_PROCESS(int32_t id);
bool TMOM_PROCESS_CALC(MomentJob& job);
bool TMOM_PROCESS_WRITE(MomentJob& job);
// Stores the text as the section name of the job with the id.
void TMOM_SETSECTION(int32_t id, std::string_view section);

}  // namespace qx
