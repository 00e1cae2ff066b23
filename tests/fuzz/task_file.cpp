// A task file of the task server (its [TASK] or [SETTINGS] and [TASKn]
// sections, the variables, the input lists, the job list and the jobs'
// sections, the file being its own template and variables file fuzz.tsk),
// run with the program's job types over a folder of small datasets, import
// sources and series. A file that names a path of its own (a "/" or "\") is
// not run, so that every file a job writes stays in the scratch folder.
#include <string>
#include <vector>

#include "task_frame.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qx::fuzz;
  const std::string_view task = as_text(data, size);
  if (task.find_first_of("/\\") != std::string_view::npos) return 0;
  run_task("task_file", "fuzz.tsk", "fuzz.tsk", task, [] {
    // Forty days of a daily series from 1 January 2000 under the names the
    // seeds use most.
    std::vector<float> v;
    for (int32_t i = 0; i < 40; ++i) v.push_back(static_cast<float>((7 * i) % 23) - 3.0f);
    for (const char* name : {"q1.bin", "q2.bin", "s1.bin", "s2.bin", "x1.bin", "y1.bin", "G1.bin", "S1.bin",
                             "Main1.bin", "daily.bin", "rain.bin", "discharge.bin", "t.bin", "u.bin", "s.bin", "v.bin"})
      write_task_series(name, qx::DATE_JOIN(2000, 1, 1, 0, 0, 0), 24.0, v);
  });
  return 0;
}
