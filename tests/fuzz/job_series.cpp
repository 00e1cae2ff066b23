// A binary series as the task server's job types read it: the first byte
// picks a job list of tests/fuzz/projects/job_series/Series.tsk (the
// statistics, the duration curves, the checks, the filters, NMATRIX, four
// exports, CALCULATE and SERIE, or the jobs of two series), the rest is the
// series in.bin that every job of the list reads; the second series and the
// window starts are a fixed daily series. The series may claim any dates
// and values.
#include <array>
#include <string>
#include <vector>

#include "task_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  if (size < 1) return 0;
  static constexpr std::array<const char*, 8> kLists = {"STATISTICS", "CURVES", "CHECKS", "FILTERS",
                                                        "NMATRIX",    "EXPORTS", "CALC",  "TWO"};
  const std::string list = kLists[data[0] % kLists.size()];
  const std::string task = "[TASK]\nKey=S\nName=the series under test\nTemplateFile=Series.tsk\nTemplate=" + list +
                           "\nVariablesFile=Series.tsk\n";
  run_task("job_series", "fuzz.tsk", "in.bin", as_text(data + 1, size - 1), [&] {
    write_file("task/fuzz.tsk", task);
    // Forty days of a daily series from 1 January 2000.
    std::vector<float> v;
    for (int32_t i = 0; i < 40; ++i) v.push_back(static_cast<float>((7 * i) % 23) - 3.0f);
    for (const char* name : {"q2.bin", "s1.bin"}) write_task_series(name, qx::DATE_JOIN(2000, 1, 1, 0, 0, 0), 24.0, v);
    write_file("task/q2.BININFO", "[ORVELHEADERINFO]\nExchangeId=G1|Q\nTimeStepMin=1440\nUnit=m3/s\nStation=Pegel 1\n");
  });
  return 0;
}
