/*
 * Enters the SAVE operations in the job type table and resets their shared state.
 */
#include "tasks/save/save_jobs.h"

#include "tasks/save/save_job.h"
#include "tasks/save/save_module.h"

namespace qx {

void register_save_jobs(JobTypeTable& table) {
  table.at("SAVE") = TSAVE_OPS();
}

void save_reset() {
  save_state_reset();
  save_jobs().reset();
}

}  // namespace qx
