// SMS_MAX: each node's largest value (a VECTOR's largest magnitude) within a
// window of a dataset's time steps, written as a SCALAR dataset of one step,
// with a second dataset of the times at which the maxima were reached.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

// The row of operations of the job type.
JobTypeOps TSMSMAX_OPS();
// The container of the job type's jobs.
JobContainer<TSMSMAX>& sms_max_jobs();
bool TSMSMAX_INI(int32_t n);
int32_t TSMSMAX_CREATE();
bool TSMSMAX_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TSMSMAX_PROCESS(int32_t id);
// The input dataset read into the maxima and their times.
bool TSMSMAX_PROCESS_READ(TSMSMAX& job);
// The two result datasets written; the work arrays released.
bool TSMSMAX_PROCESS_WRITE(TSMSMAX& job);
void TSMSMAX_RELEASE_ALL();
TSMSMAX* TSMSMAX_GETBYINDEX(int32_t slot);
TSMSMAX* TSMSMAX_GET(int32_t id);
void TSMSMAX_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
