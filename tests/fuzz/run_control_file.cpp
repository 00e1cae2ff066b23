// The run-control file: section [QUELIX] and the post-processing section.
#include "app/run_control_file.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string file = fuzz::write_file("QUELIX.RUN", fuzz::as_text(data, size));
  Text512 path, system, why, result;
  int32_t variation = 0, postprocessing = 0, status = 0;
  RUNFILE_READ(55, file, path, system, variation, postprocessing, status, &why);
  RUNFILE_READPP(55, file, result);
  fuzz::finish();
  return 0;
}
