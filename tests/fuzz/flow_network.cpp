// The flow network <System>.SYS, counted and read after a fixed environment.
#include "app/sim_environment.h"
#include "app/data_files.h"
#include "app/system_network.h"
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
  bool error = false, warning = false;
  fuzz::write_file("Sys.ALL",
                   "[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=1\r\nSimStart=01.01.2001 00:00\r\n"
                   "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n[FILES]\r\nMax=N\r\n");
  if (SYS_INI(1) && SYS_CREATE() == 1 && SYS_NEU(1) && SYS_ALL(1, ALL_FILE_UNIT, path, "Sys", error, warning) == 1) {
    fuzz::write_file("Sys.SYS", fuzz::as_text(data, size));
    KindFiles kinds{};
    SYS_OPEN_FILES(1, kinds, error, warning);
    if (!error) {
      error = warning = false;
      if (SYS_COUNTNET(error, warning) > 0 && !error) SYS_READNET(1, error, warning);
    }
  }
  fuzz::finish();
  return 0;
}
