// The job types of the mesh module as the task server sees them: their rows
// of the job-type table and the reset of the module with the containers that
// each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows SMS_MAX, SMS_ZRE, SMS_ZREREAD and SMS_IMPULS of the job-type table.
void register_mesh_jobs(JobTypeTable& table);
// The module's state and the four containers as at process start.
void mesh_reset();

}  // namespace qx
