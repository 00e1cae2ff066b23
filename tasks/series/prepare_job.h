// The PREPARE job: cuts the series of an input element to a date window, can
// turn it into equidistant steps, keeps one month or season, transforms
// every value (Factor * v^Expo + AddValue), combines it value by value with a
// linked series (optionally only outside the periods of a date-source
// series), shifts the dates and writes the result for the jobs after it.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/series/series_records.h"

namespace qx {

// The container of the job type's jobs and its life cycle.
JobContainer<PrepareJob>& prepare_jobs();
bool TZPREP_INI(int32_t n);
int32_t TZPREP_CREATE();
PrepareJob* TZPREP_FIND(int32_t id);
void TZPREP_FREE();
PrepareJob* TZPREP_GETPTR(int32_t slot);
void TZPREP_SETSECTION(int32_t id, std::string_view text);
// The row of operations of the job type.
JobTypeOps TZPREP_OPS();
bool TZPREP_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
// Runs the job for input element `input_number` (0 for a merge run).
bool TZPREP_PROCESS(int32_t id, int32_t input_number);
// One series file into the shared arrays and count, in the job's window.
bool TZPREP_PROCESS_READBIN(const PrepareJob& job, std::string_view file, int16_t interpretation,
                            bool single_values = false);
// The main, linked and date-source series.
bool TZPREP_PROCESS_READ(PrepareJob& job);
// The value pass into the result arrays.
bool TZPREP_PROCESS_CALC(PrepareJob& job);
void TZPREP_INFO(int32_t unit);

}  // namespace qx
