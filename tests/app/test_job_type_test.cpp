// What a job-type author writes, shown by a job type defined in this file
// alone: "SCALE" reads one number from the file that its input names and
// writes it, times a factor plus an offset, to the file "<input>.out". It
// takes over the row of the command job type (whose call form, plain, suits
// it), declares its three attributes in a table (its input, given by a task
// variable as "%1"; an optional factor with a default and limits; a mandatory
// integer offset) and runs a template's job list through the allocation, the
// process for three bound inputs and the terminate.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "postproc/task_server/job_attributes.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/job_types.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"
#include "postproc/post_driver.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// --- The job type's module: its job record, attribute table and state -------

// The job record with its start values.
struct ScaleJob {
  Text512 input;             // the file holding the number
  int32_t input_var = 0;     // the task variable that gives it
  float factor = 1.0f;       // [-]
  int32_t factor_var = 0;
  int32_t offset = 0;
  int32_t offset_var = 0;
};

constexpr JobAttribute<ScaleJob> kScaleAttributes[] = {
    {.key = "Input",
     .kind = AttrKind::STRING,
     .target = {.text = [](ScaleJob& j) { return TextOut(j.input); }, .variable = &ScaleJob::input_var},
     .mandatory = true,
     .info_mark = "%",
     .info_type = "FILE",
     .info_description = "file with the number",
     .info_group = "Ein-/Ausgabe"},
    {.key = "Factor",
     .kind = AttrKind::SNGL,
     .target = {.sngl = &ScaleJob::factor, .variable = &ScaleJob::factor_var},
     .default_text = "1.0",
     .limits = {.low = 0.0, .high = 100.0, .message = "SCALE: Factor muss zwischen 0 und 100 liegen!"},
     .info_type = "SNGL",
     .info_default = "1.0",
     .info_group = "Berechnung"},
    {.key = "Offset",
     .kind = AttrKind::INT,
     .target = {.int4 = &ScaleJob::offset, .variable = &ScaleJob::offset_var},
     .mandatory = true,
     .info_type = "INT",
     .info_group = "Berechnung"},
};
static_assert(job_attributes_valid<ScaleJob>(kScaleAttributes));

constexpr JobContainerTexts kScaleTexts = {"SCALE", "SCALE {Container} konnte nicht allokiert werden {Ini}!",
                                           "alle SCALE-Objekte bereits besetzt {Create}!",
                                           "falsches SCALE-Objekt {Process}!"};

constexpr int32_t kScaleUnit = 170;

// The module's state: its container and work unit, and what the test looks at.
struct ScaleModule {
  JobContainer<ScaleJob> jobs{kScaleTexts};
  std::vector<int32_t> ini_counts;
  int32_t terminates = 0;
};
ScaleModule g_scale;

bool TSCALE_INI(int32_t n) {
  g_scale.ini_counts.push_back(n);
  return g_scale.jobs.INI(n);
}
int32_t TSCALE_CREATE() { return g_scale.jobs.CREATE(); }
bool TSCALE_READ(int32_t slot, std::string_view section, int32_t unit, std::string_view file) {
  ScaleJob* job = g_scale.jobs.GET(slot);
  return job != nullptr && read_job_attributes<ScaleJob>(kScaleAttributes, *job, unit, section, file);
}
// The named steps: find the record, take the values, read the input, compute,
// write; the work unit is closed on every way out.
bool TSCALE_PROCESS(int32_t slot, const JobCall&) {
  const ScaleJob* job = g_scale.jobs.GET(slot);
  if (job == nullptr) return false;
  const Text512 input = attr_string(job->input.view(), job->input_var);
  const float factor = attr_sngl(job->factor, job->factor_var);
  const int32_t offset = attr_int(job->offset, job->offset_var);
  if (!attr_within_limits(kScaleAttributes[1], factor)) return false;
  if (FILE_OPEN_TEXT(kScaleUnit, input.view(), 1) != 1) return false;
  std::string line;
  float x = 0.0f;
  const bool read = unit_read_line(kScaleUnit, line) && read_F(line, 0, x) == EDIT_OK;
  FILE_CLOSE(kScaleUnit);
  if (!read) return false;
  std::string out;
  put_F(out, x * factor + static_cast<float>(offset), 10, 2);
  if (FILE_OPEN_TEXT(kScaleUnit, std::string(input.view()) + ".out", 3) != 1) return false;
  unit_write_line(kScaleUnit, out);
  FILE_CLOSE(kScaleUnit);
  return true;
}
void TSCALE_TERMINATE() {
  ++g_scale.terminates;
  FILE_CLOSE(kScaleUnit);
}

// The registration line of the module.
void register_scale_jobs(JobTypeTable& table) {
  table.at("CMD") = {TSCALE_INI, TSCALE_CREATE, TSCALE_READ, TSCALE_PROCESS, TSCALE_TERMINATE, nullptr};
}

// --- The task -------------------------------------------------------------------

class TestJobTypeTest : public test::FreshJobTest {
 protected:
  void SetUp() override {
    test::FreshJobTest::SetUp();
    g_scale = ScaleModule{};
    register_modules();
    register_scale_jobs(job_type_table());
    LOG_INIT();
    int32_t unit = 9;
    ASSERT_TRUE(LOG_OPEN(unit, dir_.file("tasksrv.scale.log"), "TASK-SERVER 2.1.2"));
  }
  void TearDown() override {
    g_scale = ScaleModule{};
    test::FreshJobTest::TearDown();
  }
  std::string log() {
    unit_flush(LOG_UNIT());
    return test::TempDir::read(dir_.file("tasksrv.scale.log"));
  }
  test::TempDir dir_;
};

TEST_F(TestJobTypeTest, ATemplateRunsThroughTheJobTypesOwnRow) {
  for (int i = 1; i <= 3; ++i) dir_.write("in" + std::to_string(i) + ".txt", std::to_string(i * 10) + ".0\r\n");
  const std::string tpl = dir_.write(
      "scale.tpl",
      "[VARIABLES]\r\nCountVariables=1\r\n1;INPUT;FILE;the input\r\n\r\n"
      "[JOBS]\r\nCountJobs=2\r\n1;1;0;SCALE_A;CMD;doubled\r\n2;1;0;SCALE_B;CMD;plain\r\n\r\n"
      "[SCALE_A]\r\nInput=%1\r\nFactor=2.5\r\nOffset=3\r\n\r\n"
      "[SCALE_B]\r\nInput=%1\r\nOffset=-1\r\n");
  ASSERT_EQ(FILE_OPEN_TEXT(12, tpl, 1), 1);
  // The task's variables, then its job list.
  ASSERT_TRUE(TVARIA_INI(1));
  ASSERT_EQ(TVARIA_CREATE(), 1);
  ASSERT_TRUE(TVARIA_READ(1, 12, tpl, "VARIABLES", "CountVariables"));
  tasksrv_state().M_CTEMPLATE = "JOBS";
  ASSERT_TRUE(TASK_JOB_ALLOCATE(12, tpl));
  EXPECT_EQ(g_scale.ini_counts, std::vector<int32_t>{2});
  EXPECT_EQ(TASK_JOBLIST_GET(2)->TypeSlot, 2);

  // Per input element: the variable bound, then both jobs. Job 2 overwrites
  // job 1's output with its own.
  std::vector<std::string> first_outputs;
  for (int i = 1; i <= 3; ++i) {
    const std::string input = dir_.file("in" + std::to_string(i) + ".txt");
    TVARIA_LET_STRING(1, input);
    ASSERT_TRUE(TASK_JOB_PROCESS(0, 1, i));
    first_outputs.push_back(test::TempDir::read(input + ".out"));
    ASSERT_TRUE(TASK_JOB_PROCESS(0, 2, i));
  }
  // 10 * 2.5 + 3 = 28, 20 * 2.5 + 3 = 53, 30 * 2.5 + 3 = 78; then 10 - 1,
  // 20 - 1, 30 - 1 with the default factor 1.
  EXPECT_EQ(first_outputs, (std::vector<std::string>{"     28.00\n", "     53.00\n", "     78.00\n"}));
  EXPECT_EQ(test::TempDir::read(dir_.file("in3.txt.out")), "     29.00\n");

  for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
  TASK_JOBLIST_TERMINATE();
  EXPECT_EQ(g_scale.terminates, 2);
  EXPECT_EQ(log().find(";ERROR;"), std::string::npos) << log();
}

TEST_F(TestJobTypeTest, AFactorOutsideItsLimitsFailsTheJobsRead) {
  const std::string tpl = dir_.write("scale.tpl",
                                     "[JOBS]\r\nCountJobs=1\r\n1;1;0;SCALE_A;CMD;\r\n\r\n"
                                     "[SCALE_A]\r\nInput=in.txt\r\nFactor=200\r\nOffset=1\r\n");
  ASSERT_EQ(FILE_OPEN_TEXT(12, tpl, 1), 1);
  tasksrv_state().M_CTEMPLATE = "JOBS";
  EXPECT_FALSE(TASK_JOB_ALLOCATE(12, tpl));
  const std::string text = log();
  EXPECT_NE(text.find(";ERROR;SCALE: Factor muss zwischen 0 und 100 liegen!\n"), std::string::npos) << text;
  EXPECT_NE(text.find(";ERROR;Job   1 konnte nicht eingelesen werden!\n"), std::string::npos) << text;
}

TEST_F(TestJobTypeTest, TheJobTypeRunsInThePostProcessingStepOfTheTaskServer) {
  // The task server's log takes unit 9, which the fixture's log holds.
  LOG_CLOSE();
  const std::filesystem::path cwd = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  for (int i = 1; i <= 3; ++i) dir_.write("in" + std::to_string(i) + ".txt", std::to_string(i * 10) + ".0\r\n");
  dir_.write("scale.tsk",
             "[TASK]\r\nKey=SC\r\nTemplateFile=scale.tsk\r\nTemplate=JOBS\r\nVariablesFile=scale.tsk\r\n"
             "[INPUT]\r\nCount=3\r\nFirst=1\r\nLast=3\r\n[1]\r\nName=inputs\r\nin1.txt\r\nin2.txt\r\nin3.txt\r\n"
             "[SCALE_A]\r\nInput=%1\r\nFactor=2.5\r\nOffset=3\r\n"
             "[VARIABLES]\r\nCountVariables=1\r\n1;INPUT;FILE;the input\r\n"
             "[JOBS]\r\nCountJobs=1\r\n1;1;0;SCALE_A;CMD;scaled\r\n");
  const std::string pop = dir_.write("Demo.pop", "[SETTINGS]\r\nMode=5\r\n[TASKSRV]\r\nCountTask=1\r\nLogNoDateTime=1\r\n"
                                                 "-tskpath " + dir_.path().string() + "/ -tskname scale.tsk\r\n");
  int32_t run_state = 0;
  const int32_t result = POST_RUN(48, pop, 1, run_state);
  const std::string status = test::TempDir::read(dir_.file("tasksrv.status.log"));
  std::filesystem::current_path(cwd);
  // One task file run to its end; 10 * 2.5 + 3, 20 * 2.5 + 3, 30 * 2.5 + 3.
  EXPECT_EQ(result, 1);
  EXPECT_EQ(test::TempDir::read(dir_.file("in1.txt.out")), "     28.00\n");
  EXPECT_EQ(test::TempDir::read(dir_.file("in2.txt.out")), "     53.00\n");
  EXPECT_EQ(test::TempDir::read(dir_.file("in3.txt.out")), "     78.00\n");
  EXPECT_NE(status.find("Task\t1\n\tINPUT\tSUCCESS\t3\n\tINPUT\tERROR\t0\n"), std::string::npos) << status;
  EXPECT_EQ(g_scale.terminates, 1);
}

}  // namespace
}  // namespace qx
