// The simulation environment <System>.ALL in every layout it may claim.
#include "app/sim_environment.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  const std::string path = fuzz::folder();
  msg_set_file_names(path + "Sys.err", path + "Sys.wrn");
  MSG_SET_UNITS(7, 8);
  SystemState& s = system_state();
  s.err_file = path + "Sys.err";
  s.wrn_file = path + "Sys.wrn";
  s.kal_file = path + "Sys.KAL";
  s.hooks.log = [](std::string_view) {};
  if (SYS_INI(1) && SYS_CREATE() == 1 && SYS_NEU(1)) {
    fuzz::write_file("Sys.ALL", fuzz::as_text(data, size));
    bool error = false, warning = false;
    SYS_ALL(1, ALL_FILE_UNIT, path, "Sys", error, warning);
  }
  fuzz::finish();
  return 0;
}
