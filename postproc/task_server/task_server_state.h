// The task server's state: the settings and counters of the current task file
// and task, the input range and the job list of the current task, shared by
// the task run, the task start, the job list and its input loops, the job-type
// dispatch and the status and HTML logs. Texts are blank-padded texts of 512
// characters.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "core/fixed_text.h"
#include "core/object_container.h"
#include "postproc/task_server/job_types.h"

namespace qx {

// One job of the job list, as its line in the template file gives it.
struct JobRecord {
  int32_t JobNo = 0;      // its own number (its slot in the list), 1..M_ICOUNTJOBS
  int32_t ID = 0;         // the ID of its line; equal to JobNo once read
  int32_t TypeSlot = 0;   // its object's slot in its job type's container
  int32_t RUNMODE = -1;   // 0 per input element, 1 merge job, anything else ends the task's job loop
  bool Active = false;    // a per-input job runs only when set
  Text512 Identifier;     // the section holding its attributes
  Text512 JobType;        // its job-type keyword
  Text512 Beschreibung;   // description
};

struct TaskServerState {
  int32_t M_ILOGNODATETIME = 0;       // [TASKSRV] LogNoDateTime of the post-processing file
  bool remove_only = false;           // the pass that removes the jobs' outputs: no job runs, no log
  Text512 M_CTASKFILENAME;            // the task file's name (after "-tskname"), trimmed
  int32_t M_ICOUNTTASK = 0;           // tasks of the current task file, at least 1
  bool M_LTASKNUMBERED = false;       // the task file's [SETTINGS] CountTask > 0
  int32_t M_ITASK = 0;                // the current task, 1..M_ICOUNTTASK
  bool M_LIGNOREERRORONTASK = false;  // [SETTINGS] IgnoreErrorOnTask
  // The HTML log's settings.
  bool M_LCREATEHTMLLOG = false;
  Text512 M_CTASKHTMLLOGENTRIES;
  Text512 M_CTASKHTMLLOGPATH;
  Text512 M_CTASKHTMLLOGHEADER;
  Text512 M_CTASKHTMLLOGFOOTER;
  // Per task 1..M_ICOUNTTASK (at [task - 1]): the input elements whose jobs all
  // succeeded, and those with a failed job.
  std::vector<int32_t> M_ICOUNTINPUTSUCCESS;
  std::vector<int32_t> M_ICOUNTINPUTERROR;
  // The keys of the current task's section.
  Text512 M_CKEY;
  Text512 M_CNAME;
  Text512 M_CTEMPLATEFILE;
  Text512 M_CTEMPLATE;
  Text512 M_CVARIABLESFILE;
  // The current task's input range.
  int32_t M_IINPUTCOUNT = 0;
  int32_t M_IINPUTFIRST = 0;
  int32_t M_IINPUTLAST = 0;
  int32_t M_IINPUTN = 0;
  // The job list: the job records with their identifier table M_IDJOB
  // (JOBCON.ID(i): i when slot i is taken, 0 when free).
  ObjectContainer<JobRecord> JOBCON;
  int32_t M_IJOBLISTSIZE = 0;  // job records created since the list was set up
  int32_t M_ICOUNTJOBS = 0;    // CountJobs of the current task
  int32_t M_IJOB = 0;          // the current job
  int32_t M_IINPUT = 0;        // the current input element
  bool M_LTASKDONE = false;    // the input loops have passed the last job
  // A job of the current input element wrote values it could not read as
  // missing: the element is reported with a WARNING, not as a success.
  bool input_values_lost = false;
  // The jobs of each table row in the current task's job list.
  std::array<int32_t, JOB_TYPE_COUNT> job_type_counts{};
};

TaskServerState& tasksrv_state();
void tasksrv_reset();

// The per-task counter of task 1..M_ICOUNTTASK; nullptr outside the counters.
int32_t* tasksrv_input_success(int32_t task);
int32_t* tasksrv_input_error(int32_t task);

// Notes that a job of the current input element lost values (wrote them as
// missing because they did not read).
void tasksrv_note_values_lost();

}  // namespace qx
