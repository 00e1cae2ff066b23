// The import driver on one foreign file: the first byte picks the format
// code among those of the driver's table, the rest is the file. The format's
// header reader (where it has one) counts the header, then the driver runs
// until the import is finished.
#include <array>

#include "core/file_units.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "formats/import/pi_xml_import.h"
#include "formats/import/zre_import.h"
#include "formats/import/zrx_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  if (size < 1) return 0;
  fuzz::reset_modules();
  constexpr int32_t kCodes[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25, 26, 27, 29, 31, 99};
  const int32_t code = kCodes[data[0] % std::size(kCodes)];
  const std::string source = fuzz::write_file("source.txt", fuzz::as_text(data + 1, size - 1));
  const std::string target = fuzz::folder() + "target.bin";
  constexpr int32_t kSource = 111;
  constexpr int32_t kTarget = 112;
  int32_t header = 0;
  if (code == 1) {
    ZREHEADER h;
    header = TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, source);
  } else if (code == 3 || code == 31) {
    ZRXHEADER h;
    header = code == 3 ? TIMPORT_ZRX_HEADER(kSource, 0, 0, h, true, source)
                       : TIMPORT_ZRXP_HEADER(kSource, 0, 0, h, true, source);
  } else if (code == 27) {
    header = TIMPORT_PI_HEADER(kSource, 0, 0, import_state().control.fews, true, source);
  } else if (code == 29) {
    PIPARAMETER p;
    p.key.flag = 1;
    p.key.text = "x|on";
    header = TIMPORT_PI_PARAMETER(kSource, 0, 0, p, true, source);
  } else if (code == 4 || code == 24 || code == 26) {
    TIMPORT_SETFILE("A001_1AB");
  }
  bool first = true;
  std::array<int32_t, 6> parts{};
  TIMPORT_STATE state;
  for (int calls = 0; calls < 1000 && state.finished == 0; ++calls)
    TIMPORT_DRIVER(first, header, 10000, parts, kSource, source, code, kTarget, target, false, state);
  FILE_CLOSE(kSource);
  FILE_CLOSE(kTarget);
  fuzz::finish();
  return 0;
}
