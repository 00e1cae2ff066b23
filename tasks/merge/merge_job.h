// The run of one MERGE job over the inputs first..last (mode 1), or for one
// input element (mode 0, count, first and last all that element's number).
#pragma once
#include <cstdint>

#include "postproc/task_server/job_types.h"

namespace qx {

// The MERGE row of the job-type table.
JobTypeOps TMERG_OPS();
// False after an ERROR entry, or without one when no MERGE job has the id.
bool TMERG_PROCESS(int32_t id, int32_t mode, int32_t count, int32_t first, int32_t last);

}  // namespace qx
