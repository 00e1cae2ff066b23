// The hydrological-objects file <System>.HYO (evapotranspiration objects) of a small system.
#include "job_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_job(qx::fuzz::Base::none, "hydrology_objects", "Demo.HYO", qx::fuzz::as_text(data, size));
  return 0;
}
