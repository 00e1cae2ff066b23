// The import driver with the ZRE reader: blocks of 9,999 lines, the log of
// success and abort, the header count handed on, and the ZRE layout with its
// gaps, missing values and faults.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/edit_descriptor.h"
#include "core/file_units.h"
#include "formats/import/import_driver.h"
#include "formats/import/import_module.h"
#include "formats/import/zre_import.h"
#include "import_support.h"
#include "timeseries/bin_file.h"

namespace qx {
namespace {

using test::at;
using test::import_records;
using test::zre_line;
using test::zre_text;

// Unit numbers shared by the header reader and the driver: the header reader leaves its position
// on kSource, and the driver goes on with the same unit.
constexpr int32_t kSource = 111;
constexpr int32_t kTarget = 112;

// n daily value lines from 2000-01-01, value i at line i.
std::vector<std::string> daily(int n) {
  std::vector<std::string> lines;
  lines.reserve(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) {
    // Dates count in hours, so a day is 24.0: i = 31 gives 2000-02-01. Going through date_parts
    // keeps month ends and leap days right.
    const DateParts p = date_parts(at(2000, 1, 1) + 24.0 * i);
    // Eight digits, a blank and "00:00" are 14 characters; the fifteenth byte is the terminator.
    char date[15];
    std::snprintf(date, sizeof date, "%04d%02d%02d 00:00", p.year, p.month, p.day);
    lines.push_back(zre_line(date, std::to_string(i + 1) + ".0"));
  }
  return lines;
}

// Runs an import as a caller of the driver has to: the header count first, then the driver again
// and again with the same state_ until it reports the end. Tests preset state_ for a period, and
// assign a new TIMPORT_STATE where an earlier import must leave nothing behind.
class ImportDriverTest : public test::ImportTest {
 protected:
  // The header count, then the driver until finished; the counts of the calls.
  std::vector<int32_t> import(const std::string& source, int32_t code = 1, int32_t header = -1000) {
    ZREHEADER h;
    // -1000 stands for "read the header here". Any other count, also a negative one such as -106,
    // goes to the driver as it is, and the header reader is not called.
    if (header == -1000) header = TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, source);
    bool first = true;
    std::vector<int32_t> counts;
    // The driver returns after a full block with finished still 0, so one import can take several
    // calls. The limit of ten turns a driver that does not finish into a failed comparison rather
    // than an endless loop.
    do {
      counts.push_back(TIMPORT_DRIVER(first, header, 10000, parts_, kSource, source, code, kTarget, target_, false,
                                      state_));
    } while (state_.finished == 0 && counts.size() < 10);
    // Both units are closed after a failed import too, so the tests can read target_ from disk and
    // a second import in the same test can use the units again.
    FILE_CLOSE(kSource);
    FILE_CLOSE(kTarget);
    return counts;
  }
  std::string target_ = dir_.file("out.bin");
  std::array<int32_t, 6> parts_{};
  TIMPORT_STATE state_;
};

TEST_F(ImportDriverTest, TwentyThousandValuesInThreeCalls) {
  const std::string src = dir_.write("big.zre", zre_text(daily(20000)));
  // The counts are running totals, not block sizes: 9999, then 9999 + 9999 = 19998, then the two
  // lines left make 20000.
  EXPECT_EQ(import(src), (std::vector<int32_t>{9999, 19998, 20000}));
  ASSERT_EQ(test::TempDir::read(target_).size(), 240012u);  // 12 + 20,000 * 12
  const auto recs = import_records(target_);
  EXPECT_EQ(recs[19999].date, at(2000, 1, 1) + 24.0 * 19999);
  EXPECT_EQ(recs[19999].value, 20000.0f);
  EXPECT_TRUE(logged("No Import-Object specified: Reading all values")) << log();
  EXPECT_TRUE(logged("Import successful: " + src));
  EXPECT_TRUE(logged("Values read:           20000"));
  EXPECT_EQ(parts_, (std::array<int32_t, 6>{2054, 10, 3, 0, 0, 0}));  // 2000-01-01 + 19,999 days
}

TEST_F(ImportDriverTest, BlockOfExactly9999LinesEndsOnTheSecondCall) {
  const std::string src = dir_.write("a.zre", zre_text(daily(9999)));
  // The first block is full before the end of the file is met, so a second call is needed that
  // finds no further line and repeats the total. With 10,000 lines the second call brings exactly
  // one more.
  EXPECT_EQ(import(src), (std::vector<int32_t>{9999, 9999}));
  const std::string src2 = dir_.write("b.zre", zre_text(daily(10000)));
  EXPECT_EQ(import(src2), (std::vector<int32_t>{9999, 10000}));
}

TEST_F(ImportDriverTest, NegativeHeaderCountEndsAtOnceAndTouchesNothing) {
  // The old content is the probe: had the driver opened the target before looking at the header
  // count, "keep" would be gone.
  dir_.write("out.bin", "keep");
  const std::string src = dir_.write("a.zre", "no header\r\n");
  EXPECT_EQ(import(src, 1, -106), (std::vector<int32_t>{-106}));
  EXPECT_EQ(test::TempDir::read(target_), "keep");
  EXPECT_FALSE(unit_is_connected(kSource));
  EXPECT_TRUE(logged("Import abgebrochen: " + src));
  EXPECT_TRUE(logged("mit Fehlernummer:       -106"));
  EXPECT_FALSE(logged("SourceFile:"));
}

TEST_F(ImportDriverTest, CodesWithoutReaderEndWith107AfterOpening) {
  const std::string src = dir_.write("a.zre", zre_text(daily(3)));
  // Unlike a negative header count, an unknown code is noticed after the target was replaced. The
  // header count 4 is the true one for this file, so the code alone is at fault.
  for (int32_t code : {0, 5, 28, 30, 100}) {
    state_ = TIMPORT_STATE{};
    // Written anew for each code; otherwise the 12 bytes could be left from the round before.
    dir_.write("out.bin", "old");
    EXPECT_EQ(import(src, code, 4), (std::vector<int32_t>{-107})) << code;
    EXPECT_EQ(test::TempDir::read(target_).size(), 12u) << code;  // deleted, then opened anew: a header only
  }
  // WEL without import object.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(src, 4, 0), (std::vector<int32_t>{-107}));
}

TEST_F(ImportDriverTest, TabInTheSourcePathIsDropped) {
  const std::string src = dir_.write("a.zre", zre_text(daily(25)));
  std::string with_tab = src;
  // Four characters from the end is just before ".zre", so the driver gets "a<tab>.zre" while the
  // file on disk is "a.zre".
  with_tab.insert(with_tab.size() - 4, "\t");
  ZREHEADER h;
  // The header is read by the path as written to disk; the driver alone meets the tab, and the 25
  // values show that it still reaches the file.
  int32_t header = TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, src);
  bool first = true;
  EXPECT_EQ(TIMPORT_DRIVER(first, header, 10000, parts_, kSource, with_tab, 1, kTarget, target_, false, state_), 25);
  FILE_CLOSE(kSource);
  FILE_CLOSE(kTarget);
  EXPECT_TRUE(logged("Values read:              25"));
}

TEST_F(ImportDriverTest, LeadingMissingValuesGapsAndASecondSeries) {
  const std::string src = dir_.write(
      "gaps.zre", zre_text({zre_line("20000101 00:00", "-9999.999"), "# a comment", "",
                            zre_line("20000102 00:00", "3.5"), zre_line("20000103 00:00", "-9999.999"),
                            zre_line("20000103 00:00", "4.0"),  // not later: dropped
                            "20000104 00:00", "*ZRE", "PEGEL B", "KEY2", "20000101 00:00 20001231 00:00",
                            zre_line("20000102 00:00", "9.0"),  // not later: dropped
                            zre_line("20000105 00:00", "5.25E1")}));
  // Of seven value lines four are written: 2 January, the gap on the 3rd, the short line of the
  // 4th and 5 January. The gap of the 1st is dropped because no real value came before it, and the
  // two dates that do not advance are logged and passed over.
  EXPECT_EQ(import(src), (std::vector<int32_t>{4}));
  const auto recs = import_records(target_);
  ASSERT_EQ(recs.size(), 4u);
  EXPECT_EQ(recs[0].date, at(2000, 1, 2));
  EXPECT_EQ(recs[0].value, 3.5f);
  // A missing value after the first real one is kept as a record, so the gap stays visible in the
  // series.
  EXPECT_EQ(recs[1].value, -9999.999f);
  EXPECT_EQ(recs[2].date, at(2000, 1, 4));
  EXPECT_EQ(recs[2].value, 0.0f);  // a short line reads a blank value field
  // The header of the second series is skipped and its values are joined to the first, with the
  // date order checked across both.
  EXPECT_EQ(recs[3].date, at(2000, 1, 5));
  EXPECT_EQ(recs[3].value, 52.5f);
  EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile:20000103 00:00            4.0")) << log();
  EXPECT_TRUE(logged("Zeile:20000102 00:00            9.0"));
}

TEST_F(ImportDriverTest, PeriodOfTheStateIsKept) {
  const std::string src = dir_.write("a.zre", zre_text(daily(10)));
  state_.range_start = at(2000, 1, 3);
  state_.range_end = at(2000, 1, 5);
  // Both ends of the period belong to it: 3, 4 and 5 January are written, and the count leaves out
  // the seven values outside.
  EXPECT_EQ(import(src), (std::vector<int32_t>{3}));
  const auto recs = import_records(target_);
  EXPECT_EQ(recs.front().date, at(2000, 1, 3));
  EXPECT_EQ(recs.back().value, 5.0f);
}

TEST_F(ImportDriverTest, MalformedValueAndInvalidDate) {
  // A decimal comma is no valid number. Unlike a date out of order in this reader, it ends the
  // import, while the record written before it stays in the target.
  const std::string src = dir_.write("bad.zre", zre_text({zre_line("20000101 00:00", "1.0"),
                                                          zre_line("20000102 00:00", "1,5")}));
  EXPECT_EQ(import(src), (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged(";ERROR;Formatfehler in Zeile:20000102 00:00            1,5")) << log();
  EXPECT_EQ(import_records(target_).size(), 1u);
  // 30 February: -107 without an entry of its own.
  state_ = TIMPORT_STATE{};
  const std::string src2 = dir_.write("date.zre", zre_text({zre_line("20000230 00:00", "1.0")}));
  EXPECT_EQ(import(src2), (std::vector<int32_t>{-107}));
}

TEST_F(ImportDriverTest, EmptyLinesBeforeAndInTheHeaderAreCounted) {
  // Three lines ahead of the four header lines make the first value line the eighth. A count
  // without them would let the driver start inside the header.
  const std::string src = dir_.write("e.zre", "\r\n# note\r\n\r\n" + zre_text({zre_line("20000101 00:00", "1.0"),
                                                                              zre_line("20000102 00:00", "2.0")}));
  EXPECT_EQ(import(src), (std::vector<int32_t>{2}));
  std::string inside = zre_text({zre_line("20000101 00:00", "1.0")});
  // The empty line lands between *ZRE and the name line, so the header takes five lines and the
  // value is on the sixth.
  inside.insert(inside.find("PEGEL"), "\r\n");
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(dir_.write("f.zre", inside)), (std::vector<int32_t>{1}));
}

TEST_F(ImportDriverTest, HeaderReaderCodes) {
  ZREHEADER h;
  // Without a *ZRE line the end of the file is reached: -106.
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, dir_.write("none.zre", "a\r\nb\r\n")), -106);
  std::string many;
  for (int i = 0; i < 101; ++i) many += "x\r\n";
  // The mark is in the file, but 101 lines stand before it, and the search gives up with -122
  // rather than reading on.
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, dir_.write("many.zre", many + "*ZRE\r\n")), -122);
  // Two malformed headers, both -107: a letter in the number field after the key, then a period
  // line without the blank between day and time.
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, dir_.write("bad3.zre", "*ZRE\r\nN\r\nKEY            x\r\n")), -107);
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, dir_.write("bad4.zre", "*ZRE\r\nN\r\nK\r\n2000010100:00\r\n")),
            -107);
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, dir_.file("missing.zre")), -101);
  // The fields of a valid header.
  const std::string two = zre_text({zre_line("20000101 00:00", "1.0")}) +
                          "*ZRE\r\nPEGEL B        cm   \r\n  key2           1.5\r\n19990101 06:30 19991231 23:00\r\n";
  const std::string path = dir_.write("two.zre", two);
  // Without a search the first header is taken and its key is stored in searched_key, which is why
  // the search below sets that field anew.
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, path), 4);
  EXPECT_EQ(h.series_name.view(), "PEGEL A");
  EXPECT_EQ(h.unit.view(), "m3/s");
  EXPECT_EQ(h.searched_key.view(), "KEY1");
  EXPECT_EQ(h.end_year, 2000);
  EXPECT_EQ(h.end_month, 12);
  // The search by key finds the second header, whatever the case.
  h.key_search = 1;
  h.searched_key = "KEY2";
  // The result is the line number of the last header line found: 4 header lines, 1 value line and
  // 4 more header lines make 9.
  EXPECT_EQ(TIMPORT_ZRE_HEADER(kSource, 0, 0, h, true, path), 9);
  EXPECT_EQ(h.series_name.view(), "PEGEL B");
  EXPECT_EQ(h.real1, 1.5f);
  EXPECT_EQ(h.start_hour, 6);
  EXPECT_EQ(h.start_minute, 30);
}

// --- Shared helpers the readers use ---------------------------------------------

TEST(ImportFieldParser, FreeDecimalFieldsAndItems) {
  float f = 0.0f;
  EXPECT_EQ(read_F("     1234", 3, f), EDIT_OK);  // F9.3: the last 3 digits are decimals
  EXPECT_FLOAT_EQ(f, 1.234f);
  int32_t i = 0;
  EXPECT_EQ(read_I("1 2", i), EDIT_OK);
  EXPECT_EQ(i, 12);
  // An item starts after leading blanks and ends at a comma, a slash or a blank; quotes keep the
  // blank inside "x y". An all-blank text gives an empty item.
  EXPECT_EQ(first_item("   *ZRE, more"), "*ZRE");
  EXPECT_EQ(first_item("a/b"), "a");
  EXPECT_EQ(first_item("  'x y' z"), "x y");
  EXPECT_EQ(first_item("    "), "");
  // A field wider than the wanted four characters keeps its right end; a shorter one comes back as
  // it is, without padding.
  EXPECT_EQ(read_A("abcdef", 4), "cdef");
  EXPECT_EQ(read_A("ab", 4), "ab");
}

TEST(ImportDates, FieldsEqualTheTextConversion) {
  for (int year : {1900, 2000, 2023}) {
    for (int month = 1; month <= 12; ++month) {
      // The last day of the month makes the carry cross month and year ends; 1900 has no 29
      // February, 2000 has one.
      for (int day : {1, 28, DATE_MONTHDAYS(year, month)}) {
        char text[18];
        // Hour 24 and minute 60 carry together: the result is 01:00 of the next day. In the second
        // text minute 60 and second 60 turn 13:60:60 into 14:01:00.
        std::snprintf(text, sizeof text, "%04d%02d%02d 24:60:00", year, month, day);
        EXPECT_EQ(date_value_of_fields(year, month, day, 24, 60), DATE_TEXT2R8(text)) << text;
        std::snprintf(text, sizeof text, "%04d%02d%02d 13:60:60", year, month, day);
        EXPECT_EQ(date_value_of_fields(year, month, day, 13, 60, 60), DATE_TEXT2R8(text)) << text;
      }
    }
  }
  // Fields that form no date give a negative value, so callers test the sign. Years 0 and 10000
  // lie just outside the range, and hour 24 is the last one accepted.
  EXPECT_LT(date_value_of_fields(0, 1, 1, 0, 0), 0.0);
  EXPECT_LT(date_value_of_fields(10000, 1, 1, 0, 0), 0.0);
  EXPECT_LT(date_value_of_fields(1900, 2, 29, 0, 0), 0.0);
  EXPECT_LT(date_value_of_fields(2000, 1, 1, 25, 0), 0.0);
  // Hour 24 is midnight of the next day: 2000-12-31 24:00 = 2001-01-01 00:00.
  EXPECT_EQ(date_value_of_fields(2000, 12, 31, 24, 0), DATE_JOIN(2001, 1, 1, 0, 0, 0));
}

}  // namespace
}  // namespace qx
