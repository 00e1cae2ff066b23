/*
 * Enters the six statistics job types in the task server's table and resets the module together
 * with their containers.
 */
#include "tasks/statistics/statistics_jobs.h"

#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/nmatrix_job.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"
#include "tasks/statistics/statistics_module.h"

namespace qx {

// Each name here is the key under which the table holds that type's operations.
void register_statistics_jobs(JobTypeTable& table) {
  table.at("MOMENT") = TMOM_OPS();
  table.at("EXTREMSTAT") = TSTAT_OPS();
  table.at("DURATION") = TDAUER_OPS();
  table.at("NMATRIX") = TNSTAT_OPS();
  table.at("PERCENTILE") = TPERC_OPS();
  table.at("PLOTPOS") = TPLOTPOS_OPS();
}

// A job type with a container of its own needs its reset here too, or its jobs outlive the reset.
void statistics_reset() {
  statistics_state_reset();
  moment_jobs().reset();
  extremstat_jobs().reset();
  duration_jobs().reset();
  nmatrix_jobs().reset();
  percentile_jobs().reset();
  plotpos_jobs().reset();
}

}  // namespace qx
