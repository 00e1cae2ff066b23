// The inflow file <System>.EIN of two inflows into one reach.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "springs", "Demo.EIN", qx::fuzz::as_text(data, size));
  return 0;
}
