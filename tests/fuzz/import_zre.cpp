// The import driver on one ZRE file (format code 1), through the
// shared body of import_format_run.h.
#include "import_format_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qx::fuzz::import_one(1, data, size);
}
