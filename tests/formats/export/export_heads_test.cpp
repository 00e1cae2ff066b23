/*
 * Writes export heads of several kinds to a scratch file and compares the file with the expected
 * text, column by column where the layout is fixed. A test fills a head record, passes it to a
 * writer with a unit number, an append flag, a replace flag and the path, then reads the file back
 * through the fixture, which closes the unit first. A return of 1 means success; refusals and
 * rejected records come back as EXPORT_RC codes. Some tests also check shared state that the head
 * functions change: the decimals in the time series constants and the set head text in the export
 * state.
 */
#include "formats/export/export_heads.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/platform/clock.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::lines_of;
using test::TempDir;

// The unit on which the heads are written; the next number up serves the case where the file is
// held by another unit.
constexpr int32_t kHeadUnit = 73;
using HeadLines = std::vector<std::string>;

class ExportHeadsTest : public test::FreshJobTest {
 protected:
  // Closing first brings buffered output into the file and frees the unit for the next writer,
  // which refuses one that is still open. A call therefore changes state and is more than a look
  // at the file.
  HeadLines lines() {
    FILE_CLOSE(kHeadUnit);
    return lines_of(TempDir::read(path));
  }
  TempDir dir;
  // Must stay below dir: members are initialised in the order of their declaration, and this one
  // calls dir.
  std::string path = dir.file("head.txt");
  // The two dates lie on either side of 2000 and include a one-digit hour and a one-digit month,
  // so century columns and the padding of short numbers both show in the expected lines.
  const double d1995 = DATE_JOIN(1995, 11, 1, 7, 0);
  const double d2003 = DATE_JOIN(2003, 2, 28, 23, 30);
};

// ExchangeId with a different letter in every column: columns 1-9 "A".."I",
// then "0".."9" and "a".. repeated.
BININFO info_with_id() {
  BININFO info;
  std::string id;
  // Columns 1 to 26 hold A to Z and columns 27 to 50 hold a to x, so a letter in the output tells
  // its column: 'g' is column 33, because 'a' + 33 - 27 is 'g'.
  for (int k = 1; k <= 50; ++k) id.push_back(static_cast<char>(k <= 26 ? 'A' + k - 1 : 'a' + k - 27));
  info.ExchangeId = id;
  info.Min = -1.4f;
  info.Max = 812.6f;
  return info;
}

// Columns 16 (P) and 32 (f) appear nowhere in the head, so a cut that is off by one column shows
// at once.
TEST_F(ExportHeadsTest, ZreHeadFromExchangeIdPositions) {
  EXPECT_EQ(ZRE_WRITE_ZREHEAD(kHeadUnit, false, true, info_with_id(), d1995, d2003, path), 1);
  // F10.0 rounds to whole numbers and keeps the point.
  // Columns 1-15 and 33-37; 17-31 with Min, Max and Max in F10.0 (whole
  // numbers with their point); both dates cut to the minute.
  const std::string f10_min = "       -1.", f10_max = "      813.";
  EXPECT_EQ(lines(), (HeadLines{"*ZRE", "ABCDEFGHIJKLMNO" + std::string("ghijk"),
                            "QRSTUVWXYZabcde" + f10_min + f10_max + f10_max, "19951101 07:00 20030228 23:30"}));
}

// The date line has two-digit years only, so the centuries of the second line are needed to read
// it: 1900 + 95 and 2000 + 03.
TEST_F(ExportHeadsTest, UvfHeadCarriesTheCenturies) {
  EXPECT_EQ(ZRE_WRITE_UVFHEAD(kHeadUnit, false, true, info_with_id(), d1995, d2003, path), 1);
  // 9-23, 41-46, nine blanks, 1900 and 2000; then 25-39; then both dates.
  EXPECT_EQ(lines(), (HeadLines{"*Z", "IJKLMNOPQRSTUVWopqrst         1900 2000", "YZabcdefghijklm", "95110107000302282330"}));
}

TEST_F(ExportHeadsTest, OpeningRefusesAnOpenUnitAndCutsAnOldTail) {
  dir.write("head.txt", "old line 1\nold line 2\nold line 3\nold line 4\nold line 5\n");
  ASSERT_EQ(FILE_OPEN_TEXT(kHeadUnit, path, 2), 1);
  EXPECT_EQ(ZRE_WRITE_ZREHEAD(kHeadUnit, false, false, info_with_id(), d1995, d2003, path), EXPORT_RC_ALREADY_OPEN);
  // Five lines show that the refused call cut nothing. The call also closes kHeadUnit, so the next
  // refusal can only come from the file being open on the other unit.
  EXPECT_EQ(lines().size(), 5u);
  // The file open on another unit.
  ASSERT_EQ(FILE_OPEN_TEXT(kHeadUnit + 1, path, 2), 1);
  EXPECT_EQ(ZRE_WRITE_ZREHEAD(kHeadUnit, false, false, info_with_id(), d1995, d2003, path), EXPORT_RC_ALREADY_OPEN);
  FILE_CLOSE(kHeadUnit + 1);
  // Mode 2 (no replace) into a longer file: it ends after the head.
  EXPECT_EQ(ZRE_WRITE_ZREHEAD(kHeadUnit, false, false, info_with_id(), d1995, d2003, path), 1);
  EXPECT_EQ(lines().size(), 4u);
  // Append: after the old lines and one blank line.
  EXPECT_EQ(ZRE_WRITE_UVFHEAD(kHeadUnit, true, false, info_with_id(), d1995, d2003, path), 1);
  const HeadLines l = lines();
  // Four lines of the first head, one separator holding a single blank, and four lines of the UVF
  // head.
  ASSERT_EQ(l.size(), 9u);
  EXPECT_EQ(l[3], "19951101 07:00 20030228 23:30");
  EXPECT_EQ(l[4], " ");
  EXPECT_EQ(l[5], "*Z");
}

// Some texts are longer than their columns and others shorter, so one record covers both cutting
// and padding: the nine characters of t1 go into A8, the six of t5 into A5.
MdHeadRecord md_head(std::string_view marker, int32_t count) {
  MdHeadRecord h;
  h.value1 = 12.3456f;
  h.value2 = 51.5f;
  h.value3 = 305.25f;
  h.count = count;
  h.exponent = -1;
  h.station_lines = 2;
  h.t1 = "T1xxxxxxx";
  h.t2 = "T2";
  h.t3 = "T3";
  h.t4 = "T4";
  h.marker = marker;
  h.t5 = "ST001X";
  h.t6 = "ST002";
  h.t7 = "Station name";
  h.t8 = "mmX";
  h.t9 = "T9";
  return h;
}

TEST_F(ExportHeadsTest, MdHeadLinesAndItsExponent) {
  MdHeadRecord h = md_head("n", 1);
  EXPECT_EQ(ZRE_WRITE_MDHEAD(kHeadUnit, false, true, h, d1995, d2003, path), 1);
  EXPECT_EQ(ts_constants_state().file_decimals, -1);
  // The writer splits both dates into the record it is given, which is why h is a plain variable
  // and is read again after the call.
  EXPECT_EQ(h.start_year, 1995);
  EXPECT_EQ(h.end_minute, 30);
  const HeadLines l = lines();
  // Two full lines plus one for each of the 2 station lines. Columns 14 and 15 carry the running
  // line number, so the station lines are numbered 3 and 4.
  ASSERT_EQ(l.size(), 4u);
  // (A5,A8,I2,A5,A30,F8.4,1X,F8.4,1X,A3,1X,F7.2): texts cut to their widths.
  EXPECT_EQ(l[0], "ST001" + std::string("T1xxxxxx") + " 1" + "T3   " + "Station name" + std::string(18, ' ') +
                      " 12.3456" + " " + " 51.5000" + " " + "mmX" + " " + " 305.25");
  // (A5,A8,I2,A5,I5,I5,I2,I2,I4,I2,I2,I2,I2,I2,I4,I2,I2,I2,I5,A5,A10): count 1,
  // exponent -1, 01.11.1995 07:00 and 0, 28.02.2003 23:30 and 0, 2 station lines.
  EXPECT_EQ(l[1], "ST002" + std::string("T2      ") + " 2" + "T4   " + "    1" + "   -1" + " 1" + "11" + "1995" +
                      " 7" + " 0" + " 0" + "28" + " 2" + "2003" + "23" + "30" + " 0" + "    2" + "n    " +
                      "T9        ");
  EXPECT_EQ(l[2], "ST001" + std::string(8, ' ') + " 3");  // (A5,8X,I2)
  EXPECT_EQ(l[3], "ST001" + std::string(8, ' ') + " 4");
  // Another marker: the lines are written all the same.
  MdHeadRecord x = md_head("X", 1);
  EXPECT_EQ(ZRE_WRITE_MDHEAD(kHeadUnit, false, true, x, d1995, d2003, path), EXPORT_RC_MD_HEAD);
  EXPECT_EQ(lines().size(), 4u);
  // A count of 0 is rejected with the same code as the marker X.
  MdHeadRecord none = md_head("N", 0);
  EXPECT_EQ(ZRE_WRITE_MDHEAD(kHeadUnit, false, true, none, d1995, d2003, path), EXPORT_RC_MD_HEAD);
  // A head that cannot be opened leaves the exponent cleared.
  ASSERT_EQ(FILE_OPEN_TEXT(kHeadUnit, path, 2), 1);
  EXPECT_EQ(ZRE_WRITE_MDHEAD(kHeadUnit, false, true, h, d1995, d2003, path), EXPORT_RC_ALREADY_OPEN);
  EXPECT_EQ(ts_constants_state().file_decimals, 0);
}

TEST_F(ExportHeadsTest, AnnualDepthHead) {
  DepthHeadRecord h;
  h.depth = 812.6f;
  h.title = "Jahressumme";
  EXPECT_EQ(ZRE_WRITE_HNHEAD(kHeadUnit, false, true, h, path), 1);
  const HeadLines l = lines();
  ASSERT_EQ(l.size(), 4u);
  // The title is padded to a fixed width: 11 characters and 90 blanks make 101.
  EXPECT_EQ(l[0], "Jahressumme" + std::string(90, ' '));
  EXPECT_EQ(l[1], "hN = 813 mm/a");
  EXPECT_EQ(l[2], std::string(80, '='));
  EXPECT_EQ(l[3], "");
}

TEST_F(ExportHeadsTest, FixedHead) {
  std::tm t{};
  // std::tm counts years from 1900 and months from 0, so tm_mon 2 is March. The clock is fixed
  // because the head contains the time of its creation.
  t.tm_year = 2024 - 1900;
  t.tm_mon = 2;
  t.tm_mday = 7;
  t.tm_hour = 9;
  t.tm_min = 5;
  t.tm_sec = 41;
  clock_fix_local_time(t);
  FixedHeadRecord h;
  h.missing = -9999;
  h.count = 1000;
  EXPECT_EQ(ZRE_WRITE_FIXHEAD(kHeadUnit, false, true, h, path), 1);
  const HeadLines l = lines();
  ASSERT_EQ(l.size(), 20u);
  EXPECT_EQ(l[0], "MESSORT            test                     12345678    0   I8");
  // The 41 seconds are dropped, not rounded up to 09:06.
  EXPECT_EQ(l[14], "............................ Erzeugt  am: 07.03.2024 09:05");
  EXPECT_EQ(l[15], "ANZAHL WERTE" + std::string(30, ' ') + "      1000");
  EXPECT_EQ(l[18], "FEHLWERT" + std::string(36, ' ') + "     -9999");
  // 8 characters of label, 36 blanks and a number 10 wide; the count line above has 12 + 30 + 10 =
  // 52.
  EXPECT_EQ(l[18].size(), 54u);
  EXPECT_EQ(l[19], "");
}

TEST_F(ExportHeadsTest, KeyHeadLeavesOutWhatIsNotGiven) {
  KeyHeadRecord h;
  h.parameter = "Niederschlag";
  h.place = "Musterdorf";
  h.definition = "SUM";
  h.origin = "MESS";
  h.series_kind = "NIED";
  // With x at 0 neither X nor Y is expected, although y has a value. The height of -777, the
  // accuracy of -1 and the unset unit drop their lines as well.
  h.x = 0.0;
  h.y = 5600000.0;
  h.height = -777.0f;
  h.tolerance = 0.05f;
  h.accuracy = -1;
  h.low_water = 3;
  EXPECT_EQ(ZRE_WRITE_KEYHEAD(kHeadUnit, false, true, h, path), 1);
  EXPECT_EQ(lines(), (HeadLines{"Parameter: Niederschlag", "Ort: Musterdorf", "DefArt: SUM", "Herkunft: MESS",
                            "Reihenart: NIED", "Parameter: Niederschlag", "FToleranz: 0.050", "NWGrenze: 3",
                            "Werte: "}));
  h.x = 3500.4;
  h.y = 5600.6;
  // 312.5 lies exactly between two whole numbers and goes to the even one, 312, while 5600.6 above
  // goes up to 5601.
  h.height = 312.5f;
  h.unit = "mm";
  h.accuracy = 2;
  h.tolerance = -777.0f;
  h.low_water = -1;
  EXPECT_EQ(ZRE_WRITE_KEYHEAD(kHeadUnit, false, true, h, path), 1);
  EXPECT_EQ(lines(), (HeadLines{"Parameter: Niederschlag", "Ort: Musterdorf", "DefArt: SUM", "Herkunft: MESS",
                            "Reihenart: NIED", "Parameter: Niederschlag", "X: 3500.", "Y: 5601.", "Einheit: mm",
                            "Messgenau: 2", "Hoehe: 312.", "Werte: "}));
}

TEST_F(ExportHeadsTest, TextHeadAndSetHeadTexts) {
  TextHeadRecord h;
  h.texts[0] = std::string(26, '-') + "ABCD 4711XYZ Musterbach";
  // The third text stays unset and still takes a line, so "fourth" keeps its place; nothing is
  // written after the last text given.
  h.texts[1] = "second";
  h.texts[3] = "fourth";
  EXPECT_EQ(ZRE_WRITE_TEXTHEAD(kHeadUnit, false, true, h, path), 1);
  EXPECT_EQ(lines(), (HeadLines{std::string(26, '-') + "ABCD 4711XYZ Musterbach", "second", "", "fourth"}));
  EXPECT_EQ(ZRE_SETHEAD_SET(kHeadUnit, false, true, h, path), 1);
  EXPECT_TRUE(export_state().set_head_set);
  // The set head is the first text from column 27 on, hence the 26 dashes in front. It goes into
  // the export state only, and the replaced file stays empty.
  EXPECT_EQ(export_state().set_head.view(), "ABCD 4711XYZ Musterbach");
  EXPECT_EQ(lines(), HeadLines{});
}

}  // namespace
}  // namespace qx
