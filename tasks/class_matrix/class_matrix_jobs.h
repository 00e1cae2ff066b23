// The job type of the class-matrix module as the task server sees it: its
// row of the job-type table and the reset of the module with the container
// that the job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The row CLASSMATRIX of the job-type table.
void register_class_matrix_jobs(JobTypeTable& table);
// The module's state and the container as at process start.
void class_matrix_reset();

}  // namespace qx
