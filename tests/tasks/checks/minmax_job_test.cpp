// The CHK_MINMAX job through the dispatchers: its attributes, the replacement
// of values below, above, at the match value and missing, its lines, and the
// work file a later job reads.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "tasks/checks/checks_module.h"
#include "tasks/checks/checks_jobs.h"
#include "tasks/checks/minmax_job.h"
#include "tasks/checks/gradient_job.h"
#include "tasks/series/series_fixture.h"

namespace qx::test {
namespace {

// Drives the CHK_MINMAX job from section text to output file and compares the written values, log
// lines and error texts exactly. A test allocates the job, which already logs warnings for absent
// attributes, then processes an element and reads the output series back. Paths and limits reach
// the job through numbered variables, so one allocation can serve several elements with different
// settings. Reading the log also empties it, which is why entries() is called just before a run
// whose lines are compared. A test that needs a second job calls terminate() before allocating
// again.
class MinmaxJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2003, 2, 1, 0, 0, 0);

  // Variable 1 carries the input path and variable 2 the output path. The further lines follow
  // directly, so they still belong to [M1]; tests that use %3 or %4 rely on the default of four
  // variables.
  bool allocate_minmax(const std::vector<std::string>& further, int32_t vars = 4) {
    std::vector<std::string> section = {"[M1]", "Input=%1", "Output=%2"};
    section.insert(section.end(), further.begin(), further.end());
    return allocate({{"M1", "CHK_MINMAX"}}, section, vars);
  }
  // The series hourly from t0, checked once; the INFO lines of the run.
  std::vector<std::string> check(const std::vector<float>& values, std::vector<float>& out, int32_t element = 1) {
    // The value at index i is stamped i hours after t0_, so index 4 is logged as 04:00. The file
    // is rewritten on each call, which lets a test call check() repeatedly.
    const std::string in = write_series("in.bin", values, t0_, 1.0);
    const std::string res = dir_.file("out.bin");
    entries();
    // An ASSERT macro returns void and would not compile in a function with a result, so a failed
    // run is recorded and the helper carries on.
    EXPECT_TRUE(process(1, in, res, element));
    out = read_series(res).values;
    return of_kind(lines(), "INFO");
  }
};

TEST_F(MinmaxJobTest, AValueAboveMaxGivesTheReplacementLine) {
  ASSERT_TRUE(allocate_minmax({"Key=Q1", "Min=0", "Max=100", "MaxReplace=100", "MinReplace=0"}));
  std::vector<float> out;
  // 123.4567 at 04:00; 0 and 100 equal to the limits stay.
  const std::vector<std::string> info = check({5, 0, 100, 7, 123.4567f}, out);
  // The literal is split after \xFC because a hex escape takes in every hex digit that follows,
  // and the b and e of the next word are hex digits.
  EXPECT_EQ(info, std::vector<std::string>{
                      "Max: Grenzwert \xFC" "berschritten;  01.02.2003 04:00:00;  123.457;  100.000;  Q1"});
  EXPECT_EQ(out, (std::vector<float>{5, 0, 100, 7, 100}));
}

TEST_F(MinmaxJobTest, ReplacementsNotGivenClipToTheLimitsWithOneWarningEach) {
  // With both limits at 2 only the value 2 passes. 1 is raised to 2, which is not above Max, so it
  // gives one line and not two; the untouched 2 at 01:00 gives none.
  ASSERT_TRUE(allocate_minmax({"Key=Q1", "Min=2", "Max=2", "LenOut=6", "DecimalOut=1"}));
  std::vector<float> out;
  const std::vector<std::string> info = check({1, 2, 3}, out);
  EXPECT_EQ(out, (std::vector<float>{2, 2, 2}));
  EXPECT_EQ(info, (std::vector<std::string>{
                      "Min: Grenzwert unterschritten;  01.02.2003 00:00:00;  1.0;  2.0;  Q1",
                      "Max: Grenzwert \xFC" "berschritten;  01.02.2003 02:00:00;  3.0;  2.0;  Q1"}));
  // The warnings stand on the job's first element only.
  check({1, 2, 3}, out, 2);
  const std::string in = write_series("in.bin", {1}, t0_, 1.0);
  entries();
  ASSERT_TRUE(process(1, in, dir_.file("out.bin"), 3));
  EXPECT_TRUE(of_kind(lines(), "WARNING").empty());
}

TEST_F(MinmaxJobTest, TheFirstElementWarnsOfEachDefaultedReplacement) {
  ASSERT_TRUE(allocate_minmax({"Min=0", "Max=10"}));
  const std::string in = write_series("in.bin", {1}, t0_, 1.0);
  // Key, LenOut and DecimalOut are absent too and were warned of during allocation. Those entries
  // must go, or the exact comparison below would fail.
  entries();
  ASSERT_TRUE(process(1, in, dir_.file("out.bin")));
  // The order is fixed as Min, Max, Match, and MatchReplace is warned of even though the section
  // has no Match.
  EXPECT_EQ(of_kind(lines(), "WARNING"),
            (std::vector<std::string>{"M1:Attribute MinReplace not given and is set to Min",
                                      "M1:Attribute MaxReplace not given and is set to Max",
                                      "M1:Attribute MatchReplace not given and is set to Match"}));
}

TEST_F(MinmaxJobTest, AValueBelowMinWhoseReplacementLiesAboveMaxIsReplacedTwice) {
  ASSERT_TRUE(allocate_minmax({"Key=Q1", "Min=0", "Max=10", "MinReplace=20", "MaxReplace=7", "Match=7",
                               "MatchReplace=5"}));
  std::vector<float> out;
  const std::vector<std::string> info = check({-1.0f, 7.0000005f}, out);
  // -1 < 0 -> 20 > 10 -> 7, equal to Match -> 5; 7.0000005 (a float 4.8e-7
  // above 7) equals Match within 1e-6 -> 5.
  EXPECT_EQ(out, (std::vector<float>{5, 5}));
  // Three lines come from the first value and one from the second. The count is asserted because
  // the indexing below would run past the end of a shorter list.
  ASSERT_EQ(info.size(), 4u);
  EXPECT_EQ(info[0].substr(0, 4), "Min:");
  // The line shows 20.000, the result of the Min step, and not the -1 of the input: each check
  // works on what the previous one left.
  EXPECT_EQ(info[1], "Max: Grenzwert \xFC" "berschritten;  01.02.2003 00:00:00;  20.000;  7.000;  Q1");
  EXPECT_EQ(info[2].substr(0, 4), "Mat:");
  EXPECT_EQ(info[3].substr(0, 4), "Mat:");
}

TEST_F(MinmaxJobTest, MissingValuesStayUnlessErrorReplaceIsGiven) {
  ASSERT_TRUE(allocate_minmax({"Min=0", "Max=10"}));
  std::vector<float> out;
  // The missing value lies far below Min, yet no line appears, so missing values are kept out of
  // the limit checks. NAN comes back as MISSING_VALUE; a NAN in the output could never compare
  // equal.
  EXPECT_TRUE(check({MISSING_VALUE, NAN, 3}, out).empty());
  EXPECT_EQ(out, (std::vector<float>{MISSING_VALUE, MISSING_VALUE, 3}));
  terminate();
  // With ErrorReplace the missing value becomes 0 and is logged as Err. The text -9999.999 needs
  // nine characters, one more than the field has, hence the asterisks.
  ASSERT_TRUE(allocate_minmax({"Key=K", "Min=0", "Max=10", "ErrorReplace=0"}));
  const std::vector<std::string> info = check({MISSING_VALUE, 3}, out);
  // The defaults LenOut 8, DecimalOut 3 cannot show -9999.999.
  EXPECT_EQ(info, std::vector<std::string>{
                      "Err: Grenzwert \xFC" "berschritten;  01.02.2003 00:00:00;  ********;  0.000;  K"});
  EXPECT_EQ(out, (std::vector<float>{0, 3}));
}

TEST_F(MinmaxJobTest, ABlankOutputWritesTheWorkFileThatALaterJobReads) {
  const std::string in = write_series("in.bin", {50, 150}, t0_, 1.0);
  const std::string saved = dir_.file("saved.bin");
  // Variable 4 links the two jobs: M1 stores the name of its work file there and S1 takes its
  // input from it.
  ASSERT_TRUE(allocate({{"M1", "CHK_MINMAX"}, {"S1", "SAVE"}},
                       {"[M1]", "Input=%1", "Output=%4", "Min=0", "Max=100", "", "[S1]", "Input=%4", "Output=%2",
                        "OutputMode=WRITE", "SourceDir=x", "SourceMode=KEEP"}));
  TVARIA_LET_STRING(1, in);
  TVARIA_LET_STRING(2, saved);
  TVARIA_LET_STRING(4, "");
  const std::filesystem::path here = std::filesystem::current_path();
  // The work file has a relative name and lands in the current directory, so the run is moved into
  // the test's folder.
  std::filesystem::current_path(dir_.file(""));
  const bool ok = TASK_JOB_PROCESS(0, 1, 1) && TASK_JOB_PROCESS(0, 2, 1);
  // The directory is restored before the assertion, since a failing ASSERT_TRUE leaves the test at
  // once and later tests would run in the wrong place.
  std::filesystem::current_path(here);
  ASSERT_TRUE(ok);
  EXPECT_EQ(TVARIA_GET_STRING(4).view(), "%4taskchkOut  .tmp$");
  EXPECT_EQ(read_series(dir_.file("%4taskchkOut  .tmp$")).values, (std::vector<float>{50, 100}));
  EXPECT_EQ(read_series(saved).values, (std::vector<float>{50, 100}));
}

TEST_F(MinmaxJobTest, ReadsTexts) {
  ASSERT_TRUE(allocate_minmax({"Min=0", "Max=1"}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  const std::string key = "In section M1:Attribute <Key> could not be found.Attribute {Key} is set to empty (\" \")!";
  const std::string len = "In section M1:Attribute <LenOut> could not be found.Attribute {LenOut} not given. Is set to 8.";
  const std::string decimal =
      "In section M1:Attribute <DecimalOut> could not be found.Attribute {DecimalOut} not given. Is set to 3.";
  // Each absent attribute is warned once.
  EXPECT_EQ(w, (std::vector<std::string>{key, len, decimal}));
  EXPECT_EQ(TMINMAX_GETPTR(1)->LenOut, 8);
  terminate();
  // A literal file name as Input makes the allocation itself fail; the path has to come from a
  // variable.
  EXPECT_FALSE(allocate({{"M1", "CHK_MINMAX"}}, {"[M1]", "Input=in.bin", "Output=%2", "Min=0", "Max=1"}));
  EXPECT_EQ(errors().front(), "M1:Attribute {Input} must be a variable!");
  terminate();
  // An absent Min is an error that stops the allocation, whereas an absent Key or LenOut only
  // draws a warning and a default.
  EXPECT_FALSE(allocate_minmax({"Max=1"}));
  EXPECT_EQ(errors().front(), "In section M1:Attribute <Min> could not be found.Attribute {Min} must not be empty!");
}

TEST_F(MinmaxJobTest, FailuresOfProcess) {
  // LenOut comes from a variable, so allocation succeeds and the width is judged when an element
  // is processed. A width of 3 fails because it equals DecimalOut; 100 is refused with the same
  // text.
  ASSERT_TRUE(allocate_minmax({"Min=0", "Max=1", "LenOut=%3", "DecimalOut=3"}));
  const std::string in = write_series("in.bin", {1}, t0_, 1.0);
  // Fields of the lines that cannot be made are refused before the read.
  for (int32_t len : {3, 100}) {
    TVARIA_LET_INT(3, len);
    entries();
    EXPECT_FALSE(process(1, in, dir_.file("out.bin")));
    EXPECT_EQ(errors(), std::vector<std::string>{"M1:Attribute LenOut must be larger than attribute DecimalOut"});
  }
  // A width of 8 passes the field check, so the next run gets as far as reading the series, which
  // has a header but no values.
  TVARIA_LET_INT(3, 8);
  const std::string header_only = write_series_at("empty.bin", {}, {});
  EXPECT_FALSE(process(1, header_only, dir_.file("out.bin")));
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen der Werte aus Binaerdatei \"" + header_only +
                                               "\" {TCHK_PROCESS_READBIN}!"});
  EXPECT_TRUE(checks_state().M_R4ARR.empty());
}

TEST_F(MinmaxJobTest, LimitsFromVariablesHoldForEachElement) {
  // Min and Max from variables 3 and 4, no replacements given: each element
  // is clipped to its own limits.
  ASSERT_TRUE(allocate_minmax({"Min=%3", "Max=%4"}));
  std::vector<float> out;
  TVARIA_LET_SNGL(3, 0.0f);
  TVARIA_LET_SNGL(4, 10.0f);
  check({-5, 5, 15}, out, 1);
  EXPECT_EQ(out, (std::vector<float>{0, 5, 10}));
  // The job is not allocated again. Had the default MinReplace stayed at the first element's 0,
  // the value 50 would become 0 here instead of 100.
  TVARIA_LET_SNGL(3, 100.0f);
  TVARIA_LET_SNGL(4, 200.0f);
  check({50, 150, 250}, out, 2);
  EXPECT_EQ(out, (std::vector<float>{100, 150, 200}));
}

}  // namespace
}  // namespace qx::test
