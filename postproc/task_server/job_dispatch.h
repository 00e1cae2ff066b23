// The job-type dispatch: the set-up of a task's job list with every job type
// that has jobs initialised for its number of jobs and every job object created
// and read, and the dispatchers that run one operation of a job's job type
// through the job-type table. They never call an empty row.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qx {

// At the start of every task, with the template file open on the unit: reads
// CountJobs of the section M_CTEMPLATE, sets up the job list, reads every
// job's line, initialises each job type with jobs (in table order, with its
// count) and creates and reads every job object. True when all of it
// succeeded; every failure is an ERROR entry.
bool TASK_JOB_ALLOCATE(int32_t unit, std::string_view file);

// The CREATE of the keyword's row: a slot 1..n, -301, or 0 when no built row
// matches.
int32_t TASK_JOB_CREATE(std::string_view keyword);
// The READ of the keyword's row for (slot, section, unit, file); false when no
// built row matches.
bool TASK_JOB_READPARA(std::string_view keyword, int32_t slot, int32_t unit, std::string_view file,
                       std::string_view section);
// Runs job `job` (mode 0 per input element with the input number, mode 1 once
// over all inputs with input 0) through the PROCESS of its row, with the call
// context of the row's call form. In mode 0 the job's outputs are removed
// first (CLEAR_OUTPUTS, with task_input_names). False when the job has no
// record, no built row matches or an output must not be written.
bool TASK_JOB_PROCESS(int32_t mode, int32_t job, int32_t input);
// What the task reads: the values of its INPUT variables for every input
// element, and the texts that the input attributes of every job of the task
// name at this input.
std::vector<std::string> task_input_names();
// The TERMINATE of the module of job `job`'s row; nothing when the job has no
// record or no row matches.
void TASK_JOB_TERMINATE(int32_t job);

}  // namespace qx
