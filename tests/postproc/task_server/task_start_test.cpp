// The preparation of a task file and the start of its tasks: settings, task
// sections, variables, job list, input range and value lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unit_table.h"
#include "postproc/task_server/task_inputs.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_start.h"
#include "postproc/task_server/task_variables.h"
#include "task_run_fixture.h"

namespace qx::test {
namespace {

class TaskStartTest : public TaskRunTest {
 protected:
  void SetUp() override {
    TaskRunTest::SetUp();
    open_log();
    folder_ = dir_.path().string() + "/";
  }
  // TASK_INIT, then TASK_START for task `task`.
  bool start(const std::string& name, int32_t task = 1) {
    if (!TASK_INIT(folder_, name)) return false;
    tasksrv_state().M_ITASK = task;
    return TASK_START(folder_, name);
  }
  std::string folder_;
};

// One file for task, template and variables.
std::vector<std::string> one_file(const std::string& name, const std::vector<std::string>& input) {
  std::vector<std::string> l = {"[TASK]",        "Key=K",        "Name=N",       "TemplateFile=" + name,
                                "Template=JOBS", "VariablesFile=" + name, "[VARIABLES]", "CountVariables=1",
                                "1;INPUT;STRING;gauge", "[JOBS]", "CountJobs=1", "1;1;0;J1;CMD;only", "[J1]"};
  l.insert(l.end(), input.begin(), input.end());
  l.insert(l.end(), {"[1]", "Name=gauges"});
  for (int i = 1; i <= 10; ++i) l.push_back("g" + std::to_string(i));
  return l;
}

TEST_F(TaskStartTest, WithoutSettingsTheFileHasTheOneTaskOfSectionTask) {
  write("one.tsk", one_file("one.tsk", {"[INPUT]", "Count=3", "First=1", "Last=3"}));
  ASSERT_TRUE(start("one.tsk"));
  const TaskServerState& s = tasksrv_state();
  EXPECT_EQ(s.M_CTASKFILENAME.view(), "one.tsk");
  EXPECT_EQ(s.M_ICOUNTTASK, 1);
  EXPECT_FALSE(s.M_LTASKNUMBERED);
  EXPECT_FALSE(s.M_LIGNOREERRORONTASK);
  EXPECT_FALSE(s.M_LCREATEHTMLLOG);
  EXPECT_EQ(s.M_ICOUNTINPUTSUCCESS, std::vector<int32_t>{0});
  EXPECT_EQ(s.M_CKEY.view(), "K");
  EXPECT_EQ(s.M_CNAME.view(), "N");
  // Variables, job list and value lists all came from the one file.
  EXPECT_EQ(tvaria_state().created, 1);
  EXPECT_EQ(s.M_ICOUNTJOBS, 1);
  EXPECT_EQ(TINPUT_GETPTR(1)->PTRSTR.size(), 3u);
  EXPECT_EQ(TINPUT_GETPTR(1)->PTRSTR[2].view(), "g3");
  EXPECT_EQ(entries("tasksrv.test.log"),
            (std::vector<std::string>{"INFO;TASK-SERVER 2.1.2", "PROGRESS; - -{TASK_INIT}",
                                      "PROGRESS; - -open " + folder_ + "one.tsk", "PROGRESS; - -{TASK_START}"}));
  // Every unit of the task's files is closed again.
  for (int32_t u : {10, 11, 12}) EXPECT_FALSE(unit_is_connected(u)) << u;
}

TEST_F(TaskStartTest, CountTaskNumbersTheTaskSections) {
  write("three.tsk", {"[SETTINGS]", "CountTask=3", "IgnoreErrorOnTask=J", "[TASK]", "Key=plain", "[TASK1]",
                      "Key=K1", "[TASK2]", "Key=K2", "Name=second", "[TASK3]", "Key=K3"});
  EXPECT_FALSE(start("three.tsk", 2));  // no template file
  const TaskServerState& s = tasksrv_state();
  EXPECT_EQ(s.M_ICOUNTTASK, 3);
  EXPECT_TRUE(s.M_LTASKNUMBERED);
  EXPECT_TRUE(s.M_LIGNOREERRORONTASK);
  EXPECT_EQ(s.M_ICOUNTINPUTERROR, (std::vector<int32_t>{0, 0, 0}));
  EXPECT_EQ(s.M_CKEY.view(), "K2");
  EXPECT_EQ(s.M_CNAME.view(), "second");
  // A task without TemplateFile fails at the opening of the template file.
  EXPECT_EQ(complaints(), std::vector<std::string>{"ERROR;\" kann nicht ge\xF6" "ffnet werden!"});
}

TEST_F(TaskStartTest, AFileThatCannotBeOpenedIsNamed) {
  EXPECT_FALSE(TASK_INIT(folder_, "none.tsk"));
  EXPECT_EQ(complaints(), std::vector<std::string>{"ERROR;\"" + folder_ + "none.tsk kann nicht ge\xF6" "ffnet werden!"});
  write("t.tsk", {"[TASK]", "TemplateFile=t.tsk", "Template=JOBS", "VariablesFile=nothere.txt", "[JOBS]",
                  "CountJobs=0"});
  EXPECT_FALSE(start("t.tsk"));
  EXPECT_EQ(complaints(), std::vector<std::string>{"ERROR;\"nothere.txt kann nicht ge\xF6" "ffnet werden!"});
}

TEST_F(TaskStartTest, TheInputRangeLiesWithinTheCount) {
  struct Case {
    std::vector<std::string> input;
    int32_t count, first, last, n;
  };
  for (const Case& c : {Case{{"[INPUT]", "Count=10", "First=0", "Last=20"}, 10, 1, 10, 10},
                        Case{{"[INPUT]", "Count=10", "First=7", "Last=3"}, 10, 7, 7, 1},
                        Case{{"[INPUT]", "Count=10"}, 10, 1, 1, 1},
                        Case{{}, 0, 0, 0, 1}}) {
    SCOPED_TRACE(c.input.empty() ? "no [INPUT]" : c.input[1] + " " + (c.input.size() > 2 ? c.input[2] : ""));
    write("one.tsk", one_file("one.tsk", c.input));
    ASSERT_TRUE(start("one.tsk"));
    const TaskServerState& s = tasksrv_state();
    EXPECT_EQ(s.M_IINPUTCOUNT, c.count);
    EXPECT_EQ(s.M_IINPUTFIRST, c.first);
    EXPECT_EQ(s.M_IINPUTLAST, c.last);
    EXPECT_EQ(s.M_IINPUTN, c.n);
  }
  EXPECT_TRUE(complaints().empty());
}

TEST_F(TaskStartTest, AnUnreadableFirstOrLastIsWarnedAboutWithTheElementsUsed) {
  // First 4 was read, Last could not be: the task processes element 4 only.
  task_input_range(10, 4, true, 1, false);
  task_input_range(10, 1, false, 6, true);
  EXPECT_EQ(tasksrv_state().M_IINPUTLAST, 6);
  EXPECT_EQ(complaints(), (std::vector<std::string>{
                              "WARNING;INPUT:Attribut \"Last kann nicht gelesen werden! Verarbeitung endet bei     4 "
                              "Elementen.",
                              "WARNING;INPUT:Attribut \"First kann nicht gelesen werden! Verarbeitung beginnt bei 1"}));
}

TEST_F(TaskStartTest, TheHtmlSettingsOfAnEarlierTaskFileStayUnlessGivenAnew) {
  write("a.tsk", {"[SETTINGS]", "CreateHtmlLog=1", "HtmlLogEntries=*|ERROR", "HtmlLogPath=html",
                  "HtmlLogHeader=head.html", "HtmlLogFooter=foot.html", "[TASK]"});
  write("b.tsk", {"[SETTINGS]", "CreateHtmlLog=TRUE", "HtmlLogEntries=ERROR", "HtmlLogHeader=", "[TASK]"});
  write("c.tsk", {"[SETTINGS]", "HtmlLogEntries=INPUT", "[TASK]"});
  const TaskServerState& s = tasksrv_state();
  ASSERT_TRUE(TASK_INIT(folder_, "a.tsk"));
  EXPECT_EQ(s.M_CTASKHTMLLOGPATH.view(), "html\\");
  ASSERT_TRUE(TASK_INIT(folder_, "b.tsk"));
  EXPECT_TRUE(s.M_LCREATEHTMLLOG);
  EXPECT_EQ(s.M_CTASKHTMLLOGENTRIES.view(), "ERROR");
  EXPECT_EQ(s.M_CTASKHTMLLOGPATH.view(), "html\\");
  EXPECT_EQ(s.M_CTASKHTMLLOGHEADER.view(), "head.html");
  EXPECT_EQ(s.M_CTASKHTMLLOGFOOTER.view(), "foot.html");
  // Without CreateHtmlLog the keys are not read.
  ASSERT_TRUE(TASK_INIT(folder_, "c.tsk"));
  EXPECT_FALSE(s.M_LCREATEHTMLLOG);
  EXPECT_EQ(s.M_CTASKHTMLLOGENTRIES.view(), "ERROR");
}

TEST_F(TaskStartTest, CountsAboveTheirFilesLinesAreRefusedBeforeTheySizeAnything) {
  write("many.tsk", {"[SETTINGS]", "CountTask=2000000000", "[TASK1]"});
  EXPECT_FALSE(TASK_INIT(folder_, "many.tsk"));
  EXPECT_EQ(tasksrv_state().M_ICOUNTTASK, 0);
  EXPECT_TRUE(tasksrv_state().M_ICOUNTINPUTSUCCESS.empty());
  EXPECT_EQ(complaints(), std::vector<std::string>{"ERROR;Fehler beim Allokieren der Input-Zaehler in <TASK_INIT>"});

  std::vector<std::string> vars = one_file("one.tsk", {"[INPUT]", "Count=3", "Last=3"});
  vars[7] = "CountVariables=2000000000";
  write("one.tsk", vars);
  EXPECT_FALSE(start("one.tsk"));
  EXPECT_EQ(complaints(), std::vector<std::string>{"ERROR;Variablen {Template} konnten nicht allokiert werden!"});

  write("one.tsk", one_file("one.tsk", {"[INPUT]", "Count=2000000000", "Last=3"}));
  EXPECT_FALSE(start("one.tsk"));
  EXPECT_EQ(complaints(), std::vector<std::string>{"ERROR;Fehler in Datei \"one.tsk\" -Dateiende/Fehler beim "
                                                   "Lesenbei Einlesen des Inputs f\xFCr[    1]"});
}

}  // namespace
}  // namespace qx::test
