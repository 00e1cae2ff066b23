// The calibration file <System>.KAL of the example, read by every module that takes values from it, and run.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::example, "demo", "Demo.KAL", qx::fuzz::as_text(data, size));
  return 0;
}
