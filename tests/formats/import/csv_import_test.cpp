// Delimited lines with a date format: the fields by their letters' runs, the
// decimal point, empty values, the messages of the failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "core/unit_table.h"
#include "formats/import/csv_import.h"
#include "formats/import/import_driver.h"
#include "import_support.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

using test::import_records;

class CsvImportTest : public test::ImportTest {
 protected:
  int32_t read(const std::string& text, const std::string& format, bool empty_is_missing = true,
               int32_t first_row = 1, const std::string& delimiter = ";") {
    const std::string src = dir_.write("in.csv", text);
    return TIMPORT_CSV_READ(120, src, delimiter, first_row, format, date_col_, value_col_, empty_is_missing, 121,
                            out_);
  }
  std::string message() { return std::string(TIMPORT_CSV_MESSAGE().view()); }
  std::string out_ = dir_.file("out.bin");
  int32_t date_col_ = 0;
  int32_t value_col_ = 0;
};

TEST_F(CsvImportTest, DateFormatAndValue) {
  EXPECT_EQ(read("2004-07-01 12:00:00;3.25\r\n2004-07-01 13:30:15;-1\r\n", "yyyy-MM-dd HH:nn:ss"), 2);
  EXPECT_EQ(date_col_, 1);  // the columns below 1 are corrected in the arguments
  EXPECT_EQ(value_col_, 2);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, DATE_JOIN(2004, 7, 1, 12, 0, 0));
  EXPECT_EQ(r[0].value, 3.25f);
  EXPECT_EQ(r[1].date, DATE_JOIN(2004, 7, 1, 13, 30, 15));
  EXPECT_FALSE(unit_is_connected(120));
  EXPECT_FALSE(unit_is_connected(121));
}

TEST_F(CsvImportTest, ColumnsRowsAndTwoDigitYear) {
  // Value in item 1, date in item 3; the first row is skipped; "yy" adds no century.
  date_col_ = 3;
  value_col_ = 1;
  EXPECT_EQ(read("value;x;date\n1.5;x;02.03.04\n", "dd.MM.yy", true, 2), 1) << message();
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0].date, DATE_JOIN(4, 3, 2, 0, 0, 0));
  EXPECT_EQ(r[0].value, 1.5f);
  // A file that ends within the skipped rows.
  EXPECT_EQ(read("a\n", "dd.MM.yy", true, 3), 0);
}

TEST_F(CsvImportTest, EmptyValueByEmptyIsMissing) {
  // The value item is the second of three; an empty item between two
  // separators is kept as an item.
  const std::string text = "01.01.2000;;x\n02.01.2000;  ;x\n";
  EXPECT_EQ(read(text, "dd.MM.yyyy", true), 2);
  EXPECT_EQ(import_records(out_)[0].value, MISSING_VALUE);
  EXPECT_EQ(read(text, "dd.MM.yyyy", false), 2);
  EXPECT_EQ(import_records(out_)[1].value, 0.0f);
}

TEST_F(CsvImportTest, FailuresAndTheirMessages) {
  struct Case {
    std::string text;
    std::string format;
    std::string message;
  };
  const std::string wrong =
      "! Expecting 2 columns, first is date, second is a numeric value, but only less than 2 columns were found.";
  const std::vector<Case> cases = {
      {"01.01.2000;1\n01.01.2000;3,25\n", "dd.MM.yyyy",
       "Error while trying to parse the string: 3,25 to get a numeric value! Check the decimal delimiter, must be a "
       "dot \".\"!"},
      {"01.01.2000;1\n\n", "dd.MM.yyyy", "Wrong format in line: " + wrong},
      {"01.01.2000;1\n01.01.2000\n", "dd.MM.yyyy", "Wrong format in line: 01.01.2000" + wrong},
      {"01.01.2000;1\nxx.01.2000;2\n", "dd.MM.yyyy",
       "Error while trying to parse the string: xx.01.2000 with dateformat: dd.MM.yyyy!"},
      // 31 February is no date; a date item shorter than the format's positions neither.
      {"01.01.2000;1\n31.02.2000;2\n", "dd.MM.yyyy",
       "Error while trying to parse the string: 31.02.2000 with dateformat: dd.MM.yyyy!"},
      {"01.01.2000;1\n01.01.20;2\n", " dd.MM.yyyy ",
       "Error while trying to parse the string: 01.01.20 with dateformat: dd.MM.yyyy!"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(read(c.text, c.format), -107) << c.text;
    EXPECT_EQ(message(), c.message);
    EXPECT_EQ(import_records(out_).size(), 1u) << c.text;  // the record before the failure stays
  }
  EXPECT_EQ(read("01.01.2000;1\n", "dd.yyyy"), -107);
  EXPECT_EQ(message(), "Error in dateformat: dd.yyyy! Could not find yyyy for year, MM for month or dd for days!");
}

TEST_F(CsvImportTest, UnopenableFiles) {
  const std::string missing = dir_.file("none.csv");
  EXPECT_LT(TIMPORT_CSV_READ(120, missing, ";", 1, "dd.MM.yyyy", date_col_, value_col_, true, 121, out_), 0);
  EXPECT_EQ(message(), "Unable to open file: : " + missing + " for reading!");
  const std::string src = dir_.write("in.csv", "01.01.2000;1\n");
  const std::string bad_out = dir_.file("no/such/dir/out.bin");
  EXPECT_LT(TIMPORT_CSV_READ(120, src, ";", 1, "dd.MM.yyyy", date_col_, value_col_, true, 121, bad_out), 0);
  EXPECT_EQ(message(), "Unable to open file: : " + bad_out + "for writing!");
  EXPECT_FALSE(unit_is_connected(120));
}

}  // namespace
}  // namespace qx
