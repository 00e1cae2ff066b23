// The run preparation of the annual cycles and the factor look-ups.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/cycles.h"
#include "model/cycles_fixture.h"

namespace qx {
namespace {

using test::day_1990;

constexpr int32_t DAILY = 86400, HOURLY = 3600;

class CyclesEval : public test::CyclesTest {
 protected:
  // One annual cycle per call, created in the next slot of a container
  // sized for eight.
  void annual(int32_t number, int32_t typ, const std::vector<int32_t>& days, const std::vector<int32_t>& months,
              const std::vector<float>& values) {
    if (!cycles_state().JGGCONT.allocated()) {
      ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 8));
    }
    const int32_t slot = GG_FREESLOT(GG_KIND_JGG());
    ASSERT_GT(slot, 0);
    ASSERT_TRUE(JGG_CREATE(slot, number, static_cast<int32_t>(values.size()), typ, days, months, values));
  }
  bool start(int32_t dtsec, int32_t year, int32_t month, int32_t day, int32_t hour, bool monthstep = false) {
    cycles_set_time_step(dtsec, monthstep);
    return JGG_START(year, month, day, hour);
  }
  const JGG_STEPTABLE& table(int32_t number) {
    const JGG_RECORD* r = JGG_GET(number);
    EXPECT_NE(r, nullptr);
    EXPECT_NE(r->PSTEP, nullptr);
    return *r->PSTEP;
  }
};

// Step cycles: a point's value holds from its date up to the next point's;
// before the first point the last one's value carries over from the end of
// the year; every year is the same, 29 February is 1 March.
TEST_F(CyclesEval, StepCycles) {
  annual(1, JGG_TYP_STEP, {1, 1}, {1, 7}, {1.0f, 2.0f});
  annual(2, JGG_TYP_STEP, {1, 1}, {3, 10}, {0.5f, 1.5f});
  annual(3, JGG_TYP_STEP, {28, 1}, {2, 3}, {7.0f, 5.0f});
  for (int32_t year : {2001, 2004}) {
    ASSERT_TRUE(start(HOURLY, year, 1, 1, 0));
    EXPECT_EQ(JGG_GETFACTOR(1, 6, 30, 23), 1.0f);
    EXPECT_EQ(JGG_GETFACTOR(1, 7, 1, 0), 2.0f);
    EXPECT_EQ(JGG_GETFACTOR(1, 12, 31, 23), 2.0f);
    EXPECT_EQ(JGG_GETFACTOR(1, 1, 1, 0), 1.0f);
    EXPECT_EQ(JGG_GETFACTOR(2, 1, 15, 0), 1.5f);
    EXPECT_EQ(JGG_GETFACTOR(2, 2, 28, 23), 1.5f);
    EXPECT_EQ(JGG_GETFACTOR(2, 3, 1, 0), 0.5f);
    // 28 February holds 7, 1 March 5: 29 February is 1 March.
    EXPECT_EQ(JGG_GETFACTOR(3, 2, 28, 12), 7.0f);
    EXPECT_EQ(JGG_GETFACTOR(3, 2, 29, 12), 5.0f);
  }
  // No cycle with the number, or number 0: the neutral factor.
  EXPECT_EQ(JGG_GETFACTOR(9, 7, 1, 0), 1.0f);
  EXPECT_EQ(JGG_GETFACTOR(0, 7, 1, 0), 1.0f);
}

// Points on 1 January (0.0) and 2 January (1.0), daily steps from 00:00: the
// table holds the support values on their days, and the look-up of day k
// (counted from 0) gives position k, so 2 January still gives 0.0.
TEST_F(CyclesEval, InterpolatedLookUpIsOneStepLate) {
  annual(1, JGG_TYP_INTERPOLATED, {1, 2}, {1, 1}, {0.0f, 1.0f});
  ASSERT_TRUE(start(DAILY, 2001, 1, 1, 0));
  const JGG_STEPTABLE& t = table(1);
  EXPECT_EQ(t.STARTDATUM, day_1990(1, 1));
  EXPECT_EQ(t.WERT[0], 0.0f);
  EXPECT_EQ(t.WERT[1], 1.0f);
  EXPECT_EQ(JGG_GETFACTOR(1, 1, 1, 0), 0.0f);
  EXPECT_EQ(JGG_GETFACTOR(1, 1, 2, 0), 0.0f);
  EXPECT_EQ(JGG_GETFACTOR(1, 1, 3, 0), 1.0f);
}

// 1 February (1.0) and 1 November (2.0): 1 January lies 61 of the 92 days
// after 1 November of the year before, 15 December 44 of them.
TEST_F(CyclesEval, InterpolationAcrossTheTurnOfTheYear) {
  annual(1, JGG_TYP_INTERPOLATED, {1, 1}, {2, 11}, {1.0f, 2.0f});
  const float jan1 = static_cast<float>(2.0 - 61.0 / 92.0);
  const float dec15 = static_cast<float>(2.0 - 44.0 / 92.0);
  ASSERT_TRUE(start(DAILY, 2001, 1, 1, 0));
  const JGG_STEPTABLE& t = table(1);
  EXPECT_FLOAT_EQ(t.WERT[0], jan1);
  EXPECT_FLOAT_EQ(t.WERT[348], dec15);  // day 349 of the year
  EXPECT_FLOAT_EQ(t.WERT[31], 1.0f);    // 1 February
  EXPECT_FLOAT_EQ(t.WERT[304], 2.0f);   // 1 November
  // With monthly steps no table: the look-up interpolates at its own date.
  ASSERT_TRUE(start(0, 2001, 1, 1, 0, true));
  EXPECT_TRUE(table(1).direct);
  EXPECT_FLOAT_EQ(JGG_GETFACTOR(1, 1, 1, 0), jan1);
  EXPECT_FLOAT_EQ(JGG_GETFACTOR(1, 12, 15, 0), dec15);
  // Half a day later: half a day further along the falling line.
  EXPECT_FLOAT_EQ(JGG_GETFACTOR(1, 1, 1, 12), static_cast<float>(2.0 - 61.5 / 92.0));
  EXPECT_FLOAT_EQ(JGG_GETFACTOR(1, 2, 29, 0), JGG_GETFACTOR(1, 3, 1, 0));
}

// The table's length: 365 values for daily steps with position 366
// repeating 365, 8760 for hourly steps from a whole hour with 8761
// repeating 8760; the first position is the earliest time in 1990 on the
// grid of the start; a start on 29 February steps back to 28 February.
TEST_F(CyclesEval, StepTableLength) {
  annual(1, JGG_TYP_INTERPOLATED, {1, 1, 1}, {1, 5, 9}, {3.0f, 1.0f, 2.0f});
  const struct {
    int32_t dtsec, year, month, day, hour;
    int32_t anz;
    DATE_VALUE first;
  } cases[] = {
      {DAILY, 2001, 1, 1, 0, 365, day_1990(1, 1)},
      {DAILY, 2003, 6, 17, 18, 365, day_1990(1, 1) + 18.0},
      {HOURLY, 2001, 3, 15, 7, 8760, day_1990(1, 1)},
      {DAILY, 2004, 2, 29, 6, 365, day_1990(1, 1) + 6.0},
      {4 * HOURLY, 2004, 2, 29, 2, 2190, day_1990(1, 1) + 2.0},  // 28 Feb 22:00 in steps of 4 h
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dtsec << " " << c.year << "-" << c.month << "-" << c.day << " " << c.hour);
    ASSERT_TRUE(start(c.dtsec, c.year, c.month, c.day, c.hour));
    const JGG_STEPTABLE& t = table(1);
    EXPECT_EQ(t.ANZ, c.anz);
    ASSERT_EQ(t.WERT.size(), static_cast<size_t>(31'536'000 / c.dtsec + 1));
    EXPECT_EQ(t.WERT.back(), t.WERT[static_cast<size_t>(t.ANZ - 1)]);
    EXPECT_DOUBLE_EQ(t.STARTDATUM, c.first);
  }
  // The hourly table of 1 January to 1 May, falling from 3 to 1 over 120
  // days: 12:00 on 1 January lies half a day down the line.
  ASSERT_TRUE(start(HOURLY, 2001, 1, 1, 0));
  EXPECT_FLOAT_EQ(table(1).WERT[12], static_cast<float>(3.0 - 2.0 * 0.5 / 120.0));
}

// Any step length: the table is never written beyond position steps + 1.
TEST_F(CyclesEval, StepTableBound) {
  annual(1, JGG_TYP_INTERPOLATED, {1}, {1}, {2.0f});
  for (int32_t dtsec : {60, 420, 3000, 7 * 86400, 31'536'000, 40'000'000}) {
    SCOPED_TRACE(dtsec);
    ASSERT_TRUE(start(dtsec, 2001, 5, 5, 5));
    const JGG_STEPTABLE& t = table(1);
    ASSERT_EQ(t.WERT.size(), static_cast<size_t>(31'536'000 / dtsec + 1));
    EXPECT_GE(t.ANZ, 1);
    EXPECT_LE(static_cast<size_t>(t.ANZ), t.WERT.size());
    EXPECT_EQ(JGG_GETFACTOR(1, 8, 8, 8), 2.0f);
  }
}

// Weekly and daily factors with their bounds, and the cycle value as the
// product in order; all numbers 0 give the value unchanged.
TEST_F(CyclesEval, WeeklyDailyFactorsAndTheCycleValue) {
  annual(1, JGG_TYP_STEP, {1}, {1}, {1.5f});
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_WGG(), 1));
  ASSERT_TRUE(
      WGG_CREATE(GG_FREESLOT(GG_KIND_WGG()), 2, 7, std::vector<float>{0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f}));
  std::vector<float> hours(24);
  for (size_t h = 0; h < 24; ++h) hours[h] = 0.5f + 0.125f * static_cast<float>(h);
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_TGG(), 1));
  ASSERT_TRUE(TGG_CREATE(GG_FREESLOT(GG_KIND_TGG()), 3, 23, hours));
  ASSERT_TRUE(start(HOURLY, 2001, 1, 1, 0));

  EXPECT_EQ(WGG_GETFACTOR(2, 1), 0.9f);
  EXPECT_EQ(WGG_GETFACTOR(2, 7), 1.5f);
  EXPECT_EQ(WGG_GETFACTOR(2, 0), 1.0f);
  EXPECT_EQ(WGG_GETFACTOR(2, 8), 1.0f);
  EXPECT_EQ(TGG_GETFACTOR(3, 0), 0.5f);
  EXPECT_EQ(TGG_GETFACTOR(3, 23), 0.5f + 0.125f * 23.0f);
  EXPECT_EQ(TGG_GETFACTOR(3, 24), 1.0f);
  EXPECT_EQ(TGG_GETFACTOR(3, -1), 1.0f);

  const float v = 2.0f;
  EXPECT_EQ(JGG_GETVALUE(v, 5, 5, 3, 4, 1, 2, 3), ((v * 1.5f) * 1.1f) * 1.0f);
  EXPECT_EQ(JGG_GETVALUE(v, 5, 5, 8, 24, 1, 2, 3), v * 1.5f);
  EXPECT_EQ(JGG_GETVALUE(v, 5, 5, 5, 6, 0, 2, 3), (v * 1.3f) * 1.25f);
  EXPECT_EQ(JGG_GETVALUE(0.3f, 5, 5, 5, 6, 0, 0, 0), 0.3f);
  EXPECT_EQ(JGG_GETVALUE(0.3f, 5, 5, 5, 6, 7, 8, 9), 0.3f);
}

// The points of an annual cycle read out and set one by one: a moved date
// reaches the look-up (step cycle 1 Jan 1.0, 1 Jul 2.0; the second point
// moved to 1 Apr makes April 2.0); the weekly and daily factors read out.
TEST_F(CyclesEval, PointsAndFactorsReadAndSetOneByOne) {
  annual(4, JGG_TYP_STEP, {1, 1}, {1, 7}, {1.0f, 2.0f});
  std::vector<int32_t> months, days;
  std::vector<float> values;
  ASSERT_TRUE(JGG_GETPOINTS(4, 0, months, days, values));
  EXPECT_EQ(months, (std::vector<int32_t>{1, 7}));
  EXPECT_EQ(days, (std::vector<int32_t>{1, 1}));
  EXPECT_EQ(values, (std::vector<float>{1.0f, 2.0f}));
  EXPECT_FALSE(JGG_GETPOINTS(5, 0, months, days, values));

  ASSERT_TRUE(start(HOURLY, 2001, 1, 1, 0));
  EXPECT_EQ(JGG_GETFACTOR(4, 4, 15, 0), 1.0f);
  JGG_SETPOINT(4, "D", 2, 1, 4, 0.0f);
  EXPECT_EQ(JGG_GETFACTOR(4, 4, 15, 0), 2.0f);
  EXPECT_EQ(JGG_GETFACTOR(4, 3, 31, 23), 1.0f);
  JGG_SETPOINT(4, "Y", 1, 0, 0, 3.0f);
  JGG_SETPOINT(4, "X", 2, 0, 0, 5.0f);
  JGG_SETPOINT(4, "Y", 3, 0, 0, 9.0f);  // beyond the points: nothing
  JGG_SETPOINT(4, "Z", 1, 0, 0, 9.0f);  // another key: nothing
  ASSERT_TRUE(JGG_GETPOINTS(4, 0, months, days, values));
  EXPECT_EQ(months, (std::vector<int32_t>{1, 4}));
  EXPECT_EQ(values, (std::vector<float>{3.0f, 5.0f}));
  EXPECT_EQ(DATE_YEAR(JGG_GET(4)->RDATUM[1]), 1990);
  EXPECT_EQ(DATE_HOUR(JGG_GET(4)->RDATUM[1]), 0);

  const std::vector<float> week = {0.9f, 1.0f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f};
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_WGG(), 1));
  ASSERT_TRUE(WGG_CREATE(GG_FREESLOT(GG_KIND_WGG()), 2, 7, week));
  std::vector<float> hours(24);
  for (size_t h = 0; h < 24; ++h) hours[h] = static_cast<float>(h);
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_TGG(), 1));
  ASSERT_TRUE(TGG_CREATE(GG_FREESLOT(GG_KIND_TGG()), 3, 23, hours));
  std::vector<float> out7(7), out24(24);
  ASSERT_TRUE(WGG_GETVALUES(2, out7));
  EXPECT_EQ(out7, week);
  ASSERT_TRUE(TGG_GETVALUES(3, out24));
  EXPECT_EQ(out24, hours);
  EXPECT_FALSE(WGG_GETVALUES(3, out7));
  EXPECT_FALSE(TGG_GETVALUES(2, out24));
}

// The preparation of one slot is what the start makes of it: an
// interpolated cycle gets its step table, a step cycle and an empty slot
// none.
TEST_F(CyclesEval, PreparationOfOneSlot) {
  annual(1, JGG_TYP_STEP, {1, 1}, {1, 7}, {1.0f, 2.0f});
  annual(2, JGG_TYP_INTERPOLATED, {1, 1}, {1, 7}, {1.0f, 1.0f});
  cycles_set_time_step(DAILY, false);
  EXPECT_TRUE(JGG_PREPARE(1, 2001, 1, 1, 0));
  EXPECT_EQ(JGG_GET(1)->PSTEP, nullptr);
  EXPECT_TRUE(JGG_PREPARE(2, 2001, 1, 1, 0));
  ASSERT_NE(JGG_GET(2)->PSTEP, nullptr);
  EXPECT_EQ(JGG_GETFACTOR(2, 8, 1, 0), 1.0f);
  EXPECT_TRUE(JGG_PREPARE(7, 2001, 1, 1, 0));
}

// A change of the support values after the start reaches a step cycle at
// once and an interpolated cycle at the next start, with and without a
// step table.
TEST_F(CyclesEval, ValuesChangedAfterTheStart) {
  annual(1, JGG_TYP_STEP, {1, 1}, {1, 7}, {1.0f, 2.0f});
  annual(2, JGG_TYP_INTERPOLATED, {1, 1}, {1, 7}, {1.0f, 1.0f});
  const std::vector<int32_t> flags = {1, 1};
  const std::vector<double> values = {4.0, 4.0};
  for (bool monthstep : {false, true}) {
    SCOPED_TRACE(monthstep);
    ASSERT_TRUE(JGG_SETVALUES(1, 2, flags, std::vector<double>{1.0, 2.0}));
    ASSERT_TRUE(JGG_SETVALUES(2, 2, flags, std::vector<double>{1.0, 1.0}));
    ASSERT_TRUE(start(monthstep ? 0 : DAILY, 2001, 1, 1, 0, monthstep));
    ASSERT_TRUE(JGG_SETVALUES(1, 2, flags, values));
    ASSERT_TRUE(JGG_SETVALUES(2, 2, flags, values));
    EXPECT_EQ(JGG_GETFACTOR(1, 8, 1, 0), 4.0f);
    EXPECT_EQ(JGG_GETFACTOR(2, 8, 1, 0), 1.0f);
    ASSERT_TRUE(start(monthstep ? 0 : DAILY, 2001, 1, 1, 0, monthstep));
    EXPECT_EQ(JGG_GETFACTOR(2, 8, 1, 0), 4.0f);
  }
}

// A rebuild after the change gives the interpolated cycle its new values
// from the date of the last start, with and without a step table; a step
// cycle and an unknown number have nothing to rebuild.
TEST_F(CyclesEval, RebuildAfterAChangeTakesTheNewValuesAtOnce) {
  annual(1, JGG_TYP_STEP, {1, 1}, {1, 7}, {1.0f, 2.0f});
  annual(2, JGG_TYP_INTERPOLATED, {1, 1}, {1, 7}, {1.0f, 1.0f});
  const std::vector<int32_t> flags = {1, 1};
  EXPECT_TRUE(JGG_REBUILD(2));  // before any start
  for (bool monthstep : {false, true}) {
    SCOPED_TRACE(monthstep);
    ASSERT_TRUE(JGG_SETVALUES(2, 2, flags, std::vector<double>{1.0, 1.0}));
    ASSERT_TRUE(start(monthstep ? 0 : DAILY, 2001, 1, 1, 0, monthstep));
    ASSERT_TRUE(JGG_SETVALUES(2, 2, flags, std::vector<double>{3.0, 3.0}));
    ASSERT_TRUE(JGG_REBUILD(2));
    EXPECT_EQ(JGG_GETFACTOR(2, 1, 1, 0), 3.0f);
    EXPECT_EQ(JGG_GETFACTOR(2, 8, 1, 0), 3.0f);
    EXPECT_TRUE(JGG_REBUILD(1));
    EXPECT_TRUE(JGG_REBUILD(9));
  }
}

// The reference year's calendar constant is the date service's 1990.
TEST_F(CyclesEval, ReferenceYear) {
  EXPECT_EQ(GG_JAN1_1990, DATE_JOIN(1990, 1, 1, 0, 0));
  for (int32_t m = 1; m <= 12; ++m)
    EXPECT_EQ(GG_JAN1_1990 + 24.0 * GG_MONTH_FIRSTDAY[static_cast<size_t>(m - 1)], DATE_JOIN(1990, m, 1, 0, 0)) << m;
}

// Every change of the cycles or of the time step moves the generation on,
// and a reset does not bring it back: a value kept with a generation is
// never taken for one of changed cycles.
TEST_F(CyclesEval, EveryChangeMovesTheGenerationOn) {
  annual(9, JGG_TYP_INTERPOLATED, {1, 1}, {1, 7}, {1.0f, 3.0f});
  ASSERT_TRUE(start(HOURLY, 2000, 10, 1, 0));
  const std::vector<int32_t> set{1, 0};
  const struct {
    const char* what;
    std::function<void()> change;
  } cases[] = {
      {"values", [&] { ASSERT_TRUE(JGG_SETVALUES(9, 2, set, std::vector<double>{2.0, 3.0})); }},
      {"point", [] { JGG_SETPOINT(9, "Y", 1, 1, 1, 4.0f); }},
      {"rebuild", [] { ASSERT_TRUE(JGG_REBUILD(9)); }},
      {"time step", [] { cycles_set_time_step(DAILY, false); }},
      {"start", [] { ASSERT_TRUE(JGG_START(2000, 10, 1, 0)); }},
      {"reset", [] { cycles_reset(); }},
  };
  for (const auto& c : cases) {
    const uint64_t before = cycles_generation();
    c.change();
    EXPECT_GT(cycles_generation(), before) << c.what;
  }
  // Reading leaves it alone.
  const uint64_t now = cycles_generation();
  (void)JGG_GETVALUE(1.0f, 6, 15, 1, 1, 9, 0, 0);
  EXPECT_EQ(cycles_generation(), now);
}

}  // namespace
}  // namespace qx
