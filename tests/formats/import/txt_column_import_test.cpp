// The TXT column import: the date fields and the value read from the
// columns the job gives, generated dates, the order test with the
// date-order switch, the missing value, and the layout texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "formats/import/import_driver.h"
#include "formats/import/txt_column_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// DD.MM.YYYY hh:mm in columns 1-16, the value in columns 21-30.
const TxtColumns kGerman{7, 10, 4, 5, 1, 2, 12, 13, 15, 16, 0, 0, 21, 30};

std::string row(const std::string& date, const std::string& value) {
  std::string v = value;
  if (v.size() < 10) v.insert(0, 10 - v.size(), ' ');
  return date + "    " + v;
}

class TxtColumnImportTest : public test::ImportTest {
 protected:
  int32_t import(const std::string& text, int32_t start_row = 1, const TxtColumns& c = kGerman,
                 std::optional<bool> automatic = std::nullopt, int32_t count = 1, bool marker = true) {
    const std::string src = dir_.write("in.txt", text);
    if (automatic) return TIMPORT_TXTCOL_READ(111, src, 112, out_, marker, start_row, c, -777.0f, *automatic, "d", count,
                                              "01.01.2000 00:00");
    return TIMPORT_TXTCOL_READ(111, src, 112, out_, marker, start_row, c, -777.0f);
  }
  std::string out_ = dir_.file("out.bin");
};

TEST_F(TxtColumnImportTest, ColumnsStartRowGapsAndMissingValues) {
  const std::string text = "Datum            Wert\r\nunits\r\n" + row("01.01.2000 06:30", "12.5") + "\r\n\r\n" +
                           row("02.01.2000 06:30", "-777.0") + "\r\n" + row("03.01.2000 24:00", "") + "\r\n" +
                           row("05.01.2000 06:30", "1,5") + "\r\n" + row("31.02.2000 06:30", "1.0") + "\r\n" +
                           row("06.01.2000 06:30", "125") + "\r\n";
  EXPECT_EQ(import(text, 3), 5);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 5u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1, 6, 30));
  EXPECT_EQ(r[0].value, 12.5f);
  EXPECT_EQ(r[1].value, MISSING_VALUE);        // the ErrorValue -777.0
  EXPECT_EQ(r[2].date, at(2000, 1, 4));        // hour 24 is midnight of the next day
  EXPECT_EQ(r[2].value, MISSING_VALUE);        // a blank field
  EXPECT_EQ(r[3].date, at(2000, 1, 5, 6, 30));
  EXPECT_EQ(r[3].value, MISSING_VALUE);        // a field that does not read
  EXPECT_EQ(r[4].value, 125.0f);               // no implied decimals
  EXPECT_TRUE(logged(";ERROR;Invalid value in row: 05.01.2000 06:30           1,5")) << log();
  EXPECT_TRUE(logged(";ERROR;Invalid date in row: 31.02.2000 06:30           1.0"));
  EXPECT_TRUE(logged(";WARNING;2 value fields empty or unreadable: written as the missing value -9999.999"))
      << log();
  // Width 6: "  12.5" and "   125".
  const TxtColumns narrow{7, 10, 4, 5, 1, 2, 0, 0, 0, 0, 0, 0, 12, 17};
  EXPECT_EQ(import("01.01.2000   12.5\n02.01.2000    125\n", 1, narrow), 2);
  EXPECT_EQ(import_records(out_)[0].value, 12.5f);
  EXPECT_EQ(import_records(out_)[1].date, at(2000, 1, 2));  // no hour columns: 00:00
}

TEST_F(TxtColumnImportTest, AValueEndsAtTheSeparatorThatEndsIt) {
  // Columns 12-17 of delimited lines: each value up to its separator; a
  // comma between the digits of a number without a point is a decimal comma.
  const TxtColumns delimited{7, 10, 4, 5, 1, 2, 0, 0, 0, 0, 0, 0, 12, 17};
  EXPECT_EQ(import("01.01.2000;-0.4;7\n02.01.2000\t2.5\t8\n03.01.2000,-0.35,\n04.01.2000,1,5  \n", 1, delimited),
            4);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0].value, -0.4f);
  EXPECT_EQ(r[1].value, 2.5f);
  EXPECT_EQ(r[2].value, -0.35f);
  EXPECT_EQ(r[3].value, MISSING_VALUE);
  EXPECT_TRUE(logged(";ERROR;Invalid value in row: 04.01.2000,1,5")) << log();
}

TEST_F(TxtColumnImportTest, OrderTestWithTheSwitch) {
  const std::string text = row("02.01.2000 00:00", "1") + "\n" + row("02.01.2000 00:00", "2") + "\n" +
                           row("03.01.2000 00:00", "3") + "\n";
  TIMPORT_SET_ERROREQUALDATE(0);
  EXPECT_EQ(import(text), 2);
  EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend in Zeile: 02.01.2000 00:00             2")) << log();
  TIMPORT_SET_ERROREQUALDATE(1);
  std::filesystem::remove(out_);  // the caller deletes the output before the call
  EXPECT_EQ(import(text), -120);
  EXPECT_TRUE(logged(";ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile: 02.01.2000 00:00             2"));
  EXPECT_EQ(import_records(out_).size(), 1u);  // what was written stays
}

TEST_F(TxtColumnImportTest, GeneratedDates) {
  const std::string text = "x    " + std::string(16, ' ') + "       1.0\nx" + std::string(20, ' ') + "       abc\n" +
                           std::string(21, ' ') + "       3.0\n";
  EXPECT_EQ(import(text, 1, kGerman, true), 3);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1));
  EXPECT_EQ(r[1].date, at(2000, 1, 2));  // the unreadable line: missing at its date
  EXPECT_EQ(r[1].value, MISSING_VALUE);
  EXPECT_EQ(r[2].date, at(2000, 1, 3));
  // A step of 0 units puts every line after the first out of order.
  TIMPORT_SET_ERROREQUALDATE(1);
  EXPECT_EQ(import(text, 1, kGerman, true, 0), -120);
  EXPECT_TRUE(logged("Datum nicht aufsteigend [ABBRUCH]! Zeile: x"));
}

TEST_F(TxtColumnImportTest, UnusableArgumentsAndEmptyFiles) {
  TxtColumns one = kGerman;
  one.value_start = one.value_end = 21;
  EXPECT_EQ(import(row("01.01.2000 00:00", "1"), 1, one), -145);
  TxtColumns no_year = kGerman;
  no_year.year_end = 7;
  EXPECT_EQ(import(row("01.01.2000 00:00", "1"), 1, no_year), -145);
  TxtColumns wide = kGerman;
  wide.value_end = 1030;
  EXPECT_EQ(import(row("01.01.2000 00:00", "1"), 1, wide), -145);
  const std::string src = dir_.write("a.txt", "x\n");
  EXPECT_EQ(TIMPORT_TXTCOL_READ(111, src, 112, out_, true, 1, kGerman, -777.0f, true), -145);  // no step, no start
  EXPECT_EQ(TIMPORT_TXTCOL_READ(111, src, 112, out_, true, 1, kGerman, -777.0f, true, "d", 1, "kein Datum"), -145);
  EXPECT_EQ(import(""), 0);
  EXPECT_EQ(import("head\n\n", 2), 0);
  EXPECT_EQ(import("head\n", 5), 0);  // the file ends within the skipped lines
  EXPECT_EQ(TIMPORT_TXTCOL_READ(111, dir_.file("none.txt"), 112, out_, true, 1, kGerman, -777.0f), -101);
  EXPECT_FALSE(unit_is_connected(111));
  EXPECT_FALSE(unit_is_connected(112));
}

TEST_F(TxtColumnImportTest, LinesEndAtACarriageReturnWithoutMarker) {
  const std::string text = row("01.01.2000 00:00", "1.0") + "\r" + row("02.01.2000 00:00", "2.0") + "\n";
  EXPECT_EQ(import(text, 1, kGerman, std::nullopt, 1, false), 2);
  EXPECT_EQ(import_records(out_)[1].value, 2.0f);
}

TEST_F(TxtColumnImportTest, LayoutTexts) {
  EXPECT_EQ(TIMPORT_TXTCOL_FORMAT(7, 10, 'I').view(), "(  6X,I  4)");
  EXPECT_EQ(TIMPORT_TXTCOL_FORMAT(1, 4, 'I').view(), "(I  4)");
  EXPECT_EQ(TIMPORT_TXTCOL_FORMAT(21, 30, 'F').view(), "( 20X,F 10.0)");
  EXPECT_EQ(TIMPORT_TXTCOL_FORMAT(5, 5, 'I').view(), "");
  EXPECT_TRUE(logged(";ERROR;Spaltenangaben nicht auswertbar!"));
}

TEST_F(TxtColumnImportTest, DateTextColumnOrCountedMinutes) {
  const std::string src = dir_.write("d.txt", "head\n01.01.2000 06:00  1.5\n\n02.01.2000 06:00  x\n03.01.2000 06:00  2\n");
  EXPECT_EQ(TIMPORT_TXTDATE_READ(111, src, 112, out_, "01.01.2000 00:00", 2, 15, 1, 16, 17, 21), 2);
  auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2000, 1, 1, 6));
  EXPECT_EQ(r[1].date, at(2000, 1, 3, 6));
  EXPECT_TRUE(logged(";ERROR;Invalid date in row:"));  // the blank line: no date
  EXPECT_TRUE(logged(";ERROR;Invalid value in row: 02.01.2000 06:00  x"));
  // Without a date column: the start date plus (i - 1) * 15 minutes; the
  // blank line reads 0.0 at 00:15.
  std::filesystem::remove(out_);
  EXPECT_EQ(TIMPORT_TXTDATE_READ(111, src, 112, out_, "01.01.2000 00:00", 2, 15, 0, 0, 17, 21), 3);
  r = import_records(out_);
  EXPECT_EQ(r[2].date, at(2000, 1, 1, 0, 45));
  EXPECT_EQ(TIMPORT_TXTDATE_READ(111, src, 112, out_, "01.01.2000 00:00", 2, 15, 0, 0, 17, 17), -145);
}

}  // namespace
}  // namespace qx
