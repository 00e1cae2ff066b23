// The FLT_THRESHOLD job: the series filtered against thresholds, as values,
// crossing times, counts or durations.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/series/series_records.h"

namespace qx {

// The container of the job type's jobs and its life cycle.
JobContainer<ThresholdJob>& threshold_jobs();
bool TFLTTHD_INI(int32_t n);
int32_t TFLTTHD_CREATE();
ThresholdJob* TFLTTHD_FIND(int32_t id);
void TFLTTHD_FREE();
ThresholdJob* TFLTTHD_GETPTR(int32_t slot);
void TFLTTHD_SETSECTION(int32_t id, std::string_view text);
// The row of operations of the job type.
JobTypeOps TFLTTHD_OPS();
bool TFLTTHD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TFLTTHD_PROCESS(int32_t id);
bool TFLTTHD_PROCESS_CALC(ThresholdJob& job);

}  // namespace qx
