// The RASTER run: the selection of rows and columns (row 1 the last data
// line), the four reductions, the scaling, the dates and the result file,
// and the refusals of its codes, dates and selections.
#include <gtest/gtest.h>

#include "core/missing_values.h"
#include "grids_fixture.h"
#include "postproc/task_server/task_variables.h"

namespace qx::test {
namespace {

// An integer grid of 5 columns and 4 rows. With row 1 the last data line:
// row 1 = 16..20, row 2 = 11 12 NODATA 14 15, row 3 = 6..10, row 4 = 1..5.
// The sum of its cells is 1 + ... + 20 - 13 = 197.
const std::vector<std::string> kIntGrid = {"ncols 5",      "nrows 4",           "xllcorner 0", "yllcorner 0",
                                           "cellsize 10",  "NODATA_value -9999", "1 2 3 4 5",   "6 7 8 9 10",
                                           "11 12 -9999 14 15", "16 17 18 19 20"};

class RasterRunTest : public GridsTest {
 protected:
  void SetUp() override {
    GridsTest::SetUp();
    TGIS_TERMINATE();
    ASSERT_TRUE(TVARIA_INI(2));
    ASSERT_EQ(TVARIA_CREATE(), 1);
    ASSERT_EQ(TVARIA_CREATE(), 2);
    ASSERT_TRUE(TASCGRD_INI(1));
    ASSERT_EQ(TASCGRD_CREATE(), 1);
    job_ = TASCGRD_GET(1);
    job_->SECTION = "RAS";
    job_->IVAR_Input = 1;
    job_->IVAR_Output = 2;
    output_ = dir_.file("result.txt");
    TVARIA_LET_STRING(2, output_);
    input_ = grid_file("int.asc", kIntGrid);
    TVARIA_LET_STRING(1, input_);
  }

  // One run over the selection with the mode; the result file's lines.
  std::vector<std::string> run(const std::string& cols, const std::string& rows, int32_t mode = 1) {
    job_->ReadCols = cols;
    job_->ReadRows = rows;
    job_->CalcMode = mode;
    std::filesystem::remove(output_);
    ok_ = TASCGRD_PROCESS(1);
    return std::filesystem::exists(output_) ? lines_of(output_) : std::vector<std::string>{};
  }
  static std::vector<std::string> lines_of(const std::string& path) {
    std::vector<std::string> out;
    std::string text = TempDir::read(path);
    for (size_t p = 0; p < text.size();) {
      const size_t e = text.find('\n', p);
      out.push_back(text.substr(p, e - p));
      p = e == std::string::npos ? text.size() : e + 1;
    }
    return out;
  }
  std::string value_line(float v) {
    std::string s = " ";
    tascgrd_put_value(s, v);
    return s;
  }

  TASCGRD* job_ = nullptr;
  std::string input_, output_;
  bool ok_ = false;
};

TEST_F(RasterRunTest, ValuesTakeSevenDigitsOrTheScientificForm) {
  const struct {
    float v;
    const char* field;
  } cases[] = {{1.5f, "   1.500000    "},     {-12.3456f, "  -12.34560    "}, {1234567.0f, "   1234567.    "},
               {0.0f, "  0.0000000E+00"},     {0.05f, "  5.0000001E-02"},   {12.3456f, "   12.34560    "},
               {12345678.0f, "  1.2345678E+07"}, {0.1f, "  0.1000000    "}};
  for (const auto& c : cases) {
    std::string s;
    tascgrd_put_value(s, c.v);
    EXPECT_EQ(s, c.field) << c.v;
  }
}

TEST_F(RasterRunTest, SelectionsOfColumnsAndRows) {
  // Sums by hand from the grid above (no-data left out in every case).
  const struct {
    const char* cols;
    const char* rows;
    float sum;
  } cases[] = {
      {"ALL", "ALL", 197.0f},   {"all", "All", 197.0f}, {"2,5,5", "1", 17.0f + 20.0f + 20.0f},
      {"3-5", "4", 3.0f + 4.0f + 5.0f}, {"5-3", "ALL", 0.0f}, {"3-5", "2,4", 14.0f + 15.0f + 3.0f + 4.0f + 5.0f},
      {"3", "2", 0.0f},  // the no-data cell alone sums to 0.0
  };
  for (const auto& c : cases) {
    const std::vector<std::string> got = run(c.cols, c.rows);
    ASSERT_TRUE(ok_) << c.cols << " / " << c.rows;
    EXPECT_EQ(got, std::vector<std::string>{value_line(c.sum)}) << c.cols << " / " << c.rows;
  }
  // The order of the cells: each selected row, within it each column.
  run("3-5", "2,4");
  std::vector<std::pair<int32_t, int32_t>> order;
  for (const XY_CELL& c : job_->PTRXY) order.emplace_back(c.ROW, c.COL);
  EXPECT_EQ(order, (std::vector<std::pair<int32_t, int32_t>>{{2, 3}, {2, 4}, {2, 5}, {4, 3}, {4, 4}, {4, 5}}));
  EXPECT_EQ(job_->ReadCols.view(), "3-5");
  run("all", "ALL");
  EXPECT_EQ(job_->ReadCols.view(), "ALL");
  entries();
  run("ALL", "3-7");
  EXPECT_EQ(entries()[1], (LogEntry{"PROGRESS", " - ---RASTER; Processing cols: ALL / rows: 3-7"}));
}

TEST_F(RasterRunTest, ASelectionThatNamesNoCellOfTheGridIsRefused) {
  const struct {
    const char* cols;
    const char* rows;
    const char* axis;
  } cases[] = {{"2,x", "ALL", "ReadCols"}, {"6", "ALL", "ReadCols"}, {"0,2", "ALL", "ReadCols"},
               {",2", "ALL", "ReadCols"},  {"ALL", "3-9", "ReadRows"}, {"ALL", "0-2", "ReadRows"}};
  for (const auto& c : cases) {
    entries();
    EXPECT_TRUE(run(c.cols, c.rows).empty()) << c.cols << " / " << c.rows;
    EXPECT_FALSE(ok_);
    EXPECT_EQ(errors(), (std::vector<std::string>{
                            "Invalid entry found in variable: " + std::string(c.axis) + " {TASCGRD_PROCESS_READ_PTS}!",
                            "Error while reading header of file \"" + input_ + "\" {TASCGRD_PROCESS_READ}!"}))
        << c.cols << " / " << c.rows;
  }
}

TEST_F(RasterRunTest, TheFourModesAndACellSelectionWithoutValues) {
  const struct {
    int32_t mode;
    float result;
  } cases[] = {{0, 197.0f / 19.0f}, {1, 197.0f}, {2, 1.0f}, {3, 20.0f}};
  for (const auto& c : cases) {
    EXPECT_EQ(run("ALL", "ALL", c.mode), std::vector<std::string>{value_line(c.result)}) << c.mode;
  }
  EXPECT_EQ(value_line(197.0f / 19.0f), "    10.36842    ");
  // Only the no-data cell: the average, minimum and maximum are missing.
  for (int32_t mode : {0, 2, 3}) {
    entries();
    EXPECT_EQ(run("3", "2", mode), std::vector<std::string>{"   -9999.999    "}) << mode;
    EXPECT_TRUE(ok_);
    EXPECT_EQ(job_->RESULT, MISSING_VALUE);
    EXPECT_EQ(warnings(), std::vector<std::string>{"No valid cell selected in \"" + input_ +
                                                   "\", result set to -9999.999 {TASCGRD_PROCESS}"});
  }
}

TEST_F(RasterRunTest, ScalingAppliesTheRealFactorToEveryGrid) {
  // Row 3, column 5 is the cell 10 of the third data line.
  const struct {
    float scaling;
    const char* line;
  } ints[] = {{0.4f, "   4.000000    "}, {2.6f, "   26.00000    "}, {-1.5f, "  -15.00000    "}};
  for (const auto& c : ints) {
    job_->Scaling = c.scaling;
    EXPECT_EQ(run("5", "3"), std::vector<std::string>{std::string(" ") + c.line}) << c.scaling;
  }
  // A real grid: 1.25 doubled; the no-data cell stays out after scaling.
  TVARIA_LET_STRING(1, grid_file("real.asc", {"ncols 2", "nrows 1", "xllcorner 0", "yllcorner 0", "cellsize 1",
                                              "NODATA_value -1.5", "1.25 -1.5"}));
  job_->RasterType = 1;
  job_->Scaling = 2.0f;
  EXPECT_EQ(run("ALL", "ALL", 0), std::vector<std::string>{value_line(2.5f)});
}

TEST_F(RasterRunTest, TheResultFileWithItsHeader) {
  // Rows 3-7 of seven; the largest selected cell 123456 scaled by 0.0001.
  TVARIA_LET_STRING(1, grid_file("rain.asc", {"ncols 2", "nrows 7", "xllcorner 0", "yllcorner 0", "cellsize 1",
                                              "NODATA_value -9999", "1 1", "1 1", "1 123456", "1 1", "1 1", "-9999 1",
                                              "999999 1"}));
  job_->Key = "Gauge";
  job_->OutMode = 1;
  job_->Date = "2019-06-01T12:00:00Z";
  job_->Scaling = 0.0001f;
  const std::string input = TVARIA_GET_STRING(1).str();
  std::vector<std::string> got = run("ALL", "3-7", 3);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[0].substr(0, 15), "#RASTER Result ");
  EXPECT_EQ(got[0].size(), 15u + 19u);
  got.erase(got.begin());
  EXPECT_EQ(got, (std::vector<std::string>{"[HEADER]", "Key=Gauge", "Input=" + input, "ReadCols=ALL", "ReadRows=3-7",
                                           "NODATA_value=   -9999", "[VALUES]",
                                           " 2019-06-01T12:00:00Z   12.34560    "}));
  job_->CommentHeader = true;
  got = run("ALL", "3-7", 3);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[1], "#[HEADER]");
  EXPECT_EQ(got[2], "#Key=Gauge");
  EXPECT_EQ(got[6], "#NODATA_value=   -9999");
  EXPECT_EQ(got[7], "#[VALUES]");
  // A real grid writes its no-data value with three decimals.
  job_->RasterType = 1;
  got = run("ALL", "3-7", 3);
  ASSERT_EQ(got.size(), 9u);
  EXPECT_EQ(got[6], "#NODATA_value=   -9999.000");
  job_->OutMode = 0;
  EXPECT_EQ(run("ALL", "3-7", 3), std::vector<std::string>{" 2019-06-01T12:00:00Z   12.34560    "});
}

TEST_F(RasterRunTest, DatesOfEachLength) {
  const struct {
    const char* date;
    const char* line;
  } cases[] = {
      {"05.03.2021 08:15", " 2021-03-05T08:15:00Z   197.0000    "},
      {"05.03.2021 08:15:42", " 2021-03-05T08:15:00Z   197.0000    "},
      {"20210305 08:15:42", " 2021-03-05T08:15:00Z   197.0000    "},
      {"20210305 08:15", " 2021-03-05T08:15:00Z   197.0000    "},
      {"2021-03-05T08:15:42Z", " 2021-03-05T08:15:00Z   197.0000    "},
      {"x", "    197.0000    "},
      {"", "    197.0000    "},
  };
  for (const auto& c : cases) {
    job_->Date = c.date;
    EXPECT_EQ(run("ALL", "ALL"), std::vector<std::string>{c.line}) << c.date;
  }
  job_->Date = "20211305 08:15";
  entries();
  EXPECT_TRUE(run("ALL", "ALL").empty());
  EXPECT_FALSE(ok_);
  EXPECT_EQ(errors(), std::vector<std::string>{"Variable \"Date\" is not a valid format! {TASCGRD_PROCESS}"});
}

TEST_F(RasterRunTest, CodesAndFilesAreCheckedBeforeTheGridIsRead) {
  const struct {
    int32_t raster, mode, out;
    const char* message;
  } cases[] = {
      {2, 0, 0, "Variable \"RasterType\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}"},
      {-1, 0, 0, "Variable \"RasterType\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}"},
      {0, 4, 0, "Variable \"CalcMode\" is invalid. Must be 0 or 3! {TASCGRD_PROCESS}"},
      {0, -1, 0, "Variable \"CalcMode\" is invalid. Must be 0 or 3! {TASCGRD_PROCESS}"},
      {0, 0, 2, "Variable \"OutMode\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}"},
  };
  TVARIA_LET_STRING(1, dir_.file("missing.asc"));
  for (const auto& c : cases) {
    job_->RasterType = c.raster;
    job_->OutMode = c.out;
    entries();
    EXPECT_TRUE(run("ALL", "ALL", c.mode).empty());
    EXPECT_FALSE(ok_);
    EXPECT_EQ(errors(), std::vector<std::string>{c.message});
  }
  job_->RasterType = 0;
  job_->OutMode = 0;
  TVARIA_LET_STRING(1, "");
  entries();
  EXPECT_TRUE(run("ALL", "ALL").empty());
  EXPECT_EQ(errors(), std::vector<std::string>{"Variable \"%1\" not set! {TASCGRD_PROCESS}"});
  TVARIA_LET_STRING(1, input_);
  TVARIA_LET_STRING(2, dir_.file("no/such/folder/r.txt"));
  EXPECT_FALSE(TASCGRD_PROCESS(1));
  EXPECT_EQ(errors(), std::vector<std::string>{"Unable to write file \"" + dir_.file("no/such/folder/r.txt") +
                                               "\" for variableOutput {TASCGRD_PROCESS_WRITE}!"});
  // No job of the number: nothing done.
  EXPECT_TRUE(TASCGRD_PROCESS(7));
  EXPECT_TRUE(entries().empty());
}

}  // namespace
}  // namespace qx::test
