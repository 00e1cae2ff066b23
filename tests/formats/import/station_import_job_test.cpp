// The IMPORT job on the station formats: the KLI column and the SET
// exchange number taken from Exchange, and a NIE import that keeps to no
// period itself clipped by the post-treatment.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "formats/import/import_job.h"
#include "import_support.h"
#include "postproc/task_server/job_dispatch.h"
#include "postproc/task_server/job_list.h"
#include "postproc/task_server/task_server_state.h"
#include "postproc/task_server/task_variables.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

class StationImportJobTest : public test::ImportTest {
 protected:
  void SetUp() override {
    test::ImportTest::SetUp();
    register_modules();
  }
  void TearDown() override {
    for (int32_t j = 1; j <= tasksrv_state().M_ICOUNTJOBS; ++j) TASK_JOB_TERMINATE(j);
    TASK_JOBLIST_TERMINATE();
    test::ImportTest::TearDown();
  }
  // The template's variables (1 the input, 2 the output) and one job per
  // section, each with Input=%1 and Output=%2 before its own lines.
  bool allocate(const std::vector<std::string>& sections, const std::vector<std::string>& bodies) {
    std::string t = "[VARIABLES]\r\nCountVariables=2\r\n1;INPUT;FILE;in\r\n2;OUTPUT;FILE;out\r\n\r\n[JOBS]\r\nCountJobs=" +
                    std::to_string(sections.size()) + "\r\n";
    for (size_t i = 0; i < sections.size(); ++i) t += std::to_string(i + 1) + ";1;0;" + sections[i] + ";IMPORT;job\r\n";
    for (size_t i = 0; i < sections.size(); ++i)
      t += "\r\n[" + sections[i] + "]\r\nInput=%1\r\nOutput=%2\r\n" + bodies[i];
    const std::string tpl = dir_.write("station.tpl", t);
    if (FILE_OPEN_TEXT(12, tpl, 1) != 1) return false;
    if (!TVARIA_INI(2)) return false;
    for (int i = 1; i <= 2; ++i) TVARIA_CREATE();
    if (!TVARIA_READ(1, 12, tpl, "VARIABLES", "CountVariables")) return false;
    tasksrv_state().M_CTEMPLATE = "JOBS";
    return TASK_JOB_ALLOCATE(12, tpl);
  }
  bool run(int32_t job, const std::string& source, const std::string& output) {
    TVARIA_LET_STRING(1, source);
    TVARIA_LET_STRING(2, output);
    return TASK_JOB_PROCESS(0, job, 1);
  }
};

TEST_F(StationImportJobTest, KliColumnComesFromExchange) {
  ASSERT_TRUE(allocate({"KLI2", "KLIBLANK", "KLIWORD"},
                       {"InputFormat=KLI\r\nExchange= 2 \r\n", "InputFormat=KLI\r\n", "InputFormat=KLI\r\nExchange=2a\r\n"}))
      << log();
  std::string line1 = "Nordheim";
  line1.resize(50, ' ');
  const std::string src = dir_.write("in.kli", line1 + "Kli\r\n 01 01 2001 TEMP01 FEUC02\r\n"
                                                      " 01 01 2001    1.5   80.0\r\n 02 01 2001    2.5   75.5\r\n");
  const std::string out = dir_.file("kli.bin");
  ASSERT_TRUE(run(1, src, out)) << log();
  const auto r = import_records(out);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1));
  EXPECT_EQ(r[0].value, 80.0f);
  EXPECT_EQ(r[1].value, 75.5f);
  for (int32_t job : {2, 3}) {
    EXPECT_FALSE(run(job, src, dir_.file("bad.bin")));
    EXPECT_FALSE(std::filesystem::exists(dir_.file("bad.bin")));
  }
  const std::string entry = ";ERROR;Attribut \"Exchange\" gibt keine KLI-Spalte an {TIMPORT_PROCESS_IMPORT}!";
  const std::string text = log();
  const size_t first = text.find(entry);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_NE(text.find(entry, first + 1), std::string::npos);
  EXPECT_TRUE(logged("mit Fehlernummer:       -305"));
}

TEST_F(StationImportJobTest, SetExchangeNumberComesFromExchange) {
  ASSERT_TRUE(allocate({"SET", "SETBLANK"}, {"InputFormat=SET\r\nExchange=1234 567890\r\n", "InputFormat=SET\r\n"}))
      << log();
  std::string text;
  for (const std::string number : {"9999000001", "1234567890"}) {
    std::string head = number;
    head.resize(32, ' ');
    text += head + "20010315\r\n";
    for (int line = 0; line < 3; ++line) {
      for (int k = 0; k < 8; ++k) text += number[0] == '9' ? "     9000" : "     " + std::to_string(1000 + 8 * line + k);
      text += "\r\n";
    }
  }
  const std::string src = dir_.write("in.set", text);
  const std::string out = dir_.file("set.bin");
  ASSERT_TRUE(run(1, src, out)) << log();
  const auto r = import_records(out);
  ASSERT_EQ(r.size(), 24u);
  for (int h = 0; h < 24; ++h) {
    EXPECT_EQ(r[static_cast<size_t>(h)].date, at(2001, 3, 15, h));
    EXPECT_FLOAT_EQ(r[static_cast<size_t>(h)].value, 1.0f + 0.001f * static_cast<float>(h));  // F9.3
  }
  EXPECT_FALSE(run(2, src, dir_.file("bad.bin")));
  EXPECT_TRUE(logged(";ERROR;Austauschnummer fehlt [ABBRUCH]!")) << log();
  EXPECT_TRUE(logged("mit Fehlernummer:       -121"));
}

TEST_F(StationImportJobTest, NieWithAPeriodIsClipped) {
  ASSERT_TRUE(allocate({"NIE"}, {"InputFormat=NIE\r\nStartDate=02.01.2001 00:00\r\nFactor=1\r\n"}))
      << log();
  std::string line1 = "Nordheim";
  line1.resize(50, ' ');
  std::string text = line1 + "Nie\r\n 01 01 2001 RR\r\n";
  for (int d = 1; d <= 4; ++d) text += " 0" + std::to_string(d) + " 01 2001      " + std::to_string(d) + "\r\n";
  const std::string out = dir_.file("nie.bin");
  ASSERT_TRUE(run(1, dir_.write("in.nie", text), out)) << log();
  const auto r = import_records(out);
  // The reader writes all four days; the post-treatment keeps those from
  // the start on.
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2001, 1, 2));
  EXPECT_EQ(r[0].value, 2.0f);
  EXPECT_EQ(r[2].date, at(2001, 1, 4));
  EXPECT_EQ(r[2].value, 4.0f);
}

}  // namespace
}  // namespace qx
