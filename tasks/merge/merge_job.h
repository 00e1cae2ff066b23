// The run of one MERGE job over the inputs first..last (mode 1), or for one
// input element (mode 0, count, first and last all that element's number).
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_types.h"
#include "tasks/merge/merge_module.h"

namespace qx {

// The container of the job type's jobs and its life cycle.
JobContainer<MergeJob>& merge_jobs();
bool TMERG_INI(int32_t n);
int32_t TMERG_CREATE();
bool TMERG_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
// The first job of the slots 1..created whose id matches; nullptr when none.
MergeJob* TMERG_FIND(int32_t id);
MergeJob* TMERG_GET(int32_t i);
void TMERG_FREE();
void TMERG_SETNAME(int32_t id, std::string_view text);
// The MERGE row of the job-type table.
JobTypeOps TMERG_OPS();
// False after an ERROR entry, or without one when no MERGE job has the id.
bool TMERG_PROCESS(int32_t id, int32_t mode, int32_t count, int32_t first, int32_t last);

}  // namespace qx
