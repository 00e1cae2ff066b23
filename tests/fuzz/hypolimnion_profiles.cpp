// The profile matrix of HYO_HYPOLIMGRZ (its matrix header, the Start line
// and the rows of temperatures), read by the yearbook task beside its other
// two jobs. A header may claim any count of rows and columns.
#include "yearbook_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  qx::fuzz::run_yearbook_task("profiles.txt", qx::fuzz::as_text(data, size));
  return 0;
}
