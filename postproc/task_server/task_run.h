// The task server: runs the task files that [TASKSRV] of the post-processing
// file names, task by task.
//
// [TASKSRV] holds CountTask (the number of task files), then LogNoDateTime,
// then directly the task lines, one per task file, each naming the folder
// after "-tskpath" and the file after "-tskname" (either marker also without
// its dash; the folder runs to the next " -" and ends in a separator). A line
// without one of them ends the list. Every task file gets a log of its own in
// the working folder, tasksrv.<file>.log (with LogNoDateTime 0 or less
// tasksrv.<file>.<YYYYMMDD-hhmmss>.log), where <file> is the task file's name
// without any folder part; after its last entry the status file and, when the
// task file asks for it, the HTML log are written. Each task runs through
// start, pre-run, process (the job list in blocks) and terminate.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

// The unit of the task server's log; when another file holds it the log is
// not opened (the next units belong to the task files).
inline constexpr int32_t TASK_LOG_UNIT = 9;

// Runs the task files of [TASKSRV] of the post-processing file `file`, read on
// `unit`; the number of task files run to their last task (0 when the file
// cannot be opened or read or names none). The log service's state is the
// caller's again afterwards.
int32_t TASK_RUN(int32_t unit, std::string_view file);
// The files that TASK_RUN would write for the post-processing file, read on
// `unit`: with LogNoDateTime the status file and each task file's log, and
// the HTML log of every task file whose settings ask for one.
std::vector<std::string> TASK_OUTPUTS(int32_t unit, std::string_view file);
// A pass of TASK_RUN in which every job, at each of its inputs, removes the
// files its output attributes name there (as it does before it runs) and
// does not run; no log, status file or HTML log is written.
void TASK_REMOVE_OUTPUTS(int32_t unit, std::string_view file);
// Runs one task file (folder and name joined) as one pass of TASK_RUN; true
// when it reached its last task.
bool TASK_RUN_FILE(int32_t log_no_date_time, std::string_view folder, std::string_view name);
// [TASKSRV] Path (a "\" appended unless empty or ending in one), System (the
// task file) and, with a System, LogNoDateTime (default 0) of the file opened
// on the unit, which is closed again. True when System is not empty and the
// settings reader did not fail (status not negative); false also when the file
// cannot be opened.
bool TASK_READ_TASKSRV(int32_t unit, std::string_view file, Text512& folder, Text512& name,
                       int32_t& log_no_date_time, int32_t& status);

// The phases of a task, each also on its own: the pre-run (the task's input
// counters cleared), the process (the job loop over the blocks of the job
// list), the post-run (an entry only; no run calls it) and the terminate (the
// job types terminated, the job list released, the work files deleted).
bool TASK_PRERUN();
bool TASK_PROCESS();
bool TASK_POSTRUN(int32_t& out);
void TASK_TERMINATE();

}  // namespace qx
