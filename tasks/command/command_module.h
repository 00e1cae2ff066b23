// The CMD task module: the container of CMD jobs. It keeps no units and no
// work arrays, so its terminate has nothing to do.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "postproc/task_server/job_types.h"
#include "tasks/command/cmd_job.h"
#include "tasks/series/series_tasks.h"

namespace qx {

extern const SeriesTypeTexts TCMD_TEXTS;

struct CommandModuleState {
  SeriesJobs<CmdJob> TCMD{TCMD_TEXTS};
  SeriesAllocFault fault = SeriesAllocFault::none;
};

CommandModuleState& command_state();
void command_reset();

bool TCMD_INI(int32_t n);
int32_t TCMD_CREATE();
CmdJob* TCMD_FIND(int32_t id);
void TCMD_FREE();
CmdJob* TCMD_GETPTR(int32_t slot);
void TCMD_SETSECTION(int32_t id, std::string_view text);
// Does nothing; the container stays until the next INI.
void TCMD_TERMINATE();
// "1.0" into the text, 1.0 as the result.
float TCMD_VERSION(std::string& text);

// The row CMD of the job-type table.
void register_command_jobs(JobTypeTable& table);

}  // namespace qx
