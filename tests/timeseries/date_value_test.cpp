#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "core/log_file.h"
#include "core/platform/clock.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

std::string date_text17(DATE_VALUE v) {
  char t[17];
  DATE_R82TEXT17(v, MutableText(t, 17));
  return std::string(t, 17);
}

TEST(DateValue, CalendarAnchorsOverTheWholeRange) {
  EXPECT_EQ(DATE_TEXT2R8("16010101 00:00:00"), 0.0);
  EXPECT_EQ(DATE_TEXT2R8("16001231 00:00:00"), -24.0);
  EXPECT_EQ(DATE_TEXT2R8("19000101 00:00:00"), (299.0 * 365 + 72) * 24);
  EXPECT_EQ(DATE_TEXT2R8("20000101 00:00:00"), 3497544.0);
  EXPECT_EQ(DATE_TEXT2R8("20000101 00:00:00"), (399.0 * 365 + 96) * 24);
  EXPECT_EQ(DATE_TEXT2R8("00010101 00:00:00"), -14025312.0);
  EXPECT_EQ(DATE_ERROR_VALUE, -14025312.0);
  uint64_t bits;
  std::memcpy(&bits, &DATE_ERROR_VALUE, 8);
  EXPECT_EQ(bits, 0xC16AC04C00000000ull);
  EXPECT_EQ(DATE_MIN(), (299.0 * 365 + 72) * 24);
  EXPECT_EQ(DATE_MINTEXT().full(), "19000101 00:00:00");
  EXPECT_EQ(DATE_MAXTEXT().full(), "99991231 00:00:00");
  EXPECT_EQ(date_text17(DATE_MAX()), "99991231 00:00:00");
  EXPECT_EQ(date_text17(DATE_MAX() + 23.0 + 59.0 / 60 + 59.0 / 3600), "99991231 23:59:59");
  // Every month from the year 1 to 9999: each first day follows the last
  // day of the month before, and the fields come back from the value.
  DATE_VALUE prev_last = DATE_ERROR_VALUE - 24.0;
  for (int32_t y = 1; y <= 9999; ++y) {
    for (int32_t m = 1; m <= 12; ++m) {
      const int32_t len = DATE_MONTHDAYS(y, m);
      const DATE_VALUE first = DATE_JOIN(y, m, 1, 0, 0);
      const DATE_VALUE last = DATE_JOIN(y, m, len, 0, 0);
      ASSERT_EQ(first, prev_last + 24.0) << y << "-" << m;
      ASSERT_EQ(last - first, (len - 1) * 24.0) << y << "-" << m;
      prev_last = last;
      if (y % 97 != 1) continue;
      int32_t yy = 0, mm = 0, dd = 0, hh = -1, nn = -1, ss = -1;
      DATE_SPLIT(last + 13.5, yy, mm, dd, hh, nn, &ss);
      ASSERT_EQ(yy * 10000 + mm * 100 + dd, y * 10000 + m * 100 + len);
      ASSERT_EQ(hh * 100 + nn, 1330);
      ASSERT_EQ(ss, 0);
    }
  }
}

TEST(DateValue, ErrorValueReadsAsTheFirstDayOfYearOne) {
  int32_t y = 0, m = 0, d = 0, h = 9, n = 9, s = 9;
  DATE_SPLIT(DATE_ERROR_VALUE, y, m, d, h, n, &s);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(m, 1);
  EXPECT_EQ(d, 1);
  EXPECT_EQ(h + n + s, 0);
  EXPECT_EQ(date_text17(DATE_ERROR_VALUE), "00010101 00:00:00");
}

TEST(DateValue, LeapYearsAndMonthLengths) {
  bool leap = false;
  EXPECT_EQ(DATE_TEXT2R8("20000229 00:00:00", &leap), DATE_JOIN(2000, 3, 1, 0, 0) - 24.0);
  EXPECT_TRUE(leap);
  DATE_TEXT2R8("20010301 00:00:00", &leap);
  EXPECT_FALSE(leap);
  leap = true;
  EXPECT_EQ(DATE_TEXT2R8("19000229 00:00:00", &leap), DATE_ERROR_VALUE);
  EXPECT_TRUE(leap);  // untouched on failure
  for (const char* bad : {"21000229 00:00:00", "20200431 00:00:00", "00000101 00:00:00",
                          "20201301 00:00:00", "20200100 00:00:00", "20200101 10:00:61",
                          "20200101 -1:00:00", "2020AB01 00:00:00", "20200101 25:00:00"})
    EXPECT_EQ(DATE_TEXT2R8(bad), DATE_ERROR_VALUE) << bad;
  EXPECT_EQ(DATE_MONTHDAYS(2024, 2), 29);
  EXPECT_EQ(DATE_MONTHDAYS(2100, 2), 28);
  EXPECT_EQ(DATE_MONTHDAYS(1900, 2), 28);
  EXPECT_EQ(DATE_MONTHDAYS(2000, 2), 29);
  EXPECT_EQ(DATE_MONTHDAYS(2023, 4), 30);
  EXPECT_EQ(DATE_MONTHDAYS(2023, 13), 0);
  EXPECT_EQ(DATE_MONTHDAYS(2023, 0), 0);
}

TEST(DateValue, HourTwentyFourAndSixtyRollOver) {
  EXPECT_EQ(DATE_TEXT2R8("20201231 24:00:00"), DATE_TEXT2R8("20210101 00:00:00"));
  char t[] = "20201231 24:00:00";
  EXPECT_TRUE(DATE_CHECK(MutableText(t, 17)));
  EXPECT_EQ(std::string(t, 17), "20210101 00:00:00");
  char u[] = "20200101 24:00:30";
  EXPECT_TRUE(DATE_CHECK(MutableText(u, 17)));
  EXPECT_EQ(std::string(u, 17), "20200102 00:00:00");
  char v[] = "20200101 24:60";
  EXPECT_TRUE(DATE_CHECK(MutableText(v, 14)));
  EXPECT_EQ(std::string(v, 14), "20200102 01:00");
  EXPECT_EQ(DATE_TEXT2R8("20200229 24:00:00"), DATE_TEXT2R8("20200301 00:00:00"));
  EXPECT_EQ(DATE_TEXT2R8("20200101 10:60:00"), DATE_TEXT2R8("20200101 11:00:00"));
  EXPECT_EQ(DATE_TEXT2R8("20200101 10:00:60"), DATE_TEXT2R8("20200101 10:01:00"));
  EXPECT_EQ(DATE_JOIN(2020, 1, 1, 24, 0, 30), DATE_TEXT2R8("20200102 00:00:00"));
  // The roll-over on its own: only an hour of 24 changes the text.
  char w[] = "20201231 24:00:00";
  date_text_roll_hour24(MutableText(w, 17));
  EXPECT_EQ(std::string(w, 17), "20210101 00:00:00");
  char x[] = "20200101 24:60";
  date_text_roll_hour24(MutableText(x, 14));
  EXPECT_EQ(std::string(x, 14), "20200102 01:00");
  for (std::string keep : {"20200101 23:59:59", "20200230 24:00:00", "20200101 24:0"}) {
    const std::string before = keep;
    date_text_roll_hour24(MutableText(keep.data(), keep.size()));
    EXPECT_EQ(keep, before);
  }
}

TEST(DateValue, TextFormsTheReaderAccepts) {
  const DATE_VALUE noon = DATE_TEXT2R8("20200101 12:30:00");
  // Short form, date digits alone, one-digit fields behind blanks, a "T".
  EXPECT_EQ(DATE_TEXT2R8("20200101 12:30"), noon);
  EXPECT_EQ(DATE_TEXT2R8("20200101"), noon - 12.5);
  EXPECT_EQ(DATE_TEXT2R8("2020 1 1  5: 7: 9"), DATE_TEXT2R8("20200101 05:07:09"));
  EXPECT_EQ(DATE_TEXT2R8(" 2020 1 1  5: 7: 9"), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_TEXT2R8("20200101T12:30:00"), noon);
  EXPECT_EQ(DATE_TEXT2R8("2020010112:30:00"), DATE_ERROR_VALUE);
  // Control characters are dropped before the first 17 characters are taken.
  EXPECT_EQ(DATE_TEXT2R8(std::string_view("2020\t0101 12:30:00", 18)), noon);
  EXPECT_EQ(DATE_TEXT2R8(std::string_view("20200101 12:30:00\0\0 99", 22)), noon);
  EXPECT_EQ(DATE_TEXT2R8("20200101 12:30:00 and more"), noon);
  // The check keeps the first 17 characters of a longer text.
  std::string t = "20200101 12:30:00xyz";
  EXPECT_TRUE(DATE_CHECK(t));
  EXPECT_EQ(t, "20200101 12:30:00   ");
  std::string bad = "20200230 12:30:00xyz";
  EXPECT_FALSE(DATE_CHECK(bad));
  EXPECT_EQ(bad, "20200230 12:30:00xyz");
  std::string shortt = "2020010";
  EXPECT_FALSE(DATE_CHECK(shortt));
}

TEST(DateValue, SplitRoundsToTheNearestSecondWithCarry) {
  const DATE_VALUE eoy = DATE_TEXT2R8("20201231 23:59:59");
  EXPECT_EQ(date_text17(eoy + 0.6 / 3600), "20210101 00:00:00");
  EXPECT_EQ(date_text17(eoy + 0.4 / 3600), "20201231 23:59:59");
  const DATE_VALUE v = DATE_TEXT2R8("20200101 10:59:59") + 0.7 / 3600;
  EXPECT_EQ(DATE_HOUR(v), 11);
  EXPECT_EQ(DATE_MINUTE(v), 0);
  EXPECT_EQ(DATE_SECOND(v), 0);
  EXPECT_EQ(static_cast<double>((1.0f / 3600.0f) * 0.4f), 0.00011111111234640703);
  // Exactly half a second before a minute also carries.
  EXPECT_EQ(date_text17(DATE_TEXT2R8("20200101 10:30:59") + 0.5 / 3600), "20200101 10:31:00");
}

TEST(DateValue, YearsBeyond9999HaveNoText) {
  const DATE_VALUE v = DATE_MAX() + 48.0;
  EXPECT_EQ(DATE_YEAR(v), 0);
  EXPECT_EQ(DATE_MONTH(v), 1);
  EXPECT_EQ(DATE_DAY(v), 2);
  EXPECT_EQ(date_text17(v), "****0102 00:00:00");
  int32_t y = 7, m = 7, d = 7, h = 7, n = 7, s = 7;
  DATE_SPLIT(v, y, m, d, h, n, &s);
  EXPECT_EQ(y + m + d + h + n + s, 42);
  EXPECT_EQ(DATE_JOIN(10000, 1, 1, 0, 0), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_JOIN(2020, 2, 30, 0, 0), DATE_ERROR_VALUE);
  EXPECT_EQ(DATE_JOIN(2020, 1, 1, 0, 100), DATE_ERROR_VALUE);
}

TEST(DateValue, SplitOfAnUnshowableYearIsAnErrorEntryOfTheLog) {
  test::fresh_job();
  test::TempDir dir;
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, dir.file("run.log"), "QUELIX"));
  int32_t y = 7, m = 7, d = 7, h = 7, n = 7;
  DATE_SPLIT(DATE_MAX() + 48.0, y, m, d, h, n);
  LOG_CLOSE();
  const std::string log = test::TempDir::read(dir.file("run.log"));
  EXPECT_NE(log.find(";ERROR;****0102 00:00:00"), std::string::npos) << log;
  test::fresh_job();
}

TEST(DateValue, OutOfDomainValuesDoNotBreakTheSplit) {
  for (double v : {-1.0e300, 1.0e300, std::nan(""), -1.0e12})
    EXPECT_EQ(date_text17(v).size(), 17u);
  EXPECT_EQ(DATE_YEAR(std::nan("")), 1);
}

// The fields as the internal text shows them: the text written, each field
// read back, 0 for one that cannot be read (a year beyond 9999).
DateSplit fields_through_text(DATE_VALUE v) {
  const std::string t = date_text17(v);
  DateSplit f{};
  int32_t* out[6] = {&f.year, &f.month, &f.day, &f.hour, &f.minute, &f.second};
  const size_t pos[6] = {1, 5, 7, 10, 13, 16}, width[6] = {4, 2, 2, 2, 2, 2};
  for (int i = 0; i < 6; ++i)
    if (!date_read_field_at(t, pos[i], width[i], *out[i])) *out[i] = 0;
  return f;
}

void expect_fields_as_text(DATE_VALUE v) {
  const DateSplit want = fields_through_text(v);
  const DateSplit got = date_calendar_fields(v);
  ASSERT_EQ(got.year, want.year) << date_text17(v) << " " << v;
  ASSERT_EQ(got.month, want.month) << date_text17(v) << " " << v;
  ASSERT_EQ(got.day, want.day) << date_text17(v) << " " << v;
  ASSERT_EQ(got.hour, want.hour) << date_text17(v) << " " << v;
  ASSERT_EQ(got.minute, want.minute) << date_text17(v) << " " << v;
  ASSERT_EQ(got.second, want.second) << date_text17(v) << " " << v;
  ASSERT_EQ(DATE_YEAR(v), want.year);
  ASSERT_EQ(DATE_MONTH(v), want.month);
  ASSERT_EQ(DATE_DAY(v), want.day);
  ASSERT_EQ(DATE_HOUR(v), want.hour);
  ASSERT_EQ(DATE_MINUTE(v), want.minute);
  ASSERT_EQ(DATE_SECOND(v), want.second);
}

TEST(DateValue, FieldsFromTheNumberAreThoseOfTheText) {
  // Every month end and month start of every year 1 to 9999 (leap years and
  // century years among them), each at midnight, just before the next day
  // and at the half-second edges where the rounding carries or not.
  const double sec = 1.0 / 3600.0;
  const double nudges[] = {0.0,        -0.5 * sec,  0.5 * sec,   -0.4999 * sec, 0.4999 * sec, -1e-9,
                           1e-9,       -sec,        sec,         23.0 + 59.0 / 60 + 59.5 * sec,
                           12.0 + 29.5 / 60, 6.0 + 59.0 / 60 + 59.49 * sec};
  for (int32_t year = 1; year <= 9999; ++year) {
    for (int32_t month = 1; month <= 12; ++month) {
      const DATE_VALUE first = DATE_JOIN(year, month, 1, 0, 0);
      const DATE_VALUE last = DATE_JOIN(year, month, DATE_MONTHDAYS(year, month), 0, 0);
      for (double d : nudges) {
        expect_fields_as_text(first + d);
        expect_fields_as_text(last + d);
      }
    }
  }
  // The fields a date is joined from come back from its number: the first
  // and the last day of every month of every year at a time of day that
  // moves with the year and the month.
  for (int32_t year = 1; year <= 9999; ++year) {
    for (int32_t month = 1; month <= 12; ++month) {
      for (const int32_t day : {1, DATE_MONTHDAYS(year, month)}) {
        const int32_t hour = (year * 7 + month) % 24, minute = (year * 13 + day) % 60, second = (month * 17) % 60;
        const DateSplit f = date_calendar_fields(DATE_JOIN(year, month, day, hour, minute, second));
        ASSERT_EQ(f.year, year);
        ASSERT_EQ(f.month, month);
        ASSERT_EQ(f.day, day);
        ASSERT_EQ(f.hour, hour);
        ASSERT_EQ(f.minute, minute);
        ASSERT_EQ(f.second, second) << year << "-" << month << "-" << day;
      }
    }
  }
  // Every second of a leap day, and of the day a century year has no 29 February.
  for (const char* day : {"20000229 00:00:00", "19000228 00:00:00", "21000301 00:00:00"})
    for (int32_t s = 0; s < 86400; ++s) expect_fields_as_text(DATE_TEXT2R8(day) + s * sec);
  // Fractions of a minute over one hour in steps of 1/7 second, and values a
  // little off every hundredth of an hour, as fractional hourly steps give them.
  const DATE_VALUE noon = DATE_TEXT2R8("20240615 12:00:00");
  for (int32_t k = 0; k < 7 * 3600; ++k) expect_fields_as_text(noon + k * sec / 7.0);
  for (int32_t k = 0; k < 2400; ++k) {
    expect_fields_as_text(noon + k * 0.01);
    expect_fields_as_text(std::nextafter(noon + k * 0.01, 0.0));
    expect_fields_as_text(std::nextafter(noon + k * 0.01, 1e300));
  }
  // Dates anywhere from the year 1 to 9999, whole hours and any fraction.
  std::mt19937_64 gen(144u);
  std::uniform_real_distribution<double> anywhere(DATE_ERROR_VALUE, DATE_MAX() + 24.0);
  for (int32_t k = 0; k < 200000; ++k) {
    const double v = anywhere(gen);
    expect_fields_as_text(v);
    expect_fields_as_text(std::floor(v));
  }
  // Values beyond the calendar's texts and out of its domain.
  for (DATE_VALUE v : {DATE_MAX() + 48.0, DATE_MAX() + 24.0 * 366 * 90000, DATE_ERROR_VALUE, DATE_ERROR_VALUE - 1.0,
                       -1.0e300, 1.0e300, std::nan(""), HUGE_VAL, -HUGE_VAL})
    expect_fields_as_text(v);
}

// The clock of a date as the split formed it in one piece, by the rounding
// loop for every value (kept as the reference of the two-step split).
DateClock reference_clock(DATE_VALUE date) {
  double h = date + 14025312.0;
  if (!(h >= 0.0)) h = 0.0;
  if (h > 1.0e9) h = 1.0e9;
  const float nudge = (1.0f / 3600.0f) * 0.4f;
  int64_t hwi = 0;
  int32_t minute = 0, second = 0;
  for (int pass = 0; pass < 8; ++pass) {
    hwi = static_cast<int64_t>(h);
    const double s = (h - static_cast<double>(hwi)) * 3600.0;
    minute = static_cast<int32_t>(s / 60.0);
    const double rest = s - 60.0 * minute;
    const auto whole = static_cast<int32_t>(rest);
    second = whole + (rest - static_cast<double>(whole) >= 0.5 ? 1 : 0);
    if (second != 60 && minute != 60) break;
    h += static_cast<double>(nudge);
  }
  return {static_cast<int64_t>(h / 24.0), static_cast<int32_t>(hwi - 24 * (hwi / 24)), minute, second};
}

// Whole hours take a shorter way to the clock than other values: every hour
// of every day from 0001-01-01 to 9999-12-31 comes back as the calendar
// counts it, and whole hours and their neighbours over the whole reach of
// the split (clamped beyond it) give the reference clock.
TEST(DateValue, WholeHoursSplitAsTheCalendarCountsThem) {
  int64_t day = 0;
  for (int32_t y = 1; y <= 9999; ++y) {
    for (int32_t m = 1; m <= 12; ++m) {
      for (int32_t d = 1; d <= DATE_MONTHDAYS(y, m); ++d, ++day) {
        const int32_t hour = static_cast<int32_t>(day % 24);
        const DATE_VALUE v = static_cast<double>(day * 24 + hour) - 14025312.0;
        const DateClock c = date_split_clock(v);
        ASSERT_TRUE(c.day == day && c.hour == hour && c.minute == 0 && c.second == 0) << y << "-" << m << "-" << d;
        DateSplit f{};
        date_split_day(c.day, f);
        ASSERT_TRUE(f.year == y && f.month == m && f.day == d) << y << "-" << m << "-" << d;
      }
    }
  }
  std::mt19937_64 gen(1440u);
  std::uniform_int_distribution<int64_t> hours(-20000000, 1000000000);
  for (int32_t k = 0; k < 300000; ++k) {
    const double whole = static_cast<double>(hours(gen)) - 14025312.0;
    for (const double v : {whole, std::nextafter(whole, -1e300), std::nextafter(whole, 1e300), whole + 0.5 / 3600.0}) {
      const DateClock got = date_split_clock(v), want = reference_clock(v);
      ASSERT_TRUE(got.day == want.day && got.hour == want.hour && got.minute == want.minute &&
                  got.second == want.second)
          << v;
    }
  }
}

TEST(DateValue, DayOfYearAndHydrologicalYear) {
  auto f = [](int32_t y, int32_t m, int32_t d) { return DateFields{0, 0, d, m, y}; };
  EXPECT_EQ(DATE_DAYOFYEAR(f(2023, 1, 5)), 5);
  EXPECT_EQ(DATE_DAYOFYEAR(f(2024, 12, 31)), 366);
  EXPECT_EQ(DATE_DAYOFYEAR(f(2023, 3, 1)), 60);
  EXPECT_EQ(DATE_DAYOFYEAR_N(f(2023, 11, 1)), 1);
  EXPECT_EQ(DATE_DAYOFYEAR_N(f(2023, 12, 31)), 61);
  EXPECT_EQ(DATE_DAYOFYEAR_N(f(2024, 1, 1)), 62);
  EXPECT_EQ(DATE_DAYOFYEAR_N(f(2023, 10, 31)), 365);
  EXPECT_EQ(DATE_DAYOFYEAR_N(f(2024, 10, 31)), 366);
  EXPECT_EQ(DATE_FIELDS_COMPARE(f(2024, 1, 1), f(2023, 12, 31)), 1);
  EXPECT_EQ(DATE_FIELDS_COMPARE(f(2023, 1, 1), f(2023, 1, 2)), -1);
  EXPECT_EQ(DATE_FIELDS_COMPARE(f(2023, 1, 1), f(2023, 1, 1)), 0);
}

TEST(DateValue, ClockReadings) {
  std::tm t{};
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 8;
  t.tm_sec = 9;
  clock_fix_local_time(t);
  EXPECT_EQ(DATE_NOW(), DATE_TEXT2R8("20240305 07:08:09"));
  char stamp[16];
  std::memset(stamp, '#', 16);
  DATE_NOWSTAMP15(MutableText(stamp, 16));
  EXPECT_EQ(std::string(stamp, 16), "20240305-070809#");
  std::string s(25, 'x');
  DATE_NOWSTAMP(s);
  EXPECT_EQ(s, "05.03.2024 07:08:09      ");
  std::string cut(10, 'x');
  DATE_NOWSTAMP(cut);
  EXPECT_EQ(cut, "05.03.2024");
  clock_reset();
  EXPECT_GT(DATE_NOW(), DATE_TEXT2R8("20240101"));
}

}  // namespace
}  // namespace qx
