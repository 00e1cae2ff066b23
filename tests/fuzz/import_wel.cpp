// A WEL result file as IMPORT takes it: whole, every column into binary
// series (the job's key "*"), and through the driver with format code 4.
#include "core/file_units.h"
#include "import_format_run.h"
#include "timeseries/result_convert.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string source = fuzz::write_file("R.WEL", fuzz::as_text(data, size));
  WEL_TEXT2BIN(111, source, 114, fuzz::folder() + "R.bin");
  FILE_CLOSE(111);
  FILE_CLOSE(114);
  fuzz::finish();
  return fuzz::import_one(4, data, size);
}
