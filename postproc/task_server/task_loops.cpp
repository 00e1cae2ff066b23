/*
 * Runs the job list of a started task block by block, called by the task process until M_LTASKDONE
 * is set or M_IJOB has passed the list. Both loops work on the shared task server state, where
 * M_IJOB is the cursor that run_block and merge_inputs move forward. The task start must have
 * built the job list, read the value lists and set the input range before either loop runs.
 */
#include "postproc/task_server/task_loops.h"

#include <algorithm>
#include <limits>
#include <string>

#include "core/console.h"
#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/fixed_text.h"
#include "core/log_file.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_messages.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_start.h"

namespace qx {

namespace {

// "<text>" followed by the number right-aligned in five columns.
std::string with_number5(std::string_view text, int64_t number) {
  std::string m(text);
  // Job 7 ends the text with four blanks and the 7.
  put_I(m, number, 5);
  return m;
}

void count_input(int32_t task, bool failed) {
  int32_t* counter = failed ? tasksrv_input_error(task) : tasksrv_input_success(task);
  if (counter != nullptr) ++*counter;
}

// Runs the jobs of the block from b for input element i; false when one
// failed (the jobs behind it are not run for this element).
bool run_block(int32_t b, int32_t i) {
  TaskServerState& s = tasksrv_state();
  // The previous element left M_IJOB behind the last job it reached, so each element goes back to
  // the start of the block.
  s.M_IJOB = b;
  while (true) {
    const JobRecord* r = TASK_JOBLIST_GET(s.M_IJOB);
    if (r == nullptr || r->RUNMODE != 0) return true;
    bool failed = false;
    if (r->Active) {
      CONSOLE_PROGRESS(r->Identifier.view(), s.M_IJOB, s.M_ICOUNTJOBS, 20, 0, false, false);
      if (!TASK_JOB_PROCESS(0, s.M_IJOB, i)) {
        task_log_error(with_number5("Fehler beim Ausfuehren des Jobs ", s.M_IJOB));
        failed = true;
      }
    }
    // The cursor moves on before a failure returns: when job 2 of 4 fails, M_IJOB is left at 3,
    // which may still be inside the block.
    ++s.M_IJOB;
    if (failed) return false;
    if (s.M_IJOB > s.M_ICOUNTJOBS) return true;
  }
}

bool loop_inputs() {
  TaskServerState& s = tasksrv_state();
  LOG_WRITE(task_dash_text("{TASK_PROCESS_LOOPINPUT}"));
  const int32_t b = s.M_IJOB;
  // Counting in 64 bits lets i step past a last element of 2147483647 without overflow, so the
  // loop still ends.
  const int64_t last = s.M_IINPUTLAST;
  bool last_failed = false;
  // The first element is always processed.
  int64_t i = s.M_IINPUTFIRST;
  // With an input count of 0 the range is 0..0, and the body runs once for element 0 with the
  // variables bound to blanks, zeros and false.
  do {
    const int32_t input = static_cast<int32_t>(i);
    s.M_IINPUT = input;
    LOG_WRITE(task_dash_text("INPUT: ") + std::to_string(input));
    CONSOLE_PROGRESS("Process Input", input, s.M_IINPUTLAST, 17, 0, false, false);
    CONSOLE_WRITE("", 0, 0, false, false);
    if (!TVARIA_SET_INPUT(input)) {
      task_log_error(with_number5("Fehler beim Einlesen des Inputs ", input));
      return false;
    }
    // Jobs set this flag through tasksrv_note_values_lost while the block runs; left standing, it
    // would turn the next element's entry into a WARNING too.
    s.input_values_lost = false;
    last_failed = !run_block(b, input);
    // A failed job outranks lost values. An element with the WARNING outcome is still counted as a
    // success below.
    const std::string_view outcome = last_failed           ? LOG_KIND_ERROR()
                                     : s.input_values_lost ? LOG_KIND_WARNING()
                                                           : LOG_KIND_SUCCESS();
    LOG_WRITE(" Input " + std::to_string(input) + std::string(LOG_SEMICOLON_B()) + std::string(outcome),
              LOG_KIND_INPUT());
    count_input(s.M_ITASK, last_failed);
    ++i;
  } while (i <= last);
  // The element behind the last one (the last one itself where no number is
  // behind it).
  s.M_IINPUT = static_cast<int32_t>(std::min<int64_t>(i, std::numeric_limits<int32_t>::max()));
  // This comes before the end-of-list test because a failure in the very last job also leaves
  // M_IJOB above M_ICOUNTJOBS.
  if (last_failed) return false;
  if (s.M_IJOB > s.M_ICOUNTJOBS) s.M_LTASKDONE = true;
  return true;
}

bool merge_inputs() {
  TaskServerState& s = tasksrv_state();
  LOG_WRITE(task_dash_text("{TASK_PROCESS_MERGEINPUT}"));
  bool failed = false;
  while (true) {
    const JobRecord* r = TASK_JOBLIST_GET(s.M_IJOB);
    // M_IJOB stays on the first job with another RUNMODE, which is where TASK_PROCESS looks for
    // the next block.
    if (r == nullptr || r->RUNMODE != 1) break;
    CONSOLE_PROGRESS(std::string(r->Identifier.view()) + " Merge-Job", s.M_IJOB, s.M_ICOUNTJOBS, 17, 0, false,
                     false);
    CONSOLE_WRITE("", 0, 0, false, false);
    if (!TASK_JOB_PROCESS(1, s.M_IJOB, 0)) {
      task_log_error(with_number5("Fehler beim Ausfuehren des Jobs ", s.M_IJOB));
      failed = true;
    }
    ++s.M_IJOB;
    if (s.M_IJOB > s.M_ICOUNTJOBS) break;
  }
  if (failed) return false;
  if (s.M_IJOB > s.M_ICOUNTJOBS) s.M_LTASKDONE = true;
  return true;
}

}  // namespace

bool TASK_PROCESS_LOOPINPUT(int32_t& out) {
  out = 0;
  const bool ok = loop_inputs();
  FILE_CLOSE(TASK_VARIABLES_UNIT);
  return ok;
}

bool TASK_PROCESS_MERGEINPUT(int32_t& out) {
  out = 0;
  const bool ok = merge_inputs();
  FILE_CLOSE(TASK_VARIABLES_UNIT);
  return ok;
}

}  // namespace qx
