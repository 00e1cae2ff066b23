// The frame of the harnesses that run a task file of the task server on one
// mutated input: the files of one project folder of tests/fuzz/projects/
// (every "@DIR@" in them replaced by the folder they are copied to), the
// series a harness writes beside them, and the fuzzer's input as the one
// file under test. The task file runs in this process as the post-processing
// step runs it, with every job type of the program registered except CMD,
// whose jobs would run outside commands. The folder is the working folder of
// the run, so the task's logs and status file are written there too. A
// result file that the run writes with a non-finite number is a failure.
#pragma once
#include <filesystem>
#include <fstream>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/registry.h"
#include "core/file_units.h"
#include "fuzz_support.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_run.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace qx::fuzz {

// The folder the task runs in, with a trailing "/".
inline std::string task_folder() { return folder() + "task/"; }

// A binary series of n values, the first at `start`, one every `step` hours.
inline void write_task_series(std::string_view name, DATE_VALUE start, double step, std::span<const float> values) {
  std::vector<double> dates;
  for (size_t i = 0; i < values.size(); ++i) dates.push_back(start + step * static_cast<double>(i));
  constexpr int32_t kSeriesUnit = 71;
  BIN_WRITESERIES(kSeriesUnit, task_folder() + std::string(name), false, static_cast<int32_t>(values.size()), dates,
                  values);
  FILE_CLOSE(kSeriesUnit);
}

// Runs task file `task` of the project folder with `bytes` as its file
// `file`; `prepare` writes further files into task_folder() before the input
// is written (so the input may replace one of them).
template <class Prepare>
void run_task(std::string_view project, std::string_view task, std::string_view file, std::string_view bytes,
              Prepare prepare) {
  namespace fs = std::filesystem;
  reset_modules();
  register_modules();
  *job_type_table().row(34) = JobTypeOps{};
  const fs::path dir = task_folder();
  std::error_code ec;
  fs::create_directories(dir, ec);
  const std::string at = dir.string().substr(0, dir.string().size() - 1);
  for (const auto& f : fs::directory_iterator(fs::path(QX_FUZZ_SOURCE_DIR) / "tests" / "fuzz" / "projects" /
                                                  std::string(project),
                                              ec)) {
    std::ifstream in(f.path(), std::ios::binary);
    std::string t((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p + at.size()))
      t.replace(p, 5, at);
    std::ofstream(dir / f.path().filename(), std::ios::binary) << t;
  }
  prepare();
  write_file("task/" + std::string(file), bytes);
  const FolderState found = folder_state(dir);
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  TASK_RUN_FILE(1, dir.string(), task);
  fs::current_path(before);
  check_results(dir, found, file);
  finish();
}

inline void run_task(std::string_view project, std::string_view task, std::string_view file, std::string_view bytes) {
  run_task(project, task, file, bytes, [] {});
}

}  // namespace qx::fuzz
