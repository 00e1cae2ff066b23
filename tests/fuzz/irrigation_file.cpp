// The irrigation file <System>.IRR of a small system.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "irrigation", "Demo.IRR", qx::fuzz::as_text(data, size));
  return 0;
}
