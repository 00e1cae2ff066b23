// IGQ and IGN: the shared header search, IGQ's two-digit years and its
// skipped lines, IGN's hours with their gaps, the date order, the period, and
// IGN's dates exact to the second as their internal texts give them.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "formats/import/ign_igq_import.h"
#include "formats/import/reg_import.h"
#include "reader_support.h"
#include "timeseries/date_arithmetic.h"
#include "timeseries/date_text.h"

namespace qx {
namespace {

using test::at;
using test::rjust;
using test::two;

// An IGQ line: DD.MM.YY hh:mm:ss, a blank, the value in 20 columns.
std::string igq(const std::string& date, const std::string& value) { return date + " " + rjust(value, 20); }

// An IGN line: day, month, year in columns 6-15, the hour in 19-20, twelve
// values of five columns (missing ones read as 0).
std::string ign(int day, int month, int year, int hour, const std::vector<int>& v) {
  std::string l = "     " + two(day) + "." + two(month) + "." + std::to_string(year) + "   " + two(hour);
  for (size_t k = 0; k < 12; ++k) l += rjust(k < v.size() ? std::to_string(v[k]) : "0", 5);
  return l;
}

class IgnIgqImportTest : public test::ReaderTest {
 protected:
  std::vector<int32_t> import(const std::vector<std::string>& lines, int32_t code) {
    const std::string src = dir_.write("in.txt", test::lines_text(lines));
    header_ = TIMPORT_IGN_IGQ_HEADER(111, 0, 0, header_record_, true, src);
    return drive(src, code, header_);
  }
  int32_t header_ = 0;
  IGNIGQHEADER header_record_;
};

TEST_F(IgnIgqImportTest, IgqYearsInTheirWindow) {
  struct Case {
    std::string date;
    double expected;
  };
  const std::vector<Case> cases = {{"05.03.98 14:30:00", at(1998, 3, 5, 14, 30)},
                                   {"05.03.98 14:30:15", DATE_JOIN(1998, 3, 5, 14, 30, 15)},
                                   {"01-02-07 00:00:00", at(2007, 2, 1)},  // any separator
                                   {"01.02.30 00:00:00", at(2030, 2, 1)},
                                   {"01.02.31 00:00:00", at(1931, 2, 1)}};
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import({igq(c.date, "12.5")}, 15), (std::vector<int32_t>{1})) << c.date;
    EXPECT_EQ(header_, 0);
    EXPECT_EQ(header_record_.kind, 1);
    EXPECT_EQ(header_record_.unit.view(), "l/s");
    EXPECT_EQ(dates(), (std::vector<double>{c.expected})) << c.date;
    EXPECT_EQ(values(), (std::vector<float>{12.5f}));
  }
}

TEST_F(IgnIgqImportTest, IgqLinesPassedOverAndAborts) {
  EXPECT_EQ(import({igq("01.02.03 10:00:00", "1"), " 01.02.03 11:00:00 comment", "", "Pegel Musterstadt",
                    igq("01.02.03 12:00:00", "-9999.999"), igq("01.02.03 13:00:00", "3")},
                   15),
            (std::vector<int32_t>{3}));
  EXPECT_EQ(dates(), (std::vector<double>{at(2003, 2, 1, 10), at(2003, 2, 1, 12), at(2003, 2, 1, 13)}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f, MISSING_VALUE, 3.0f}));
  // A date of zeros after the first line: no date, -107 without an entry.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import({igq("01.02.03 10:00:00", "1"), igq("00.00.00 00:00:00", "5")}, 15), (std::vector<int32_t>{-107}));
  EXPECT_EQ(records().size(), 1u);
  // The same date twice: -120 after the first is written.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import({igq("01.02.03 10:00:00", "1"), igq("01.02.03 10:00:00", "2")}, 15), (std::vector<int32_t>{-120}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f}));
  EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile: " + igq("01.02.03 10:00:00", "2") + "\n"))
      << log();
}

TEST_F(IgnIgqImportTest, TheHeaderCountsTheLinesBeforeTheFirstDataLine) {
  EXPECT_EQ(import({"Pegel Musterstadt", "Abfluss in l/s", igq("01.02.03 10:00:00", "7"), igq("01.02.03 11:00:00", "8")},
                   15),
            (std::vector<int32_t>{2}));
  EXPECT_EQ(header_, 2);
  EXPECT_EQ(values(), (std::vector<float>{7.0f, 8.0f}));
  IGNIGQHEADER h;
  EXPECT_EQ(TIMPORT_IGN_IGQ_HEADER(111, 0, 0, h, true, dir_.write("n.txt", "= Regen\r\n" + ign(1, 2, 2003, 7, {}))), 1);
  EXPECT_EQ(h.kind, 2);
  EXPECT_EQ(h.unit.view(), "mm");
  EXPECT_EQ(TIMPORT_IGN_IGQ_HEADER(111, 0, 0, h, true, dir_.write("x.txt", "Pegel\r\n\r\nText\r\n")), -106);
  EXPECT_EQ(TIMPORT_IGN_IGQ_HEADER(111, 0, 0, h), -101);  // nothing open on the unit
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import({"Pegel", "Text"}, 15), (std::vector<int32_t>{-106}));
}

TEST_F(IgnIgqImportTest, IgnHoursAndTheirGaps) {
  // Hour 07 is 07:05 to 08:00; 1500 thousandths are 1.5. Hour 09 follows a
  // missing hour: zeros at 08:05 and 09:00, between 08:00 and 09:05.
  EXPECT_EQ(import({"= Niederschlag", ign(1, 2, 2003, 7, {1500, 250}), "", ign(1, 2, 2003, 9, {500})}, 14),
            (std::vector<int32_t>{26}));
  std::vector<double> expected = five_minutes(at(2003, 2, 1, 7), at(2003, 2, 1, 8));
  expected.push_back(at(2003, 2, 1, 8, 5));
  expected.push_back(at(2003, 2, 1, 9, 0));
  for (double d : five_minutes(at(2003, 2, 1, 9), at(2003, 2, 1, 10))) expected.push_back(d);
  EXPECT_EQ(dates(), expected);
  const std::vector<float> v = values();
  EXPECT_EQ(v[0], 1.5f);
  EXPECT_EQ(v[1], 0.25f);
  EXPECT_EQ(v[12], 0.0f);
  EXPECT_EQ(v[13], 0.0f);
  EXPECT_EQ(v[14], 0.5f);
  EXPECT_EQ(parts_, (std::array<int32_t, 6>{2003, 2, 1, 10, 0, 0}));
  // Consecutive hours: no zeros.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import({ign(1, 2, 2003, 7, {}), ign(1, 2, 2003, 8, {})}, 14), (std::vector<int32_t>{24}));
  EXPECT_EQ(dates(), five_minutes(at(2003, 2, 1, 7), at(2003, 2, 1, 9)));
  // The same hour twice: -120.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import({ign(1, 2, 2003, 7, {}), ign(1, 2, 2003, 7, {})}, 14), (std::vector<int32_t>{-120}));
  EXPECT_EQ(records().size(), 12u);
}

TEST_F(IgnIgqImportTest, APeriodStartDropsEarlierValuesUncounted) {
  state_.range_start = at(2000, 1, 1);
  EXPECT_EQ(import({igq("31.12.99 23:00:00", "1"), igq("01.01.00 00:00:00", "2"), igq("01.01.00 01:00:00", "3")}, 15),
            (std::vector<int32_t>{2}));
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);  // record 1 is the value of 1 January 2000
  EXPECT_EQ(r[0].date, at(2000, 1, 1));
  EXPECT_EQ(r[0].value, 2.0f);
  // IGN alike: the first value written is 00:05 of 1 January.
  state_ = TIMPORT_STATE{};
  state_.range_start = at(2000, 1, 1, 0, 5);
  EXPECT_EQ(import({ign(31, 12, 1999, 23, {}), ign(1, 1, 2000, 0, {7})}, 14), (std::vector<int32_t>{12}));
  EXPECT_EQ(records()[0].date, at(2000, 1, 1, 0, 5));
  EXPECT_EQ(records()[0].value, 0.007f);
}

TEST(IgnDates, EqualTheirInternalTextsOverFiftyYears) {
  // The five-minute dates from 1990 to 2039 as the hour plus 5k minutes,
  // taken through its internal text, against the dates the readers compute:
  // every fifth hour (which meets every hour of the day), all twelve values.
  const double from = DATE_JOIN(1990, 1, 1, 0, 0, 0);
  const double to = DATE_JOIN(2040, 1, 1, 0, 0, 0);
  int64_t differ = 0;
  char text[20];
  for (double hour = from; hour < to; hour += 5.0) {
    const DateSplit f = date_split_fields(hour);
    const double start = date_value_of_fields(f.year, f.month, f.day, f.hour, 0);
    for (int32_t k = 1; k <= 12; ++k) {
      int32_t weekday = 0;
      std::memset(text, ' ', sizeof text);
      DATE_R82TEXT(DATE_ADD(hour, 5 * k, "n", weekday), MutableText(text, sizeof text));
      const double through_text = DATE_TEXT2R8(std::string_view(text, sizeof text));
      if (five_minute_date(start, k) != through_text) ++differ;
    }
  }
  EXPECT_EQ(differ, 0);
}

}  // namespace
}  // namespace qx
