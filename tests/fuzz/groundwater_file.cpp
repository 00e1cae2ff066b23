// The groundwater file <System>.GRW of the example catchment's groundwater storage.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::example, "groundwater", "Demo.GRW", qx::fuzz::as_text(data, size));
  return 0;
}
