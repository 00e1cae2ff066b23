// The task server's run: the task lines of [TASKSRV], a log per task file,
// the task loop with its phases, the job loop over the blocks of the job list
// and the end of every task file.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_run.h"
#include "postproc/task_server/task_server_state.h"
#include "task_run_fixture.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

class TaskRunServerTest : public TaskRunTest {
 protected:
  void SetUp() override {
    TaskRunTest::SetUp();
    folder_ = dir_.path().string() + "/";
  }
  // The post-processing file with the lines of [TASKSRV].
  std::string pop(const std::vector<std::string>& tasksrv) {
    std::vector<std::string> l = {"[SETTINGS]", "Mode=5", "[TASKSRV]"};
    l.insert(l.end(), tasksrv.begin(), tasksrv.end());
    return write("Demo.pop", l);
  }
  bool exists(const std::string& name) const { return fs::exists(dir_.path() / name); }
  std::string folder_;
};

TEST_F(TaskRunServerTest, TheTaskFilesOfTheSectionRunOneAfterTheOther) {
  write("a.tsk", task_file("a.tsk", {}, {"A"}, 2, {"1;1;0;J1;CMD;"}, {"[J1]", "Show=%1"}));
  write("b.tsk", task_file("b.tsk", {}, {"B"}, 1, {"1;1;0;J1;CMD;"}));
  const std::string p = pop({"CountTask=2", "LogNoDateTime=1", "-tskpath " + folder_ + " -tskname a.tsk",
                             "-tskpath " + folder_ + " -tskname b.tsk"});
  EXPECT_EQ(TASK_RUN(48, p), 2);
  EXPECT_FALSE(unit_is_connected(48));
  EXPECT_EQ(g_stand_in.calls, (std::vector<std::string>{"J1:1=g1", "J1:2=g2", "J1:1"}));
  EXPECT_EQ(file_lines(dir_.file("tasksrv.a.tsk.log")),
            (std::vector<std::string>{
                "    1;14.12.2026 21:30:00;INFO;TASK-SERVER 2.1.2",
                "    2;14.12.2026 21:30:00;PROGRESS; -{TASK_RUN}",
                "    3;14.12.2026 21:30:00;PROGRESS; - -{TASK_INIT}",
                "    4;14.12.2026 21:30:00;PROGRESS; - -open " + folder_ + "a.tsk",
                "    5;14.12.2026 21:30:00;PROGRESS; - -{TASK_START}",
                "    6;14.12.2026 21:30:00;PROGRESS; - -{TASK_PRERUN}",
                "    7;14.12.2026 21:30:00;PROGRESS; - -{TASK_PROCESS}",
                "    8;14.12.2026 21:30:00;PROGRESS; - -{TASK_PROCESS_LOOPINPUT}",
                "    9;14.12.2026 21:30:00;PROGRESS; - -INPUT: 1",
                "   10;14.12.2026 21:30:00;INPUT; - Input 1;SUCCESS",
                "   11;14.12.2026 21:30:00;PROGRESS; - -INPUT: 2",
                "   12;14.12.2026 21:30:00;INPUT; - Input 2;SUCCESS",
                "   13;14.12.2026 21:30:00;PROGRESS; - -{TASK_TERMINATE}",
                "   14;14.12.2026 21:30:00;PROGRESS; -{TASK_FINISHED}",
            }));
  const std::vector<std::string> b = entries("tasksrv.b.tsk.log");
  ASSERT_FALSE(b.empty());
  EXPECT_EQ(b.front(), "INFO;TASK-SERVER 2.1.2");
  EXPECT_EQ(b.back(), "PROGRESS; -{TASK_FINISHED}");
  // The status file is the last task file's; every task terminated its jobs.
  EXPECT_EQ(file_lines(dir_.file("tasksrv.status.log")).front(), "Task-Datei=b.tsk");
  EXPECT_EQ(g_stand_in.terminates, 2);
  EXPECT_NE(console().find("Process A"), std::string::npos);
}

TEST_F(TaskRunServerTest, TheTaskLinesNameTheLogsAndEndTheListWhereOneIsIncomplete) {
  write("a.tsk", task_file("a.tsk", {}, {"A"}, 1, {}));
  write("b.tsk", task_file("b.tsk", {}, {"B"}, 1, {}));
  fs::create_directories(dir_.path() / "sub");
  write("sub/a.tsk", task_file("sub/a.tsk", {}, {"S"}, 1, {}));
  const std::string a = "-tskpath " + folder_ + " -tskname a.tsk";
  const std::string b = "-tskpath " + folder_ + " -tskname b.tsk";
  struct Case {
    std::string what;
    std::vector<std::string> tasksrv;
    int32_t result;
    std::vector<std::string> logs;
  };
  const Case cases[] = {
      {"stamped log", {"CountTask=1", "LogNoDateTime=0", a}, 1, {"tasksrv.a.tsk.20261214-213000.log"}},
      {"no LogNoDateTime", {"CountTask=1", a}, 0, {}},
      {"no CountTask", {"LogNoDateTime=1", a}, 0, {}},
      {"marker without dash", {"CountTask=1", "LogNoDateTime=1", "tskpath " + folder_ + " -tskname a.tsk"}, 1,
       {"tasksrv.a.tsk.log"}},
      {"line without name", {"CountTask=3", "LogNoDateTime=1", a, "-tskpath " + folder_, b}, 1,
       {"tasksrv.a.tsk.log"}},
      {"fewer lines than CountTask", {"CountTask=3", "LogNoDateTime=1", b}, 1, {"tasksrv.b.tsk.log"}},
      // The log takes the name without its folder, in the working folder.
      {"name with a folder", {"CountTask=1", "LogNoDateTime=1", "-tskpath " + folder_ + " -tskname sub\\a.tsk"},
       1, {"tasksrv.a.tsk.log"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& f : fs::directory_iterator(dir_.path()))
      if (f.path().filename().string().starts_with("tasksrv.")) fs::remove(f.path());
    EXPECT_EQ(TASK_RUN(48, pop(c.tasksrv)), c.result);
    std::vector<std::string> logs;
    for (const auto& f : fs::directory_iterator(dir_.path())) {
      const std::string n = f.path().filename().string();
      if (n.starts_with("tasksrv.") && !n.starts_with("tasksrv.status")) logs.push_back(n);
    }
    EXPECT_EQ(logs, c.logs);
  }
  EXPECT_FALSE(exists("sub/tasksrv.a.tsk.log"));
  EXPECT_EQ(TASK_RUN(48, "none.pop"), 0);
}

TEST_F(TaskRunServerTest, ASecondOfThreeTasksFailingToStartEndsTheFileUnlessErrorsAreIgnored) {
  for (const bool ignore : {true, false}) {
    SCOPED_TRACE(ignore ? "IgnoreErrorOnTask" : "errors end the file");
    g_stand_in.calls.clear();
    write("t.tsk", task_file("t.tsk", {"CountTask=3", std::string("IgnoreErrorOnTask=") + (ignore ? "1" : "0")},
                             {"T1", "!", "T3"}, 1, {"1;1;0;J1;CMD;"}));
    EXPECT_EQ(TASK_RUN_FILE(1, folder_, "t.tsk"), ignore);
    const std::vector<std::string> log = entries("tasksrv.t.tsk.log");
    ASSERT_GE(log.size(), 3u);
    if (ignore) {
      EXPECT_EQ(g_stand_in.calls, (std::vector<std::string>{"J1:1", "J1:1"}));
      const std::vector<std::string> status = file_lines(dir_.file("tasksrv.status.log"));
      ASSERT_GE(status.size(), 12u);
      const std::vector<std::string> result(status.end() - 9, status.end());
      EXPECT_EQ(result, (std::vector<std::string>{"Task\t1", "\tINPUT\tSUCCESS\t1", "\tINPUT\tERROR\t0", "Task\t2",
                                                  "\tINPUT\tSUCCESS\t0", "\tINPUT\tERROR\t0", "Task\t3",
                                                  "\tINPUT\tSUCCESS\t1", "\tINPUT\tERROR\t0"}));
    } else {
      EXPECT_EQ(g_stand_in.calls, std::vector<std::string>{"J1:1"});
      const std::vector<std::string> tail(log.end() - 3, log.end());
      EXPECT_EQ(tail, (std::vector<std::string>{"ERROR;Error while processing TASK_START!",
                                                "PROGRESS; - -{TASK_TERMINATE}", "PROGRESS; -{TASK_FINISHED}"}));
    }
  }
}

TEST_F(TaskRunServerTest, AJobLineThatIsNotThereFailsTheTasksStart) {
  // Three jobs announced, two lines (in the order 2, 1).
  std::vector<std::string> l = task_file("t.tsk", {}, {"T"}, 1, {"2;1;0;J2;CMD;", "1;1;0;J1;CMD;"});
  std::replace(l.begin(), l.end(), std::string("CountJobs=2"), std::string("CountJobs=3"));
  write("t.tsk", l);
  EXPECT_FALSE(TASK_RUN_FILE(1, folder_, "t.tsk"));
  std::vector<std::string> errors;
  for (const std::string& e : entries("tasksrv.t.tsk.log"))
    if (e.starts_with("ERROR;")) errors.push_back(e);
  EXPECT_EQ(errors, (std::vector<std::string>{"ERROR;Template-Zeile mit ID   3 nicht gefunden!",
                                              "ERROR;Error while processing TASK_START!"}));
  EXPECT_TRUE(g_stand_in.calls.empty());
}

TEST_F(TaskRunServerTest, TheJobListRunsInBlocksUpToAJobOfAnotherRunMode) {
  struct Case {
    std::string what;
    std::vector<std::string> jobs;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"no job", {}, {}},
      {"RUNMODE 2 first", {"1;1;2;J1;CMD;", "2;1;0;J2;CMD;"}, {}},
      // Per input 1 and 2, the merge job once, then a second pass over the
      // inputs; the job behind RUNMODE 5 does not run.
      {"RUNMODEs 0, 0, 1, 0",
       {"1;1;0;J1;CMD;", "2;1;0;J2;CMD;", "3;1;1;J3;CMD;", "4;1;0;J4;CMD;", "5;1;5;J5;CMD;", "6;1;0;J6;CMD;"},
       {"J1:1", "J2:1", "J1:2", "J2:2", "J3:merge", "J4:1", "J4:2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    g_stand_in.calls.clear();
    write("t.tsk", task_file("t.tsk", {}, {"T"}, 2, c.jobs));
    EXPECT_TRUE(TASK_RUN_FILE(1, folder_, "t.tsk"));
    EXPECT_EQ(g_stand_in.calls, c.calls);
  }
}

TEST_F(TaskRunServerTest, ALogThatCannotHaveUnitNineIsNotOpenedAndTheConsoleSaysSo) {
  write("a.tsk", task_file("a.tsk", {}, {"A"}, 1, {"1;1;0;J1;CMD;"}));
  const std::string held = write("held.txt", {"kept"});
  ASSERT_EQ(FILE_OPEN_TEXT(9, held, 1), 1);
  EXPECT_FALSE(TASK_RUN_FILE(1, folder_, "a.tsk"));
  EXPECT_NE(console().find("Error while opening Log-File \"tasksrv.a.tsk.log\""), std::string::npos) << console();
  EXPECT_FALSE(exists("tasksrv.a.tsk.log"));
  EXPECT_TRUE(g_stand_in.calls.empty());
  EXPECT_TRUE(unit_is_connected(9));
  FILE_CLOSE(9);
  EXPECT_EQ(TempDir::read(held), "kept\r\n");
  for (int32_t u = 10; u <= 11; ++u) EXPECT_FALSE(unit_is_connected(u)) << u;
}

TEST_F(TaskRunServerTest, WorkFilesOfTheWorkingFolderAreDeletedAndNothingElse) {
  write("a.tsk", task_file("a.tsk", {}, {"A"}, 1, {}));
  for (const char* f : {"x.tmp$", "Y.TMP$", "keep.tmp", "held.tmp$", "sub/z.tmp$"}) {
    fs::create_directories((dir_.path() / f).parent_path());
    dir_.write(f, "w");
  }
  fs::create_directories(dir_.path() / "folder.tmp$");
  ASSERT_EQ(FILE_OPEN_TEXT(60, "held.tmp$", 1), 1);
  EXPECT_TRUE(TASK_RUN_FILE(1, folder_, "a.tsk"));
  EXPECT_FALSE(exists("x.tmp$"));
  EXPECT_FALSE(exists("Y.TMP$"));
  for (const char* f : {"keep.tmp", "held.tmp$", "sub/z.tmp$", "folder.tmp$"}) EXPECT_TRUE(exists(f)) << f;
}

TEST_F(TaskRunServerTest, TheTasksrvReaderAndThePostRun) {
  write("p.pop", {"[TASKSRV]", "Path=" + dir_.path().string(), "System=a.tsk", "LogNoDateTime=1"});
  write("q.pop", {"[TASKSRV]", "Path=", "LogNoDateTime=1"});
  Text512 folder, name;
  int32_t lnd = -1, status = -1;
  EXPECT_TRUE(TASK_READ_TASKSRV(48, "p.pop", folder, name, lnd, status));
  EXPECT_EQ(folder.view(), dir_.path().string() + "\\");
  EXPECT_EQ(name.view(), "a.tsk");
  EXPECT_EQ(lnd, 1);
  EXPECT_EQ(status, 0);
  EXPECT_FALSE(unit_is_connected(48));
  lnd = -1;
  EXPECT_FALSE(TASK_READ_TASKSRV(48, "q.pop", folder, name, lnd, status));
  EXPECT_EQ(folder.view(), "");
  EXPECT_EQ(lnd, -1);
  EXPECT_FALSE(TASK_READ_TASKSRV(48, "none.pop", folder, name, lnd, status));

  open_log();
  int32_t out = 7;
  EXPECT_TRUE(TASK_POSTRUN(out));
  EXPECT_EQ(out, 0);
  EXPECT_EQ(entries("tasksrv.test.log").back(), "PROGRESS; - -{TASK_POSTRUN}");
}

}  // namespace
}  // namespace qx::test
