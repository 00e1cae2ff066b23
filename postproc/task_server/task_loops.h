// The two input loops of a task's job list. The jobs run in blocks: a run of
// consecutive per-input jobs (RUNMODE 0) once for every input element
// M_IINPUTFIRST..M_IINPUTLAST, with the task variables bound to the element
// first (the elements the outer loop, the jobs of the block the inner one);
// a run of consecutive merge jobs (RUNMODE 1) once over all inputs. Each loop
// starts at M_IJOB and leaves it on the first job after its block, and both
// close unit 11 before they return.
#pragma once
#include <cstdint>

namespace qx {

// The block of per-input jobs at M_IJOB. An inactive job is passed over; a
// failed job ends the block for its element, which is logged and counted as
// failed (INPUT entry " Input <i>;ERROR"), and the next element runs. False
// when binding an element fails, or when the last element had a failed job.
// Sets M_LTASKDONE when the block was the end of the job list. `out` is 0.
bool TASK_PROCESS_LOOPINPUT(int32_t& out);
// The merge jobs at M_IJOB, each once, whatever its Active says; a failed one
// does not stop the ones behind it, but the result is then false. Sets
// M_LTASKDONE when they were the end of the job list. `out` is 0.
bool TASK_PROCESS_MERGEINPUT(int32_t& out);

}  // namespace qx
