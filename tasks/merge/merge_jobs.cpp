/*
 * Enters the job type under MERGE and clears module state and job container together.
 */
#include "tasks/merge/merge_jobs.h"

#include "tasks/merge/merge_job.h"
#include "tasks/merge/merge_module.h"

namespace qx {

void register_merge_jobs(JobTypeTable& table) { table.at("MERGE") = TMERG_OPS(); }

void merge_reset() {
  merge_state_reset();
  merge_jobs().reset();
}

}  // namespace qx
