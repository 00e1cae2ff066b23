// The basins file <System>.BEK of one basin with a spillway below an inflow.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "basins", "Demo.BEK", qx::fuzz::as_text(data, size));
  return 0;
}
