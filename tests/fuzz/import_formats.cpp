// The import driver on one foreign file: the first byte picks the format
// code among those of the driver's table, the rest is the file. The format's
// header reader (where it has one) counts the header, then the driver runs
// until the import is finished.
#include <array>

#include "core/file_units.h"
#include "formats/import/aqz_import.h"
#include "formats/import/import_driver.h"
#include "formats/import/dvw_import.h"
#include "formats/import/hmz_import.h"
#include "formats/import/import_module.h"
#include "formats/import/mr_import.h"
#include "formats/import/nie_kli_import.h"
#include "formats/import/pi_xml_import.h"
#include "formats/import/set_import.h"
#include "formats/import/zre_import.h"
#include "formats/import/zrx_import.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  if (size < 1) return 0;
  fuzz::reset_modules();
  constexpr int32_t kCodes[] = {1, 2, 3, 4, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 23, 24, 25, 26, 27, 29, 31, 99};
  const int32_t code = kCodes[data[0] % std::size(kCodes)];
  // A logger file is found by its monthly name.
  const std::string source =
      fuzz::write_file(code == 11 ? "J2004-11.M15" : "source.txt", fuzz::as_text(data + 1, size - 1));
  const std::string target = fuzz::folder() + "target.bin";
  constexpr int32_t kSource = 111;
  constexpr int32_t kTarget = 112;
  int32_t header = 0;
  if (code == 1) {
    ZREHEADER h;
    header = TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, source);
  } else if (code == 10) {
    AQZHEADER h;
    header = TIMPORT_AQZ_HEADER(kSource, h, source);
  } else if (code == 3 || code == 31) {
    ZRXHEADER h;
    header = code == 3 ? TIMPORT_ZRX_HEADER(kSource, 0, 0, h, true, source)
                       : TIMPORT_ZRXP_HEADER(kSource, 0, 0, h, true, source);
  } else if (code == 23) {
    int32_t column = 0;
    header = TIMPORT_HMZ_HEADER(kSource, 0, 0, column, import_state().control.hmz, true, source);
  } else if (code == 25) {
    header = TIMPORT_MR_HEADER(kSource, 0, 0, import_state().control.mr, true, source);
  } else if (code == 9) {
    header = TIMPORT_DVW_HEADER(kSource, import_state().control.dvw, source);
  } else if (code == 17) {
    header = TIMPORT_NIE_HEADER(kSource, import_state().control.nie, source);
  } else if (code == 12) {
    header = TIMPORT_SET_HEADER(kSource, 0, 0, import_state().control.set, true, source);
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
  if (code == 18) state.column = 2;             // KLI: the second column
  if (code == 12) state.TYPRESP = "1234 567890";  // SET: the wanted exchange number
  for (int calls = 0; calls < 1000 && state.finished == 0; ++calls)
    TIMPORT_DRIVER(first, header, 10000, parts, kSource, source, code, kTarget, target, false, state);
  FILE_CLOSE(kSource);
  FILE_CLOSE(kTarget);
  fuzz::finish();
  return 0;
}
