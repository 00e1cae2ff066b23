// The job list and the reading of the job lines of a template file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_server_state.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

// Builds small template files, has the job list read its rows from them and compares the stored
// fields and logged errors with what each row should give. A test passes its rows to read_jobs,
// which sizes the list, creates the jobs one by one and reads each into its record, going on after
// a failure. The tests then look at the records through TASK_JOBLIST_GET. List and template name
// live in global state, so setup has to precede each read.
class JobListTest : public TaskServerTest {
 protected:
  void SetUp() override {
    TaskServerTest::SetUp();
    // Must match the [JOBS] header that read_jobs writes, without the brackets.
    tasksrv_state().M_CTEMPLATE = "JOBS";
  }
  // Sets up a list of n jobs and reads each from the job lines after
  // "CountJobs=n" of section [JOBS]; the results of TASK_JOB_READ.
  std::vector<bool> read_jobs(int32_t n, const std::vector<std::string>& job_lines) {
    std::vector<std::string> lines = {"[JOBS]", "CountJobs=" + std::to_string(n)};
    lines.insert(lines.end(), job_lines.begin(), job_lines.end());
    const std::string path = open_template(lines);
    EXPECT_TRUE(TASK_JOBLIST_INI(n));
    std::vector<bool> ok;
    // The number TASK_JOBLIST_CREATE returns is the ID searched for, so jobs are read in the order
    // 1 to n whatever the order of the rows; j only counts.
    for (int32_t j = 1; j <= n; ++j) ok.push_back(TASK_JOB_READ(TASK_JOBLIST_CREATE(), kTemplateUnit, path));
    return ok;
  }
};

TEST_F(JobListTest, JobsAreNumberedByTheirIds) {
  // The row with ID 2 comes first, yet job 1 gets the STAT_Q row. The "#" row and the empty one
  // are passed over without an error.
  EXPECT_EQ(read_jobs(3, {"2;1;1;MERGE_Q;MERGE;two", "# 9;1;0;X;CMD;comment", "", "1;1;0;STAT_Q;MOMENT;Moments of Q",
                          "3;0;0;CMD1;CMD;"}),
            (std::vector<bool>{true, true, true}));
  const JobRecord& j1 = *TASK_JOBLIST_GET(1);
  EXPECT_EQ(j1.JobNo, 1);
  EXPECT_EQ(j1.ID, 1);
  EXPECT_TRUE(j1.Active);
  EXPECT_EQ(j1.RUNMODE, 0);
  EXPECT_EQ(j1.Identifier.view(), "STAT_Q");
  EXPECT_EQ(j1.JobType.view(), "MOMENT");
  EXPECT_EQ(j1.Beschreibung.view(), "Moments of Q");
  EXPECT_EQ(TASK_JOBLIST_GET(2)->JobType.view(), "MERGE");
  EXPECT_EQ(TASK_JOBLIST_GET(2)->RUNMODE, 1);
  // The last field runs to the end of the line; Active 0 leaves the job inactive.
  EXPECT_FALSE(TASK_JOBLIST_GET(3)->Active);
  EXPECT_EQ(TASK_JOBLIST_GET(3)->Beschreibung.view(), "");
  EXPECT_EQ(TASK_JOBLIST_GET(4), nullptr);
  EXPECT_TRUE(errors().empty());
}

TEST_F(JobListTest, EmptyFieldsKeepTheStartValues) {
  // Blank counts as empty for Active and RUNMODE, which stay false and -1. The Identifier keeps
  // its leading blanks, while those before a separator do not show in the view.
  EXPECT_EQ(read_jobs(1, {" 1 ; ;;  Leading ;CMD ;"}), std::vector<bool>{true});
  const JobRecord& j = *TASK_JOBLIST_GET(1);
  EXPECT_FALSE(j.Active);
  EXPECT_EQ(j.RUNMODE, -1);
  EXPECT_EQ(j.Identifier.view(), "  Leading");
  EXPECT_EQ(j.JobType.view(), "CMD");
}

TEST_F(JobListTest, AMissingLineIsNamed) {
  // Only job 3 fails. The blanks before the 3 are padding of the number and part of the expected
  // text.
  EXPECT_EQ(read_jobs(3, {"1;1;0;A;CMD;", "2;1;0;B;CMD;"}), (std::vector<bool>{true, true, false}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Template-Zeile mit ID   3 nicht gefunden!"});
}

TEST_F(JobListTest, ALineWithoutSeparatorFailsEveryJobBehindIt) {
  // Job 1 is found before "Version=2" is reached; the searches for 2 and 3 pass it, and each logs
  // its own error.
  EXPECT_EQ(read_jobs(3, {"1;1;0;A;CMD;", "Version=2", "2;1;0;B;CMD;", "3;1;0;C;CMD;"}),
            (std::vector<bool>{true, false, false}));
  EXPECT_EQ(errors(), (std::vector<std::string>{"ID:   2 -} \"ID\" kann nicht gelesen werden!",
                                                "ID:   3 -} \"ID\" kann nicht gelesen werden!"}));
  // The lines behind it were still found and read.
  EXPECT_EQ(TASK_JOBLIST_GET(3)->Identifier.view(), "C");
}

TEST_F(JobListTest, FieldFailures) {
  struct Case {
    std::string line;
    bool ok;
    // Expected entries in logging order; one row can give several. "1;1;0;A;CMD" lacks the closing
    // separator, so the type is unreadable and then also unknown.
    std::vector<std::string> errors;
  };
  const std::vector<Case> cases = {
      // An unknown type is named as written, with the keyword it most likely means.
      {"1;1;0;A;import;", false,
       {"ID:   1 -} unbekannter \"Job-Type\" angegeben!",
        "ID:   1 -} Job-Type \"import\" gibt es nicht (gemeint ist wohl \"IMPORT\")"}},
      {"1;1;0;A;EXTREMSTATS;", false,
       {"ID:   1 -} unbekannter \"Job-Type\" angegeben!",
        "ID:   1 -} Job-Type \"EXTREMSTATS\" gibt es nicht (gemeint ist wohl \"EXTREMSTAT\")"}},
      {"1;1;0;A;HISTOGRAM;", false,
       {"ID:   1 -} unbekannter \"Job-Type\" angegeben!", "ID:   1 -} Job-Type \"HISTOGRAM\" gibt es nicht"}},
      {"1;1;0;; CMD;", false,
       {"ID:   1 -} \"Identifier\" unzul\xE4ssig!", "ID:   1 -} unbekannter \"Job-Type\" angegeben!",
        "ID:   1 -} Job-Type \" CMD\" gibt es nicht (gemeint ist wohl \"CMD\")"}},
      {"1;x;0;A;CMD;", false, {"ID:   1 -} \"Active\" kann nicht gelesen werden!"}},
      {"1;1;0.5;A;CMD;", false, {"ID:   1 -} \"RUNMODE\" kann nicht gelesen werden!"}},
      {"1;1;0;A;CMD", false, {"ID:   1 -} \"Job-Type\" kann nicht gelesen werden!",
                              "ID:   1 -} unbekannter \"Job-Type\" angegeben!"}},
      {"one;1;0;A;CMD;", false, {"ID:   1 -} \"ID\" kann nicht gelesen werden!"}},
  };
  for (const Case& c : cases) {
    fresh_job();
    // This calls the base setup, which bypasses the override above, so the template name is set
    // again by hand.
    TaskServerTest::SetUp();
    tasksrv_state().M_CTEMPLATE = "JOBS";
    EXPECT_EQ(read_jobs(1, {c.line}), std::vector<bool>{c.ok}) << c.line;
    EXPECT_EQ(errors(), c.errors) << c.line;
  }
}

TEST_F(JobListTest, AJobNumberOutsideTheListIsRefused) {
  const std::string path = open_template({"[JOBS]", "CountJobs=1", "1;1;0;A;CMD;"});
  ASSERT_TRUE(TASK_JOBLIST_INI(1));
  EXPECT_FALSE(TASK_JOB_READ(1, kTemplateUnit, path));  // not created yet
  EXPECT_EQ(TASK_JOBLIST_CREATE(), 1);
  // The list has room for one job, so a second creation returns a negative code instead of a
  // number.
  EXPECT_EQ(TASK_JOBLIST_CREATE(), -301);
  EXPECT_EQ(errors(), (std::vector<std::string>{"falsches Job-Objekt soll gelesen werden {TASK_JOB_READ}!",
                                                "alle TASKSRV Job-Types bereits besetzt {Create}!"}));
  // Job 1 existed until here; afterwards both counters are 0 and looking it up gives null.
  TASK_JOBLIST_TERMINATE();
  EXPECT_EQ(tasksrv_state().M_ICOUNTJOBS, 0);
  EXPECT_EQ(tasksrv_state().M_IJOBLISTSIZE, 0);
  EXPECT_EQ(TASK_JOBLIST_GET(1), nullptr);
}

}  // namespace
}  // namespace qx::test
