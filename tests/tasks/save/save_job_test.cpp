// The SAVE job through the dispatchers: its attributes, rewriting and merging
// the output series, and its failures.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tasks/save/save_module.h"
#include "tasks/save/save_jobs.h"
#include "tasks/save/save_job.h"
#include "tasks/series/series_fixture.h"

namespace qx::test {
namespace {

// Runs SAVE jobs whose section is built in memory: allocate_save() adds the varying attributes to
// a fixed Input=%1 and Output=%2, process() supplies the two paths, and the output series is read
// back. The tests of unset variables fill the variables themselves and call the dispatcher
// directly. Reading the log empties it, so tests discard the allocation's entries before they
// check those of the processing.
class SaveJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2003, 2, 1, 0, 0, 0);

  // One SAVE job of the section's further lines.
  bool allocate_save(const std::vector<std::string>& further) {
    std::vector<std::string> section = {"[S1]", "Input=%1", "Output=%2"};
    section.insert(section.end(), further.begin(), further.end());
    return allocate({{"S1", "SAVE"}}, section);
  }
};

// The mode is matched with its case: "WRITE" replaces the whole file, but "write" merges like
// APPEND. The stored values sit at hours 0 to 5, so input at hours 1 and 2 replaces 2 and 3. Input
// at hours 4 to 7 replaces the last two values and extends the series by two.
TEST_F(SaveJobTest, WriteRewritesAndEveryOtherModeMergesByDate) {
  // The stored series: 6 hourly values 1..6 from t0.
  struct Case {
    std::string mode;
    std::vector<double> dates;  // hours after t0 of the input values
    std::vector<float> expected;
  };
  // Input values are 10, 20, ... in order; merging keeps the stored values
  // outside the input's first to last date and replaces the span between.
  const std::vector<Case> cases = {
      {"WRITE", {1, 2}, {10, 20}},
      {"write", {1, 2}, {1, 10, 20, 4, 5, 6}},
      {"APPEND", {-2, -1}, {10, 20, 1, 2, 3, 4, 5, 6}},
      {"APPEND", {6, 7}, {1, 2, 3, 4, 5, 6, 10, 20}},
      {"APPEND", {4, 5, 6, 7}, {1, 2, 3, 4, 10, 20, 30, 40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode + " from hour " + std::to_string(c.dates.front()));
    // Written anew for each case, because the case before has changed it.
    const std::string out = write_series("out.bin", {1, 2, 3, 4, 5, 6}, t0_, 1.0);
    std::vector<double> d;
    std::vector<float> v;
    for (size_t i = 0; i < c.dates.size(); ++i) {
      d.push_back(t0_ + c.dates[i]);
      v.push_back(10.0f * static_cast<float>(i + 1));
    }
    const std::string in = write_series_at("in.bin", d, v);
    // All optional attributes are given, so none falls back to its default.
    ASSERT_TRUE(allocate_save({"OutputMode=" + c.mode, "SourceDir=x", "SourceMode=KEEP"}));
    ASSERT_TRUE(process(1, in, out));
    EXPECT_EQ(read_series(out).values, c.expected);
    terminate();
  }
  EXPECT_TRUE(of_kind(lines(), "ERROR").empty());
}

// With no stored series to merge into, APPEND writes the input as it is. A NaN in the input comes
// back as MISSING_VALUE; it could not be expected as NaN, since NaN compares unequal to itself.
TEST_F(SaveJobTest, AMissingOutputReceivesTheInputWithItsMissingValues) {
  const std::string in = write_series("in.bin", {1.5f, MISSING_VALUE, NAN, 4.0f}, t0_, 1.0);
  const std::string out = dir_.file("new.bin");
  ASSERT_TRUE(allocate_save({"OutputMode=APPEND", "SourceDir=x", "SourceMode=KEEP"}));
  ASSERT_TRUE(process(1, in, out));
  const Series s = read_series(out);
  EXPECT_EQ(s.values, (std::vector<float>{1.5f, MISSING_VALUE, MISSING_VALUE, 4.0f}));
  // Missing values keep their records, so all four hourly dates are present.
  EXPECT_EQ(s.dates, hours(t0_, 4));
}

// OutputMode has a default, APPEND. SourceMode stays empty when SourceDir is missing too, whereas
// a section with SourceDir alone gets MOVE, as the next test shows.
TEST_F(SaveJobTest, ABareSectionReadsWithThreeWarnings) {
  ASSERT_TRUE(allocate_save({}));
  const std::vector<std::string> w = of_kind(lines(), "WARNING");
  EXPECT_EQ(w, (std::vector<std::string>{
                   "S1:Attribut \"OutputMode\" ist nicht angegeben. Wird gesetzt auf:APPEND",
                   "S1:Attribut \"SourceDir\" ist nicht angegeben.",
                   "S1:Attribut \"SourceMode\" ist nicht angegeben. Datei wird nicht verschoben:"}));
  const SaveJob& job = *TSAVE_GETPTR(1);
  EXPECT_EQ(job.OutputMode.view(), "APPEND");
  EXPECT_TRUE(job.SourceMode.empty());
  // The numbers behind the percent signs of Input and Output, kept so that the paths can be looked
  // up at processing.
  EXPECT_EQ(job.input_var, 1);
  EXPECT_EQ(job.output_var, 2);
}

TEST_F(SaveJobTest, SourceDirWithoutSourceModeMovesNothing) {
  const std::string in = write_series("in.bin", {1, 2}, t0_, 1.0);
  ASSERT_TRUE(allocate_save({"OutputMode=WRITE", "SourceDir=" + dir_.file("elsewhere")}));
  EXPECT_EQ(of_kind(lines(), "WARNING"),
            std::vector<std::string>{"S1:Attribut \"SourceMode\" ist nicht angegeben. Wird gesetzt auf:MOVE"});
  EXPECT_EQ(TSAVE_GETPTR(1)->SourceMode.view(), "MOVE");
  ASSERT_TRUE(process(1, in, dir_.file("out.bin")));
  // The input can still be read at its old path after the run, although SourceMode is MOVE.
  EXPECT_EQ(read_series(in).values, (std::vector<float>{1, 2}));
  // The complete log of the run: two progress entries and nothing about a move. The allocation's
  // entries are already gone, taken by the check of the warnings above.
  EXPECT_EQ(lines(), (std::vector<std::string>{"PROGRESS; - ---SAVE.S1",
                                               "PROGRESS; - ---SAVE.S1." + dir_.file("out.bin")}));
}

// Paths must come through variables. A plain file name as Input fails the allocation, and so does
// a section without Output.
TEST_F(SaveJobTest, InputAndOutputMustBeVariables) {
  EXPECT_FALSE(allocate({{"S1", "SAVE"}}, {"[S1]", "Input=in.bin", "Output=%2"}));
  EXPECT_NE(errors(), std::vector<std::string>{});
  EXPECT_FALSE(allocate({{"S1", "SAVE"}}, {"[S1]", "Input=%1"}));
  const std::vector<std::string> e = errors();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "S1:Attribut \"Output\" kann nicht gelesen werden!");
}

TEST_F(SaveJobTest, ReadFailuresOfTheInputAndUnsetVariables) {
  ASSERT_TRUE(allocate_save({"OutputMode=WRITE", "SourceDir=x", "SourceMode=KEEP"}));
  entries();
  // A file of its header record alone: the read-error text.
  const std::string header_only = write_series_at("empty.bin", {}, {});
  EXPECT_FALSE(process(1, header_only, dir_.file("out.bin")));
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen der Werte aus Binaerdatei \"" + header_only +
                                               "\" {TSAVE_PROCESS_READBIN}!"});
  // The module's value buffer is shared state, so a failed read must leave it empty for the next
  // job.
  EXPECT_TRUE(save_state().values.empty());
  // The Output variable blank: the text names its number, as "Input".
  TVARIA_LET_STRING(1, dir_.file("in.bin"));
  // The text "?" counts as blank. The in.bin named for %1 was never written in this test, yet the
  // first error is about %2, so both variables are checked before the input is opened.
  TVARIA_LET_STRING(2, "?");
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  const std::vector<std::string> e = errors();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "Input f\xFCr Variable \"%2\" nicht gesetzt! {TSAVE_PROCESS}");
}

// The message carries the number from the attribute, here 3, and not the usual 1 of Input.
// Variable 2 is filled so that Output cannot be the cause.
TEST_F(SaveJobTest, AVariableNumberThatIsNotSetFailsTheElement) {
  ASSERT_TRUE(allocate({{"S1", "SAVE"}}, {"[S1]", "Input=%3", "Output=%2", "OutputMode=WRITE"}));
  entries();
  TVARIA_LET_STRING(3, "");
  TVARIA_LET_STRING(2, dir_.file("out.bin"));
  EXPECT_FALSE(TASK_JOB_PROCESS(0, 1, 1));
  const std::vector<std::string> e = errors();
  ASSERT_FALSE(e.empty());
  EXPECT_EQ(e.front(), "Input f\xFCr Variable \"%3\" nicht gesetzt! {TSAVE_PROCESS}");
}

}  // namespace
}  // namespace qx::test
