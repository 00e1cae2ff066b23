// The SAVE task module: the container of SAVE jobs, the two units of the
// last SAVE run and the work arrays into which a run reads its input series.
// Every PROCESS leaves the arrays released and its units closed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/work_vector.h"
#include "postproc/task_server/job_types.h"
#include "tasks/save/save_job.h"
#include "tasks/series/series_tasks.h"

namespace qx {

extern const SeriesTypeTexts TSAVE_TEXTS;

// Input unit = 410 + object number, output unit = 411 + object number.
inline constexpr int32_t TSAVE_UNIT_BASE = 410;

struct SaveModuleState {
  SeriesJobs<SaveJob> TSAVE{TSAVE_TEXTS};
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t value_count = 0;
  WorkVector<double> dates;  // DATE_VALUE
  WorkVector<float> values;
  SeriesAllocFault fault = SeriesAllocFault::none;
};

SaveModuleState& save_state();
void save_reset();

bool TSAVE_INI(int32_t n);
int32_t TSAVE_CREATE();
SaveJob* TSAVE_FIND(int32_t id);
void TSAVE_FREE();
SaveJob* TSAVE_GETPTR(int32_t slot);
void TSAVE_SETSECTION(int32_t id, std::string_view text);

// Value count 0, the work arrays released.
void TSAVE_FREEWORK();
// Closes the two units, then TSAVE_FREEWORK; the container stays.
void TSAVE_TERMINATE();
// "1.1" into the text, 1.1 as the result.
float TSAVE_VERSION(std::string& text);

// The row SAVE of the job-type table.
void register_save_jobs(JobTypeTable& table);

}  // namespace qx
