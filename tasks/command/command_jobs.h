// The job types of the command module as the task server sees them: their rows of
// the job-type table and the reset of the module with the containers that
// each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The row CMD of the job-type table.
void register_command_jobs(JobTypeTable& table);
// The module's state and its job types' containers as at process start.
void command_reset();

}  // namespace qx
