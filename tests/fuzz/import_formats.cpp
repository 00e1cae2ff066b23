// The import driver on one foreign file: the first byte picks the format
// code among those of the driver's table, the rest is the file (the body is
// import_format_run.h, which the one-format harnesses share).
#include <iterator>

#include "import_format_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  if (size < 1) return 0;
  run_import(kImportCodes[data[0] % std::size(kImportCodes)], as_text(data + 1, size - 1));
  return 0;
}
