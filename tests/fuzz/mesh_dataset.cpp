// A dataset of a two-dimensional mesh model (SCALAR or VECTOR steps): a task
// whose jobs read it as SMS_MAX does (the maxima and their times), as the
// depth and as the velocity of SMS_IMPULS beside a fixed dataset of the
// other kind, and as SMS_ZREREAD does (node 2 into a series). The dataset's
// node count and step count may claim anything: what the file cannot hold
// must fail before it is allocated.
#include "task_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  run_task("mesh_task", "Mesh.tsk", "data.dat", as_text(data, size));
  return 0;
}
