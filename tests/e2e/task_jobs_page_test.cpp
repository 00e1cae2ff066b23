// docs/task-jobs.md is what scripts/task_jobs_page.py makes of the program's
// self-description (qx_task_info) and of the task files the end-to-end tests
// run: a job type whose attributes change without the page, or a page edited
// by hand, fails here. `scripts/task_jobs_page.py --program
// build/asan/qx_task_info` (or build/release/) writes the page again.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/platform/process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(TaskJobsPage, ThePageIsWhatTheProgramDescribes) {
  TempDir dir;
  const std::string page = dir.file("task-jobs.md");
  const std::string program = (fs::path(QX_BINARY_DIR) / "qx_task_info").string();
  ASSERT_TRUE(fs::exists(program));
  const qx::ProcessOutcome o = qx::process_run(
      "/usr/bin/python3", {(fs::path(QX_SOURCE_DIR) / "scripts/task_jobs_page.py").string(), "--program", program,
                           "-o", page});
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited) << o.reason;
  ASSERT_EQ(o.code, 0);
  const std::string made = TempDir::read(page);
  EXPECT_NE(made.find("## EXTREMSTAT"), std::string::npos);
  EXPECT_EQ(made, TempDir::read((fs::path(QX_SOURCE_DIR) / "docs/task-jobs.md").string()))
      << "docs/task-jobs.md differs from what scripts/task_jobs_page.py writes";
}

}  // namespace
