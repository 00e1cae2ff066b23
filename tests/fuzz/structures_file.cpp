// The structures file <System>.HYA beside the basin whose spillway it holds.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "basins", "Demo.HYA", qx::fuzz::as_text(data, size));
  return 0;
}
