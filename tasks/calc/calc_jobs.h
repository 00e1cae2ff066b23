// The job types of the calculation module as the task server sees them:
// their rows of the job-type table and the reset of the module with the
// containers that each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows CALCULATE, SERIE, REGRESSION and TRANSFORMATION of the job-type table.
void register_calc_jobs(JobTypeTable& table);
// The module's state and the four containers as at process start.
void calc_reset();

}  // namespace qx
