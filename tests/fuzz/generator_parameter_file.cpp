// The generator's parameter files: a parameter-file reader's header and
// value lines, read through to the file's end, and a monthly discharge
// object's twelve months of parameters. The input is the file itself; the
// settings that name it are fixed.
#include <filesystem>
#include <string>

#include "core/log_file.h"
#include "fuzz_support.h"
#include "runs/generator/generator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  fuzz::reset_modules();
  std::filesystem::current_path(fuzz::scratch().dir);
  const std::string path = fuzz::folder();
  int32_t log_unit = 46;
  LOG_OPEN(log_unit, path + "Sys.log", "fuzz");
  fuzz::write_file("in.txt", fuzz::as_text(data, size));
  fuzz::write_file("measured.bin", "");
  fuzz::write_file("Sys.MCS",
                   "[SETTINGS]\nSection=G\nMode=4\n[G]\nTitel=T\nNCount=1\nNCountProg=3\nNQMonat=1\n"
                   "SimStart=01.01.2000 00:00\nSimEnd=01.01.2001 00:00\n[QMONAT1]\nInputFile=in.txt\n"
                   "InputBinFile=measured.bin\nOutputFile=out.txt\nOutputStatFile=stat.txt\n"
                   "[PAFREADER1]\nPafFile=in.txt\nAktiv=J\n");
  if (generator::GEN_MONTECARLO_INI(1, log_unit) == 1) {
    const std::string mcs = path + "Sys.MCS";
    generator::QMON_INI(1);
    generator::PAR_INI(12);
    for (int k = 1; k <= 12; ++k) generator::PAR_CREATE();
    if (generator::QMON_CREATE() == 1)
      generator::QMON_READ(1, generator::GEN_SETTINGS_CHANNEL, mcs, false, generator::GEN_QMON_BASE_CHANNEL);
    generator::PAF_INI(1);
    if (generator::PAF_CREATE(generator::generator_state().paf_base) == 1 &&
        generator::PAF_READ(1, generator::GEN_SETTINGS_CHANNEL, mcs, false) == 1 &&
        generator::PAF_READ_HEADER(1) == 1) {
      // At most one value line per input byte: the reads end.
      for (size_t line = 0; line <= size && generator::PAF_READ_VALUES(1) == 1; ++line)
        generator::PAF_GET_VALUE(1, "X");
    }
  }
  fuzz::finish();
  return 0;
}
