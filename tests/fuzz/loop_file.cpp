// The Monte-Carlo loop file <System>.lop with one input file of its
// elements: the reading, the opening of the elements' files and three runs
// with their values, run lines and statistics. The input is the loop file, a
// line "=====", and the input file; "@IN" in the loop file stands for that
// file's name. The loop runs in the scratch folder; a loop file that names a
// path of its own (a "/" or "\") or more than 1000 elements is not run.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "fuzz_support.h"
#include "runs/montecarlo/monte_carlo.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx;
  const auto [lop, input] = fuzz::split(fuzz::as_text(data, size), "\n=====\n");
  if (lop.find_first_of("/\\") != std::string_view::npos) return 0;
  if (!fuzz::counts_at_most(lop, {"NElemente="})) return 0;
  fuzz::reset_modules();
  std::filesystem::current_path(fuzz::scratch().dir);
  const std::string path = fuzz::folder();
  msg_set_file_names(path + "Sys.err", path + "Sys.wrn");
  MSG_SET_UNITS(7, 8);
  fuzz::write_file("in.txt", input);
  std::string text(lop);
  for (size_t p = text.find("@IN"); p != std::string::npos; p = text.find("@IN", p + 6)) text.replace(p, 3, "in.txt");
  fuzz::write_file("Sys.lop", text);
  LOOP_SET_INT(0, "NLoop", 3);
  if (LOOP_READ(LOOP_FILE_UNIT, LOOP_LOG_UNIT, LOOP_BASE_UNIT, path + "Sys") >= 0 &&
      LOOP_OPENFILES(1, "20010301 00:00:00") >= 0) {
    const float values[3] = {1.0f, 2500.0f, 3.0f};
    bool done = false;
    for (int run = 1; run <= 3 && !done; ++run) {
      LOOP_PREPARE_RUN();
      LOOP_PROGRESS(false);
      for (int step = 0; step < 13; ++step)
        for (int32_t i = 1; i <= LOOP_COUNT(); ++i) LOOP_STORE_OUTPUT(i, 3, values, "1ABVOLWSP");
      LOOP_WRITE_RUN();
      done = LOOP_DURATIONCURVE();
    }
  }
  fuzz::finish();
  return 0;
}
