// The domain catalogue OrvelDomain.ini: every section into its table.
#include "core/domain_catalogue.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  DOMAIN_READ(fuzz::write_file("OrvelDomain.ini", fuzz::as_text(data, size)));
  fuzz::finish();
  return 0;
}
