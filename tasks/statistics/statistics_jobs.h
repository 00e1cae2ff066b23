// The job types of the statistics module as the task server sees them: their
// rows of the job-type table and the reset of the module with the containers
// that each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows MOMENT, EXTREMSTAT, PERCENTILE, PLOTPOS, NMATRIX and DURATION of the
// job-type table.
void register_statistics_jobs(JobTypeTable& table);
// The module's state and the six containers as at process start.
void statistics_reset();

}  // namespace qx
