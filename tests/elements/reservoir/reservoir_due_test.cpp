// The due test of a release function and the test for a structure's moved
// control factor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/reservoir/reservoir_run_fixture.h"
#include "model/cycles.h"

namespace qx::test {
namespace {

class ReservoirDue : public ReservoirRunTest {
 protected:
  // Function 1 of T001, evaluated every n units of `unit` from `last`.
  TFKT_RECORD& interval(int16_t unit, int32_t n, DATE_VALUE last) {
    reservoir(1e6, 1e5, 1);
    TFKT_RECORD& f = function(release(1, "QAB", 1.0f, 0));
    f.QABMODE = TAL_EVAL_INTERVAL;
    f.QABUNIT = unit;
    f.QABNSTEP = n;
    f.QABSTART = last;
    f.LastUpDate = {last, last, last};
    return f;
  }
  static int32_t id() { return TAL_GET(1)->FUNID[0]; }
};

// One day from 1 March 00:00: not due at 23:00; due at 2 March 00:00 and
// also at 2 March 06:00, with the due date, not the step's, recorded.
TEST_F(ReservoirDue, IntervalOfOneDay) {
  TFKT_RECORD& f = interval(4, 1, DATE_JOIN(2001, 3, 1, 0, 0));
  EXPECT_FALSE(TAL_FKTDUE(id(), 3600, "20010301 23:00:00", 3, 1, 23, 4));
  EXPECT_DOUBLE_EQ(f.LastUpDate[1], DATE_JOIN(2001, 3, 1, 0, 0));
  EXPECT_TRUE(TAL_FKTDUE(id(), 3600, "20010302 00:00:00", 3, 2, 0, 5));
  EXPECT_DOUBLE_EQ(f.LastUpDate[1], DATE_JOIN(2001, 3, 2, 0, 0));
  EXPECT_TRUE(TAL_FKTDUE(id(), 3600, "20010302 06:00:00", 3, 2, 6, 5));
  EXPECT_DOUBLE_EQ(f.LastUpDate[1], DATE_JOIN(2001, 3, 2, 0, 0));
}

// Unit code 1 counts years: from 1 March 2001 the function is due again on
// 1 March 2002, not an hour before.
TEST_F(ReservoirDue, IntervalOfOneYear) {
  TFKT_RECORD& f = interval(1, 1, DATE_JOIN(2001, 3, 1, 0, 0));
  EXPECT_FALSE(TAL_FKTDUE(id(), 3600, "20010302 00:00:00", 3, 2, 0, 5));
  EXPECT_FALSE(TAL_FKTDUE(id(), 3600, "20020228 23:00:00", 2, 28, 23, 4));
  EXPECT_TRUE(TAL_FKTDUE(id(), 3600, "20020301 00:00:00", 3, 1, 0, 5));
  EXPECT_DOUBLE_EQ(f.LastUpDate[1], DATE_JOIN(2002, 3, 1, 0, 0));
}

// Every step, and any unknown mode: due; cycles without identifiers count 1.
TEST_F(ReservoirDue, OtherModes) {
  TFKT_RECORD& f = interval(4, 1, DATE_JOIN(2001, 3, 1, 0, 0));
  f.QABMODE = TAL_EVAL_EVERY_STEP;
  EXPECT_TRUE(TAL_FKTDUE(id(), 3600, "20010301 05:00:00", 3, 1, 5, 4));
  EXPECT_DOUBLE_EQ(f.LastUpDate[1], DATE_JOIN(2001, 3, 1, 5, 0));
  f.QABMODE = TAL_EVAL_CYCLES;
  for (int32_t dt : {30, 3600, 86400, 7 * 86400})
    EXPECT_TRUE(TAL_FKTDUE(id(), dt, "20010301 06:00:00", 3, 1, 6, 4)) << dt;
  f.QABMODE = 7;
  f.LastUpDate[1] = 1.0;
  EXPECT_TRUE(TAL_FKTDUE(id(), 3600, "20010301 07:00:00", 3, 1, 7, 4));
  EXPECT_DOUBLE_EQ(f.LastUpDate[1], 1.0);
}

// The cycle values of the release functions are those of the cycles at
// every date, read once per date and cycle for all reservoirs: other dates,
// cycles asked in turn, more cycles than are kept, and a cycle changed at
// the same date.
TEST_F(ReservoirDue, CycleValuesAreThoseOfTheCyclesAtEveryDate) {
  cycles_reset();
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 20));
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_WGG(), 1));
  const std::vector<int32_t> days{1, 1}, months{1, 5};
  // Cycle n: n from 1 January, n + 0.5 from 1 May (step cycles).
  for (int32_t n = 1; n <= 20; ++n)
    ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), n, 2, JGG_TYP_STEP, days, months,
                           std::vector<float>{static_cast<float>(n), n + 0.5f}));
  const std::vector<float> week{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.25f};
  ASSERT_TRUE(WGG_CREATE(GG_FREESLOT(GG_KIND_WGG()), 1, 7, week));
  struct Ask {
    int32_t month, day, weekday, hour, jgg, wgg;
    float want;  // 0.02 times the cycles' factors
  };
  const std::vector<Ask> asks = {
      {3, 1, 2, 5, 4, 0, 0.02f * 4.0f},         {3, 1, 2, 5, 5, 0, 0.02f * 5.0f},
      {3, 1, 2, 5, 4, 0, 0.02f * 4.0f},         {3, 1, 2, 5, 4, 1, 0.02f * 4.0f * 1.0f},
      {5, 2, 7, 5, 4, 1, 0.02f * 4.5f * 0.25f}, {5, 2, 7, 6, 5, 0, 0.02f * 5.5f},
      {3, 1, 2, 6, 5, 0, 0.02f * 5.0f},
  };
  for (const Ask& a : asks) {
    EXPECT_FLOAT_EQ(tal_cycle_value(0.02f, a.month, a.day, a.weekday, a.hour, a.jgg, a.wgg, 0), a.want)
        << a.month << "/" << a.day << " " << a.hour << "h cycle " << a.jgg;
    EXPECT_EQ(tal_cycle_value(0.02f, a.month, a.day, a.weekday, a.hour, a.jgg, a.wgg, 0),
              JGG_GETVALUE(0.02f, a.month, a.day, a.weekday, a.hour, a.jgg, a.wgg, 0));
  }
  // Twenty cycles at one date, twice over.
  for (int32_t round = 0; round < 2; ++round)
    for (int32_t n = 1; n <= 20; ++n) EXPECT_EQ(tal_annual_factor(n, 6, 1, 0), n + 0.5f) << n;
  // Cycle 4 changed: the same date gives its new value.
  EXPECT_EQ(tal_annual_factor(4, 6, 1, 0), 4.5f);
  JGG_SETPOINT(4, "Y", 2, 0, 0, 9.0f);
  EXPECT_EQ(tal_annual_factor(4, 6, 1, 0), 9.0f);
  EXPECT_EQ(tal_annual_factor(5, 6, 1, 0), 5.5f);
  cycles_reset();
}

// The factor of a function of cycles in the pass follows each of its inputs:
// the mean, the annual cycle, the date, a weekly cycle added and taken
// away, no cycle at all, and a point of the cycle changed at the same date.
// Cycle n gives n from 1 January and n + 0.5 from 1 May; the weekly cycle
// 0.25 on day 7.
TEST_F(ReservoirDue, FactorOfAFunctionOfCyclesFollowsItsInputs) {
  cycles_reset();
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 5));
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_WGG(), 1));
  const std::vector<int32_t> days{1, 1}, months{1, 5};
  for (int32_t n = 1; n <= 5; ++n)
    ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), n, 2, JGG_TYP_STEP, days, months,
                           std::vector<float>{static_cast<float>(n), n + 0.5f}));
  const std::vector<float> week{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f, 0.25f};
  ASSERT_TRUE(WGG_CREATE(GG_FREESLOT(GG_KIND_WGG()), 1, 7, week));
  TAL_RECORD& r = reservoir(1e6, 1e5, 1);
  TFKT_RECORD& f = function(release(1, "QAA", 0.02f, 0));
  TalWork& w = tal_work();
  in_ = TalStepInput{};
  in_.FIRST = true;
  in_.DT = 3600;
  const auto at = [&](int32_t month, int32_t day, int32_t weekday) {
    in_.MONTH = month;
    in_.DAY = day;
    in_.WEEKDAY = weekday;
    in_.HOUR = 5;
    EXPECT_TRUE(TAL_SKAL(r, 1, in_, w));
    return w.FAKFUN[0];
  };
  f.JGGID = 4;
  EXPECT_EQ(at(3, 1, 2), static_cast<double>(0.02f * 4.0f));
  f.QM = 0.03f;
  EXPECT_EQ(at(3, 1, 2), static_cast<double>(0.03f * 4.0f));
  f.JGGID = 5;
  EXPECT_EQ(at(3, 1, 2), static_cast<double>(0.03f * 5.0f));
  EXPECT_EQ(at(5, 2, 7), static_cast<double>(0.03f * 5.5f));
  f.WGGID = 1;
  EXPECT_EQ(at(5, 2, 7), static_cast<double>(0.03f * 5.5f * 0.25f));
  f.WGGID = 0;
  EXPECT_EQ(at(5, 2, 7), static_cast<double>(0.03f * 5.5f));
  f.JGGID = 0;
  EXPECT_EQ(at(5, 2, 7), static_cast<double>(0.03f));
  f.JGGID = 5;
  JGG_SETPOINT(5, "Y", 2, 0, 0, 9.0f);
  EXPECT_EQ(at(5, 2, 7), static_cast<double>(0.03f * 9.0f));
  cycles_reset();
}

// The factor test: 1.00 -> 1.02 has not moved, 1.0 -> 1.1 has; a structure
// without control (-490) matches a table built without control.
TEST_F(ReservoirDue, ControlFactorMoved) {
  EXPECT_FALSE(tal_factor_moved(1.00f, 1.02f));
  EXPECT_TRUE(tal_factor_moved(1.0f, 1.1f));
  EXPECT_FALSE(tal_factor_moved(-490.0f, -490.0f));
  reservoir(1e6, 1e5, 1);
  TFKT_RECORD& f = function(release(1, "QAB", 1.0f, 0));
  EXPECT_FALSE(TAL_HYAFKT_CHANGED(1));  // no structure
  f.HYAID = 1;                          // names no structure: no control
  f.HYAFAK = -490.0f;
  EXPECT_FALSE(TAL_HYAFKT_CHANGED(1));
  f.HYAFAK = 1.0f;
  EXPECT_TRUE(TAL_HYAFKT_CHANGED(1));
  EXPECT_FALSE(TAL_HYAFKT_CHANGED(2));
}

}  // namespace
}  // namespace qx::test
