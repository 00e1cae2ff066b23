// The last-resort end of a job: an exception that escapes the job ends it
// with the error end marker and stop code 1; a job that returns keeps its
// own stop code and marker.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>

#include "app/run_state.h"
#include "app/sim_main.h"
#include "core/console.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

TEST(LastResort, EscapingExceptionEndsTheJobWithTheErrorMarker) {
  const struct {
    const char* what;
    std::function<int32_t()> job;
    int32_t code;
    const char* marker;  // "" when the guard writes none
  } cases[] = {
      {"std::exception", [] { return std::stoi("no number"); }, 1, "Simulation-End with Error\n"},
      {"other", []() -> int32_t { throw 42; }, 1, "Simulation-End with Error\n"},
      {"returns", [] { return 0; }, 0, ""},
  };
  for (const auto& c : cases) {
    test::fresh_job();
    test::TempDir dir;
    std::ostringstream console;
    console_redirect(console, false);
    sim_job_state().end_marker = dir.file("Sys.SIMEND");
    sim_job_state().run_marker_held = true;
    EXPECT_EQ(sim_main_guarded(c.job), c.code) << c.what;
    EXPECT_EQ(test::TempDir::read(dir.file("Sys.SIMEND")), c.marker) << c.what;
    EXPECT_EQ(console.str().find("Simulation ended with error!") != std::string::npos, c.code == 1) << c.what;
    test::fresh_job();
  }
}

}  // namespace
}  // namespace qx
