// The two input loops: a block of per-input jobs for every input element with
// the variables bound to it, and a block of merge jobs once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/unit_table.h"
#include "postproc/task_server/task_loops.h"
#include "postproc/task_server/task_run.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_start.h"
#include "task_run_fixture.h"

namespace qx::test {
namespace {

class TaskLoopsTest : public TaskRunTest {
 protected:
  // The log is opened by its bare name, so this has to follow the base SetUp, which moves into the
  // temporary folder.
  void SetUp() override {
    TaskRunTest::SetUp();
    open_log();
  }
  // Starts the one task of a task file with inputs 1..3 and the jobs, and
  // stands on its first job.
  void start(const std::vector<std::string>& jobs, const std::vector<std::string>& sections = {},
             const std::string& second_variable = "") {
    std::vector<std::string> l = task_file("t.tsk", {}, {"T"}, 3, jobs, sections);
    if (!second_variable.empty()) {
      // Its declaration behind the first one.
      for (std::string& line : l) {
        if (line == "CountVariables=1") line = "CountVariables=2";
        // One element then holds two lines, which write() ends with CR LF like the others.
        // Appending to the string leaves the vector's size alone while the loop runs over it.
        if (line == "1;INPUT;STRING;gauge") line += "\r\n" + second_variable;
      }
    }
    write("t.tsk", l);
    const std::string folder = dir_.path().string() + "/";
    // A failed ASSERT only leaves this helper, not the test, which is why the tests wrap start()
    // in ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(TASK_INIT(folder, "t.tsk"));
    tasksrv_state().M_ITASK = 1;
    ASSERT_TRUE(TASK_START(folder, "t.tsk"));
    TASK_PRERUN();
    // The loops take their place in the job list from this state and move it on, so each start has
    // to set it back to the first job.
    tasksrv_state().M_IJOB = 1;
    // Entries written while starting are counted as seen, so new_entries() begins with what the
    // loop itself logs.
    entries_seen_ = entries("tasksrv.test.log").size();
  }
  // The entries since the start, without the PROGRESS entries of the inputs.
  std::vector<std::string> new_entries() {
    const std::vector<std::string> all = entries("tasksrv.test.log");
    std::vector<std::string> out;
    for (size_t i = entries_seen_; i < all.size(); ++i)
      if (!all[i].starts_with("PROGRESS; - -INPUT: ")) out.push_back(all[i]);
    entries_seen_ = all.size();
    return out;
  }
  size_t entries_seen_ = 0;
};

TEST_F(TaskLoopsTest, AFailedJobFailsItsElementAndTheLoopOnlyWhenItIsTheLast) {
  struct Case {
    // The input element for which job 2 fails; result is what the whole loop then returns. Element
    // 2 is followed by a good one and gives true, element 3 is the last and gives false.
    int fail_at;
    bool result;
    std::vector<std::string> inputs;
    int32_t success, error;
  };
  for (const Case& c : {Case{2, true, {"SUCCESS", "ERROR", "SUCCESS"}, 2, 1},
                        Case{3, false, {"SUCCESS", "SUCCESS", "ERROR"}, 2, 1}}) {
    SCOPED_TRACE("job 2 fails for input " + std::to_string(c.fail_at));
    g_stand_in.calls.clear();
    ASSERT_NO_FATAL_FAILURE(start({"1;1;0;J1;CMD;", "2;1;0;J2;CMD;"}, {"[J2]", "FailAt=" + std::to_string(c.fail_at)}));
    // Starts at a value other than 0, so the check below shows that the loop sets it.
    int32_t out = 5;
    EXPECT_EQ(TASK_PROCESS_LOOPINPUT(out), c.result);
    EXPECT_EQ(out, 0);
    const std::string failed = "ERROR;Fehler beim Ausfuehren des Jobs     2";
    std::vector<std::string> expected = {"PROGRESS; - -{TASK_PROCESS_LOOPINPUT}"};
    // The job's error comes before the line of its element. With a failure at element 2 the log
    // reads: the loop's heading, Input 1 SUCCESS, the error, Input 2 ERROR, Input 3 SUCCESS.
    for (int i = 1; i <= 3; ++i) {
      if (c.inputs[static_cast<size_t>(i - 1)] == "ERROR") expected.push_back(failed);
      expected.push_back("INPUT; - Input " + std::to_string(i) + ";" + c.inputs[static_cast<size_t>(i - 1)]);
    }
    EXPECT_EQ(new_entries(), expected);
    EXPECT_EQ(g_stand_in.calls, (std::vector<std::string>{"J1:1", "J2:1", "J1:2", "J2:2", "J1:3", "J2:3"}));
    const TaskServerState& s = tasksrv_state();
    EXPECT_EQ(s.M_ICOUNTINPUTSUCCESS[0], c.success);
    EXPECT_EQ(s.M_ICOUNTINPUTERROR[0], c.error);
    // Both positions end one past the last: 4 after three inputs, 3 after two jobs.
    EXPECT_EQ(s.M_IINPUT, 4);
    EXPECT_EQ(s.M_IJOB, 3);
    EXPECT_EQ(s.M_LTASKDONE, c.result);
  }
}

TEST_F(TaskLoopsTest, AFailedJobEndsTheBlockForItsElement) {
  ASSERT_NO_FATAL_FAILURE(start({"1;1;0;J1;CMD;", "2;1;0;J2;CMD;", "3;1;1;M;CMD;"}, {"[J1]", "FailAt=2"}));
  int32_t out = 0;
  EXPECT_TRUE(TASK_PROCESS_LOOPINPUT(out));
  // J2:2 is absent because J1 fails for element 2; element 3 begins again with J1.
  EXPECT_EQ(g_stand_in.calls, (std::vector<std::string>{"J1:1", "J2:1", "J1:2", "J1:3", "J2:3"}));
  // The loop leaves the job list on the merge job behind the block.
  EXPECT_EQ(tasksrv_state().M_IJOB, 3);
  // The loop succeeded, but a merge job is still waiting, so the task is not done.
  EXPECT_FALSE(tasksrv_state().M_LTASKDONE);
}

TEST_F(TaskLoopsTest, AnInactiveBlockRunsNothingButBindsAndLogsEveryElement) {
  // A "0" and an empty second field both make a job inactive.
  ASSERT_NO_FATAL_FAILURE(start({"1;0;0;J1;CMD;", "2;;0;J2;CMD;"}));
  int32_t out = 0;
  EXPECT_TRUE(TASK_PROCESS_LOOPINPUT(out));
  EXPECT_TRUE(g_stand_in.calls.empty());
  EXPECT_EQ(new_entries(), (std::vector<std::string>{"PROGRESS; - -{TASK_PROCESS_LOOPINPUT}",
                                                     "INPUT; - Input 1;SUCCESS", "INPUT; - Input 2;SUCCESS",
                                                     "INPUT; - Input 3;SUCCESS"}));
  // The binding of the last element stays in place after the loop, even though no job ran.
  EXPECT_EQ(TVARIA_GET_STRING(1).view(), "g3");
  EXPECT_EQ(tasksrv_state().M_ICOUNTINPUTSUCCESS[0], 3);
}

TEST_F(TaskLoopsTest, MergeJobsRunOnceWhateverTheirActiveSays) {
  ASSERT_NO_FATAL_FAILURE(start({"1;0;1;M1;CMD;", "2;1;1;M2;CMD;", "3;1;1;M3;CMD;"}, {"[M2]", "FailAt=-1"}));
  int32_t out = 3;
  EXPECT_FALSE(TASK_PROCESS_MERGEINPUT(out));
  EXPECT_EQ(out, 0);
  // A failed merge job does not stop the ones behind it.
  EXPECT_EQ(g_stand_in.calls, (std::vector<std::string>{"M1:merge", "M2:merge", "M3:merge"}));
  EXPECT_EQ(new_entries(), (std::vector<std::string>{"PROGRESS; - -{TASK_PROCESS_MERGEINPUT}",
                                                     "ERROR;Fehler beim Ausfuehren des Jobs     2"}));
  EXPECT_EQ(tasksrv_state().M_IJOB, 4);
  // The list is used up, yet the failure of M2 keeps the task from counting as done.
  EXPECT_FALSE(tasksrv_state().M_LTASKDONE);

  ASSERT_NO_FATAL_FAILURE(start({"1;0;1;M1;CMD;", "2;1;0;J2;CMD;"}));
  EXPECT_TRUE(TASK_PROCESS_MERGEINPUT(out));
  // The merge loop stops at the first job that is not a merge job and leaves the list standing on
  // J2.
  EXPECT_EQ(tasksrv_state().M_IJOB, 2);
  EXPECT_FALSE(tasksrv_state().M_LTASKDONE);
}

TEST_F(TaskLoopsTest, BothLoopsCloseTheVariablesUnit) {
  ASSERT_NO_FATAL_FAILURE(start({"1;1;0;J1;CMD;", "2;1;1;M;CMD;"}));
  int32_t out = 0;
  const std::string other = write("other.txt", {"x"});
  // The unit is first connected to an unrelated file, so finding it free afterwards is the work of
  // the loop.
  ASSERT_EQ(FILE_OPEN_TEXT(11, other, 1), 1);
  EXPECT_TRUE(TASK_PROCESS_LOOPINPUT(out));
  EXPECT_FALSE(unit_is_connected(11));
  ASSERT_EQ(FILE_OPEN_TEXT(11, other, 1), 1);
  EXPECT_TRUE(TASK_PROCESS_MERGEINPUT(out));
  EXPECT_FALSE(unit_is_connected(11));
  EXPECT_TRUE(tasksrv_state().M_LTASKDONE);
}

TEST_F(TaskLoopsTest, WhatAJobStoresInAnOutputVariableLastsUntilTheNextBinding) {
  // Variable 2, an OUTPUT whose value for element 2 is "?": job 1 shows it
  // and stores a work-file name into it, job 2 shows what it then holds.
  ASSERT_NO_FATAL_FAILURE(start({"1;1;0;J1;CMD;", "2;1;0;J2;CMD;"},
        {"[J1]", "Show=%2", "Set=work.tmp$", "[J2]", "Show=%2", "[2]", "Name=results", "o1", "?", "o3"},
        "2;OUTPUT;STRING;result"));
  // Makes sure that the added declaration was read, since both jobs refer to variable 2.
  ASSERT_EQ(tvaria_state().created, 2);
  int32_t out = 0;
  EXPECT_TRUE(TASK_PROCESS_LOOPINPUT(out));
  // J1 records the variable before it stores into it. For element 2 the "?" is bound as blank,
  // giving "J1:2=", and J2 then finds work.tmp$. Binding element 3 replaces that text with o3
  // before J1 runs again.
  EXPECT_EQ(g_stand_in.calls, (std::vector<std::string>{"J1:1=o1", "J2:1=work.tmp$", "J1:2=", "J2:2=work.tmp$",
                                                         "J1:3=o3", "J2:3=work.tmp$"}));
}

}  // namespace
}  // namespace qx::test
