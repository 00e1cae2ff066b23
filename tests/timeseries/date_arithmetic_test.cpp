#include <gtest/gtest.h>

#include <string>

#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

DATE_VALUE at(std::string_view t) { return DATE_TEXT2R8(t); }

std::string text17(DATE_VALUE v) {
  char t[17];
  DATE_R82TEXT17(v, MutableText(t, 17));
  return std::string(t, 17);
}

class DateArithmetic : public test::FreshJobTest {};

TEST_F(DateArithmetic, UnitLettersAndCodes) {
  EXPECT_EQ(DATE_UNIT_CODE("n"), 6);
  EXPECT_EQ(DATE_UNIT_CODE("n  "), 6);
  EXPECT_EQ(DATE_UNIT_CODE("y"), 1);
  EXPECT_EQ(DATE_UNIT_CODE("s"), 7);
  for (const char* bad : {"N", " n", "mn", " ", ""}) EXPECT_EQ(DATE_UNIT_CODE(bad), 0) << bad;
  std::string l(3, 'x');
  DATE_CODE2UNIT(6, l);
  EXPECT_EQ(l, "n  ");
  DATE_CODE2UNIT(8, l);
  EXPECT_EQ(l, "   ");
}

TEST_F(DateArithmetic, MonthsAtMonthEnds) {
  int32_t wd = 99;
  const DATE_VALUE jan31 = at("20010131 12:00:00");
  struct Case {
    int32_t n;
    const char* expect;  // nullptr: the error value
  } cases[] = {{1, nullptr},
               {2, "20010331 12:00:00"},
               {-1, "20001231 12:00:00"},
               {13, nullptr},
               {-13, "19991231 12:00:00"},
               {11, "20011231 12:00:00"},
               {0, "20010131 12:00:00"}};
  for (const Case& c : cases) {
    const DATE_VALUE r = DATE_ADD(jan31, c.n, "m", wd);
    if (c.expect) {
      EXPECT_EQ(text17(r), c.expect) << c.n;
    } else {
      EXPECT_EQ(r, DATE_ERROR_VALUE) << c.n;
    }
  }
  EXPECT_EQ(wd, 99);  // months leave the weekday alone
  const DATE_VALUE leap = at("20000229 00:00:00");
  EXPECT_EQ(DATE_ADD(leap, 12, "m", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_ADD(leap, 1, "y", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(text17(DATE_ADD(leap, 4, "y", wd)), "20040229 00:00:00");
  EXPECT_EQ(text17(DATE_ADD(leap, 48, "m", wd)), "20040229 00:00:00");
  EXPECT_EQ(DATE_ADD(at("99990615"), 1, "y", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_ADD(at("99991215"), 1, "m", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_ADD(DATE_ERROR_VALUE, -1, "m", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_ADD_R8(jan31, INT64_MAX, "m", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_ADD_R8(jan31, INT64_MIN, "y", wd), DATE_ERROR_VALUE);
  EXPECT_EQ(wd, 99);
}

TEST_F(DateArithmetic, FixedStepsAndWeekdays) {
  int32_t wd = 0;
  const DATE_VALUE d = at("20000101 00:00:00");
  EXPECT_EQ(DATE_ADD(0.0, 1, "n", wd), 0.016666668f);
  EXPECT_EQ(text17(DATE_ADD(d, 1, "n", wd)), "20000101 00:01:00");
  EXPECT_EQ(DATE_ADD(0.0, 1, "s", wd), 0.00027777778f);
  EXPECT_EQ(DATE_ADD(d, -2, "w", wd), d - 336.0);
  EXPECT_EQ(DATE_ADD(d, 3, "d", wd), d + 72.0);
  EXPECT_EQ(DATE_ADD(d, 5, "h", wd), d + 5.0);
  EXPECT_EQ(DATE_ADD(d, 0, "d", wd), d);
  EXPECT_EQ(wd, 1);  // Saturday
  wd = 0;
  EXPECT_EQ(DATE_ADD(d + 48.0, 7, "M", wd), d + 48.0);
  EXPECT_EQ(wd, 3);  // Monday, written also for a letter that names no unit
  EXPECT_EQ(date_weekday(0.0), 3);
  EXPECT_EQ(date_weekday(at("20240614")), 7);  // a Friday
  EXPECT_EQ(date_weekday(-24.0), 2);           // 1600-12-31, a Sunday
}

TEST_F(DateArithmetic, AddingByCodeRemembersTheLastUnit) {
  EXPECT_EQ(DATE_ADD_BYCODE(100.0, 9, 5), 100.0);  // nothing remembered yet
  EXPECT_EQ(DATE_ADD_BYCODE(at("20000229"), 1, 1), DATE_ERROR_VALUE);
  EXPECT_EQ(text17(DATE_ADD_BYCODE(at("20000115"), 1, 1)), "20010115 00:00:00");
  EXPECT_EQ(DATE_ADD_BYCODE(1000.0, 4, 2), 1048.0);
  EXPECT_EQ(DATE_ADD_BYCODE(1000.0, 8, 7), 1048.0);
  EXPECT_EQ(date_arithmetic_state().add_weekday, date_weekday(1048.0));
}

TEST_F(DateArithmetic, TextAdditionWithChangedFlags) {
  int32_t wd = 0, day = 5, month = 5;
  EXPECT_EQ(DATE_TEXTADD("20000131 23:00:00", 60, "n", wd, &day, &month).full(),
            "20000201 00:00:00");
  EXPECT_EQ(day, -1);
  EXPECT_EQ(month, -1);
  EXPECT_EQ(DATE_TEXTADD("20000115 00:00:00", 12, "m", wd, &day, &month).full(),
            "20010115 00:00:00");
  EXPECT_EQ(day, 0);
  EXPECT_EQ(month, 0);
  DATE_TEXTADD("20000115 00:00:00", 31, "d", wd, &day, &month);
  EXPECT_EQ(day, 0);
  EXPECT_EQ(month, -1);
  wd = 42;
  EXPECT_EQ(DATE_TEXTADD("20000230 00:00:00", 1, "d", wd, &day, &month).full(),
            std::string(17, ' '));
  EXPECT_EQ(day + month, 0);
  EXPECT_EQ(wd, 42);
  // Hour 24 of the old text is normalised first; the short form reads second 0.
  EXPECT_EQ(DATE_TEXTADD("20001231 24:00", 1, "h", wd).full(), "20010101 01:00:00");
  std::string out(20, 'x');
  DATE_TEXTADD_SUB(out, "20000131 23:00:00", 1, "h", wd);
  EXPECT_EQ(out, "20000201 00:00:00   ");
}

TEST_F(DateArithmetic, Differences) {
  const DATE_VALUE a = at("20000101 00:00:00");
  EXPECT_EQ(DATE_DIFF(a, a + 36.0, "d"), 1.5);
  EXPECT_EQ(DATE_DIFF(a + 36.0, a, "d"), -1.5);
  EXPECT_EQ(DATE_DIFF(a, a + 36.0, "n"), 2160.0);
  EXPECT_EQ(DATE_DIFF(a, a + 36.0, "x"), 0.0);
  EXPECT_EQ(DATE_DIFF(a, at("20001231"), "y"), 2.0);
  EXPECT_EQ(DATE_DIFF(at("20000315"), at("20000315"), "y"), 1.0);
  EXPECT_EQ(DATE_DIFF(at("20000315"), at("20010210"), "y"), 2.0);
  EXPECT_EQ(DATE_DIFF(at("20000315"), at("20010410"), "y"), 3.0);
  EXPECT_EQ(DATE_TEXTDIFF("20000101 00:00:00", "20000101 01:30:00", "h"), 2);
  EXPECT_EQ(DATE_TEXTDIFF("20000101 01:30:00", "20000101 00:00:00", "h"), -2);
  EXPECT_EQ(DATE_TEXTDIFF("20000101 00:00:00", "20000132 01:30:00", "h"), 0);
  int32_t r = 7;
  DATE_TEXTDIFF2("20000101 00:00:00", "20000101 01:30:00", "n", r);
  EXPECT_EQ(r, 90);
  DATE_TEXTDIFF2("20000101 00:00:00", "20000101 01:30:00", "s", r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(DATE_DIFF_BYCODE(a, a + 24.0, 7, 0), 86400.0);
  EXPECT_EQ(DATE_DIFF_BYCODE(a, a + 24.0, 5, 6), 4.0);
  EXPECT_EQ(DATE_DIFF_BYCODE(a, a + 24.0, 5, 0), 24.0);
  EXPECT_EQ(DATE_DIFF_BYCODE(a, a + 24.0, 0, 0), 24.0);  // keeps the previous unit
}

TEST_F(DateArithmetic, DifferenceByCodeBeforeAnyValidCallIsZero) {
  EXPECT_EQ(DATE_DIFF_BYCODE(0.0, 24.0, 9, 1), 0.0);
}

// The month count is the month index of date2 minus that of date1 (never
// negative); the reader of the input series takes it plus 1 as the number of
// monthly steps, which counts both end months of the period.
TEST_F(DateArithmetic, MonthCountPlusOneIsTheNumberOfMonthlySteps) {
  struct Case {
    const char *from, *to;
    double count;
  } cases[] = {{"20000101", "20001201", 11},  // 12 steps
               {"20001101", "20011001", 11},  // 12 steps
               {"20001201", "20010101", 1},   // 2 steps
               {"20000115", "20000120", 0},   // 1 step
               {"20000301", "20000101", 0},   // date2 earlier
               {"19990101", "20031201", 59}};
  for (const Case& c : cases) {
    EXPECT_EQ(DATE_DIFF(at(c.from), at(c.to), "m"), c.count) << c.from << " " << c.to;
    if (at(c.to) < at(c.from)) continue;
    // Step count + 1 begins in the month of date1 and so lies in date2's month.
    int32_t wd = 0;
    const DATE_VALUE last = DATE_ADD(at(c.from), static_cast<int32_t>(c.count), "m", wd);
    EXPECT_EQ(text17(last).substr(0, 6), text17(at(c.to)).substr(0, 6)) << c.from;
  }
  EXPECT_EQ(DATE_DIFF_BYCODE(at("20000101"), at("20001201"), 2, 0), 11.0);
}

TEST_F(DateArithmetic, PeriodAlignment) {
  const DATE_VALUE pattern = at("19900101 07:00:00");
  EXPECT_EQ(text17(DATE_PERIOD_ALIGN(pattern, at("20000310 06:00:00"), 4, 1, true)),
            "20000309 07:00:00");
  EXPECT_EQ(text17(DATE_PERIOD_ALIGN(pattern, at("20000310 06:00:00"), 4, 1)),
            "20000310 07:00:00");
  EXPECT_EQ(text17(DATE_PERIOD_ALIGN(pattern, at("20000310 08:00:00"), 4, 1, true)),
            "20000310 07:00:00");
  const DATE_VALUE jan31 = at("20000131 00:00:00");
  EXPECT_EQ(DATE_PERIOD_ALIGN(jan31, at("20000315 00:00:00"), 2, 1, true), DATE_ERROR_VALUE);
  EXPECT_EQ(text17(DATE_PERIOD_ALIGN(jan31, at("20000115 00:00:00"), 2, 1, true)),
            "19991231 00:00:00");
  // A year back is twelve single-month steps.
  EXPECT_EQ(text17(DATE_PERIOD_ALIGN(at("19900615 00:00:00"), at("20000310"), 1, 1, true)),
            "19990615 00:00:00");
  // A week back may still lie after the reference date.
  EXPECT_EQ(text17(DATE_PERIOD_ALIGN(at("19900128"), at("20000301"), 3, 1, true)),
            "20000321 00:00:00");
  EXPECT_EQ(DATE_PERIOD_ALIGN(at("19900131"), at("20000410"), 3, 1), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_PERIOD_ALIGN(pattern, 1234.5, 7, 1, true), 1234.5);
  // Huge step counts end as soon as the error value is reached.
  EXPECT_EQ(DATE_PERIOD_ALIGN(at("19900131"), at("20000115"), 2, INT32_MAX, true),
            DATE_ERROR_VALUE);
}

TEST_F(DateArithmetic, ReferenceYear) {
  EXPECT_EQ(DATE_REFYEAR("20040229 13:45:30"), at("19900301 13:45:00"));
  EXPECT_EQ(DATE_REFYEAR("19571231 23:59:59"), at("19901231 23:59:00"));
  EXPECT_EQ(DATE_REFYEAR("2004xx29 13:45:30"), DATE_ERROR_VALUE);
}

TEST_F(DateArithmetic, OfferedWeekdayEqualityAndOlderAddition) {
  // 1 January 2000 was a Saturday, 3 January a Monday; 1601-01-01 a Monday.
  EXPECT_EQ(date_weekday_from_monday(at("20000103 00:00")), 1);
  EXPECT_EQ(date_weekday_from_monday(at("20000101 12:00")), 6);
  EXPECT_EQ(date_weekday_from_monday(at("20000102 23:59")), 7);
  EXPECT_EQ(date_weekday_from_monday(0.0), 1);
  // Half a second is 0.00013885 hours.
  const DATE_VALUE d = at("20000101 00:00");
  EXPECT_TRUE(date_equal_within_half_second(d, d));
  EXPECT_TRUE(date_equal_within_half_second(0.0, 0.00013885));
  EXPECT_TRUE(date_equal_within_half_second(0.0001, 0.0));
  EXPECT_FALSE(date_equal_within_half_second(0.0, 0.0001389));
  EXPECT_FALSE(date_equal_within_half_second(d, at("20000101 00:00:01")));

  struct Case {
    const char* from;
    int32_t n;
    const char* unit;
    const char* to;
  };
  for (const Case& c : {
           // "m" adds the old month's length once: 31, 29, 28 and 30 days.
           Case{"20000131 10:30", 5, "m", "20000302 10:30"},
           Case{"20000215 00:00", 1, "m", "20000315 00:00"},
           Case{"20010215 00:00", -3, "m", "20010315 00:00"},
           Case{"20000415 06:00", 0, "m", "20000515 06:00"},
           Case{"20001231 23:00", 1, "d", "20010101 23:00"},
           Case{"20001231 23:00", 2, "w", "20010114 23:00"},
           Case{"20001231 23:00", 90, "n", "20010101 00:30"},
           Case{"20001231 23:00", -24, "h", "20001230 23:00"},
           Case{"20001231 24:00", 2, "h", "20010101 02:00"},  // hour 24 rolled over first
           Case{"20001231 23:00", 1, "y", "20001231 23:00"},  // not known: nothing added
           Case{"20001301 00:00", 1, "d", "              "},
       }) {
    EXPECT_EQ(date_text_add_old(c.from, c.n, c.unit).full(), c.to) << c.from << " " << c.n << c.unit;
  }
}

}  // namespace
}  // namespace qx
