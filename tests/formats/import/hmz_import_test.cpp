// HMZ: the heading line and its column, the reversal of a descending
// series, the order that both descends and ascends, missing values, the
// period and the format errors of data lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/missing_values.h"
#include "formats/import/hmz_import.h"
#include "formats/import/import_module.h"
#include "reader_run.h"

namespace qx {
namespace {

using test::at;

class HmzImportTest : public test::ReaderRunTest {
 protected:
  // The header reader as the IMPORT job calls it, then the driver.
  std::vector<int32_t> import(const std::string& text, int32_t block = 10000) {
    const std::string src = dir_.write("in.hmz", text);
    header_ = row_header(23, src);
    return drive(23, header_, src, block);
  }
  int32_t header_ = 0;
};

const std::string kHead = "# station 7\nDatum;Q;W;\n";

TEST_F(HmzImportTest, DescendingSeriesIsReversedAtTheEnd) {
  // Block size 3: two lines per call, so the reversal follows three calls.
  EXPECT_EQ(import(kHead + "04.01.2001 12;4.5;x;\n03.01.2001 12;3.5;\n\n02.01.2001 12;2.5;\n01.01.2001 12;1.5;\n", 3),
            (std::vector<int32_t>{2, 3, 4}));
  EXPECT_EQ(header_, 2);
  EXPECT_EQ(dates(), (std::vector<double>{at(2001, 1, 1, 12), at(2001, 1, 2, 12), at(2001, 1, 3, 12), at(2001, 1, 4, 12)}));
  EXPECT_EQ(values(), (std::vector<float>{1.5f, 2.5f, 3.5f, 4.5f}));
  EXPECT_TRUE(logged("Values read:               4"));
}

TEST_F(HmzImportTest, EqualDates) {
  // An equal date sets the descending order; a later one then aborts.
  EXPECT_EQ(import(kHead + "01.01.2001 00;1;\n01.01.2001 00;2;\n02.01.2001 00;3;\n"), (std::vector<int32_t>{-120}));
  EXPECT_TRUE(logged("ERROR;Datumsangaben sind auf- und absteigend!"));
  // An equal date in the last line reverses the whole series.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(kHead + "01.01.2001 00;1;\n02.01.2001 00;2;\n02.01.2001 00;3;\n"), (std::vector<int32_t>{3}));
  EXPECT_EQ(dates(), (std::vector<double>{at(2001, 1, 2), at(2001, 1, 2), at(2001, 1, 1)}));
  EXPECT_EQ(values(), (std::vector<float>{3.0f, 2.0f, 1.0f}));
}

TEST_F(HmzImportTest, TextAndMinus777AreMissing) {
  EXPECT_EQ(import(kHead + "01.01.2001 00; abc ;\n01.01.2001 01;-777;\n01.01.2001 02;-777.0005;\n01.01.2001 03; 2.25 ;\n"),
            (std::vector<int32_t>{4}));
  EXPECT_EQ(values(), (std::vector<float>{MISSING_VALUE, MISSING_VALUE, MISSING_VALUE, 2.25f}));
  EXPECT_EQ(dates()[3], at(2001, 1, 1, 3));
  // The text field, not the -777s, counts as unreadable.
  EXPECT_TRUE(logged(";WARNING;1 value fields empty or unreadable: written as the missing value -9999.999"))
      << log();
}

TEST_F(HmzImportTest, PeriodLimitsTheWrittenValues) {
  state_.range_start = at(2001, 1, 2);
  state_.range_end = at(2001, 1, 3);
  EXPECT_EQ(import(kHead + "04.01.2001 00;4;\n03.01.2001 00;3;\n02.01.2001 00;2;\n01.01.2001 00;1;\n"),
            (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{2.0f, 3.0f}));
}

TEST_F(HmzImportTest, MalformedDataLines) {
  struct Case {
    std::string line;
    int32_t code;
    std::string entry;  // empty: no entry
  };
  const std::vector<Case> cases = {
      {"01.01.2001 00;1.5", -107, "ERROR;Formatfehler in Zeile:01.01.2001 00;1.5"},  // no closing ";"
      {"01.01.2001 00;  ;", -107, "ERROR;Formatfehler in Zeile:01.01.2001 00;  ;"},  // blank value
      {"01.01.2001 00;;", -107, "ERROR;Formatfehler in Zeile:01.01.2001 00;;"},      // empty value
      {"32.01.2001 00;1;", -107, ""},                                                // no date
  };
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(kHead + "31.12.2000 00;0;\n" + c.line + "\n"), (std::vector<int32_t>{c.code})) << c.line;
    EXPECT_EQ(logged("ERROR;Formatfehler in Zeile:" + c.line), !c.entry.empty()) << log();
  }
}

TEST_F(HmzImportTest, LongDataLineIsCutAt200Characters) {
  // The closing ";" of the value stands in column 201.
  std::string line = "01.01.2001 00;" + std::string(186, '1') + ";";
  ASSERT_EQ(line.size(), 201u);
  EXPECT_EQ(import(kHead + line + "\n"), (std::vector<int32_t>{-107}));
}

TEST_F(HmzImportTest, HeaderChoosesItsColumn) {
  const std::string src = dir_.write("h.hmz", "#c\n\nno separator\nDatum; Q ;W;P;\n01.01.2001 00;1;2;3;\n");
  struct Case {
    int32_t select_by_key;
    std::string key;
    int32_t column_in;
    int32_t result;
    int32_t column_out;
    std::string heading;
  };
  const std::vector<Case> cases = {
      {0, "", 0, 4, 1, ""},      // the first column
      {0, "", 3, 4, 3, "P"},     // by number
      {1, "  W", 0, 4, 2, "W"},  // by key, both left-adjusted
      {1, "Q", 0, 4, 1, "Q"},
      {1, "X", 0, -107, 0, ""},  // a key no heading has
      {0, "", 4, -107, 4, ""},   // a column the line does not have
  };
  for (const Case& c : cases) {
    HMZHEADER h;
    h.select_by_key = c.select_by_key;
    h.key = c.key;
    int32_t column = c.column_in;
    EXPECT_EQ(TIMPORT_HMZ_HEADER(111, 0, 0, column, h, true, src), c.result) << c.key << c.column_in;
    if (c.result > 0) {
      EXPECT_EQ(column, c.column_out);
      EXPECT_EQ(h.column, c.column_out);
      EXPECT_EQ(h.heading.view(), c.heading);
      EXPECT_EQ(h.unit.view(), "?");
    }
    EXPECT_EQ(h.missing, -777.0f);
  }
  // The value reader takes the chosen column.
  int32_t column = 3;
  header_ = TIMPORT_HMZ_HEADER(111, 0, 0, column, import_hmz_record(import_running(*import_format_row(23))), true, src);
  EXPECT_EQ(drive(23, header_, src), (std::vector<int32_t>{1}));
  EXPECT_EQ(values(), (std::vector<float>{3.0f}));
}

TEST_F(HmzImportTest, HeaderFailures) {
  std::string many;
  for (int i = 0; i < 100; ++i) many += "line " + std::to_string(i) + "\n";
  struct Case {
    std::string text;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"# only\n\n", -106},
      {"Datum;Q\n", -107},                     // no ";" after the first heading
      {many + "Datum;Q;\n", -122},            // the heading is non-comment line 101
      {"#c\n" + many.substr(7) + "Datum;Q;\n", 101},  // line 100 of them, after a comment
  };
  for (const Case& c : cases) {
    const std::string src = dir_.write("f.hmz", c.text);
    HMZHEADER h;
    int32_t column = 0;
    EXPECT_EQ(TIMPORT_HMZ_HEADER(111, 0, 0, column, h, true, src), c.result) << c.text.substr(0, 20);
  }
}

TEST_F(HmzImportTest, WriteInRangeKeepsToItsBounds) {
  const std::string path = dir_.file("range.bin");
  ASSERT_EQ(FILE_OPEN_BINARY(112, path, 2), 1);
  EXPECT_TRUE(TIMPORT_WRITE_IN_RANGE(0.0, 0.0, 112, 1, at(2001, 1, 1), 1.0f));
  EXPECT_TRUE(TIMPORT_WRITE_IN_RANGE(at(2001, 1, 2), at(2001, 1, 3), 112, 2, at(2001, 1, 2), 2.0f));
  EXPECT_TRUE(TIMPORT_WRITE_IN_RANGE(at(2001, 1, 2), at(2001, 1, 3), 112, 3, at(2001, 1, 3), 3.0f));
  EXPECT_FALSE(TIMPORT_WRITE_IN_RANGE(at(2001, 1, 2), 0.0, 112, 4, at(2001, 1, 1), 4.0f));
  EXPECT_FALSE(TIMPORT_WRITE_IN_RANGE(0.0, at(2001, 1, 3), 112, 4, at(2001, 1, 4), 4.0f));
  FILE_CLOSE(112);
  EXPECT_EQ(test::import_records(path).size(), 3u);
}

}  // namespace
}  // namespace qx
