// The post-processing file <System>.pop over a result file: the step list,
// the statistics and the conversion (through a writer that writes one line
// per value), called as the run driver calls it. The input is the
// post-processing file, a line "=====", and the result file R.WEL; without
// the second part a small result file of two columns is used. A file that
// names a path of its own (a "/" or "\") is not run.
#include <string>

#include "fuzz_support.h"
#include "postproc/post_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  const auto [pop, wel] = fuzz::split(fuzz::as_text(data, size), "\n=====\n");
  if (pop.find_first_of("/\\") != std::string_view::npos) return 0;
  fuzz::reset_modules();
  std::filesystem::current_path(fuzz::scratch().dir);
  fuzz::write_file("R.WEL", !wel.empty() ? wel
                                         : "*WEL;01.01.2026 00:00:00\n;      Datum_Zeit;       A001_1AB;       A002_1AB\n"
                                           ";               -;           m3/s;           m3/s\n"
                                           ";01.01.2000 00:00;          1.500;          4.000\n"
                                           ";01.01.2000 01:00;          2.500;          3.000\n"
                                           ";01.01.2000 02:00;          7.250;          0.000\n");
  const std::string file = fuzz::write_file("Sys.pop", pop);
  post_step_ops().ZRE_EXPORT_WRITE = [](int32_t first, int32_t& last, int32_t unit, int32_t, int32_t,
                                        std::span<const DATE_VALUE>, std::span<const float> values) {
    for (int32_t i = first; i <= last && i >= 1 && static_cast<size_t>(i) <= values.size(); ++i)
      unit_write_line(unit, std::to_string(values[static_cast<size_t>(i - 1)]));
    return last;
  };
  int32_t run_state = RUNSTATE_RUNNING;
  for (int32_t counter = 1; counter <= 200; ++counter) {
    if (POST_RUN(48, file, counter, run_state) <= 0 || run_state == RUNSTATE_FINISHED ||
        run_state == RUNSTATE_CANCELLED || !post_conversion_pending())
      break;
  }
  fuzz::finish();
  return 0;
}
