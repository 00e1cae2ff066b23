// The state definition <System>.abz of a small system that saves its states.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "state_definition", "Demo.abz", qx::fuzz::as_text(data, size));
  return 0;
}
