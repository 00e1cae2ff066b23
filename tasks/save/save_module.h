// The SAVE task module: the container of SAVE jobs, the two units of the
// last SAVE run and the work arrays into which a run reads its input series.
// Every PROCESS leaves the arrays released and its units closed.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/work_vector.h"
#include "postproc/task_server/job_types.h"
#include "tasks/common/task_log.h"

namespace qx {

// Input unit = 410 + object number, output unit = 411 + object number.
inline constexpr int32_t TSAVE_UNIT_BASE = 410;

struct SaveModuleState {
  int32_t input_unit = 0;
  int32_t output_unit = 0;
  int32_t value_count = 0;
  WorkVector<double> dates;  // DATE_VALUE
  WorkVector<float> values;
};

SaveModuleState& save_state();
// The module's state as at process start (save_reset() also empties the job
// types' containers).
void save_state_reset();

// Value count 0, the work arrays released.
void TSAVE_FREEWORK();
// Closes the two units, then TSAVE_FREEWORK; the container stays.
void TSAVE_TERMINATE();
// "1.1" into the text, 1.1 as the result.
float TSAVE_VERSION(std::string& text);

}  // namespace qx
