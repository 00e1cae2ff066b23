// Writes the task server's self-description TaskSrv_Info.txt into the
// working folder (every job type that describes itself, its attributes with
// their type, default, value list, description and group) and, beside it,
// task-reference.json, the reference of every job type from its attribute
// tables. scripts/task_jobs_page.py turns the two into docs/task-jobs.md.
#include <fstream>

#include "app/registry.h"
#include "postproc/task_server/job_reference.h"
#include "postproc/task_server/task_info.h"

int main() {
  qx::reset_all_modules();
  qx::register_modules();
  qx::TASK_WRITE_INFO();
  std::ofstream reference("task-reference.json", std::ios::binary);
  reference << qx::job_reference_json();
  return reference.good() ? 0 : 1;
}
