// The PERCENTILE job: the values of one binary series at up to 50 levels
// (fractions), over the whole series or for each of up to 12 calendar months,
// written as a matrix result file of one row per level and one column per month.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

inline constexpr int32_t TPERC_MAX_LEVELS = 50;
inline constexpr int32_t TPERC_MAX_MONTHS = 12;

struct PercentileJob {
  float R4P[TPERC_MAX_LEVELS] = {};  // the levels; only one strictly between 0 and 1 yields a value
  float R4PRESULT[TPERC_MAX_MONTHS][TPERC_MAX_LEVELS] = {};  // [month column][level]
  int32_t slot = 0;
  int32_t id = 0;
  int32_t level_count = 0;  // 0..50
  int32_t month_count = 0;  // 0..12; 0: one column over the whole series
  int32_t IMONTH[TPERC_MAX_MONTHS] = {};  // the month (1..12) of each column
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  Text512 section;
  Text512 Key;
  Text512 Input;
  Text512 Output;
};

// The container of the job type's jobs.
JobContainer<PercentileJob>& percentile_jobs();
// The row of operations of the job type.
JobTypeOps TPERC_OPS();
bool TPERC_INI(int32_t n);
int32_t TPERC_CREATE();
PercentileJob* TPERC_FIND(int32_t id);
PercentileJob* TPERC_GETOBJ(int32_t slot);
void TPERC_FREE();
bool TPERC_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TPERC_PROCESS(int32_t id);
bool TPERC_PROCESS_WRITE(PercentileJob& job);

}  // namespace qx
