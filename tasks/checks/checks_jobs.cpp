/*
 * Hooks the check module into the task server: one call fills its two job-type rows, the other
 * resets the shared work state together with both job containers.
 */
#include "tasks/checks/checks_jobs.h"

#include "tasks/checks/checks_module.h"
#include "tasks/checks/gradient_job.h"
#include "tasks/checks/minmax_job.h"

namespace qx {

void register_checks_jobs(JobTypeTable& table) {
  // The wrapping lambda drops the JobCall, since TMINMAX_PROCESS needs only the id.
  table.at("CHK_MINMAX") = {TMINMAX_INI,
                            TMINMAX_CREATE,
                            TMINMAX_READ,
                            [](int32_t id, const JobCall&) { return TMINMAX_PROCESS(id); },
                            TCHK_TERMINATE,
                            nullptr,
                            TMINMAX_CLEAR_OUTPUTS,
                            TMINMAX_INPUT_NAMES,
                            TMINMAX_REFERENCE};
  table.at("CHK_GRADIENT") = TCHKSLOPE_OPS();
}

void checks_reset() {
  checks_state_reset();
  minmax_jobs().reset();
  gradient_jobs().reset();
}

}  // namespace qx
