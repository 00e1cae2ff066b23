#include "postproc/post_driver.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/registry.h"
#include "app/run_driver.h"
#include "core/result_codes.h"
#include "post_test_support.h"
#include "postproc/post_extreme.h"
#include "postproc/post_wel2wmx.h"

namespace qx::test {
namespace {

namespace fs = std::filesystem;

const std::vector<double> kValues = {12.5, 15.25, 9.75, 20.0, 13.5, 11.0, 17.75, 14.25, 10.5, 16.0};

class PostDriver : public PostTest {
 protected:
  void SetUp() override {
    PostTest::SetUp();
    dir_.write("R.WEL", wel_text({"A001_1AB", "A002_1AB"}, {kValues, kValues}));
  }

  // A post-processing file with the step list and every step's settings:
  // statistics into D.txt and S.csv, `count` conversions of A001_1AB.
  std::string pop(const std::string& mode, int count = 1) {
    std::vector<std::string> l = {"[SETTINGS]", mode, "[STAT_EXTREM]", "Inputfile=" + dir_.file("R.WEL"),
                                  "OutputfileDetail=" + dir_.file("D.txt"), "OutputfileSum=" + dir_.file("S.csv"),
                                  "[ZRE_CONVERT]", "Inputfile=" + dir_.file("R.WEL"),
                                  "Count=" + std::to_string(count)};
    for (int k = 1; k <= count; ++k) {
      l.push_back("[ZRE_CONVERT" + std::to_string(k) + "]");
      l.push_back("Quelix_Kng=A001_1AB");
      l.push_back("Quelix_Descript=x");
      l.push_back("Outputfile=" + dir_.file("O" + std::to_string(k) + ".txt"));
      l.push_back("ExportType=1");
    }
    return dir_.write("S.pop", crlf(l));
  }

  // Stand-ins of the report server and the task server that record their
  // calls and return `result`.
  void install_servers(int32_t result) {
    post_step_ops().REPORT_SERVER = [this, result](int32_t unit, std::string_view file) {
      servers_.push_back("report:" + std::to_string(unit) + ":" + std::string(file));
      return result;
    };
    post_step_ops().TASK_RUN = [this, result](int32_t unit, std::string_view) {
      servers_.push_back("task:" + std::to_string(unit));
      return result;
    };
  }

  std::vector<std::string> servers_;
};

// The step list of one call: the statistics, then the report server, whose
// result the call returns; items with blanks and runs of separators alike.
TEST_F(PostDriver, StepListOfOneCall) {
  for (const char* mode : {"Mode=1|4", "Mode=1 | 4", "Mode=1||4", "Mode= 1|4|"}) {
    fresh();
    servers_.clear();
    install_servers(7);
    fs::remove(dir_.file("D.txt"));
    const std::string file = pop(mode);
    int32_t run_state = 0;
    EXPECT_EQ(POST_RUN(48, file, 1, run_state), 7) << mode;
    EXPECT_TRUE(fs::exists(dir_.file("D.txt"))) << mode;
    EXPECT_EQ(servers_, std::vector<std::string>{"report:48:" + file}) << mode;
    EXPECT_FALSE(post_conversion_pending()) << mode;
    EXPECT_FALSE(unit_is_connected(48));
  }
  // The task server is step 5.
  fresh();
  servers_.clear();
  install_servers(3);
  int32_t run_state = 0;
  EXPECT_EQ(POST_RUN(48, pop("Mode=5"), 1, run_state), 3);
  EXPECT_EQ(servers_, std::vector<std::string>{"task:48"});
}

TEST_F(PostDriver, StepNumbersOutsideTheList) {
  const struct {
    const char* mode;
    int32_t result;
    bool statistics;
  } cases[] = {
      {"Mode=7", POST_RC_BAD_STEP, false},
      {"Mode=1|9", POST_RC_BAD_STEP, true},
      // The return-period table is no step of the list.
      {"Mode=3", POST_RC_BAD_STEP, false},
      // Items that read as no number run nothing.
      {"Mode=x|1", POST_RC_BAD_STEP, false},
      {"Mode=12", POST_RC_BAD_STEP, false},
      // No list: nothing runs, and the call succeeds.
      {"", 1, false},
      {"Mode=", 1, false},
  };
  for (const auto& c : cases) {
    fresh();
    servers_.clear();
    install_servers(1);
    fs::remove(dir_.file("D.txt"));
    int32_t run_state = 0;
    EXPECT_EQ(POST_RUN(48, pop(c.mode), 1, run_state), c.result) << c.mode;
    EXPECT_EQ(fs::exists(dir_.file("D.txt")), c.statistics) << c.mode;
    EXPECT_TRUE(servers_.empty()) << c.mode;
  }
  // Without the file: -101, and no file is made.
  fresh();
  int32_t run_state = 0;
  EXPECT_EQ(POST_RUN(48, dir_.file("none.pop"), 1, run_state), FILE_RC_CANNOT_OPEN);
  EXPECT_FALSE(fs::exists(dir_.file("none.pop")));
  // A [ZRE_CONVERT] without Count: -125 before the step.
  dir_.write("C.pop", crlf({"[SETTINGS]", "Mode=2", "[ZRE_CONVERT]", "Inputfile=R.WEL"}));
  EXPECT_EQ(POST_RUN(48, dir_.file("C.pop"), 1, run_state), FILE_RC_LOOKUP_FAILED);
}

// The calls of the run driver with a rising counter.
TEST_F(PostDriver, ContinuationCalls) {
  const struct {
    const char* mode;
    int count;
    std::vector<int32_t> results;    // per call
    std::vector<int32_t> states;     // the run state after each call
    size_t servers;                  // calls of the report server
    size_t converted;                // calls of the export writer
  } cases[] = {
      {"Mode=2", 3, {1, 2, 3}, {0, 0, 1}, 0, 3},
      // The report server runs on both calls.
      {"Mode=2|4", 2, {1, 1}, {0, 1}, 2, 2},
      // The second call meets step 4 with the status 0 and ends with it:
      // element 2 is not converted.
      {"Mode=4|2", 2, {1, 0}, {0, 0}, 1, 1},
  };
  for (const auto& c : cases) {
    fresh();
    servers_.clear();
    install_servers(1);
    install_writer();
    const std::string file = pop(c.mode, c.count);
    int32_t run_state = 0;
    for (size_t k = 0; k < c.results.size(); ++k) {
      EXPECT_EQ(POST_RUN(48, file, static_cast<int32_t>(k) + 1, run_state), c.results[k]) << c.mode << " " << k;
      EXPECT_EQ(run_state, c.states[k]) << c.mode << " " << k;
    }
    EXPECT_EQ(servers_.size(), c.servers) << c.mode;
    EXPECT_EQ(calls_.size(), c.converted) << c.mode;
  }
}

// Through the run driver: a failed run leaves the run state at 0, and a list
// without conversion gets one call; the .pop of another letter case is found.
TEST_F(PostDriver, RunDriverMakesOneCallWithoutConversion) {
  pop("Mode=1|4");
  fs::rename(dir_.file("S.pop"), dir_.file("S.POP"));
  register_modules();
  install_servers(1);
  int32_t run_state = 0;
  EXPECT_EQ(SIM_POSTPROCESS(48, dir_.path().string() + "/", "S", -1, run_state), 1);
  EXPECT_EQ(run_state, 0);
  EXPECT_EQ(servers_.size(), 1u);
  EXPECT_EQ(console().find("Start reading: "), console().rfind("Start reading: "));
  // Empty server slots fail their steps with 0.
  fresh();
  register_modules();
  post_step_ops().REPORT_SERVER = nullptr;
  post_step_ops().TASK_RUN = nullptr;
  EXPECT_EQ(SIM_POSTPROCESS(48, dir_.path().string() + "/", "S", -1, run_state), 0);
  EXPECT_NE(console().find("The report server is not available in this program."), std::string::npos);
  dir_.write("S.POP", crlf({"[SETTINGS]", "Mode=5"}));
  EXPECT_EQ(SIM_POSTPROCESS(48, dir_.path().string() + "/", "S", -1, run_state), 0);
  EXPECT_NE(console().find("The task server is not available in this program."), std::string::npos);
}

TEST_F(PostDriver, WorkArraysAndVersion) {
  EXPECT_TRUE(post_alloc_work(10, 20));
  EXPECT_TRUE(post_state().work_allocated);
  EXPECT_EQ(post_state().POST_R4VAL_ALLOC.size(), 20u);
  POST_FREE_WORK();
  POST_FREE_WORK();
  EXPECT_FALSE(post_state().work_allocated);
  EXPECT_TRUE(post_state().POST_R8DATE_ALLOC.empty());
  float number = 0.0f;
  EXPECT_EQ(POST_VERSION(&number).view(), "2.0");
  EXPECT_EQ(number, 2.0f);
}

// The return-period table: search lines, the result file's first line as a
// maxima file's, the table header, then the detail file's head and blocks.
TEST_F(PostDriver, ReturnPeriodTable) {
  post_state().Inputfile = dir_.file("R.WEL");
  EXPECT_EQ(POST_CALC_WEL2WMX(), FILE_RC_CANNOT_OPEN);
  EXPECT_NE(console().find("Error - Last element:"), std::string::npos);
  post_set_wel2wmx_output(dir_.file("T.WMX"));
  EXPECT_EQ(POST_CALC_WEL2WMX(), 2);
  const std::vector<std::string> t = lines("T.WMX");
  ASSERT_GT(t.size(), 10u);
  EXPECT_EQ(t[0], " A001_1AB       ");
  EXPECT_EQ(t[1], " A002_1AB       ");
  EXPECT_EQ(t[2], std::string(16, ' '));
  EXPECT_EQ(t[3], " *WMX;14.12.2026 20:30:15");
  EXPECT_EQ(t[4], ";      Datum_Zeit;       A001_1AB;       A002_1AB");
  EXPECT_EQ(t[5], " [SETTINGS]");
  // The detail file of the statistics has the same head and blocks.
  dir_.write("P.pop", crlf({"[STAT_EXTREM]", "Inputfile=" + dir_.file("R.WEL"),
                            "OutputfileDetail=" + dir_.file("D.txt"), "OutputfileSum=" + dir_.file("S.csv")}));
  ASSERT_EQ(POST_READ_STAT_EXTREM(48, dir_.file("P.pop"), false), 1);
  ASSERT_EQ(POST_CALC_EXTREM(), 2);
  std::vector<std::string> d = lines("D.txt");
  d.insert(d.begin() + 3, t.begin() + 3, t.begin() + 5);
  EXPECT_EQ(t, d);
  for (const char* text : {"Start processing CALC_WEL2WMX ...", "Searching element: A002_1AB",
                           "Processing element: A002_1AB", "Finished CALC_EXTREM"})
    EXPECT_NE(console().find(text), std::string::npos) << text;
  EXPECT_FALSE(unit_is_connected(162));
  EXPECT_FALSE(unit_is_connected(163));
}

}  // namespace
}  // namespace qx::test
