#include "app/run_state.h"

namespace qx {

namespace {
SimJobState g_job;
}

SimJobState& sim_job_state() { return g_job; }

void sim_job_reset() {
  file_lock_release(g_job.run_marker_lock, false);
  g_job = SimJobState{};
  run_error_reset();
}

}  // namespace qx
