/*
 * Pins down the fixed grid of the text result files, the record sizes of the binary ones and the
 * naming of description files. Most tests compare small layout functions with literal strings and
 * numbers. The last one runs the fast value writers, which append a cell, fill it in place or fill
 * a whole row, against the general field writer and demands equal bytes.
 */
#include "timeseries/result_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/edit_descriptor.h"

namespace qx {
namespace {

TEST(ResultLayout, GridPositionsAndRowLength) {
  EXPECT_EQ(wel_row_length(2), 49u);
  // Positions count from 1. The date part takes 17 characters and each column 16, so column 3
  // starts at 18 + 2 * 16 = 50 and two columns need 17 + 32 = 49.
  EXPECT_EQ(wel_column_pos(1), 18u);
  EXPECT_EQ(wel_column_pos(3), 50u);
  EXPECT_EQ(wel_value_pos(1), 19u);
  const std::string row = ";01.01.2020 00:00;          1.234;          0.500";
  EXPECT_EQ(row.size(), wel_row_length(2));
  EXPECT_EQ(row.substr(wel_column_pos(2) - 1, 16), ";          0.500");
}

TEST(ResultLayout, FirstLineKinds) {
  EXPECT_EQ(wel_first_line_kind("*WEL;14.12.2026 20:30:15"), 1);
  EXPECT_EQ(wel_first_line_kind("*WMX 01.01.2020"), 2);
  // The maxima writer's first line begins with a blank.
  EXPECT_EQ(wel_first_line_kind(" *WMX 01.01.2020 10:00:00"), 2);
  // The leading blank is accepted for *WMX only.
  EXPECT_EQ(wel_first_line_kind(" *WEL;x"), 0);
  EXPECT_EQ(wel_first_line_kind("*WE"), 0);
  // Four characters decide, so a longer word with the same start also counts as kind 1.
  EXPECT_EQ(wel_first_line_kind("*WELINFO"), 1);
  EXPECT_EQ(wel_first_line_kind(""), 0);
}

TEST(ResultLayout, HeadingLine) {
  EXPECT_TRUE(wel_is_heading_line(";      Datum_Zeit;       A001_1ZU"));
  EXPECT_TRUE(wel_is_heading_line("       Datum_Zeit"));
  EXPECT_FALSE(wel_is_heading_line("#      Datum_Zeit"));
  // Datum_Zeit must end exactly at character 17; here it sits one place too far left.
  EXPECT_FALSE(wel_is_heading_line(";     Datum_Zeit "));
  EXPECT_FALSE(wel_is_heading_line(";Datum_Zeit"));
}

TEST(ResultLayout, TextAndValueCells) {
  std::string out;
  wel_put_text_cell(out, "       A001_1ZU   ");
  // Trailing blanks are dropped before the text is set to the right. The cell is appended, hence
  // the clear() before each case.
  EXPECT_EQ(out, "       A001_1ZU");
  out.clear();
  wel_put_text_cell(out, "ABCDEFGHIJKLMNOPQR");  // longer than the cell: its first 15
  EXPECT_EQ(out, "ABCDEFGHIJKLMNO");
  out.clear();
  wel_put_text_cell(out, "  m3/s");  // leading blanks stay
  EXPECT_EQ(out, "           m3/s");

  struct Case {
    float v;
    int d;
    const char* text;
  };
  for (const Case& c : {Case{12.0f, 0, "            12."}, Case{0.5f, 3, "          0.500"},
                        Case{-1.25f, 2, "          -1.25"}, Case{1e20f, 3, "***************"}}) {
    out.clear();
    wel_put_value_cell(out, c.v, c.d);
    EXPECT_EQ(out, c.text) << c.v;
  }
  out.clear();
  // A double gets an exponent form, unlike the float values above.
  wel_put_value_cell(out, 123.4, 3);
  EXPECT_EQ(out, "      0.123E+03");
}

TEST(ResultLayout, ValueBytesAndRecordLength) {
  EXPECT_EQ(wbl_record_length(3, 4), 20);
  EXPECT_EQ(wbl_value_bytes(1), 4);
  EXPECT_EQ(wbl_value_bytes(2), 4);
  EXPECT_EQ(wbl_value_bytes(3), 8);
  EXPECT_EQ(wbl_value_bytes(4), 1);
  // An unknown type gives 0 and no error code, so test for it before using the result as a size.
  EXPECT_EQ(wbl_value_bytes(7), 0);
}

TEST(ResultLayout, StepCount) {
  EXPECT_EQ(welinfo_step_count(366 * 24 * 60, 60), 8784);
  EXPECT_EQ(welinfo_step_count(90, 60), 2);   // 1.5 rounds away from zero
  EXPECT_EQ(welinfo_step_count(89, 60), 1);
  // A step of 0 gives 0 and is never divided by.
  EXPECT_EQ(welinfo_step_count(100, 0), 0);
}

TEST(ResultLayout, DescriptionNames) {
  struct Case {
    const char* series;
    const char* info;
  };
  // A part number moves in front of the new ending, the ending matches in either case, and a dot
  // in a directory name does not count as one.
  for (const Case& c : {Case{"/p/X.WEL", "/p/X.WELINFO"}, Case{"/p/X.WBL", "/p/X.WELINFO"},
                        Case{"/p/X.BOF.WEL", "/p/X.BOF.WELINFO"}, Case{"/p/X.WEL.12", "/p/X.12.WELINFO"},
                        Case{"/p/X.BOF.WBL.3", "/p/X.BOF.3.WELINFO"}, Case{"/p/X.wel", "/p/X.WELINFO"},
                        Case{"C:\\p\\X.WMX", "C:\\p\\X.WELINFO"}, Case{"/p.d/X", "/p.d/X.WELINFO"},
                        Case{".WEL", ".WELINFO"}, Case{".WEL.7", ".7.WELINFO"}}) {
    EXPECT_EQ(welinfo_name_of_series(c.series), c.info) << c.series;
  }
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

// The value cell takes its own way for single-precision values; it must
// give the bytes of the general F15.d field for every value and digit count.
TEST(ResultLayout, ValueCellsAgreeWithTheFieldWriter) {
  uint32_t x = 12345;
  // Picked for signed zeros, rounding ties and the edge of the field: with d = 0, 9.99e13 needs 14
  // digits and the point and just fits, while 1e14 needs 16 places.
  std::vector<float> values = {0.0f, -0.0f, 0.5f, -0.0004f, 0.0005f, 0.0015f, 2.5f, 1e14f, 9.99e13f,
                               -9999.999f, 123456789.0f, 1e-30f, -1e20f, 0.125f, 1.0f / 3.0f};
  for (int i = 0; i < 20000; ++i) {
    x = x * 1664525u + 1013904223u;
    float f;
    // Sign and fraction bits are kept and the exponent is set to 100..169, so no infinity,
    // not-a-number or denormal value can arise.
    uint32_t bits = (x & 0x807FFFFFu) | ((100u + (x >> 8) % 70u) << 23);  // magnitudes 2^-27 .. 2^42
    std::memcpy(&f, &bits, 4);
    values.push_back(f);
  }
  std::string a, b;
  for (float v : values) {
    for (int d = 0; d <= 9; ++d) {
      a.clear();
      b.clear();
      wel_put_value_cell(a, v, d);
      put_F(b, v, 15, d);
      ASSERT_EQ(a, b) << v << " d=" << d;
      // Prefilled with '#', so a place the writer skips shows up in the comparison.
      std::string cell(15, '#');
      wel_put_value_cell_at(cell.data(), v, d);
      ASSERT_EQ(cell, b) << "in place " << v << " d=" << d;
    }
  }
  // A row of cells in one buffer: separator and cell for each value.
  for (int d = 0; d <= 9; ++d) {
    std::string want;
    for (float v : values) {
      want.push_back(';');
      put_F(want, v, 15, d);
    }
    // The extra '#' at the end must survive, which shows that nothing is written behind the last
    // cell.
    std::string row(want.size() + 1, '#');
    wel_put_value_cells(row.data(), values, d, ';');
    ASSERT_EQ(row, want + "#") << "d=" << d;
  }
}

}  // namespace
}  // namespace qx
