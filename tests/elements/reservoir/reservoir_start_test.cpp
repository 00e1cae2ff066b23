// The reservoir's start: the start content, the start content from a time
// series, the first evaluation dates of the functions, and a second run
// starting as the first.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/reservoir/reservoir_run_fixture.h"
#include "model/system_series.h"

namespace qx {
namespace {

class ReservoirStart : public test::ReservoirRunTest {
 protected:
  // Series slot 1 of number `number` with the value `value`.
  void series(int32_t number, float value) {
    ASSERT_TRUE(ZRE_ALLOCATE(1));
    const int32_t slot = ZRE_NEWSLOT();
    ZRE_DEFINITION d;
    d.number = number;
    d.file_name = "start.bin";
    d.name = "Start";
    ASSERT_TRUE(ZRE_CREATE(slot, d));
    ZRE_GETRECORD(slot)->VALUE = value;
  }
  // A function of a sequence evaluated at intervals of `unit` from `date`.
  TFKT_RECORD& interval_function(int32_t unit, const char* date) {
    TalFunctionInput f = release(1, "QAA", 1.0f, 0);
    f.QABMODE = TAL_EVAL_INTERVAL;
    f.QABUNIT = unit;
    f.QABNSTEP = 1;
    f.date = date;
    return function(f);
  }
};

TEST_F(ReservoirStart, TheStartContentLiesBetween1M3AndTheCapacity) {
  struct Case {
    double start, content;
  } cases[] = {{2e7, 1e7}, {0.5, 1.0}, {4e6, 4e6}};
  for (const Case& c : cases) {
    fresh_case();
    TAL_RECORD& r = reservoir(1e7, c.start, 0);
    ASSERT_TRUE(start());
    EXPECT_EQ(r.VOLTAL, (std::array<double, 2>{c.content, c.content})) << c.start;
    EXPECT_EQ(r.VOLZU[0] + r.VOLAB[0] + r.VOLSURFACE[0], 0.0);
  }
}

// The series number 7 is found in slot 1; 5,000,000 m3 is logged as
// 5000.000 thousand m3 with the level at half the capacity, 105 mNN.
TEST_F(ReservoirStart, TheStartContentFromASeriesIsLogged) {
  TAL_RECORD& r = reservoir(1e7, 1e6, 0);
  r.ZREVOLID = 7;
  series(7, 5e6f);
  ASSERT_TRUE(start());
  EXPECT_EQ(r.VOLTAL[0], 5e6);
  EXPECT_EQ(r.VOLSTART, 5e6);
  int found = 0;
  for (const std::string& e : log_entries()) {
    if (e.find("T001") != std::string::npos && e.find("Initial storage (from timeseries)") != std::string::npos &&
        e.find("5000.000") != std::string::npos && e.find("[Tsd.m\xB3]") != std::string::npos)
      ++found;
    if (e.find("Initial water level") != std::string::npos && e.find("105.000") != std::string::npos) ++found;
  }
  EXPECT_EQ(found, 2);
}

TEST_F(ReservoirStart, AStartContentOfAnUpdateReadsNoSeries) {
  TAL_RECORD& r = reservoir(1e7, 1e6, 0);
  r.ZREVOLID = 7;
  r.LSTARTUPD = true;
  series(7, 5e6f);
  ASSERT_TRUE(start());
  EXPECT_EQ(r.VOLTAL[0], 1e6);
  EXPECT_TRUE(log_entries().empty());
}

TEST_F(ReservoirStart, AMissingSeriesValueKeepsTheContentWithAWarning) {
  TAL_RECORD& r = reservoir(1e7, 1e6, 0);
  r.ZREVOLID = 7;
  series(7, -9999.999f);
  ASSERT_TRUE(start());
  EXPECT_EQ(r.VOLTAL[0], 1e6);
  EXPECT_EQ(warnings(), std::vector<int>{2211});
}

// A series number that names no series fails the start with a log ERROR:
// for the start content and for a function taking its value from a series.
TEST_F(ReservoirStart, ASeriesNumberOfNoSeriesFailsTheStart) {
  TAL_RECORD& r = reservoir(1e7, 1e6, 0);
  r.ZREVOLID = 8;
  series(7, 1.0f);
  EXPECT_FALSE(start());
  EXPECT_EQ(log_errors({"Reservoir T001", "8"}), 1);

  fresh_case();
  system_series_reset();
  reservoir(1e7, 1e6, 1);
  series(7, 1.0f);
  TalFunctionInput f = release(1, "QAA", 1.0f, 0);
  f.SKALTYP = TAL_SOURCE_SERIES;
  f.ZRENR = 9;
  function(f);
  EXPECT_FALSE(start());
  EXPECT_EQ(log_errors({"Reservoir T001, function QAA", "9"}), 1);
}

// Daily from 06:00 gives 1 January 06:00 on a start at 00:00; monthly from
// 31 January gives the last day of a month without the 31st.
TEST_F(ReservoirStart, FirstEvaluationDates) {
  struct Case {
    int32_t unit;
    const char* date;
    const char* start;
    DATE_VALUE expected;
  } cases[] = {
      {4, "01.01.1990 06:00", "20010101 00:00:00", DATE_JOIN(2001, 1, 1, 6, 0)},
      {4, "15.07.1990 06:00", "20010301 00:00:00", DATE_JOIN(2001, 3, 1, 6, 0)},
      {2, "31.01.1990 12:00", "20010201 00:00:00", DATE_JOIN(2001, 2, 28, 12, 0)},
      {2, "31.01.1990 12:00", "20000201 00:00:00", DATE_JOIN(2000, 2, 29, 12, 0)},
      {5, "01.01.1990 00:30", "20010101 07:00:00", DATE_JOIN(2001, 1, 1, 7, 30)},
  };
  for (const Case& c : cases) {
    fresh_case();
    reservoir(1e7, 1e6, 1);
    TFKT_RECORD& f = interval_function(c.unit, c.date);
    ASSERT_TRUE(TAL_START(1, c.start)) << c.date;
    EXPECT_EQ(f.LastUpDate, (std::array<double, 3>{c.expected, c.expected, c.expected})) << c.date << " " << c.start;
  }
}

// Monthly evaluations from 31 January: 28 February, then 31 March.
TEST_F(ReservoirStart, MonthlyEvaluationsKeepTheDayOfTheSequence) {
  reservoir(1e7, 5e6, 1);
  tables({constant(1e7)});
  TalFunctionInput f = release(1, "QAA", 1.0f, 1);
  f.QABMODE = TAL_EVAL_INTERVAL;
  f.QABUNIT = 2;
  f.QABNSTEP = 1;
  f.date = "31.01.1990 00:00";
  TFKT_RECORD& fk = function(f);
  ASSERT_TRUE(TAL_START(1, "20010131 00:00:00"));
  fk.LastUpDate = {DATE_JOIN(2001, 2, 28, 0, 0), DATE_JOIN(2001, 2, 28, 0, 0), DATE_JOIN(2001, 2, 28, 0, 0)};
  TalStepInput in;
  in.DT = 3600;
  in.date = DATE_JOIN(2001, 3, 31, 0, 0);
  in.QIN = 0.0f;
  std::array<float, 3> q{}, qt{};
  ASSERT_TRUE(TAL_STEP(1, in, q, qt));
  EXPECT_EQ(fk.LastUpDate[1], DATE_JOIN(2001, 3, 31, 0, 0));
  fk.LastUpDate[1] = 0.0;
  in.date = DATE_JOIN(2001, 3, 30, 23, 0);
  ASSERT_TRUE(TAL_STEP(1, in, q, qt));
  EXPECT_EQ(fk.LastUpDate[1], 0.0);  // held
}

// A second run starts as the first: content, sums and function values.
TEST_F(ReservoirStart, ASecondRunStartsAlike) {
  TAL_RECORD& r = reservoir(1e7, 5e6, 1);
  tables({constant(1e7)});
  TFKT_RECORD& f = function(release(1, "QAA", 2.0f, 1));
  ASSERT_TRUE(start());
  const TAL_RECORD r0 = r;
  const TFKT_RECORD f0 = f;
  for (int32_t n = 1; n <= 3; ++n) ASSERT_TRUE(full_step(n, 1.0f));
  ASSERT_NE(r.VOLTAL, r0.VOLTAL);
  ASSERT_TRUE(start());
  EXPECT_EQ(r.VOLTAL, r0.VOLTAL);
  EXPECT_EQ(r.VOLZU, r0.VOLZU);
  EXPECT_EQ(r.VOLAB, r0.VOLAB);
  EXPECT_EQ(r.QOUT, r0.QOUT);
  EXPECT_EQ(r.QZULAST, r0.QZULAST);
  EXPECT_EQ(r.QOUTLAST, r0.QOUTLAST);
  EXPECT_EQ(f.QFKT, f0.QFKT);
  EXPECT_EQ(f.LastUpDate, f0.LastUpDate);
  EXPECT_EQ(f.TFKT, f0.TFKT);
}

TEST_F(ReservoirStart, AReservoirNotReadFailsTheStartWithALogError) {
  ASSERT_TRUE(TAL_ALLOCATE(2));
  reservoir_state().TALCONT.NEWID();
  TalCreateInput c;
  c.VOLMAX = 1e6;
  ASSERT_TRUE(TAL_CREATE(true, 1, 1, c, "T001"));
  EXPECT_FALSE(TAL_START(1, "20010101 00:00:00"));
  EXPECT_EQ(log_errors({"1 of 2 reservoirs were read"}), 1);
}

}  // namespace
}  // namespace qx
