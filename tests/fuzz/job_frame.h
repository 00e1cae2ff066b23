// The frame of the harnesses that run a whole job on one mutated file: the
// example project (or no base), the files of one project folder of
// tests/fuzz/projects/ over it, the domain catalogue beside it, and the
// fuzzer's input as the one file under test. The job runs in this process
// as the program runs it (command line, run-control file, set-up, the few
// steps of the project's period, reports), so every reader meets the input
// with the checks and consequences it has in a real run. The scratch folder
// is checked and emptied after each input, as by every harness.
#pragma once
#include <filesystem>
#include <string_view>

#include "app/sim_main.h"
#include "core/command_line.h"
#include "fuzz_support.h"

namespace qx::fuzz {

enum class Base { example, none };

inline void run_job(Base base, std::string_view project, std::string_view file, std::string_view bytes) {
  namespace fs = std::filesystem;
  reset_modules();
  const fs::path source = QX_FUZZ_SOURCE_DIR;
  const fs::path job = scratch().dir / "job";
  std::error_code ec;
  fs::create_directories(job, ec);
  const auto options = fs::copy_options::recursive | fs::copy_options::overwrite_existing;
  if (base == Base::example) fs::copy(source / "examples" / "demo", job, options, ec);
  fs::copy(source / "tests" / "fuzz" / "projects" / std::string(project), job, options, ec);
  // The example's post-processing (reports, the task server) is not what a
  // reader's harness runs.
  if (base == Base::example) fs::remove(job / "Demo.pop", ec);
  fs::copy_file(source / "data" / "OrvelDomain.ini", job / "OrvelDomain.ini", fs::copy_options::overwrite_existing,
                ec);
  write_file("job/" + std::string(file), bytes);
  const fs::path before = fs::current_path();
  fs::current_path(job);
  const char* argv[] = {"quelix"};
  sim_main_guarded([&] {
    command_line_set(1, argv);
    return SIM_MAIN();
  });
  fs::current_path(before);
  finish();
}

}  // namespace qx::fuzz
