// The PLOTPOS job: the values of one binary series for up to 50 return periods
// from the empirical distribution of its values, by each of the nine
// plotting-position formulas, written as a matrix result file (one row per
// formula, one column per return period), followed by the formula texts and,
// on request, the plotting positions of every value.
#pragma once
#include <cstdint>
#include <string_view>

#include "core/fixed_text.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "stats/stat_names.h"

namespace qx {

inline constexpr int32_t TPLOTPOS_MAX_TN = 50;

struct PlotposJob {
  float R4TNRESULT[STAT_PLOTPOS_COUNT][TPLOTPOS_MAX_TN] = {};  // [formula][return period]
  float R4TN[TPLOTPOS_MAX_TN] = {};  // the return periods [years]
  int32_t slot = 0;
  int32_t id = 0;
  int32_t tn_count = 0;    // 0..50
  int32_t CountYears = 0;  // years the series covers; 0 or less: as many as it has values
  int32_t input_var = 0;
  int32_t output_var = 0;
  int32_t key_var = 0;
  int32_t countyears_var = 0;
  int32_t writefunctions_var = 0;
  bool WriteFunctions = false;  // the plotting positions of every value are written
  Text512 section;
  Text512 Key;
  Text512 Input;
  Text512 Output;
};

// The container of the job type's jobs.
JobContainer<PlotposJob>& plotpos_jobs();
// The row of operations of the job type.
JobTypeOps TPLOTPOS_OPS();
bool TPLOTPOS_INI(int32_t n);
int32_t TPLOTPOS_CREATE();
PlotposJob* TPLOTPOS_FIND(int32_t id);
PlotposJob* TPLOTPOS_GETOBJ(int32_t slot);
void TPLOTPOS_FREE();
bool TPLOTPOS_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TPLOTPOS_PROCESS(int32_t id);
bool TPLOTPOS_PROCESS_CALC(PlotposJob& job);
bool TPLOTPOS_PROCESS_WRITE(PlotposJob& job);
void TPLOTPOS_SETSECTION(int32_t id, std::string_view section);

}  // namespace qx
