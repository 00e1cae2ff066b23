// The CHK_GRADIENT job through the dispatchers: the band of allowed rises and
// falls, its replace modes, the previous values and the checks of PROCESS.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "postproc/task_server/task_messages.h"
#include "tasks/checks/checks_module.h"
#include "tasks/checks/checks_jobs.h"
#include "tasks/checks/minmax_job.h"
#include "tasks/checks/gradient_job.h"
#include "tasks/series/series_fixture.h"

namespace qx::test {
namespace {

class GradientJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2003, 2, 1, 0, 0, 0);

  bool allocate_gradient(const std::vector<std::string>& further) {
    std::vector<std::string> section = {"[G1]", "Input=%1", "Output=%2", "Key=Q1"};
    section.insert(section.end(), further.begin(), further.end());
    return allocate({{"G1", "CHK_GRADIENT"}}, section);
  }
  // The values at the hours after t0, checked; the INFO lines.
  std::vector<std::string> check(const std::vector<double>& at, const std::vector<float>& values,
                                 std::vector<float>& out, int32_t element = 1) {
    std::vector<double> d;
    for (double h : at) d.push_back(t0_ + h);
    const std::string in = write_series_at("in.bin", d, values);
    const std::string res = dir_.file("out.bin");
    entries();
    EXPECT_TRUE(process(1, in, res, element));
    out = read_series(res).values;
    return of_kind(lines(), "INFO");
  }
  static const std::vector<std::string>& band(const std::string& modes) {
    static std::vector<std::string> lines;
    lines = {"DeltaTime_min=60", "TimeCheck_min=60", "DeltaValueUp=2", "DeltaValueDown=2", "ReplaceMode=" + modes};
    return lines;
  }
};

TEST_F(GradientJobTest, MaxGradientMovesAValueOntoTheBandEdge) {
  ASSERT_TRUE(allocate_gradient(band("MAXGRADIENT")));
  std::vector<float> out;
  // 10 at 00:00 accepted; 15 at 00:30 lies above 10 + 2 * 0.5 = 11; the next
  // value, 12 at 01:00, is tested against 11 at 00:30: 11 + 1 = 12, on the
  // edge and kept.
  std::vector<std::string> info = check({-0.5, 0.0, 0.5, 1.0}, {10, 10, 15, 12}, out);
  EXPECT_EQ(out, (std::vector<float>{10, 10, 11, 12}));
  EXPECT_EQ(info, std::vector<std::string>{
                      "Gradient-Oben: Max. Steigung ueberschritten;  01.02.2003 00:30:00;  15.000;  11.000;  Q1"});
  // A little more than the allowed rise is replaced; a fall likewise.
  info = check({-0.5, 0.0, 0.5, 1.0}, {10, 10, 11, 12.01f}, out, 2);
  EXPECT_EQ(out, (std::vector<float>{10, 10, 11, 12}));
  info = check({-0.5, 0.0, 1.0}, {10, 10, 7}, out, 3);
  EXPECT_EQ(out, (std::vector<float>{10, 10, 8}));
  EXPECT_EQ(info, std::vector<std::string>{
                      "Gradient-Oben: Min. Steigung ueberschritten;  01.02.2003 01:00:00;  7.000;  8.000;  Q1"});
}

TEST_F(GradientJobTest, WithoutARecognisedWordNothingIsReplaced) {
  for (const char* modes : {"", "EXTRAPOLATION", "maxgradient| MAXGRADIENT", "A|B|C|MAXGRADIENT"}) {
    SCOPED_TRACE(modes);
    ASSERT_TRUE(allocate_gradient(band(modes)));
    std::vector<float> out;
    EXPECT_TRUE(check({0, 1, 2}, {10, 10, 30}, out).empty());
    EXPECT_EQ(out, (std::vector<float>{10, 10, 30}));
    terminate();
  }
}

TEST_F(GradientJobTest, TheModeWordsAreSplitAtBars) {
  std::array<Text512, TCHKSLOPE_MODE_COUNT> w;
  TCHKSLOPE_SPLIT_MODES("INTERPOLATION|", w);
  EXPECT_EQ(w[0].view(), "INTERPOLATION");
  EXPECT_TRUE(w[1].empty());
  TCHKSLOPE_SPLIT_MODES("a||c|d", w);
  EXPECT_EQ(w[0].view(), "a");
  EXPECT_TRUE(w[1].empty());
  EXPECT_EQ(w[2].view(), "c");
  TCHKSLOPE_SPLIT_MODES(" INTERPOLATION", w);
  EXPECT_EQ(w[0].view(), " INTERPOLATION");
}

TEST_F(GradientJobTest, ASpikeIsInterpolatedBetweenItsNeighbours) {
  ASSERT_TRUE(allocate_gradient({"DeltaTime_min=60", "TimeCheck_min=120", "DeltaValueUp=5", "DeltaValueDown=5",
                                 "ReplaceMode=INTERPOLATION"}));
  std::vector<float> out;
  // The slope before the spike is 2 per hour; 30 at 02:00 lies above
  // 12 + 5; carried on, the trend gives 14 at 02:00, and 16 at 03:00 lies
  // within 14 +- 5: the spike becomes 12 + (16 - 12) / 2 = 14.
  const std::vector<std::string> info = check({0, 1, 2, 3}, {10, 12, 30, 16}, out);
  EXPECT_EQ(out, (std::vector<float>{10, 12, 14, 16}));
  EXPECT_EQ(info, std::vector<std::string>{
                      "Gradient-Oben: Max. Steigung ueberschritten;  01.02.2003 02:00:00;  30.000;  14.000;  Q1"});
}

TEST_F(GradientJobTest, AFailedInterpolationHandsOnToMaxGradient) {
  ASSERT_TRUE(allocate_gradient(band("INTERPOLATION|MAXGRADIENT")));
  std::vector<float> out;
  // 20 at 02:00: the trend (0 per hour) stays 10, 30 at 03:00 is outside
  // and 60 minutes past the limit: time line, then 20 -> 12. 30 at 03:00:
  // slope 2, trend 14 at 03:00, no later value: "nicht moeglich", then 14.
  const std::vector<std::string> info = check({0, 1, 2, 3}, {10, 10, 20, 30}, out);
  EXPECT_EQ(out, (std::vector<float>{10, 10, 12, 14}));
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0], "Zeitspanne bei Interpolation ueberschritten;01.02.2003 02:00:00;;;  Q1");
  EXPECT_EQ(info[1], "Gradient-Oben: Max. Steigung ueberschritten;  01.02.2003 02:00:00;  20.000;  12.000;  Q1");
  EXPECT_EQ(info[2], "Interpolation nicht moeglich bei Datum; 01.02.2003 03:00:00;;;  Q1;" + dir_.file("in.bin"));
  EXPECT_EQ(info[3].substr(0, 44), "Gradient-Oben: Max. Steigung ueberschritten;");
}

TEST_F(GradientJobTest, TheSourceGivesThePreviousValues) {
  // The Source's record stands one minute before the series' first value,
  // the date the previous values are looked up at; the band allows 1 per
  // minute.
  const std::string one = write_series_at("one.bin", {DATE_JOIN(2003, 1, 31, 23, 59, 0)}, {10});
  ASSERT_TRUE(allocate_gradient({"DeltaTime_min=60", "TimeCheck_min=60", "DeltaValueUp=60", "DeltaValueDown=60",
                                 "ReplaceMode=INTERPOLATION|MAXGRADIENT", "Source=%3"}));
  // One record: no previous slope, INTERPOLATION passed over silently.
  TVARIA_LET_STRING(3, one);
  std::vector<float> out;
  std::vector<std::string> info = check({0}, {30}, out);
  EXPECT_EQ(out, std::vector<float>{11});
  ASSERT_EQ(info.size(), 1u);
  // The same Source serves the next element too.
  info = check({0}, {30}, out, 2);
  EXPECT_EQ(out, std::vector<float>{11});
  // A Source that ends before the series' first value is passed over: the
  // first two values go unchecked.
  TVARIA_LET_STRING(3, write_series_at("early.bin", {t0_ - 5.0, t0_ - 4.0}, {10, 10}));
  check({2, 3}, {30, 99}, out, 3);
  EXPECT_EQ(out, (std::vector<float>{30, 99}));
  EXPECT_TRUE(errors().empty());
}

TEST_F(GradientJobTest, TheChecksOfProcessComeBeforeTheRead) {
  const std::string in = write_series("in.bin", {1, 2, 3}, t0_, 1.0);
  ASSERT_TRUE(allocate_gradient({"TimeCheck_min=60", "DeltaValueUp=2", "DeltaValueDown=2", "LenOut=%3",
                                 "DecimalOut=%4"}));
  struct Case {
    int32_t len;
    int32_t dec;
    std::string error;
  };
  const std::vector<Case> cases = {
      {3, 3, task_msg({"G1", ":", "Attribut ", "LenOut", "muss groesser sein als Attribut", " ", "DecimalOut"})},
      {100, 3, task_msg({"G1", ":", "Attribut ", "LenOut", "muss <= 99 sein!"})},
      {8, -1, task_msg({"G1", ":", "Attribut ", "DecimalOut", "muss >= 0 sein!"})},
      {8, 3, task_msg({"G1", ":", "Attribut ", "DeltaTime_min", "muss > 0 sein!"})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    TVARIA_LET_INT(3, c.len);
    TVARIA_LET_INT(4, c.dec);
    entries();
    EXPECT_FALSE(process(1, in, dir_.file("out.bin")));
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
  }
}

TEST_F(GradientJobTest, AbsentWidthsKeepTheStartValues) {
  ASSERT_TRUE(allocate({{"G1", "CHK_GRADIENT"}}, {"[G1]", "Input=%1", "Output=%2"}));
  EXPECT_EQ(of_kind(lines(), "WARNING"), std::vector<std::string>{"G1:Attribut \"Key\" ist nicht angegeben."});
  const GradientJob& job = *TCHKSLOPE_GETPTR(1);
  EXPECT_EQ(job.LenOut, 15);
  EXPECT_EQ(job.DecimalOut, 3);
  terminate();
  EXPECT_FALSE(allocate_gradient({"DeltaTime_min=sixty"}));
  EXPECT_EQ(errors().front(), "Falsches Format bei \"DeltaTime_min");
}

}  // namespace
}  // namespace qx::test
