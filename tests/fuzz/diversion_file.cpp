// The diversions file <System>.VER of two diversions below two inflows.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "diversions", "Demo.VER", qx::fuzz::as_text(data, size));
  return 0;
}
