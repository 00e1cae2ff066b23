#include <gtest/gtest.h>

#include <vector>

#include "core/missing_values.h"
#include "core/result_codes.h"
#include "stats/stat_hydro_year.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

struct DailySeries {
  std::vector<DATE_VALUE> dates;
  std::vector<float> values;
};

// Daily stamps from the first to the last day inclusive; value(i) of the
// 0-based day i.
template <class F>
DailySeries daily(DATE_VALUE from, DATE_VALUE to, F value) {
  DailySeries s;
  for (DATE_VALUE t = from; t <= to + 1e-6; t += 24.0) {
    s.values.push_back(value(s.dates.size()));
    s.dates.push_back(t);
  }
  return s;
}

struct YearTable {
  std::vector<float> mean = std::vector<float>(365), minimum = std::vector<float>(365), maximum = std::vector<float>(365);
  DATE_VALUE start = 0, end = 0;
  int32_t days = 1;
  int32_t rc = -1;
};

YearTable calc(DailySeries& s, int16_t interpretation = 0) {
  YearTable t;
  t.rc = HYOJAHR_CALC(interpretation, static_cast<int32_t>(s.values.size()), s.dates, s.values, t.start, t.end,
                      t.days, t.mean, t.minimum, t.maximum);
  return t;
}

// Year 1 (1 Nov 2000 - 31 Oct 2001, 365 days) holds 365 .. 1 descending,
// year 2 (2001/02, 365 days) holds 2 x (365 .. 1): at day rank d the d-th
// smallest is d and 2d, mean 1.5 d.
float two_year_value(size_t i) {
  return i < 365 ? static_cast<float>(365 - i) : 2.0f * static_cast<float>(730 - i);
}

TEST(StatHydroYear, TwoCompleteYears) {
  DailySeries s = daily(DATE_JOIN(2000, 11, 1, 0, 0), DATE_JOIN(2002, 10, 31, 0, 0), two_year_value);
  ASSERT_EQ(s.values.size(), 730u);
  const YearTable t = calc(s);
  ASSERT_EQ(t.rc, 2);
  EXPECT_EQ(t.days, 365);
  EXPECT_EQ(t.start, DATE_JOIN(2000, 11, 1, 0, 0));
  EXPECT_EQ(t.end, DATE_JOIN(2002, 10, 31, 0, 0));
  for (int d : {1, 100, 365}) {
    EXPECT_FLOAT_EQ(t.mean[static_cast<size_t>(d - 1)], 1.5f * static_cast<float>(d)) << d;
    EXPECT_FLOAT_EQ(t.minimum[static_cast<size_t>(d - 1)], static_cast<float>(d));
    EXPECT_FLOAT_EQ(t.maximum[static_cast<size_t>(d - 1)], 2.0f * static_cast<float>(d));
  }
  // Each year's block comes back sorted; the records stay readable.
  EXPECT_EQ(s.values[0], 1.0f);
  EXPECT_EQ(HYOJAHR_COUNT(), 2);
  EXPECT_FLOAT_EQ(HYOJAHR_VALUE_AT(2, "HYOJAHRWERT  ", 10), 20.0f);
  EXPECT_EQ(HYOJAHR_VALUE_AT(2, "hyojahrwert", 10), 0.0f);
  EXPECT_EQ(HYOJAHR_VALUE_AT(2, "HYOJAHRWERT", 0), 0.0f);
  EXPECT_EQ(HYOJAHR_VALUE_AT(2, "HYOJAHRWERT", 366), 0.0f);
  EXPECT_EQ(HYOJAHR_GET(2)->DATUM, DATE_JOIN(2001, 11, 1, 0, 0));
}

TEST(StatHydroYear, FirstAndLastCompleteYear) {
  DailySeries s = daily(DATE_JOIN(2000, 12, 15, 0, 0), DATE_JOIN(2003, 10, 31, 0, 0), [](size_t) { return 1.0f; });
  YearTable t = calc(s);
  EXPECT_EQ(t.rc, 2);
  EXPECT_EQ(t.start, DATE_JOIN(2001, 11, 1, 0, 0));
  DailySeries short_series =
      daily(DATE_JOIN(2000, 11, 2, 0, 0), DATE_JOIN(2002, 10, 30, 0, 0), [](size_t) { return 1.0f; });
  t = calc(short_series);
  EXPECT_EQ(t.rc, STAT_RC_NO_HYDRO_YEAR);
  EXPECT_EQ(t.start, DATE_JOIN(2001, 11, 1, 0, 0));
  EXPECT_EQ(t.end, DATE_JOIN(2001, 10, 31, 0, 0));
}

TEST(StatHydroYear, LeapYearAndModes) {
  // 2003/04 holds 29 February: 366 values 366 .. 1; rank d is still d.
  DailySeries s = daily(DATE_JOIN(2003, 11, 1, 0, 0), DATE_JOIN(2004, 10, 31, 0, 0),
                        [](size_t i) { return static_cast<float>(366 - i); });
  ASSERT_EQ(s.values.size(), 366u);
  YearTable t = calc(s);
  ASSERT_EQ(t.rc, 1);
  EXPECT_EQ(HYOJAHR_GET(1)->ANZAHL, 366);
  EXPECT_FLOAT_EQ(t.mean[364], 365.0f);
  // Day count 0: the length only, container and arrays untouched.
  YearTable ask;
  ask.days = 0;
  ask.rc = HYOJAHR_CALC(0, static_cast<int32_t>(s.values.size()), s.dates, s.values, ask.start, ask.end, ask.days,
                        ask.mean, ask.minimum, ask.maximum);
  EXPECT_EQ(ask.rc, 365);
  EXPECT_EQ(ask.mean[0], 0.0f);
  EXPECT_EQ(HYOJAHR_COUNT(), 1);
  EXPECT_EQ(calc(s, 4).rc, STAT_RC_BAD_ARGUMENT);
}

TEST(StatHydroYear, YearsTakenByDate) {
  // A day missing from year 1 and a gap value in it: year 1 does not count,
  // year 2 is read from its own dates, not shifted by the gap.
  DailySeries s = daily(DATE_JOIN(2000, 11, 1, 0, 0), DATE_JOIN(2002, 10, 31, 0, 0), two_year_value);
  s.dates.erase(s.dates.begin() + 40);
  s.values.erase(s.values.begin() + 40);
  YearTable t = calc(s);
  ASSERT_EQ(t.rc, 1);
  EXPECT_FLOAT_EQ(t.mean[0], 2.0f);
  EXPECT_FLOAT_EQ(t.mean[364], 730.0f);
  DailySeries g = daily(DATE_JOIN(2000, 11, 1, 0, 0), DATE_JOIN(2002, 10, 31, 0, 0), two_year_value);
  g.values[400] = MISSING_VALUE;
  t = calc(g);
  ASSERT_EQ(t.rc, 1);
  EXPECT_FLOAT_EQ(t.minimum[0], 1.0f);
  // No year with all its values: -104.
  g.values[10] = MISSING_VALUE;
  EXPECT_EQ(calc(g).rc, STAT_RC_NO_HYDRO_YEAR);
  // Hourly values put more than 366 into a year block.
  DailySeries h;
  for (int i = 0; i < 24 * 800; ++i) {
    h.dates.push_back(DATE_JOIN(2000, 11, 1, 0, 0) + i);
    h.values.push_back(1.0f);
  }
  EXPECT_EQ(calc(h).rc, STAT_RC_NO_ROOM);
}

TEST(StatHydroYear, RecordAccessors) {
  ASSERT_TRUE(HYOJAHR_ALLOCATE(2));
  EXPECT_EQ(HYOJAHR_CREATE(), 1);
  EXPECT_EQ(HYOJAHR_COUNT(), 1);
  std::vector<DATE_VALUE> d = {100.0, 124.0, 148.0};
  std::vector<float> v = {3, 1, 2};
  EXPECT_EQ(HYOJAHR_SETVALUES(2, "HYOJAHRWERT", 0, 3, d, v), STAT_RC_UNKNOWN_NAME);
  EXPECT_EQ(HYOJAHR_SETVALUES(1, "HYOJAHR", 0, 3, d, v), STAT_RC_UNKNOWN_NAME);
  EXPECT_EQ(HYOJAHR_SETVALUES(1, "HYOJAHRWERT", 0, 367, d, v), STAT_RC_NO_ROOM);
  ASSERT_EQ(HYOJAHR_SETVALUES(1, "HYOJAHRWERT", 0, 3, d, v), 3);
  std::vector<float> out(3);
  DATE_VALUE first = 0;
  EXPECT_EQ(HYOJAHR_GETVALUES(1, "HYOJAHRWERT", first, 2, out), STAT_RC_NO_ROOM);
  ASSERT_EQ(HYOJAHR_GETVALUES(1, "HYOJAHRWERT", first, 3, out), 1);
  EXPECT_EQ(out, (std::vector<float>{1, 2, 3}));
  EXPECT_EQ(first, 100.0);
  EXPECT_EQ(HYOJAHR_CREATE(), 2);
  EXPECT_EQ(HYOJAHR_CREATE(), 0);
  EXPECT_EQ(HYOJAHR_GET(3), nullptr);
  hydro_year_reset();
  EXPECT_EQ(HYOJAHR_COUNT(), 0);
}

}  // namespace
}  // namespace qx
