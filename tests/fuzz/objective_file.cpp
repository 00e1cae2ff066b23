// The objective-function file <System>.ZIE of the example.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::example, "objectives", "Demo.ZIE", qx::fuzz::as_text(data, size));
  return 0;
}
