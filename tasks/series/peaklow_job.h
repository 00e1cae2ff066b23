// The FLT_PEAKLOW job: the flood events of a series (peak with its left and
// right trough), written as a peak-trough series, a report and optionally the
// peaks, rise times and fall times as series.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/series/series_records.h"

namespace qx {

// The container of the job type's jobs and its life cycle.
JobContainer<PeakLowJob>& peaklow_jobs();
bool TFLTEXT_INI(int32_t n);
int32_t TFLTEXT_CREATE();
PeakLowJob* TFLTEXT_FIND(int32_t id);
void TFLTEXT_FREE();
PeakLowJob* TFLTEXT_GETPTR(int32_t slot);
void TFLTEXT_SETSECTION(int32_t id, std::string_view text);
// The row of operations of the job type.
JobTypeOps TFLTEXT_OPS();
bool TFLTEXT_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TFLTEXT_PROCESS(int32_t id);
bool TFLTEXT_PROCESS_CALC(PeakLowJob& job);
bool TFLTEXT_PROCESS_WRITE(PeakLowJob& job);

}  // namespace qx
