// The FLT_THRESHOLD job: the series filtered against thresholds, as values,
// crossing times, counts or durations.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_types.h"
#include "tasks/series/series_records.h"

namespace qx {

// The row of operations of the job type.
JobTypeOps TFLTTHD_OPS();
bool TFLTTHD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TFLTTHD_PROCESS(int32_t id);
bool TFLTTHD_PROCESS_CALC(ThresholdJob& job);

}  // namespace qx
