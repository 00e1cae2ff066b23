// The job types of the yearbook module as the task server sees them: their
// rows of the job-type table and the reset of the module with the containers
// that each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows HYOJAHRBUCH, HYO_HYPOLIMGRZ and HYO_ETPCALC of the job-type table.
void register_yearbook_jobs(JobTypeTable& table);
// The module's state and the three containers as at process start.
void yearbook_reset();

}  // namespace qx
