// docs/task-jobs.md is what scripts/task_jobs_page.py makes of the program's
// self-description (qx_task_info) and of the task files the end-to-end tests
// run: a job type whose attributes change without the page, or a page edited
// by hand, fails here, and so does an attribute without its description. `scripts/task_jobs_page.py --program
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

// A row without its description fails the page: the script names the job
// type and the key (and writes no page), whatever else the reference holds.
TEST(TaskJobsPage, ARowWithoutDescriptionFailsThePage) {
  TempDir dir;
  dir.write("TaskSrv_Info.txt", "");
  const std::string row = R"({"key": "%s", "type": "SNGL", "default": "1.0", "unit": "", "values": "", )"
                          R"("doc": "%s", "variable": true, "required": false, "output": false})";
  const auto job = [&](const char* doc) {
    std::string r = row;
    r.replace(r.find("%s"), 2, "Factor");
    r.replace(r.find("%s"), 2, doc);
    return R"([{"keyword": "NEWJOB", "has_reference": true, "summary": "Scales a series.", "rows": [)" + r +
           R"(], "sections": [], "outputs": []}])";
  };
  const std::string script = (fs::path(QX_SOURCE_DIR) / "scripts/task_jobs_page.py").string();
  const auto run = [&](const std::string& reference) {
    dir.write("task-reference.json", reference);
    return qx::process_run("/bin/sh", {"-c", "/usr/bin/python3 '" + script + "' --info '" +
                                                 dir.file("TaskSrv_Info.txt") + "' --reference '" +
                                                 dir.file("task-reference.json") + "' -o '" + dir.file("page.md") +
                                                 "' 2> '" + dir.file("err.txt") + "'"});
  };
  qx::ProcessOutcome o = run(job("The factor every value is multiplied by."));
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited) << o.reason;
  EXPECT_EQ(o.code, 0);
  EXPECT_NE(TempDir::read(dir.file("page.md")).find("| `Factor` | yes | SNGL | 1.0 |"), std::string::npos);
  fs::remove(dir.file("page.md"));
  o = run(job(""));
  ASSERT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited) << o.reason;
  EXPECT_NE(o.code, 0);
  EXPECT_NE(TempDir::read(dir.file("err.txt")).find("NEWJOB: attribute Factor has no description"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.file("page.md")));
}

}  // namespace
