// The reservoir file <System>.TAL and its release sequences <System>.QAB
// (the input split at the first "@@QAB@@"), read for two reservoirs.
#include "core/file_units.h"
#include "elements/reservoir/reservoir.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string path = fuzz::folder();
  msg_set_file_names(path + "Sys.err", path + "Sys.wrn");
  MSG_SET_UNITS(7, 8);
  const auto [tal, qab] = fuzz::split(fuzz::as_text(data, size), "@@QAB@@");
  if (FILE_OPEN_TEXT(TAL_FILE_UNIT, fuzz::write_file("Sys.TAL", tal), 1) == 1 &&
      FILE_OPEN_TEXT(TAL_QAB_UNIT, fuzz::write_file("Sys.QAB", qab), 1) == 1 && TAL_ALLOCATE(2) &&
      TAL_SETKNG_GRZTYP(2, "GZ", 1)) {
    for (const char* key : {"T001", "T002"}) {
      TalReadInput in;
      in.ital = TAL_NEWID();
      in.key = key;
      in.dtsec = 3600;
      in.has_jgg = in.has_wgg = in.has_tgg = in.has_ext = in.has_ktr = in.has_hya = true;
      in.outflow_keys = {FixedText<4>("ZPG1"), FixedText<4>("P002"), FixedText<4>("P003")};
      bool error = false, warning = false;
      TAL_READ(in, error, warning);
    }
  }
  fuzz::finish();
  return 0;
}
