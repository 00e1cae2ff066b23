// The import driver on one PI XML file (format code 27), through the
// shared body of import_format_run.h.
#include "import_format_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  return qx::fuzz::import_one(27, data, size);
}
