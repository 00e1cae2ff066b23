// The generator settings file <System>.MCS with one further file: read
// whole, checked and prepared (period, steps, parameter files behind their
// headers, the current inflow). The input is the settings file, a line
// "=====", and the further file, which the settings may name as "in.txt"
// (a parameter file, a monthly or yearly parameter file or a measured
// series). Settings that name a path of their own, or counts above 1000
// (each count creates that many records), are not run.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/log_file.h"
#include "fuzz_support.h"
#include "runs/generator/generator.h"

namespace {

// The count keys of the settings file; a larger count only makes the run
// long, so the harness leaves such an input out.
constexpr std::initializer_list<std::string_view> kCountKeys = {
    "NParameter=", "NRegression=", "NRegressionObj=", "NFunktion=", "NFunktionObj=", "NWellen=", "NPafReader=",
    "NQMonat=", "NQJahr=", "NValues=", "NOBJ=", "NStz="};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  const auto [mcs, input] = fuzz::split(fuzz::as_text(data, size), "\n=====\n");
  if (mcs.find_first_of("/\\") != std::string_view::npos || !fuzz::counts_at_most(mcs, kCountKeys)) return 0;
  fuzz::reset_modules();
  std::filesystem::current_path(fuzz::scratch().dir);
  const std::string path = fuzz::folder();
  int32_t log_unit = 46;
  LOG_OPEN(log_unit, path + "Sys.log", "fuzz");
  fuzz::write_file("in.txt", input);
  fuzz::write_file("Sys.MCS", mcs);
  generator::gen_set_test_seed(std::pair<int64_t, int64_t>{1, 2});
  if (generator::GEN_MONTECARLO_INI(1, log_unit) == 1) {
    generator::GEN_SET_CHAR(1, "Titel", "Fuzz");
    generator::GEN_SET_INT(1, "NCountProg", 3);
    if (generator::STOCHGEN_READINI(1, generator::GEN_SETTINGS_CHANNEL, path + "Sys.MCS") >= 1 &&
        generator::GEN_CHECK(1) >= 1)
      generator::GEN_PREPARE(1);
  }
  fuzz::finish();
  return 0;
}
