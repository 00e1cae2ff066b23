// SMS_ZREREAD: the values of one node of a dataset (a VECTOR's x or y
// component or its magnitude) within a window of its steps, written as a
// binary series dated from StartDate by the steps' times.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

// The row of operations of the job type.
JobTypeOps TSMSZREREAD_OPS();
// The container of the job type's jobs.
JobContainer<TSMSZRER>& sms_zreread_jobs();
bool TSMSZREREAD_INI(int32_t n);
int32_t TSMSZREREAD_CREATE();
bool TSMSZREREAD_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
bool TSMSZREREAD_PROCESS(int32_t id);
// Reads the dataset step by step and writes the node's records; true when the
// dataset was read to its end.
bool TSMSZREREAD_PROCESS_READ(TSMSZRER& job);
void TSMSZREREAD_RELEASE_ALL();
TSMSZRER* TSMSZREREAD_GETBYINDEX(int32_t slot);
TSMSZRER* TSMSZREREAD_GET(int32_t id);
void TSMSZREREAD_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
