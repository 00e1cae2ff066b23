/*
 * Holds the one task server state that the task phases share, and gives bounds-checked access to
 * its per-task counters.
 */
#include "postproc/task_server/task_server_state.h"

namespace qx {

namespace {

TaskServerState g_tasksrv;

int32_t* counter(std::vector<int32_t>& counts, int32_t task) {
  // Tasks count from 1, entries from 0: with three counters task 3 gets entry 2, while tasks 0 and
  // 4 get nullptr.
  if (task < 1 || task > static_cast<int32_t>(counts.size())) return nullptr;
  return &counts[static_cast<size_t>(task - 1)];
}

}  // namespace

TaskServerState& tasksrv_state() { return g_tasksrv; }

void tasksrv_reset() { g_tasksrv = TaskServerState{}; }

void tasksrv_note_values_lost() { g_tasksrv.input_values_lost = true; }

int32_t* tasksrv_input_success(int32_t task) { return counter(g_tasksrv.M_ICOUNTINPUTSUCCESS, task); }
int32_t* tasksrv_input_error(int32_t task) { return counter(g_tasksrv.M_ICOUNTINPUTERROR, task); }

}  // namespace qx
