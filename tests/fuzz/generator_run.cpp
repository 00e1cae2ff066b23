// The whole stochastic generation of a generator settings file <System>.MCS,
// its objects (parameters, regressions, functions, flood waves, parameter
// files, monthly and yearly discharge objects) and one further file, as the
// run before a Monte-Carlo job starts it: read, checked, prepared and
// generated in the mode of the settings, with every output file the
// objects name. The input is the settings file, a line "=====", and the
// further file "in.txt" (a parameter file, a monthly or yearly parameter
// file); the measured monthly series "measured.bin" is fixed. Settings that
// name a path of their own, or counts above 1000 (each count creates that
// many records or sets, each set a line of output), are not run.
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/log_file.h"
#include "fuzz_support.h"
#include "runs/generator/generator.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

// The count keys of the settings file; a larger count only makes the run
// long, so the harness leaves such an input out.
constexpr std::initializer_list<std::string_view> kCountKeys = {
    "NParameter=", "NRegression=", "NRegressionObj=", "NFunktion=", "NFunktionObj=", "NWellen=", "NPafReader=",
    "NQMonat=", "NQJahr=", "NValues=", "NOBJ=", "NStz=", "NCount=", "MaxIteration="};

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
  // The measured months September 2000 to January 2001: 1 to 5.
  std::vector<double> dates;
  std::vector<float> values;
  for (int32_t m = 0; m < 5; ++m) {
    dates.push_back(DATE_JOIN(m < 4 ? 2000 : 2001, m < 4 ? 9 + m : 1, 1, 0, 0, 0));
    values.push_back(static_cast<float>(m + 1));
  }
  BIN_WRITESERIES(31999, path + "measured.bin", false, 5, dates, values);
  FILE_CLOSE(31999);
  const fuzz::FolderState found = fuzz::folder_state(fuzz::scratch().dir);
  generator::gen_set_test_seed(std::pair<int64_t, int64_t>{1, 2});
  if (generator::GEN_MONTECARLO_INI(1, log_unit) == 1) {
    generator::GEN_SET_CHAR(1, "Titel", "Fuzz");
    generator::GEN_SET_CHAR(1, "SimStart", "01.01.2001 00:00");
    generator::GEN_SET_CHAR(1, "SimEnd", "01.01.2002 00:00");
    generator::GEN_SET_INT(1, "NCountProg", 12);
    generator::STOCHGEN_RUN(1, generator::GEN_SETTINGS_CHANNEL, path + "Sys.MCS");
  }
  LOG_CLOSE();
  fuzz::check_results(fuzz::scratch().dir, found, "in.txt");
  fuzz::finish();
  return 0;
}
