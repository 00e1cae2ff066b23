// The import driver on one foreign file: the first byte picks the format
// code among those of the format table, the rest is the file (the body is
// import_format_run.h, which the one-format harnesses share).
#include "import_format_run.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  if (size < 1) return 0;
  run_import(import_code_at(data[0]), as_text(data + 1, size - 1));
  return 0;
}
