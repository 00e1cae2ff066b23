// The job list of the current task (the JOBCON records of the task server's
// state with their identifier table M_IDJOB) and the reader of one job's line
// in the template file.
//
// A job line, after the line of the template section's key CountJobs, has six
// fields separated by ";": ID;Active;RUNMODE;Identifier;Job-Type;Beschreibung.
// ID, Active and RUNMODE are integers read from the first five characters of
// their field (an empty field is 0; an empty RUNMODE leaves -1); the texts are
// taken without trailing blanks. Empty lines and lines beginning with "#" are
// skipped; the line of job n is the first other line whose ID is n, searched to
// the end of the file.
#pragma once
#include <cstdint>
#include <string_view>

#include "postproc/task_server/task_server_state.h"

namespace qx {

// Sets up an empty list of n slots (none for n <= 0), releasing a list still
// present; M_ICOUNTJOBS becomes n. False after an ERROR entry when the list
// cannot be allocated.
bool TASK_JOBLIST_INI(int32_t n);
// A new job record in the first free slot: its job number, or -301 after an
// ERROR entry.
int32_t TASK_JOBLIST_CREATE();
// The record of job 1..M_IJOBLISTSIZE; nullptr otherwise.
JobRecord* TASK_JOBLIST_GET(int32_t job);
// Releases the records and the list; M_ICOUNTJOBS and M_IJOBLISTSIZE become 0.
void TASK_JOBLIST_TERMINATE();

// Fills the record of job n from its line of the template file open on the unit
// (the template section is M_CTEMPLATE). True when the line was found and read
// without error; every failure is an ERROR entry.
bool TASK_JOB_READ(int32_t job, int32_t unit, std::string_view file);

}  // namespace qx
