// The design-storm file of a forecast job of the example.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::example, "forecast", "Demo.pro", qx::fuzz::as_text(data, size));
  return 0;
}
