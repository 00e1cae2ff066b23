// MER: the first data line found behind text lines, the status 65, the two
// tolerances of -777, lines without a date, blanks in the date fields, the
// date order and the format errors.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "driver_loop.h"
#include "formats/import/mer_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// A value line in the layout (3(I4),1X,F12.0,1X,I4,1X,I4,4(I2)).
std::string mer(const std::string& value, int status, int y, int mo, int d, int h, int mi) {
  // A line has 12 + 1 + 12 + 1 + 4 + 1 + 4 + 8 = 43 characters, so 80 bytes leave room for the
  // closing zero and for wider numbers.
  char buf[80];
  // The widths are minimum widths: a value text of more than 12 characters would push status and
  // date out of their columns. %2d pads with a blank, so May is written " 5" and midnight " 0",
  // which makes every line built here a test of blanks in the date fields as well.
  std::snprintf(buf, sizeof buf, "   1   2   3 %12s %4d %4d%2d%2d%2d%2d", value.c_str(), status, y, mo, d, h, mi);
  return buf;
}

// The fixture writes a text as a file, runs the driver on it and gives back the driver's results:
// the number of values on success, a negative code on failure. What was stored is then read from
// out_.
class MerImportTest : public test::ImportTest {
 protected:
  // Each call writes in.mer and out_ anew, so one test can import several texts in a row and
  // values() shows the records of the last one.
  std::vector<int32_t> import(const std::string& text, bool abort_on_order = false) {
    const std::string src = dir_.write("in.mer", text);
    return test::run_driver(src, 8, out_, 0, abort_on_order).results;
  }
  std::vector<float> values() {
    std::vector<float> v;
    for (const auto& r : import_records(out_)) v.push_back(r.value);
    return v;
  }
  // The initialiser uses dir_ of the base class, which the language constructs before the members
  // of this class.
  std::string out_ = dir_.file("out.bin");
};

// Three text lines, one of them empty, stand before four data lines. Of these the first is dropped
// as a leading missing value, which leaves the three records counted.
TEST_F(MerImportTest, TextLinesBeforeTheDataAndMissingValues) {
  const std::string text = "MEROS export\nStation 4711 Niederschlag\n\n" + mer("-777", 0, 2003, 5, 1, 0, 5) + "\n" +
                           mer("1.5", 0, 2003, 5, 1, 0, 10) + "\n" + mer("-777.0005", 0, 2003, 5, 1, 0, 15) + "\n" +
                           mer("2.25", 0, 2003, 5, 1, 0, 20) + "\n";
  EXPECT_EQ(import(text), (std::vector<int32_t>{3}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  // The leading -777 is dropped; -777.0005 is -777 within 0.001, so missing.
  EXPECT_EQ(r[0].date, at(2003, 5, 1, 0, 10));
  // 1.5 and 2.25 are exact in binary, so the floats can be compared for equality.
  EXPECT_EQ(r[0].value, 1.5f);
  EXPECT_EQ(r[1].value, MISSING_VALUE);
  EXPECT_EQ(r[2].date, at(2003, 5, 1, 0, 20));
  EXPECT_EQ(r[2].value, 2.25f);
  // The count is right-aligned: 15 blanks in all between the colon and a number of one digit.
  EXPECT_TRUE(logged("Values read: " + std::string(14, ' ') + "3")) << log();
}

TEST_F(MerImportTest, LeadingToleranceIsTighterThanTheLaterOne) {
  // -777.0005 differs from -777 by more than 1e-6: not passed over at the
  // start, but replaced by the missing value as a value within 0.001.
  EXPECT_EQ(import(mer("-777.0005", 0, 2003, 5, 1, 0, 5) + "\n" + mer("1", 0, 2003, 5, 1, 0, 10) + "\n"),
            (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{MISSING_VALUE, 1.0f}));
}

TEST_F(MerImportTest, Status65IsKeptWithAWarning) {
  // The line is held in a variable because the log entry must quote it in full.
  const std::string line = mer("0", 65, 2003, 5, 1, 0, 10);
  // Both lines count: the status adds a warning but does not remove the value 0 from the series.
  EXPECT_EQ(import(mer("3", 0, 2003, 5, 1, 0, 5) + "\n" + line + "\n"), (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{3.0f, 0.0f}));
  EXPECT_TRUE(logged("Fehlwert als Null interpretiert! Zeile: " + line)) << log();
  EXPECT_TRUE(logged("WARNING")) << log();
}

TEST_F(MerImportTest, LinesWithoutDateEmptyLinesAndBlankDigits) {
  // Day 0 and an empty line carry no value; " 5" is May as "05" is.
  const std::string text = mer("1", 0, 2003, 5, 1, 0, 5) + "\n" + mer("9", 0, 2003, 5, 0, 0, 10) + "\n\n" +
                           "   1   2   3            2    0 2003 5 1 010\n";
  // Of the four lines that are not empty, the one with day 0 drops out, which leaves 2. In "2003 5
  // 1 010" the two-column fields read as 5, 1, 0 and 10.
  EXPECT_EQ(import(text), (std::vector<int32_t>{2}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1].date, at(2003, 5, 1, 0, 10));
  EXPECT_EQ(r[1].value, 2.0f);
}

// A "#" line is passed over as text before the first data line, as the header test below shows,
// but once values have begun it ends the import.
TEST_F(MerImportTest, CommentBetweenValuesIsAFormatError) {
  const std::string text = mer("1", 0, 2003, 5, 1, 0, 5) + "\n# note\n" + mer("2", 0, 2003, 5, 1, 0, 10) + "\n";
  EXPECT_EQ(import(text), (std::vector<int32_t>{-107}));
  // The value read before the bad line stays in the output although the result is an error code.
  EXPECT_EQ(values(), (std::vector<float>{1.0f}));
  EXPECT_TRUE(logged("Formatfehler in Zeile:# note")) << log();
  EXPECT_TRUE(logged("mit Fehlernummer:       -107")) << log();
}

// The same text is imported twice. With the switch off, the line at 00:05 is dropped and 00:15
// still follows 00:10; with it on, the import stops at that line with -120.
TEST_F(MerImportTest, DateNotAscending) {
  const std::string late = mer("1", 0, 2003, 5, 1, 0, 10);
  const std::string early = mer("2", 0, 2003, 5, 1, 0, 5);
  const std::string text = late + "\n" + early + "\n" + mer("3", 0, 2003, 5, 1, 0, 15) + "\n";
  EXPECT_EQ(import(text), (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f, 3.0f}));
  EXPECT_TRUE(logged("Datum nicht aufsteigend in Zeile: " + early)) << log();
  EXPECT_EQ(import(text, true), (std::vector<int32_t>{-120}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f}));
  EXPECT_TRUE(logged("Datum nicht aufsteigend [ABBRUCH]! Zeile: " + early)) << log();
}

TEST_F(MerImportTest, SearchFailuresAndAnInvalidDate) {
  // 101 text lines are more than the search for the first data line passes over, so it gives up
  // with -122 although a data line follows. A short file without data runs to its end instead and
  // gives -106.
  std::string many;
  for (int i = 0; i < 101; ++i) many += "text\n";
  struct Case {
    std::string text;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"only text\n", -106},
      {many + mer("1", 0, 2003, 5, 1, 0, 5) + "\n", -122},
      {mer("1", 0, 2003, 13, 1, 0, 5) + "\n" + mer("1", 0, 2003, 5, 1, 0, 5) + "\n", -107},  // month 13
  };
  // The result holds a single code: the import ends in its first call, and in the case of month 13
  // the good line behind it is not reached.
  for (const Case& c : cases) EXPECT_EQ(import(c.text), (std::vector<int32_t>{c.code})) << c.text;
}

TEST_F(MerImportTest, HeaderReaderFindsTheFirstDataLine) {
  const std::string src = dir_.write("h.mer", "head\n# c\n" + mer("4", 0, 2003, 5, 1, 0, 5) + "\n");
  MERHEADER h;
  // The 1 means success and is no line count: two lines stand before the data line here.
  EXPECT_EQ(TIMPORT_MER_HEADER(120, h, src), 1);
  EXPECT_EQ(h.description.view(), "Meros");
  EXPECT_EQ(h.unit.view(), "mm");
  EXPECT_EQ(h.missing, -777.0f);
  // The reader has to leave its unit closed, as the next call opens another file on the same unit.
  EXPECT_FALSE(unit_is_connected(120));
  EXPECT_EQ(TIMPORT_MER_HEADER(120, h, dir_.write("e.mer", "x\n")), -106);
}

}  // namespace
}  // namespace qx
