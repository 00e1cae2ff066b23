// REG: hours of twelve five-minute values in thousandths, the zeros that
// close a gap, the header forms, the date order and the lines passed over.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formats/import/reg_import.h"
#include "reader_support.h"

namespace qx {
namespace {

using test::at;
using test::lines_text;
using test::rjust;
using test::two;

// A value line: columns 6-7 day, 9-10 month, 12-15 year, 19-20 hour, then
// twelve fields of five columns (missing fields read as 0).
std::string reg_line(int day, int month, int year, int hour, const std::vector<int>& v) {
  std::string l = "     " + two(day) + " " + two(month) + " " + std::to_string(year) + "   " + two(hour);
  for (size_t k = 0; k < 12; ++k) l += rjust(k < v.size() ? std::to_string(v[k]) : "0", 5);
  return l;
}

std::string reg_text(const std::vector<std::string>& lines, const std::string& second = "hN = 800 mm/a") {
  std::vector<std::string> all = {"Regenschreiber Musterstadt", second, std::string(80, '=')};
  all.insert(all.end(), lines.begin(), lines.end());
  return lines_text(all);
}

class RegImportTest : public test::ReaderTest {
 protected:
  std::vector<int32_t> import(const std::string& text, bool abort_on_order = true) {
    const std::string src = dir_.write("in.reg", text);
    REGHEADER h;
    header_ = TIMPORT_REG_HEADER(111, h, src);
    return drive(src, 7, header_, abort_on_order);
  }
  int32_t header_ = 0;
};

TEST_F(RegImportTest, AnHourGivesTwelveValuesInThousandths) {
  EXPECT_EQ(import(reg_text({reg_line(1, 6, 2000, 10, {1000})})), (std::vector<int32_t>{12}));
  EXPECT_EQ(header_, 3);
  EXPECT_EQ(dates(), five_minutes(at(2000, 6, 1, 10), at(2000, 6, 1, 11)));
  std::vector<float> expected(12, 0.0f);
  expected[0] = 1.0f;
  EXPECT_EQ(values(), expected);
}

TEST_F(RegImportTest, ConsecutiveHoursAreOneUnbrokenSequence) {
  // Every date exact to the minute: 10:35 and 10:40 lie exactly five minutes
  // apart, so no zero is written inside the hours.
  EXPECT_EQ(import(reg_text({reg_line(1, 6, 2000, 10, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}),
                             reg_line(1, 6, 2000, 11, {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24})})),
            (std::vector<int32_t>{24}));
  EXPECT_EQ(dates(), five_minutes(at(2000, 6, 1, 10), at(2000, 6, 1, 12)));
  const std::vector<float> v = values();
  for (size_t i = 0; i < v.size(); ++i) EXPECT_EQ(v[i], static_cast<float>(i + 1) / 1000.0f) << i;
}

TEST_F(RegImportTest, AMissingHourIsClosedByTwoZeros) {
  // 11:00 is the last value of hour 10, 12:05 the first of hour 12: zeros at
  // 11:00 + 5 minutes and 12:05 - 5 minutes, before 12:05.
  EXPECT_EQ(import(reg_text({reg_line(1, 6, 2000, 10, std::vector<int>(12, 500)),
                             reg_line(1, 6, 2000, 12, std::vector<int>(12, 250))})),
            (std::vector<int32_t>{26}));
  const auto r = records();
  ASSERT_EQ(r.size(), 26u);
  EXPECT_EQ(r[11].date, at(2000, 6, 1, 11, 0));
  EXPECT_EQ(r[12].date, at(2000, 6, 1, 11, 5));
  EXPECT_EQ(r[12].value, 0.0f);
  EXPECT_EQ(r[13].date, at(2000, 6, 1, 12, 0));
  EXPECT_EQ(r[13].value, 0.0f);
  EXPECT_EQ(r[14].date, at(2000, 6, 1, 12, 5));
  EXPECT_EQ(r[14].value, 0.25f);
  EXPECT_EQ(parts_, (std::array<int32_t, 6>{2000, 6, 1, 13, 0, 0}));
}

TEST_F(RegImportTest, NoZerosBetweenTheFirstAndTheSecondValue) {
  // From 11:00 on only the last value of hour 10 is written; the next value,
  // 12:05, is the second: the gap before it stays open.
  state_.range_start = at(2000, 6, 1, 11, 0);
  EXPECT_EQ(import(reg_text({reg_line(1, 6, 2000, 10, std::vector<int>(12, 100)),
                             reg_line(1, 6, 2000, 12, std::vector<int>(12, 200))})),
            (std::vector<int32_t>{13}));
  std::vector<double> expected = {at(2000, 6, 1, 11, 0)};
  for (double d : five_minutes(at(2000, 6, 1, 12), at(2000, 6, 1, 13))) expected.push_back(d);
  EXPECT_EQ(dates(), expected);
}

TEST_F(RegImportTest, HeaderForms) {
  struct Case {
    std::string second;
    int32_t result;
  };
  const std::vector<Case> cases = {{"hn = 1", 3}, {"hN = 1", 3}, {"Hn = 1", 3}, {"HN= 1", 3}, {"Hn= 1", 3},
                                   {"hN= 1", 3},  {"HN = 1", -107}, {"hn= 1", -107}, {"N = 1", -107}};
  for (const Case& c : cases) {
    const std::string src = dir_.write("h.reg", reg_text({}, c.second));
    REGHEADER h;
    EXPECT_EQ(TIMPORT_REG_HEADER(111, h, src), c.result) << c.second;
    if (c.result == 3) {
      EXPECT_EQ(h.unit.view(), "mm");
      EXPECT_EQ(h.description.view(), "Regenschreiber Musterstadt");
    }
  }
  REGHEADER h;
  EXPECT_EQ(TIMPORT_REG_HEADER(111, h, dir_.write("short.reg", "Titel\r\nhN = 1\r\n")), -106);
  // The job's import ends with the header's code.
  EXPECT_EQ(import(reg_text({reg_line(1, 6, 2000, 10, {1})}, "HN = 800")), (std::vector<int32_t>{-107}));
}

TEST_F(RegImportTest, DayZeroAndEmptyLinesArePassedOver) {
  EXPECT_EQ(import(reg_text({"", reg_line(0, 6, 2000, 10, {7}), "     " + std::string(10, ' ') + "   10     5",
                             reg_line(1, 6, 2000, 10, {9})})),
            (std::vector<int32_t>{12}));
  EXPECT_EQ(values()[0], 0.009f);
}

TEST_F(RegImportTest, WithoutHeaderCountTheReaderReadsTheHeader) {
  const std::string src = dir_.write("in.reg", reg_text({reg_line(1, 6, 2000, 10, {1})}));
  EXPECT_EQ(drive(src, 7, 0), (std::vector<int32_t>{12}));
  const std::string bad = dir_.write("bad.reg", reg_text({reg_line(1, 6, 2000, 10, {1})}, "xx"));
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(drive(bad, 7, 0), (std::vector<int32_t>{-107}));
}

TEST_F(RegImportTest, DateOrder) {
  const std::string text = reg_text({reg_line(1, 6, 2000, 10, {1}), reg_line(1, 6, 2000, 10, {2}),
                                     reg_line(1, 6, 2000, 11, {3})});
  // Switch off: the repeated hour is dropped with a WARNING, the next goes on.
  EXPECT_EQ(import(text, false), (std::vector<int32_t>{24}));
  EXPECT_TRUE(logged("WARNING;Datum nicht aufsteigend in Zeile:      01 06 2000   10    2")) << log();
  EXPECT_EQ(values()[12], 0.003f);
  // Switch on: the import ends with -120 after the first hour.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(text, true), (std::vector<int32_t>{-120}));
  EXPECT_TRUE(logged("ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile:      01 06 2000   10    2")) << log();
  EXPECT_TRUE(logged("mit Fehlernummer:       -120")) << log();
  EXPECT_EQ(records().size(), 12u);
}

TEST_F(RegImportTest, MalformedLines) {
  EXPECT_EQ(import(reg_text({reg_line(1, 6, 2000, 10, {1}), "     01 06 2000   11   ab"})),
            (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged("ERROR;Formatfehler in Zeile:     01 06 2000   11   ab")) << log();
  // Fields that form no date end the import without an entry.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(reg_text({reg_line(31, 6, 2000, 10, {1})})), (std::vector<int32_t>{-107}));
}

}  // namespace
}  // namespace qx
