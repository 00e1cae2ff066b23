// The scenario file <System>.SCE with one input file of its objects: the
// set-up's reading, the preparation of the series, and the entries of the
// first scenario numbers. The input is the scenario file, a line "=====",
// and the input file; "@IN" in the scenario file stands for that file's name.
#include <string>

#include "app/sys_read_scenarios.h"
#include "core/file_units.h"
#include "fuzz_support.h"
#include "runs/scenarios/scenario_files.h"
#include "runs/scenarios/scenario_list.h"
#include "runs/scenarios/scenario_objects.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string path = fuzz::folder();
  msg_set_file_names(path + "Sys.err", path + "Sys.wrn");
  MSG_SET_UNITS(7, 8);
  system_state().hooks.log = [](std::string_view) {};
  const auto [sce, input] = fuzz::split(fuzz::as_text(data, size), "\n=====\n");
  const std::string in_file = fuzz::write_file("in.txt", input);
  std::string text(sce);
  for (size_t p = text.find("@IN"); p != std::string::npos; p = text.find("@IN", p + in_file.size()))
    text.replace(p, 3, in_file);
  const std::string sce_file = fuzz::write_file("Sys.SCE", text);
  // A catchment, an inflow and a reservoir for the objects to name.
  if (SYS_INI(1) && SYS_CREATE() == 1 && SYS_NEU(1) && ELEM_ALLOCATE(3)) {
    SYSCONT* sys = SYS_GETPTR(1);
    sys->SIMBEGINN = "20010101 00:00:00";
    sys->SIMENDE = "20010102 00:00:00";
    const int32_t izu[8] = {};
    const int32_t iab[3] = {};
    const ElementKey absys[3] = {};
    const char* keys[] = {"A001", "E001", "T001"};
    const int32_t kinds[] = {KSYS_EZG, KSYS_EIN, KSYS_TAL};
    for (int k = 0; k < 3; ++k) {
      const int32_t slot = ELEM_NEWID();
      ELEM_CREATE(slot, slot, slot, "Element", keys[k], kinds[k], 0, 0, 0, false, false, izu, iab, absys);
    }
    bool error = false, warning = false;
    SYS_READSCE(1, 29, sce_file, error, warning);
    FILE_CLOSE(29);
    if (SYS_SCE_PREPARE(1)) {
      int32_t current = sys->SCENR;
      for (int run = 0; run < 3 && current < SCE_LIST_END; ++run) {
        for (int32_t i = 1; i <= SCE_COUNT(); ++i) {
          SCE_READ_PARAMS(i, current);
          SCE_GET_FACTOR(i, current);
        }
        current = scenario_state().list_mode ? SCE_LIST_NEXT(current) : current + 1;
      }
    }
  }
  fuzz::finish();
  return 0;
}
