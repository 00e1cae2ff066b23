// The job types of the series module as the task server sees them: their
// rows of the job-type table and the reset of the module with the containers
// that each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows BINHEADER, PREPARE, SEARCH, FLT_PEAKLOW and FLT_THRESHOLD of the
// job-type table.
void register_series_jobs(JobTypeTable& table);
// The module's state and the five containers as at process start.
void series_reset();

}  // namespace qx
