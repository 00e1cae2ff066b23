// The job types of the check module as the task server sees them: their rows of
// the job-type table and the reset of the module with the containers that
// each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows CHK_MINMAX and CHK_GRADIENT of the job-type table.
void register_checks_jobs(JobTypeTable& table);
// The module's state and its job types' containers as at process start.
void checks_reset();

}  // namespace qx
