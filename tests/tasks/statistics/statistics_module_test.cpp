// The statistics module's life cycle (containers, ids, terminate, version) and
// the reading of a job's input series into the work arrays.
#include <gtest/gtest.h>

#include <limits>

#include "core/missing_values.h"
#include "statistics_fixture.h"
#include "tasks/statistics/duration_job.h"
#include "tasks/statistics/extremstat_job.h"
#include "tasks/statistics/moment_job.h"
#include "tasks/statistics/percentile_job.h"
#include "tasks/statistics/plotpos_job.h"
#include "tasks/statistics/statistics_series.h"

namespace qx::test {
namespace {

using StatisticsModuleTest = StatisticsTest;

// The argument of TMOM_INI is the number of slots. CREATE hands out the ids 1 to 3 in order, and
// the fourth call returns -301 and logs one error instead of growing the container.
TEST_F(StatisticsModuleTest, IdsRunFromOneAndAFullContainerRefusesWithItsTypesText) {
  ASSERT_TRUE(TMOM_INI(3));
  EXPECT_EQ(TMOM_CREATE(), 1);
  EXPECT_EQ(TMOM_CREATE(), 2);
  EXPECT_EQ(TMOM_CREATE(), 3);
  EXPECT_EQ(TMOM_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"alle TASK-MOMENTE Types bereits besetzt {Create}!"});
  EXPECT_EQ(TMOM_FIND(2)->slot, 2);
  EXPECT_EQ(TMOM_FIND(2)->id, 2);
  // Ids outside 1 to 3 give a null pointer, so a caller has to check the result before using it.
  EXPECT_EQ(TMOM_GETOBJ(0), nullptr);
  EXPECT_EQ(TMOM_GETOBJ(-1), nullptr);
  EXPECT_EQ(TMOM_GETOBJ(4), nullptr);

  // A second INI drops the old objects; CREATE starts at 1 again.
  ASSERT_TRUE(TMOM_INI(1));
  EXPECT_EQ(TMOM_FIND(2), nullptr);
  EXPECT_EQ(TMOM_CREATE(), 1);
  EXPECT_TRUE(errors().empty());
}

TEST_F(StatisticsModuleTest, CreateWithoutIniAndTheEnglishTexts) {
  // With no INI there is no free slot, so CREATE fails with the same code and text as a full
  // container.
  EXPECT_EQ(TMOM_CREATE(), -301);
  EXPECT_EQ(TPERC_CREATE(), -301);
  EXPECT_EQ(errors(), (std::vector<std::string>{"alle TASK-MOMENTE Types bereits besetzt {Create}!",
                                                "all TASK-PERCENTiLE Types are already in use {Create}!"}));
  // The two pieces of a message meet after the first one's trailing blank.
  EXPECT_EQ(TNSTAT_CREATE(), -301);
  // The fault is armed on one job type's container and hits its next INI, so moments and
  // percentiles each need their own.
  moment_jobs().fail_next(JobFault::container);
  EXPECT_FALSE(TMOM_INI(1));
  percentile_jobs().fail_next(JobFault::container);
  EXPECT_FALSE(TPERC_INI(1));
  // errors() hands over what was logged since its last call. The TNSTAT message therefore comes
  // first, and the two texts checked above do not return.
  EXPECT_EQ(errors(), (std::vector<std::string>{"alle TASK-NIEDERSCHLAG-MATRIX Types bereits besetzt{Create}!",
                                                "TASK-MOMENTE {Container} konnte nicht allokiert werden {Ini}!",
                                                "TASK-PERCENTILE {Container}: unable to allocate {Ini}!"}));
}

TEST_F(StatisticsModuleTest, AFailedCreatesIdMakesReadAndProcessTrueAndSilent) {
  const std::string tpl = open_template({"[M]", "Input=%1", "Output=%2"});
  ASSERT_TRUE(TMOM_INI(1));
  // Empties the log so that the comparison at the end sees only what READ and PROCESS write.
  entries();
  // A caller that passes on the id of a failed CREATE gets true from both calls, so their result
  // does not show that no job was run. The progress line of READ is the only trace.
  EXPECT_TRUE(TMOM_READ(-301, "M", kTemplateUnit, tpl));
  EXPECT_TRUE(TMOM_PROCESS(-301));
  EXPECT_EQ(entries(), (std::vector<LogEntry>{{"PROGRESS", " - ---{TMOM_READ}"}}));
}

TEST_F(StatisticsModuleTest, TheSectionSettersNameTheJobOfTheIdOnly) {
  ASSERT_TRUE(TMOM_INI(1) && TSTAT_INI(1) && TPLOTPOS_INI(1) && TDAUER_INI(1));
  // Each first id is 1, so the sum is 4; one failed CREATE would add -301. The assertion also
  // protects the FIND results dereferenced below.
  ASSERT_EQ(TMOM_CREATE() + TSTAT_CREATE() + TPLOTPOS_CREATE() + TDAUER_CREATE(), 4);
  TMOM_SETSECTION(1, "M1");
  TSTAT_SETSECTION(1, "E1");
  TPLOTPOS_SETSECTION(1, "P1");
  TDAUER_SETSECTION(1, "D1");
  // One id below the range, one above the single job, and the code of a failed CREATE: the setters
  // ignore all three without an error.
  for (int32_t other : {0, 2, -301}) {
    TMOM_SETSECTION(other, "X");
    TSTAT_SETSECTION(other, "X");
    TPLOTPOS_SETSECTION(other, "X");
    TDAUER_SETSECTION(other, "X");
  }
  EXPECT_EQ(TMOM_FIND(1)->section.view(), "M1");
  EXPECT_EQ(TSTAT_FIND(1)->section.view(), "E1");
  EXPECT_EQ(TPLOTPOS_FIND(1)->section.view(), "P1");
  EXPECT_EQ(TDAUER_FIND(1)->section.view(), "D1");
  EXPECT_TRUE(errors().empty());
}

TEST_F(StatisticsModuleTest, TerminateTwiceAndVersion) {
  // Neither call has an INI before it, and both must leave the log empty.
  TSTATIST_TERMINATE();
  TSTATIST_TERMINATE();
  std::string text;
  EXPECT_FLOAT_EQ(TSTATIST_VERSION(text), 1.1f);
  EXPECT_EQ(text, "1.1");
  EXPECT_TRUE(entries().empty());
}

TEST_F(StatisticsModuleTest, TheSeriesReaderFillsTheArraysAndKeepsGapsAsMissing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The dates advance by one day per value, so the fourth value lies on 4 January.
  const std::string a = write_series("a.bin", {1.0f, MISSING_VALUE, nan, 4.0f}, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  stat_set_units(TMOM_UNIT_BASE, 1);
  ASSERT_TRUE(TSTATIST_PROCESS_READBIN(a, true));
  // A reference to the shared work state: the second read and TSTATIST_FREEWORK below show through
  // it without fetching it again.
  const StatisticsWork& w = statistics_state().work;
  EXPECT_EQ(w.value_count, 4);
  // NaN compares unequal even to itself, so this equality can hold only because the reader has
  // turned NaN into MISSING_VALUE.
  EXPECT_EQ(std::vector<float>(w.M_R4ARR.begin(), w.M_R4ARR.end()),
            (std::vector<float>{1.0f, MISSING_VALUE, MISSING_VALUE, 4.0f}));
  EXPECT_DOUBLE_EQ(w.M_R8ARR[3], DATE_JOIN(2001, 1, 4, 0, 0, 0));
  EXPECT_EQ(w.M_R4ARR2, std::vector<float>(4, 0.0f));
  EXPECT_EQ(w.M_R8ARR2, std::vector<double>(4, 0.0));

  // February of one daily year: 28 values, the arrays as long as the file.
  std::vector<float> year(365, 1.0f);
  const std::string b = write_series("b.bin", year, DATE_JOIN(2001, 1, 1, 0, 0, 0));
  // The third argument selects the month.
  ASSERT_TRUE(TSTATIST_PROCESS_READBIN(b, true, 2));
  EXPECT_EQ(w.value_count, 28);
  EXPECT_EQ(w.M_R4ARR.size(), 365u);
  // The February values are moved to the front and the rest stays 0. Loops over the arrays must
  // stop at value_count (28), not at size() (365), or they would take the zeros for data.
  EXPECT_EQ(w.M_R4ARR[28], 0.0f);
  EXPECT_DOUBLE_EQ(w.M_R8ARR[0], DATE_JOIN(2001, 2, 1, 0, 0, 0));

  TSTATIST_FREEWORK();
  EXPECT_TRUE(w.M_R4ARR.empty());
  EXPECT_EQ(w.value_count, 0);
  EXPECT_TRUE(errors().empty());
}

TEST_F(StatisticsModuleTest, AMissingOrEmptySeriesFailsTheRead) {
  stat_set_units(TMOM_UNIT_BASE, 1);
  const std::string missing = dir_.file("none.bin");
  EXPECT_FALSE(TSTATIST_PROCESS_READBIN(missing, true));
  // A file with a header and no values fails with the same text as a file that does not exist.
  const std::string header_only = write_series("h.bin", {}, 0.0);
  EXPECT_FALSE(TSTATIST_PROCESS_READBIN(header_only, true));
  const std::vector<std::string> e = errors();
  // Has to stop the test on a wrong count, since e[0] and e[1] are read next.
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[0], "Fehler beim Lesen der Werte aus Binaerdatei \"" + missing + "\" {TSTATIST_PROCESS_READBIN}!");
  EXPECT_EQ(e[1], "Fehler beim Lesen der Werte aus Binaerdatei \"" + header_only + "\" {TSTATIST_PROCESS_READBIN}!");
}

}  // namespace
}  // namespace qx::test
