// The files a job writes anew, removed before its process: the ones its
// output rows name at this input, and none that it reads or appends to.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/output_files.h"
#include "postproc/task_server/job_container.h"
#include "postproc/task_server/job_kit.h"
#include "postproc/task_server/task_variables.h"
#include "task_fixture.h"

namespace qx::test {
namespace {

struct Writer {
  FixedText<200> input;
  int32_t input_var = 0;
  FixedText<200> output;
  int32_t output_var = 0;
  FixedText<200> report;
  int32_t report_var = 0;
  bool append = false;
};

constexpr JobAttribute<Writer> kWriterRows[] = {
    {.key = "Input",
     .kind = AttrKind::STRING,
     .target = {.text = [](Writer& j) { return TextOut(j.input); }, .variable = &Writer::input_var}},
    {.key = "Output",
     .kind = AttrKind::STRING,
     .target = {.text = [](Writer& j) { return TextOut(j.output); }, .variable = &Writer::output_var},
     .output = true},
    {.key = "Report",
     .kind = AttrKind::STRING,
     .target = {.text = [](Writer& j) { return TextOut(j.report); }, .variable = &Writer::report_var},
     .output = true},
};
constexpr JobAttribute<Writer> kReaderRows[] = {kWriterRows[0]};

constexpr JobContainerTexts kWriterTexts = {"WRITER", "WRITER nicht allokiert!", "WRITER voll!", "WRITER fehlt!"};
JobContainer<Writer>& writers() {
  static JobContainer<Writer> jobs(kWriterTexts);
  return jobs;
}
bool no_process(int32_t, const JobCall&) { return true; }
void no_terminate() {}

// A job that appends to its Output file when its append flag is set.
constexpr JobKit<Writer> kWriterKit = {
    .jobs = writers,
    .terminate = no_terminate,
    .attributes = kWriterRows,
    .process = no_process,
    .keeps_output = [](Writer& j, std::string_view key, std::string_view) { return j.append && key == "Output"; },
};
constexpr JobKit<Writer> kReaderKit = {
    .jobs = writers, .terminate = no_terminate, .attributes = kReaderRows, .process = no_process};

class JobOutputsTest : public TaskServerTest {
 protected:
  void SetUp() override {
    TaskServerTest::SetUp();
    ASSERT_TRUE(TVARIA_INI(3));
    for (int i = 0; i < 3; ++i) ASSERT_GT(TVARIA_CREATE(), 0);
    ASSERT_TRUE(writers().INI(1));
    ASSERT_EQ(writers().CREATE(), 1);
    for (const char* f : {"in.bin", "out1.bin", "out2.bin", "literal.bin", "report.txt"}) dir_.write(f, "earlier run");
  }
  Writer& job() { return *writers().find(1); }
  bool exists(const std::string& name) const { return std::filesystem::exists(dir_.file(name)); }
  // The files of the folder that remain, of those written in SetUp.
  std::vector<std::string> left() const {
    std::vector<std::string> out;
    for (const char* f : {"in.bin", "out1.bin", "out2.bin", "literal.bin", "report.txt"})
      if (exists(f)) out.push_back(f);
    return out;
  }
  void clear() { ASSERT_TRUE(clear_with({})); }
  // The clearing told what the other jobs of the task read.
  bool clear_with(const std::vector<std::string>& inputs) {
    const JobTypeOps ops = JobLife<Writer, kWriterKit>::ops();
    EXPECT_NE(ops.CLEAR_OUTPUTS, nullptr);
    return ops.CLEAR_OUTPUTS != nullptr && ops.CLEAR_OUTPUTS(1, inputs);
  }
};

TEST_F(JobOutputsTest, AVariableNamesTheFileOfThisInputAndTheRowsTextOtherwise) {
  Writer& j = job();
  j.output.assign(dir_.file("literal.bin"));  // what the row read; the variable stands for it
  j.output_var = 2;
  j.report.assign(dir_.file("report.txt"));
  TVARIA_LET_STRING(2, dir_.file("out1.bin"));
  clear();
  EXPECT_EQ(left(), (std::vector<std::string>{"in.bin", "out2.bin", "literal.bin"}));
  // The next input element: the variable's new value.
  TVARIA_LET_STRING(2, dir_.file("out2.bin"));
  clear();
  EXPECT_EQ(left(), (std::vector<std::string>{"in.bin", "literal.bin"}));
  // A blank variable and files that are not there: nothing to remove, no entry.
  TVARIA_LET_STRING(2, "");
  clear();
  EXPECT_EQ(left(), (std::vector<std::string>{"in.bin", "literal.bin"}));
  EXPECT_TRUE(entries().empty());
}

TEST_F(JobOutputsTest, AFileTheJobReadsOrAppendsToStays) {
  Writer& j = job();
  j.input_var = 1;
  j.output_var = 2;
  j.report_var = 3;
  struct Case {
    std::string input, output, report;
    bool append;
    std::vector<std::string> left;
  };
  const std::string d = dir_.path().string();
  const std::vector<Case> cases = {
      // The output is the input (the same text, or the same file under another name).
      {d + "/in.bin", d + "/in.bin", d + "/report.txt", false, {"in.bin", "out1.bin", "out2.bin", "literal.bin"}},
      {d + "/in.bin", d + "/./in.bin", "", false, {"in.bin", "out1.bin", "out2.bin", "literal.bin", "report.txt"}},
      // The job appends to its Output: only its Report goes.
      {d + "/in.bin", d + "/out1.bin", d + "/report.txt", true, {"in.bin", "out1.bin", "out2.bin", "literal.bin"}},
      {d + "/in.bin", d + "/out1.bin", d + "/report.txt", false, {"in.bin", "out2.bin", "literal.bin"}},
  };
  for (const Case& c : cases) {
    for (const char* f : {"in.bin", "out1.bin", "out2.bin", "literal.bin", "report.txt"}) dir_.write(f, "earlier run");
    TVARIA_LET_STRING(1, c.input);
    TVARIA_LET_STRING(2, c.output);
    TVARIA_LET_STRING(3, c.report);
    j.append = c.append;
    clear();
    EXPECT_EQ(left(), c.left) << c.output << " append " << c.append;
  }
  EXPECT_TRUE(entries().empty());
}

// Another job's input keeps the file in any spelling; another spelling of a
// file is never removed; an output that names the run's own input or a
// special file fails the job with an ERROR naming the attribute and the
// file, also when the job would append to it.
TEST_F(JobOutputsTest, OtherJobsInputsStayAndForbiddenOutputsAreRefused) {
  Writer& j = job();
  j.output_var = 2;
  j.report_var = 3;
  const std::string d = dir_.path().string();
  TVARIA_LET_STRING(2, d + "/out1.bin");
  TVARIA_LET_STRING(3, d + "/REPORT.TXT");
  ASSERT_TRUE(clear_with({d + "/OUT1.BIN"}));
  EXPECT_EQ(left(), (std::vector<std::string>{"in.bin", "out1.bin", "out2.bin", "literal.bin", "report.txt"}));

  run_input_add(d + "/in.bin");
  dir_.write("task.tsk", "[SETTINGS]");
  ASSERT_EQ(::mkfifo(dir_.file("pipe").c_str(), 0600), 0);
  struct Case {
    std::string output;
    bool append;
    std::string error;
  };
  const std::vector<Case> cases = {
      {d + "/IN.bin", false, "Attribute Output names \"" + d + "/IN.bin\", a file the run reads as its input: the job does not write it!"},
      {d + "/in.bin", true, "Attribute Output names \"" + d + "/in.bin\", a file the run reads as its input: the job does not write it!"},
      {d + "/pipe", false, "Attribute Output names \"" + d + "/pipe\", a special file (pipe, device): the job does not write it!"},
  };
  for (const Case& c : cases) {
    TVARIA_LET_STRING(2, c.output);
    TVARIA_LET_STRING(3, d + "/report.txt");
    j.append = c.append;
    EXPECT_FALSE(clear_with({}));
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
  }
  run_inputs_reset();
  EXPECT_TRUE(std::filesystem::is_fifo(dir_.file("pipe")));
  EXPECT_EQ(left(), (std::vector<std::string>{"in.bin", "out1.bin", "out2.bin", "literal.bin", "report.txt"}));
}

TEST_F(JobOutputsTest, AJobTypeWithoutOutputRowsHasNoClearing) {
  EXPECT_EQ((JobLife<Writer, kReaderKit>::ops().CLEAR_OUTPUTS), nullptr);
}

}  // namespace
}  // namespace qx::test
