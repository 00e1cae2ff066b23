// Writes the task server's self-description TaskSrv_Info.txt into the
// working folder: every job type of the program, its attributes with their
// type, default, value list, description and group. scripts/task_jobs_page.py
// turns the file into docs/task-jobs.md.
#include "app/registry.h"
#include "postproc/task_server/task_info.h"

int main() {
  qx::reset_all_modules();
  qx::register_modules();
  qx::TASK_WRITE_INFO();
  return 0;
}
