// A whole job whose post-processing file runs the task server: one task file
// of two tasks over three input elements, with its log, its status file and
// its HTML log. No job type is built into the program yet, so the tasks list
// no jobs.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

TEST(TaskServerRun, PostProcessingStepFiveRunsTheTaskFile) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  // The task server's files, "@DIR@" standing for the project folder.
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "tasks")) {
    std::string t = TempDir::read(f.path().string());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
    std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
  }
  // PostProcessing is read and has no effect: the .pop switches it on.
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(job.out.find("       POST - PROCESSING - END    "), std::string::npos) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  EXPECT_EQ(TempDir::read((proj / "Demo.SIMEND").string()), "Simulation-End\n");

  // The log, in the working folder, entry by entry (number and date left out).
  std::vector<std::string> log;
  for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file("tasksrv.Demo.tsk.log"))))
    log.push_back(l.size() > 26 ? l.substr(26) : l);
  std::vector<std::string> expected = {"INFO;TASK-SERVER 2.1.2", "PROGRESS; -{TASK_RUN}", "PROGRESS; - -{TASK_INIT}",
                                       "PROGRESS; - -open " + proj.string() + "/Demo.tsk"};
  for (int task = 1; task <= 2; ++task)
    expected.insert(expected.end(), {"PROGRESS; - -{TASK_START}", "PROGRESS; - -{TASK_PRERUN}",
                                     "PROGRESS; - -{TASK_PROCESS}", "PROGRESS; - -{TASK_TERMINATE}"});
  expected.push_back("PROGRESS; -{TASK_FINISHED}");
  EXPECT_EQ(log, expected);

  const std::vector<std::string> status = qx::test::lines_of(TempDir::read(dir.file("tasksrv.status.log")));
  ASSERT_EQ(status.size(), 18u);
  EXPECT_EQ(status[0], "Task-Datei=Demo.tsk");
  EXPECT_EQ(status[2], "Task-Name=Gauges of the reaches");
  EXPECT_EQ(status[3], "Task-Key=Reaches");
  const std::vector<std::string> rest(status.begin() + 4, status.end());
  EXPECT_EQ(rest, (std::vector<std::string>{"PROGRESS=    12", "INFO=     1", "WARNING=     0", "ERROR=     0",
                                            "INPUT=     0", "DEBUG=     0", "", "TASK - RESULT:", "Task\t1",
                                            "\tINPUT\tSUCCESS\t0", "\tINPUT\tERROR\t0", "Task\t2",
                                            "\tINPUT\tSUCCESS\t0", "\tINPUT\tERROR\t0"}));

  // The HTML log: header, select box, identity, counts, two tables, footer.
  const std::string page = (proj / "Demo.html").string();
  const std::string html = TempDir::read(page);
  EXPECT_NE(html.find("Anzahl an Eintragungen: Alles:   13 | ERROR:    0 |"), std::string::npos) << html;
  EXPECT_NE(html.find("<p>Task-Server 2.1.0</p>"), std::string::npos) << html;
  for (const std::vector<std::string>& args : {std::vector<std::string>{"--noout", page},
                                               std::vector<std::string>{"--html", "--noout", page}}) {
    const qx::ProcessOutcome o = qx::process_run("xmllint", args);
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << args[0];
  }
}

}  // namespace
