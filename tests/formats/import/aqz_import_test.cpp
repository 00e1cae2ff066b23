// AQZ: the labelled header with its checks, the German and the compact value
// lines, missing values, the date order, format errors and the blocks of
// the driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/missing_values.h"
#include "driver_loop.h"
#include "formats/import/aqz_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// Six lines up to and including "Werte:", and the "#" line counts among them, so the header reader
// returns 6 for this text. Data lines appended to it are in the German form.
const std::string kAqzHead = "# AQZ file\nParameter: Abfluss\nOrt: Pegel Nord\nDefArt: Mittel\nEinheit: m3/s\nWerte:\n";
// "Mode: FAST" switches the value lines to the compact form. There is no "Einheit:" entry, so the
// unit is optional.
const std::string kAqzFastHead = "Parameter: Q\nOrt: A\nDefArt: M\nMode: FAST\nWerte:\n";

// A compact line: fourteen date digits and the value right-aligned in 15-29.
std::string fast(const std::string& digits, const std::string& value) {
  // 14 digits and a 15-wide field make 29 characters. The width is only a minimum: a longer value
  // would not be cut but would run past column 29.
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s%15s", digits.c_str(), value.c_str());
  return buf;
}

class AqzImportTest : public test::ImportTest {
 protected:
  // Each call fills a fresh AQZHEADER and then copies it, so no entry of an earlier text can show
  // up in header_.
  int32_t header(const std::string& text) {
    AQZHEADER h;
    const int32_t r = TIMPORT_AQZ_HEADER(120, h, dir_.write("h.aqz", text));
    header_ = h;
    return r;
  }
  // The header reader as the job runs it, then the driver.
  std::vector<int32_t> import(const std::string& text, bool abort_on_order = false) {
    const std::string src = dir_.write("in.aqz", text);
    AQZHEADER h;
    // The result goes to the driver unchecked. A positive count tells it where the values start; 0
    // would make the value reader read the header itself.
    const int32_t lines = TIMPORT_AQZ_HEADER(110, h, src);
    return test::run_driver(src, 10, out_, lines, abort_on_order).results;
  }
  // Reads the target file back from disk, so it shows what the latest import left there.
  std::vector<float> values() {
    std::vector<float> v;
    for (const auto& r : import_records(out_)) v.push_back(r.value);
    return v;
  }
  // Needs dir_ of the base class, which is constructed before this initializer runs.
  std::string out_ = dir_.file("out.bin");
  AQZHEADER header_;
};

TEST_F(AqzImportTest, HeaderEntriesAndTheirCount) {
  EXPECT_EQ(header(kAqzHead + "01.01.2000 00:00:00 1.5\n"), 6);
  EXPECT_EQ(header_.parameter.view(), "Abfluss");
  EXPECT_EQ(header_.location.view(), "Pegel Nord");
  EXPECT_EQ(header_.definition_kind.view(), "Mittel");
  EXPECT_EQ(header_.unit.view(), "m3/s");
  EXPECT_EQ(header_.series_kind.view(), "Z");  // no "Reihenart:" entry
  // The text names no error value, so this is the default.
  EXPECT_EQ(header_.error_value, -777.0f);
  EXPECT_FALSE(unit_is_connected(120));
}

TEST_F(AqzImportTest, HeaderFailures) {
  const std::string v = "01.01.2000 00:00:00 1.5\n";
  std::string many;
  // 101 empty lines push the header past the lines the reader is willing to search, which gives
  // -122 rather than -106 or -107.
  for (int i = 0; i < 101; ++i) many += "\n";
  struct Case {
    std::string text;
    int32_t code;
  };
  // -107 stands for an entry or value line that is present but wrong, -106 for a file that ends,
  // or has an empty or too short line, where a value line is due. The positive 5 shows that
  // "Reihenart: Z" is accepted and counted as a header line.
  const std::vector<Case> cases = {
      {"Parameter: Q\nOrt: A\nDefArt: M\nReihenart: Q\nWerte:\n" + v, -107},  // series kind not Z
      {"Parameter: Q\nOrt: A\nDefArt: M\nReihenart: Z\nWerte:\n" + v, 5},
      {"Parameter: Q\nOrt: A\nDefArt: M\nWerte:\n# comment\n" + v, -107},  // comment right after Werte:
      {"Parameter: Q\nOrt: A\nDefArt: M\nWerte:\n\n" + v, -106},           // empty line right after Werte:
      {"Parameter: Q\nDefArt: M\nOrt: A\nWerte:\n" + v, -107},             // entry 2 without "Ort:"
      {"Parameter:\nOrt: A\nDefArt: M\nWerte:\n" + v, -107},               // empty text
      {"Parameter: Q\nOrt: A\nDefArt: M\nEinheit:   \nWerte:\n" + v, -107},
      {"Parameter: Q\nOrt: A\nDefArt: M\n", -106},                         // no Werte:
      {"Parameter: Q\nOrt: A\nDefArt: M\nWerte:\n", -106},                 // no value line
      {"Parameter: Q\nOrt: A\nDefArt: M\nWerte:\n01.01.2000 00:00\n", -106},
      {many + "Parameter: Q\nOrt: A\nDefArt: M\nWerte:\n" + v, -122},
      {kAqzFastHead + fast("2000010112000x", "1") + "\n", -107},
  };
  for (const Case& c : cases) EXPECT_EQ(header(c.text), c.code) << c.text;
}

TEST_F(AqzImportTest, GermanLinesMissingValuesAndFormatErrors) {
  const std::string text = kAqzHead + "01.01.2000 00:00:00 -777\n# between\n01.01.2000 01:00:00 1.5\n\n"
                                   "01.01.2000 02:00:00 abc\n01.01.2000 03:00:00 -777\n01.01.2000 04:00:00 2e1\n";
  // Five value lines give four records: the leading -777 is dropped, while the one at 03:00, after
  // a real value, is written as missing. Comment and empty lines between values are passed over.
  EXPECT_EQ(import(text), (std::vector<int32_t>{4}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1, 1));
  EXPECT_EQ(r[0].value, 1.5f);
  EXPECT_EQ(r[1].value, MISSING_VALUE);  // the word abc
  EXPECT_EQ(r[2].value, MISSING_VALUE);
  EXPECT_EQ(r[3].value, 20.0f);
  for (const std::string bad : {"01.01.2000 05:00 3", "01.01.2000 05:00:00", "31.02.2000 05:00:00 3"}) {
    // A good line goes first because the header reader already checks the first value line; the
    // bad one then reaches the value reader.
    EXPECT_EQ(import(kAqzHead + "01.01.2000 04:00:00 1\n" + bad + "\n"), (std::vector<int32_t>{-107})) << bad;
    // The message quotes at most 19 characters, the length of a full date and time. The first bad
    // line has only 18 and appears whole.
    EXPECT_TRUE(logged("Formatfehler in Zeile:" + bad.substr(0, 19) + "\n")) << log();
  }
}

TEST_F(AqzImportTest, CompactLines) {
  // 1.5 right-aligned in columns 15-29; a value after column 29 reads as 0.
  const std::string text = kAqzFastHead + fast("20000101120000", "1.5") + "\n" +
                           "20000101130000               7.5\n";
  EXPECT_EQ(import(text), (std::vector<int32_t>{2}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1, 12));
  EXPECT_EQ(r[0].value, 1.5f);
  EXPECT_EQ(r[1].date, at(2000, 1, 1, 13));
  // A blank value field is 0 here, not missing, unlike the unreadable word in a German line.
  EXPECT_EQ(r[1].value, 0.0f);
}

TEST_F(AqzImportTest, DateNotAscending) {
  const std::string text = kAqzHead + "01.01.2000 01:00:00 1\n01.01.2000 01:00:00 2\n01.01.2000 02:00:00 3\n";
  // The second line repeats the first date, so it is dropped with a warning and the import goes
  // on: 1 and 3 remain.
  EXPECT_EQ(import(text), (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f, 3.0f}));
  // The warning quotes the line as the free-form read saw it.
  EXPECT_TRUE(logged("Datum nicht aufsteigend in Zeile: 01 01 2000 01 00 00 2")) << log();
  // The same text with the abort switch set ends in -120. This message quotes just the date and
  // time, with their original separators.
  EXPECT_EQ(import(text, true), (std::vector<int32_t>{-120}));
  EXPECT_TRUE(logged("Datum nicht aufsteigend [ABBRUCH]! Zeile:01.01.2000 01:00:00\n")) << log();
}

TEST_F(AqzImportTest, ValueReaderReadsTheHeaderItselfWithoutACount) {
  const std::string src = dir_.write("in.aqz", kAqzFastHead + fast("20000101120000", "4") + "\n");
  // A count of 0 leaves the header to the value reader, which must also find "Mode: FAST" to read
  // this line.
  EXPECT_EQ(test::run_driver(src, 10, out_, 0).results, (std::vector<int32_t>{1}));
  EXPECT_EQ(values(), (std::vector<float>{4.0f}));
  // "Ort:" and "DefArt:" are absent, so the value reader's own header check fails.
  const std::string bad = dir_.write("bad.aqz", "Parameter: Q\nWerte:\n");
  EXPECT_EQ(test::run_driver(bad, 10, out_, 0).results, (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged("Formatfehler im Header [ABBRUCH]!")) << log();
}

TEST_F(AqzImportTest, TwentyThousandLinesTakeThreeCalls) {
  std::string text = kAqzFastHead;
  char digits[16];
  for (int i = 0; i < 20000; ++i) {
    // One line a minute, 1,440 a day: i = 1500 gives day 2, minute 60, thus 01:00. The last, i =
    // 19999, falls on day 14, so the dates ascend within January.
    const int day = 1 + i / 1440, minute = i % 1440;
    std::snprintf(digits, sizeof digits, "200001%02d%02d%02d00", day, minute / 60, minute % 60);
    text += fast(digits, std::to_string(i % 7)) + "\n";
  }
  // The results are running totals. With a block size of 10,000 a call takes 9,999 lines, so the
  // third call adds the last 2.
  EXPECT_EQ(import(text), (std::vector<int32_t>{9999, 19998, 20000}));
}

}  // namespace
}  // namespace qx
