// The urban-area file <System>.URB of one urban area with two outlets.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "urban", "Demo.URB", qx::fuzz::as_text(data, size));
  return 0;
}
