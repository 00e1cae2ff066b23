// The substances file <System>.QUA: the count of its substances, the
// set-up of the substances and of their records at each element of a small
// network (an inflow into a reach above the outlet), and the look-up of
// each substance by its code.
#include "core/file_units.h"
#include "elements/quality/quality.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string path = fuzz::folder();
  msg_set_file_names(path + "Sys.err", path + "Sys.wrn");
  MSG_SET_UNITS(7, 8);
  system_state().hooks.log = [](std::string_view) {};
  const std::string qua = fuzz::write_file("Sys.QUA", fuzz::as_text(data, size));
  if (ELEM_ALLOCATE(3) && FILE_OPEN_TEXT(QUAL_FILE_UNIT, qua, 1) == 1) {
    // E001 -> S001 -> ZPG1, by positions.
    const char* keys[] = {"E001", "S001", "ZPG1"};
    const int32_t kinds[] = {KSYS_EIN, KSYS_TRS, KSYS_ZPG};
    const ElementKey absys[3] = {};
    for (int k = 0; k < 3; ++k) {
      int32_t izu[8] = {};
      int32_t iab[3] = {};
      if (k > 0) izu[0] = k;
      if (k < 2) iab[0] = k + 2;
      const int32_t slot = ELEM_NEWID();
      ELEM_CREATE(slot, slot, slot, "Element", keys[k], kinds[k], 0, 0, 0, false, true, izu, iab, absys);
    }
    bool on = false;
    if (QUAL_SETUP(QUAL_FILE_UNIT, qua, on) && on)
      for (int32_t s = 1; s <= QUAL_COUNT(); ++s) QUALPAR_FIND_KNG(QUALPAR_GETKNG(s).view());
    FILE_CLOSE(QUAL_FILE_UNIT);
  }
  fuzz::finish();
  return 0;
}
