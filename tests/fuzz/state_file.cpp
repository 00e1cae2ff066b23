// A system-state file of the example, read for a warm start.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::example, "warm_state", "States/Base.20010401", qx::fuzz::as_text(data, size));
  return 0;
}
