// The hydrotope file <System>.EFL of the example, read and run.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::example, "demo", "Demo.EFL", qx::fuzz::as_text(data, size));
  return 0;
}
