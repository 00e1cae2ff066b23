// The keyword table, the job list's allocation and the dispatchers, with
// stand-in rows that record every call.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <utility>
#include <vector>

#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_server_state.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

// --- Recording stand-ins -----------------------------------------------------

struct Recorder {
  // Entries read "<keyword> <call> <slot>", so a test can compare the calls and their order as
  // plain text.
  std::vector<std::string> calls;
  // The last slot given out per job type, indexed by the job type's number minus one.
  std::array<int32_t, JOB_TYPE_COUNT> created{};
  std::vector<JobCall> process_calls;
};
Recorder g_rec;

// The keywords in the traits may be padded with blanks, which would otherwise end up inside the
// recorded texts.
std::string kw(int32_t k) { return std::string(trim_right_blanks(job_type_traits(k).keyword)); }

// The job type's number is a template argument, so each row gets a function of its own that knows
// its type without being told at the call.
template <int K>
bool rec_ini(int32_t n) {
  g_rec.calls.push_back(kw(K) + " INI " + std::to_string(n));
  // The slots start again with each INI, so the first CREATE after it returns 1.
  g_rec.created[K - 1] = 0;
  return true;
}
template <int K>
int32_t rec_create() {
  const int32_t slot = ++g_rec.created[K - 1];
  g_rec.calls.push_back(kw(K) + " CREATE " + std::to_string(slot));
  return slot;
}
// A job whose section is "FAIL" cannot be read.
template <int K>
bool rec_read(int32_t slot, std::string_view section, int32_t, std::string_view) {
  // The call is recorded before the section is judged, so reads that fail can be counted too.
  g_rec.calls.push_back(kw(K) + " READ " + std::to_string(slot) + " " + std::string(section));
  return section != "FAIL";
}
template <int K>
bool rec_process(int32_t slot, const JobCall& call) {
  g_rec.calls.push_back(kw(K) + " PROCESS " + std::to_string(slot));
  g_rec.process_calls.push_back(call);
  return true;
}
// Rows of one module share its name, so the first row found is enough. A module without a row
// gives an empty name.
constexpr std::string_view module_name(JobModule m) {
  for (const JobTypeTraits& t : JOB_TYPE_TRAITS)
    if (t.module == m) return t.module_name;
  return {};
}
// The parameter is the module and not the job type, so all rows of a module hold the very same
// function. job_type_table_check demands this: it refuses a module whose rows name different
// terminates.
template <JobModule M>
void rec_terminate() {
  g_rec.calls.push_back("TERMINATE " + std::string(module_name(M)));
}

template <int K>
void stand_in(JobTypeTable& table) {
  // Job types are numbered from 1 while the traits array starts at 0. MOMENT, number 16, is
  // element 15.
  constexpr JobModule m = JOB_TYPE_TRAITS[K - 1].module;
  *table.row(K) = {rec_ini<K>, rec_create<K>, rec_read<K>, rec_process<K>, rec_terminate<m>, nullptr};
}

// Every row a recording stand-in, except the rows in `empty`.
void stand_in_rows(const std::vector<int32_t>& empty = {}) {
  JobTypeTable& t = job_type_table();
  [&]<size_t... I>(std::index_sequence<I...>) { (stand_in<static_cast<int>(I + 1)>(t), ...); }(
      std::make_index_sequence<JOB_TYPE_COUNT>{});
  // A row reset to its default value has no functions and stands for a job type that was not
  // built.
  for (int32_t k : empty) *t.row(k) = JobTypeOps{};
}

class JobDispatchTest : public TaskServerTest {
 protected:
  void SetUp() override {
    TaskServerTest::SetUp();
    g_rec = Recorder{};
    // Each row is assigned as a whole, so functions that a single test adds to a row, such as
    // CLEAR_OUTPUTS, do not reach the next test.
    stand_in_rows();
    // Names the section in which the allocation looks for CountJobs and the job lines. It must
    // match the heading that jobs_template writes.
    tasksrv_state().M_CTEMPLATE = "JOBS";
  }
  // A template of section [JOBS] with the count line and one job line per
  // entry (section; job type), active, per input.
  std::string jobs_template(const std::string& count_line, const std::vector<std::pair<std::string, std::string>>& jobs) {
    // The count comes in as a complete line, so a test can leave CountJobs out or announce another
    // number than there are job lines.
    std::vector<std::string> lines = {"[VARIABLES]", "CountVariables=0", "", "[JOBS]", count_line};
    // The first pair {"M1", "MOMENT"} becomes "1;1;0;M1;MOMENT;job".
    for (size_t i = 0; i < jobs.size(); ++i)
      lines.push_back(std::to_string(i + 1) + ";1;0;" + jobs[i].first + ";" + jobs[i].second + ";job");
    return open_template(lines);
  }
};

// --- The keyword table ----------------------------------------------------------

TEST(JobTypesTest, KeywordsInTableOrderWithTheirModules) {
  const std::vector<std::string> order = {
      "IMPORT",     "CHK_MINMAX",    "SAVE",           "EXPORT",       "EXTREMSTAT",     "SMS_MAX",
      "CALCULATE",  "SMS_ZRE",       "NMATRIX",        "GIS_FLOWTIME", "MERGE",          "SERIE",
      "GIS_EXTREM", "PERCENTILE",    "PLOTPOS",        "MOMENT",       "PREPARE",        "FLT_PEAKLOW",
      "DURATION",   "SEARCH",        "REGRESSION",     "FLT_THRESHOLD", "TRANSFORMATION", "CHK_GRADIENT",
      "HYO_HYPOLIMGRZ", "HYO_ETPCALC", "SMS_ZREREAD",  "CLASSMATRIX",  "HYOJAHRBUCH",    "SMS_IMPULS",
      "DROUGHTINDEX_SPI", "GIS_MUSLE", "BINHEADER",    "CMD",          "RASTER",         "GRID_TO_TIMESERIES"};
  ASSERT_EQ(order.size(), 36u);
  for (size_t i = 0; i < order.size(); ++i) {
    // The number of a job type is its place in the table counted from 1. Zero is kept for texts
    // that are no keyword.
    EXPECT_EQ(job_type_number(order[i]), static_cast<int32_t>(i + 1)) << order[i];
    EXPECT_TRUE(TASK_JOBTYPE_VALID(order[i]));
  }
  // The terminates of the 14 modules, by the rows that share them.
  const std::vector<std::pair<JobModule, std::vector<int32_t>>> modules = {
      {JobModule::import, {1}},        {JobModule::exporter, {4}},
      {JobModule::statistics, {5, 9, 14, 15, 16, 19}}, {JobModule::drought, {31}},
      {JobModule::save, {3}},          {JobModule::checks, {2, 24}},
      {JobModule::series, {17, 18, 20, 22, 33}},       {JobModule::command, {34}},
      {JobModule::calculation, {7, 12, 21, 23}},       {JobModule::merge, {11}},
      {JobModule::class_matrix, {28}}, {JobModule::mesh, {6, 8, 27, 30}},
      {JobModule::grids, {10, 13, 32, 35, 36}},        {JobModule::yearbook, {25, 26, 29}}};
  int32_t rows = 0;
  for (const auto& [m, numbers] : modules) {
    for (int32_t k : numbers) EXPECT_EQ(job_type_traits(k).module, m) << k;
    rows += static_cast<int32_t>(numbers.size());
  }
  // Guards the lists above: a job type left out of them would give 35 and would otherwise go
  // unnoticed.
  EXPECT_EQ(rows, 36);
  EXPECT_EQ(job_type_traits(11).call, JobCallForm::merge);
  EXPECT_EQ(job_type_traits(8).call, JobCallForm::range);
  EXPECT_EQ(job_type_traits(17).call, JobCallForm::input);
}

TEST(JobTypesTest, TrailingBlanksMatterNotLeadingBlanksAndCaseDo) {
  EXPECT_EQ(job_type_number("SERIE   "), 12);
  EXPECT_EQ(job_type_number("SERIE"), 12);
  EXPECT_EQ(job_type_number("SEARCH"), 20);
  EXPECT_EQ(job_type_number("SEARCH      "), 20);
  // Only blanks at the end are ignored. In "SEARCH X" the blank is followed by text, so the whole
  // string is compared and matches nothing.
  for (const char* no : {"import", " IMPORT", "", "SERIES", "SEARCH X"}) {
    EXPECT_EQ(job_type_number(no), 0) << no;
    EXPECT_FALSE(TASK_JOBTYPE_VALID(no)) << no;
  }
}

TEST(JobTypesTest, TheCheckRefusesTwoTerminatesOfAModuleAndAnUnknownKeyword) {
  // This test has no fixture, so it sets up the table itself and calls fresh_job once more at the
  // end to leave none of its changes behind.
  fresh_job();
  stand_in_rows();
  EXPECT_EQ(job_type_table_check(job_type_table()), "");
  // PLOTPOS belongs to the statistics module, so with the terminate of another module the
  // statistics rows disagree. The message has to name both the module and the row.
  job_type_table().at("PLOTPOS").TERMINATE = rec_terminate<JobModule::import>;
  const std::string why = job_type_table_check(job_type_table());
  EXPECT_NE(why.find("\"statistics\""), std::string::npos) << why;
  EXPECT_NE(why.find("PLOTPOS"), std::string::npos) << why;
  // A registration under a text that is no keyword.
  fresh_job();
  // at() takes the unknown text without complaint. The mistake only shows when the table is
  // checked, so the check has to follow the registration.
  job_type_table().at("MOMENTS").TERMINATE = rec_terminate<JobModule::statistics>;
  EXPECT_NE(job_type_table_check(job_type_table()), "");
  fresh_job();
}

// The table as the program fills it: every module has one terminate.
TEST(JobTypesTest, TheRegisteredTableIsConsistent) {
  fresh_job();
  register_modules();
  EXPECT_EQ(job_type_table_check(job_type_table()), "");
  fresh_job();
}

// --- The allocation --------------------------------------------------------------

TEST_F(JobDispatchTest, NoJobsGiveAnEmptyListAndNoIni) {
  // A missing count, zero and a negative count all mean a task without jobs. The allocation
  // succeeds and logs no error.
  for (const std::string& count : {std::string("Other=1"), std::string("CountJobs=0"), std::string("CountJobs=-2")}) {
    g_rec = Recorder{};
    const std::string path = jobs_template(count, {});
    EXPECT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path)) << count;
    EXPECT_TRUE(g_rec.calls.empty()) << count;
    EXPECT_EQ(tasksrv_state().M_IJOBLISTSIZE, 0);
    EXPECT_EQ(TASK_JOBLIST_GET(1), nullptr);
    EXPECT_TRUE(errors().empty()) << count;
  }
}

TEST_F(JobDispatchTest, InisRunInTableOrderObjectsInListOrderTerminatesInJobOrder) {
  const std::string path = jobs_template("CountJobs=3", {{"M1", "MOMENT"}, {"I1", "IMPORT"}, {"M2", "MOMENT"}});
  ASSERT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  // The jobs are counted per type before any INI runs, so MOMENT is told 2 at once. IMPORT is
  // number 1 and MOMENT number 16, hence the order of the INIs. After that each job is created and
  // read before the next one is created.
  const std::vector<std::string> expected = {"IMPORT INI 1",    "MOMENT INI 2",   "MOMENT CREATE 1", "MOMENT READ 1 M1",
                                             "IMPORT CREATE 1", "IMPORT READ 1 I1", "MOMENT CREATE 2", "MOMENT READ 2 M2"};
  EXPECT_EQ(g_rec.calls, expected);
  EXPECT_EQ(TASK_JOBLIST_GET(1)->TypeSlot, 1);
  EXPECT_EQ(TASK_JOBLIST_GET(2)->TypeSlot, 1);
  // Slots are counted per job type: the third job of the list is the second MOMENT.
  EXPECT_EQ(TASK_JOBLIST_GET(3)->TypeSlot, 2);
  g_rec.calls.clear();
  for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  // TERMINATE runs once per job and not once per module. The two MOMENT jobs call the one of
  // statistics twice, so a module's terminate has to bear repeated calls.
  EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"TERMINATE statistics", "TERMINATE import", "TERMINATE statistics"}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(JobDispatchTest, TheSecondTaskCountsItsOwnJobs) {
  std::string path = jobs_template("CountJobs=2", {{"E1", "EXPORT"}, {"E2", "EXPORT"}});
  ASSERT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  for (int32_t j = 1; j <= 2; ++j) TASK_JOB_TERMINATE(j);
  TASK_JOBLIST_TERMINATE();
  g_rec.calls.clear();
  path = jobs_template("CountJobs=1", {{"I1", "IMPORT"}});
  ASSERT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  // Counts left over from the first task would show here as an additional "EXPORT INI 2".
  EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"IMPORT INI 1", "IMPORT CREATE 1", "IMPORT READ 1 I1"}));
  // EXPORT is job type 4, so its count is element 3.
  EXPECT_EQ(tasksrv_state().job_type_counts[3], 0);
}

TEST_F(JobDispatchTest, TheCallContextFollowsTheRowsCallForm) {
  TaskServerState& s = tasksrv_state();
  // The three numbers differ from each other and from the input number 3 used below, so a mix-up
  // of two members of the call cannot pass.
  s.M_IINPUTN = 4;
  s.M_IINPUTFIRST = 2;
  s.M_IINPUTLAST = 5;
  const std::string path =
      jobs_template("CountJobs=4", {{"G", "MERGE"}, {"Z", "SMS_ZRE"}, {"P", "PREPARE"}, {"M", "MOMENT"}});
  ASSERT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  struct Case {
    int32_t mode, job, input;
    JobCall expected;
  };
  // Each expected call lists mode, input, n_inputs, first and last. Mode 0 runs a job for one
  // input, mode 1 once over all of them with input 0.
  const std::vector<Case> cases = {
      {0, 1, 3, {0, 3, 3, 3, 3}},  // MERGE per input: the input number three times
      {1, 1, 0, {1, 0, 4, 2, 5}},  // MERGE over all inputs: count, first, last
      {0, 2, 3, {0, 3, 4, 2, 5}},  // SMS_ZRE: the range whatever the mode
      {1, 2, 0, {1, 0, 4, 2, 5}},
      {0, 3, 3, {0, 3, 0, 0, 0}},  // PREPARE: the input number
      {0, 4, 3, {0, 3, 0, 0, 0}},  // any other row: nothing further it reads
  };
  for (const Case& c : cases) {
    g_rec.process_calls.clear();
    ASSERT_TRUE(TASK_JOB_PROCESS(c.mode, c.job, c.input));
    ASSERT_EQ(g_rec.process_calls.size(), 1u);
    const JobCall& got = g_rec.process_calls[0];
    EXPECT_EQ(std::vector<int32_t>({got.mode, got.input, got.n_inputs, got.first, got.last}),
              std::vector<int32_t>({c.expected.mode, c.expected.input, c.expected.n_inputs, c.expected.first,
                                    c.expected.last}))
        << "job " << c.job << " mode " << c.mode;
  }
}

// A job type's outputs are cleared right before each run of its process for
// an input element, told what every job of the task reads; a merge run sets
// its inputs itself and clears nothing. A clearing that refuses an output
// fails the job before its process.
bool rec_clear(int32_t slot, std::span<const std::string> inputs) {
  std::string call = "MOMENT CLEAR " + std::to_string(slot);
  for (const std::string& in : inputs) call += " " + in;
  g_rec.calls.push_back(call);
  // Refuses the second MOMENT job, which is job 3 of the list, so that the failing path is reached
  // as well.
  return slot != 2;
}

TEST_F(JobDispatchTest, TheOutputsAreClearedRightBeforeTheProcess) {
  job_type_table().at("MOMENT").CLEAR_OUTPUTS = rec_clear;
  // Names one input per slot. The clearing gets the names of all jobs in list order, its own job's
  // included: "p.bin m1.bin m2.bin".
  job_type_table().at("MOMENT").INPUT_NAMES = [](int32_t slot, std::vector<std::string>& names) {
    names.push_back("m" + std::to_string(slot) + ".bin");
  };
  job_type_table().at("PLOTPOS").INPUT_NAMES = [](int32_t, std::vector<std::string>& names) {
    names.push_back("p.bin");
  };
  const std::string path = jobs_template("CountJobs=3", {{"P", "PLOTPOS"}, {"M", "MOMENT"}, {"N", "MOMENT"}});
  ASSERT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  // Drops the calls of the allocation, so that only those made while processing are compared.
  g_rec.calls.clear();
  ASSERT_TRUE(TASK_JOB_PROCESS(0, 1, 1));
  ASSERT_TRUE(TASK_JOB_PROCESS(0, 2, 1));
  ASSERT_TRUE(TASK_JOB_PROCESS(0, 2, 2));
  ASSERT_TRUE(TASK_JOB_PROCESS(1, 2, 0));
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 3, 1));
  // PLOTPOS has no clearing function and goes straight to its process. The run in mode 1 adds a
  // PROCESS without a CLEAR, and after the refused clearing of slot 2 no PROCESS follows.
  EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"PLOTPOS PROCESS 1", "MOMENT CLEAR 1 p.bin m1.bin m2.bin",
                                                   "MOMENT PROCESS 1", "MOMENT CLEAR 1 p.bin m1.bin m2.bin",
                                                   "MOMENT PROCESS 1", "MOMENT PROCESS 1",
                                                   "MOMENT CLEAR 2 p.bin m1.bin m2.bin"}));
}

TEST_F(JobDispatchTest, EveryJobIsReadAndTheLastFailureNamedOnce) {
  const std::string path = jobs_template(
      "CountJobs=5", {{"A", "MOMENT"}, {"FAIL", "MOMENT"}, {"C", "PLOTPOS"}, {"D", "IMPORT"}, {"FAIL", "CMD"}});
  EXPECT_FALSE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  int32_t reads = 0;
  for (const std::string& c : g_rec.calls) reads += c.find(" READ ") != std::string::npos ? 1 : 0;
  // The failure of job 2 does not end the loop: all five jobs are read, and the one message names
  // job 5, the last to fail.
  EXPECT_EQ(reads, 5);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Job   5 konnte nicht eingelesen werden!"}));
}

TEST_F(JobDispatchTest, JobNumbersWithoutARecordDoNothing) {
  const std::string path = jobs_template("CountJobs=2", {{"A", "MOMENT"}, {"B", "CMD"}});
  ASSERT_TRUE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  g_rec.calls.clear();
  // The list holds jobs 1 and 2, so these numbers lie just outside both ends and below zero.
  // Processing reports false, while terminating returns without calling a module.
  for (int32_t job : {0, 3, -1}) {
    EXPECT_FALSE(TASK_JOB_PROCESS(0, job, 1));
    TASK_JOB_TERMINATE(job);
  }
  EXPECT_TRUE(g_rec.calls.empty());
  EXPECT_EQ(TASK_JOB_CREATE("import"), 0);
  EXPECT_FALSE(TASK_JOB_READPARA(" MOMENT", 1, kTemplateUnit, path, "A"));
}

TEST_F(JobDispatchTest, ACountNoFileCanMeetIsRefusedBeforeTheListIsSized) {
  // The number still fits into 32 bits (at most 2147483647), so it is read without a format error
  // and the refusal comes from the size of the count itself.
  const std::string path = jobs_template("CountJobs=2000000000", {{"A", "MOMENT"}});
  EXPECT_FALSE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  EXPECT_EQ(errors(), (std::vector<std::string>{"TASKSRV {Job} konnte nicht allokiert werden {Ini}!",
                                                "Jobs {Template} konnten nicht allokiert werden!"}));
  EXPECT_TRUE(g_rec.calls.empty());
  EXPECT_EQ(tasksrv_state().M_ICOUNTJOBS, 0);
}

TEST_F(JobDispatchTest, ATemplateThatCannotBeReadNamesItsSection) {
  FILE_CLOSE(kTemplateUnit);
  EXPECT_FALSE(TASK_JOB_ALLOCATE(kTemplateUnit, dir_.file("job.tpl")));
  EXPECT_EQ(errors(), (std::vector<std::string>{"JOBS:Attribut \"CountJobs kann nicht gelesen werden!"}));
}

TEST_F(JobDispatchTest, AJobTypeNotBuiltFailsTheAllocationByName) {
  // Number 28 is CLASSMATRIX, the only row left without functions.
  stand_in_rows({28});
  const std::string path = jobs_template("CountJobs=2", {{"A", "MOMENT"}, {"B", "CLASSMATRIX"}});
  EXPECT_FALSE(TASK_JOB_ALLOCATE(kTemplateUnit, path));
  EXPECT_EQ(errors(),
            (std::vector<std::string>{"Job type \"CLASSMATRIX\" is not available in this build {TASK_JOB_ALLOCATE}!",
                                      "JOB_ALLOCATE Fehler!"}));
  // Its line was read; the other job type's INI still ran, and nothing was
  // created.
  EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"MOMENT INI 1"}));
  EXPECT_EQ(TASK_JOBLIST_GET(2)->JobType.view(), "CLASSMATRIX");
  EXPECT_EQ(TASK_JOB_CREATE("CLASSMATRIX"), 0);
  // The job's record stays in the list after the failed allocation, so processing and terminating
  // must cope with a job whose row has no functions to call.
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 2, 1));
  TASK_JOB_TERMINATE(2);
}

}  // namespace
}  // namespace qx::test
