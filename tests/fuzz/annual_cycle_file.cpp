// The annual cycles <System>.JGG of a small system that reads all three cycle files.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "cycles", "Demo.JGG", qx::fuzz::as_text(data, size));
  return 0;
}
