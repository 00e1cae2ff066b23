// The DURATION job: the time-weighted duration curve of one binary series,
// for a month or season of the year, thinned to a number of points, written
// as a matrix result file of point number, share of time (Pu) and value.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

struct DurationJob {
  int32_t slot = 0;
  int32_t id = 0;
  int32_t Values = 0;  // points of the curve to write; 0: every point
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t interpretation_var = 0;
  int32_t calcmode_var = 0;
  int32_t timemode_var = 0;
  int32_t values_var = 0;
  int16_t Interpretation = 0;  // TS_INTERPRETATION code: how a value stands for time
  int16_t CalcMode = 0;        // 0: all values (the only mode)
  int16_t period_code = 0;     // TSALGO_PERIODCODE of TimeMode, set by PROCESS
  Text512 section;
  Text512 Key;
  Text512 Input;
  Text512 Output;
  Text512 TimeMode;  // period keyword
};

// The container of the job type's jobs.
JobContainer<DurationJob>& duration_jobs();
// The row of operations of the job type.
JobTypeOps TDAUER_OPS();
bool TDAUER_INI(int32_t n);
int32_t TDAUER_CREATE();
DurationJob* TDAUER_FIND(int32_t id);
DurationJob* TDAUER_GETOBJ(int32_t slot);
void TDAUER_FREE();
bool TDAUER_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TDAUER_PROCESS(int32_t id);
// The curve of the series in the work arrays, thinned to `values` points (0:
// every point) into M_R8ARR (Pu) and M_R4ARR (value), their number the value
// count.
bool TDAUER_PROCESS_CALC(DurationJob& job, int32_t values);
bool TDAUER_PROCESS_WRITE(DurationJob& job);
void TDAUER_SETSECTION(int32_t id, std::string_view section);

}  // namespace qx
