// M_D: the header search (station and setting lines), the decimal exponent,
// the day marks, the gaps at the header's time step, missing values, the date
// order and malformed lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "formats/import/md_import.h"
#include "reader_support.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::at;
using test::ljust;
using test::rjust;
using test::two;

std::string station_line(const std::string& name = "Musterstadt") {
  return ljust("MD001", 5) + ljust("KENN", 8) + " 1" + ljust("", 5) + ljust(name, 30) + rjust("52.5", 8) + " " +
         rjust("13.4", 8) + " DWD " + rjust("34.0", 7);
}

std::string setting_line(int step, int exponent, int further = 0, const std::string& letter = "N") {
  return ljust("MD001", 5) + ljust("", 8) + " 2" + ljust("", 5) + rjust(std::to_string(step), 5) +
         rjust(std::to_string(exponent), 5) + "0301200100000003052001235500" + rjust(std::to_string(further), 5) +
         ljust(letter, 5);
}

// A data line: day, month, year, hour, the day mark in column 20, twelve
// values of five columns (missing ones read as 0).
std::string md_line(int day, int month, int year, int hour, const std::vector<int>& v, char mark = ' ') {
  std::string l = ljust("MD001", 5) + two(day) + two(month) + std::to_string(year) + two(hour) + "    " + mark;
  for (size_t k = 0; k < 12; ++k) l += rjust(k < v.size() ? std::to_string(v[k]) : "0", 5);
  return l;
}

std::string md_text(const std::vector<std::string>& lines, int step = 5, int exponent = -1) {
  std::vector<std::string> all = {station_line(), setting_line(step, exponent)};
  all.insert(all.end(), lines.begin(), lines.end());
  return test::lines_text(all);
}

class MdImportTest : public test::ReaderTest {
 protected:
  std::vector<int32_t> import(const std::string& text, bool abort_on_order = true) {
    const std::string src = dir_.write("in.md", text);
    MDHEADER h;
    header_ = TIMPORT_MD_HEADER(111, h, src);
    return drive(src, 6, header_, abort_on_order);
  }
  int32_t header_ = 0;
};

TEST_F(MdImportTest, TheExponentScalesTheValues) {
  struct Case {
    int exponent;
    float value;
  };
  for (const Case& c : {Case{-1, 2.5f}, Case{-2, 0.25f}, Case{-3, 0.025f}}) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(md_text({md_line(3, 5, 2001, 7, {25})}, 5, c.exponent)), (std::vector<int32_t>{12}));
    EXPECT_EQ(header_, 2);
    EXPECT_EQ(ts_constants_state().file_decimals, c.exponent);
    EXPECT_EQ(values()[0], c.value) << c.exponent;
    EXPECT_EQ(dates(), five_minutes(at(2001, 5, 3, 7), at(2001, 5, 3, 8)));
  }
}

TEST_F(MdImportTest, DayMarks) {
  // "E" passes its line over; "N" is one zero at 00:05 of its day, whatever
  // the hour and the values of the line.
  EXPECT_EQ(import(md_text({md_line(2, 5, 2001, 0, {9}, 'E'), md_line(3, 5, 2001, 14, {9}, 'N')})),
            (std::vector<int32_t>{1}));
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0].date, at(2001, 5, 3, 0, 5));
  EXPECT_EQ(records()[0].value, 0.0f);
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(md_text({md_line(2, 5, 2001, 0, {9}, 'e')})), (std::vector<int32_t>{0}));
}

TEST_F(MdImportTest, GapsAreClosedAtTheTimeStep) {
  // Hour 10 ends at 11:00, hour 12 begins at 12:05 (65 minutes later).
  struct Case {
    int step;
    double first_zero, second_zero;
  };
  for (const Case& c : {Case{5, at(2001, 5, 3, 11, 5), at(2001, 5, 3, 12, 0)},
                        Case{10, at(2001, 5, 3, 11, 10), at(2001, 5, 3, 11, 55)}}) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(md_text({md_line(3, 5, 2001, 10, std::vector<int>(12, 10)),
                              md_line(3, 5, 2001, 12, std::vector<int>(12, 20))},
                             c.step)),
              (std::vector<int32_t>{26}));
    std::vector<double> expected = five_minutes(at(2001, 5, 3, 10), at(2001, 5, 3, 11));
    expected.push_back(c.first_zero);
    expected.push_back(c.second_zero);
    for (double d : five_minutes(at(2001, 5, 3, 12), at(2001, 5, 3, 13))) expected.push_back(d);
    EXPECT_EQ(dates(), expected) << c.step;
    EXPECT_EQ(values()[12], 0.0f);
    EXPECT_EQ(values()[13], 0.0f);
    EXPECT_EQ(values()[14], 2.0f);
  }
}

TEST_F(MdImportTest, MissingValues) {
  // -7770 with the exponent -1 is -777: passed over while nothing is
  // written, later the missing value. -777 itself scales to -77.7.
  EXPECT_EQ(import(md_text({md_line(3, 5, 2001, 10, {-7770, -7770, 10, -7770, -777, 10, 10, 10, 10, 10, 10, 10})})),
            (std::vector<int32_t>{10}));
  EXPECT_EQ(records()[0].date, at(2001, 5, 3, 10, 15));
  EXPECT_EQ(values()[1], MISSING_VALUE);
  EXPECT_EQ(values()[2], -77.7f);
}

TEST_F(MdImportTest, HeaderSearch) {
  struct Case {
    std::string name;
    std::vector<std::string> lines;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"comments, empty and other lines first",
       {"# comment", "", "Stationsdaten DWD 5-Minuten", station_line(), setting_line(5, -2, 1), "MD001        3", md_line(3, 5, 2001, 0, {})},
       6},
      {"exponent 0", {station_line(), setting_line(5, 0)}, -106},
      {"exponent 0, then a sound header", {station_line(), setting_line(5, 0), station_line(), setting_line(5, -1)}, 4},
      {"time step 0", {station_line(), setting_line(0, -1)}, -106},
      {"letter X", {station_line(), setting_line(5, -1, 0, "X")}, -106},
      {"blank station name", {station_line(""), setting_line(5, -1)}, -107},
      {"more further lines than the file holds", {station_line(), setting_line(5, -1, 99999)}, -106},
  };
  for (const Case& c : cases) {
    MDHEADER h;
    EXPECT_EQ(TIMPORT_MD_HEADER(111, h, dir_.write("h.md", test::lines_text(c.lines))), c.result) << c.name;
    if (c.result > 0) {
      EXPECT_EQ(h.station.view(), "Musterstadt") << c.name;
      EXPECT_EQ(h.unit.view(), "mm") << c.name;
      EXPECT_EQ(h.time_step, 5) << c.name;
    }
  }
  std::vector<std::string> many(101, "Stationsdaten DWD");
  MDHEADER h;
  EXPECT_EQ(TIMPORT_MD_HEADER(111, h, dir_.write("many.md", test::lines_text(many))), -122);
  // The value reader finds the header itself: its values follow the further line.
  const std::string src = dir_.write(
      "in.md", test::lines_text({"# comment", station_line(), setting_line(5, -1, 1), "MD001        3",
                                 md_line(3, 5, 2001, 10, {15})}));
  EXPECT_EQ(drive(src, 6, 0), (std::vector<int32_t>{12}));
  EXPECT_EQ(values()[0], 1.5f);
  // The job's import ends with the header's code.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(test::lines_text({station_line(""), setting_line(5, -1)})), (std::vector<int32_t>{-107}));
}

TEST_F(MdImportTest, DateOrderAndMalformedLines) {
  const std::string text = md_text({md_line(3, 5, 2001, 10, {1}), md_line(3, 5, 2001, 10, {2}),
                                    md_line(3, 5, 2001, 11, {3})});
  EXPECT_EQ(import(text, false), (std::vector<int32_t>{24}));
  EXPECT_TRUE(logged(";WARNING;Datum nicht aufsteigend in Zeile: " + md_line(3, 5, 2001, 10, {2}) + "\n")) << log();
  EXPECT_EQ(values()[12], 0.3f);
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(text, true), (std::vector<int32_t>{-120}));
  EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile: " + md_line(3, 5, 2001, 10, {2}) + "\n"))
      << log();
  EXPECT_EQ(records().size(), 12u);
  // A blank station field passes the line over; a value that is no number
  // is a format error.
  state_ = TIMPORT_STATE{};
  const std::string bad = ljust("MD001", 5) + "0305200111     " + rjust("ab", 5);
  EXPECT_EQ(import(md_text({"     " + md_line(3, 5, 2001, 10, {1}).substr(5), bad})), (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged(";ERROR;Formatfehler in Zeile:" + bad + "\n")) << log();
  EXPECT_EQ(records().size(), 0u);
}

}  // namespace
}  // namespace qx
