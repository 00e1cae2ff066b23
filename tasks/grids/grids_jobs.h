// The job types of the grid module as the task server sees them: their rows
// of the job-type table and the reset of the module with the containers that
// each job type keeps in its job file.
#pragma once
#include "postproc/task_server/job_types.h"

namespace qx {

// The rows GRID_TO_TIMESERIES, RASTER, GIS_FLOWTIME, GIS_EXTREM and GIS_MUSLE
// of the job-type table.
void register_grids_jobs(JobTypeTable& table);
// The module's state and the five containers as at process start.
void grids_reset();

}  // namespace qx
