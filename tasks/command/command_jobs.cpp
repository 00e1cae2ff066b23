#include "tasks/command/command_jobs.h"

#include "tasks/command/cmd_job.h"

namespace qx {

void register_command_jobs(JobTypeTable& table) {
  table.at("CMD") = TCMD_OPS();
}

void command_reset() {
  cmd_jobs().reset();
}

}  // namespace qx
