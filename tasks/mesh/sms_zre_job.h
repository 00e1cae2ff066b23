// SMS_ZRE: the binary series of the task's input elements First to Last
// merged into one SCALAR dataset, one node per element in input order and one
// time step per record of the first element's series.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/job_container.h"
#include "tasks/mesh/mesh_module.h"

namespace qx {

// Files the process keeps for itself beside the series of one run (the log,
// the task file, the dataset, the console).
inline constexpr int64_t SMS_ZRE_FILE_MARGIN = 32;
// Bytes of the record blocks read from all series at once.
inline constexpr int64_t SMS_ZRE_BLOCK_BYTES = 4 << 20;

// The row of operations of the job type.
JobTypeOps TSMSZRE_OPS();
// The container of the job type's jobs.
JobContainer<TSMSZRE>& sms_zre_jobs();
bool TSMSZRE_INI(int32_t n);
int32_t TSMSZRE_CREATE();
bool TSMSZRE_READ(int32_t id, std::string_view section, int32_t unit, std::string_view file);
// Once over the input elements first .. last (count of them).
bool TSMSZRE_PROCESS(int32_t id, int32_t count, int32_t first, int32_t last);
void TSMSZRE_RELEASE_ALL();
TSMSZRE* TSMSZRE_GETBYINDEX(int32_t slot);
TSMSZRE* TSMSZRE_GET(int32_t id);
void TSMSZRE_SETSECTION(int32_t id, std::string_view text);

}  // namespace qx
