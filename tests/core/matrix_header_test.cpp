#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/console.h"
#include "core/matrix_header.h"
#include "core/unit_table.h"
#include "output_lines.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

constexpr int32_t kUnit = 41;

class MatrixHeader : public test::FreshJobTest {
 protected:
  void SetUp() override { FreshJobTest::SetUp(); open("result.mtx"); }
  void open(std::string_view name) {
    path_ = dir_.file(name);
    ASSERT_EQ(unit_connect(kUnit, path_, UnitRequest{.action = UnitAction::Write}), UnitError::None);
  }
  // The file's lines after closing the unit.
  std::vector<std::string> lines() {
    unit_disconnect(kUnit);
    return test::output_lines(test::TempDir::read(path_));
  }
  std::string path_;

 private:
  test::TempDir dir_;
};

bool moment_header(std::string_view delimiter, std::optional<int32_t> start = 2) {
  return MATRIX_WRITE_HEADER(kUnit, "MOMENT", "Q01", delimiter, 1, 1, 9, 4, "STRING", "STRING",
                             "SNGL", start);
}

TEST_F(MatrixHeader, MomentJobWithTabSeparator) {
  EXPECT_TRUE(moment_header("\t  "));
  EXPECT_EQ(lines(), (std::vector<std::string>{
                         "[TASK-SERVER]", "Version=2.1.0  ", "[MatrixHeader]", "Job=MOMENT",
                         "Key=Q01", "RowHeader=  1", "ColHeader=  1", "CountRow=         9",
                         "CountCol=         4", "RowHeaderType=STRING", "ColHeaderType=STRING",
                         "Delimiter=TAB", "MatrixValueType=SNGL", "CountMatrix=    1", "",
                         "[MATRIX]", "Start=  2"}));
}

TEST_F(MatrixHeader, DelimiterLine) {
  const std::pair<std::string, std::string> cases[] = {
      {" ", "Delimiter="}, {"", "Delimiter="}, {"|", "Delimiter=|"}, {"TAB", "Delimiter=TAB"},
      {";  ", "Delimiter=;"}};
  int n = 0;
  for (const auto& [delimiter, expected] : cases) {
    unit_disconnect(kUnit);
    open("d" + std::to_string(++n) + ".mtx");
    EXPECT_TRUE(moment_header(delimiter));
    const std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 17u);
    EXPECT_EQ(l[11], expected) << '"' << delimiter << '"';
  }
}

TEST_F(MatrixHeader, FurtherTablesAndTheStartValue) {
  EXPECT_TRUE(MATRIX_WRITE_HEADER(kUnit, "MERGE", "K", ";", 0, 1, 12345678, 2000000000, "DATE",
                                  "STRING", "SNGL", std::nullopt, 3));
  unit_write_line(kUnit, "--");
  // Only the table section when the header is done; nothing for a negative start.
  EXPECT_TRUE(MATRIX_WRITE_HEADER(kUnit, "MERGE", "K", ";", 0, 1, 1, 1, "DATE", "STRING", "SNGL",
                                  2, 3, true));
  EXPECT_TRUE(MATRIX_WRITE_HEADER(kUnit, "MERGE", "K", ";", 0, 1, 1, 1, "DATE", "STRING", "SNGL",
                                  -1, 3, true));
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 17u + 1u + 2u);
  EXPECT_EQ(l[7], "CountRow=  12345678");
  EXPECT_EQ(l[8], "CountCol=2000000000");
  EXPECT_EQ(l[13], "CountMatrix=    3");
  EXPECT_EQ(l[15], "[MATRIX]");
  EXPECT_EQ(l[16], "Start=");
  EXPECT_EQ(std::vector<std::string>(l.end() - 3, l.end()),
            (std::vector<std::string>{"--", "[MATRIX]", "Start=  2"}));
}

TEST_F(MatrixHeader, NumbersTooWideBecomeAsterisks) {
  EXPECT_TRUE(MATRIX_WRITE_HEADER(kUnit, "X", "", "", 1000, -12, 1, 1, "", "", "", -5, 123456));
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 15u);
  EXPECT_EQ(l[4], "Key=");
  EXPECT_EQ(l[5], "RowHeader=***");
  EXPECT_EQ(l[6], "ColHeader=-12");
  EXPECT_EQ(l[13], "CountMatrix=*****");
}

TEST_F(MatrixHeader, FailedWriteGivesFalse) {
  unit_disconnect(kUnit);
  EXPECT_FALSE(moment_header("\t"));
  EXPECT_FALSE(MATRIX_WRITE_HEADER(kUnit, "M", "K", ";", 0, 0, 1, 1, "", "", "", 2, 1, true));
}

TEST_F(MatrixHeader, FormFeedRecord) {
  WRITE_FORMFEED(kUnit);
  EXPECT_EQ(lines(), (std::vector<std::string>{"\f"}));
}

}  // namespace
}  // namespace qx
