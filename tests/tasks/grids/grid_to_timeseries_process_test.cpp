// The GRID_TO_TIMESERIES run: the date and point lists, the cells of each
// dated grid, no-data and missing grids as missing values, the points outside
// the grids and their list, the merge into the series files, and the
// refusals of bad lists.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "core/missing_values.h"
#include "grids_fixture.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_text.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace qx::test {
namespace {

// The two vectors run in parallel, so dates[i] belongs to values[i]. read_series cuts both to the
// count it really read; a file that gives no records therefore yields two empty vectors, which a
// comparison with expected values then shows.
struct G2TSeries {
  std::vector<double> dates;
  std::vector<float> values;
};

class GridToSeriesTest : public GridsTest {
 protected:
  static constexpr int32_t kReadUnit = 78;

  // The order matters: the base set-up registers the modules, the terminate drops jobs left in the
  // module-wide containers, and only then is a container of one slot made. The first create thus
  // gives slot 1, the number that run passes to TGRDTOTS_PROCESS.
  void SetUp() override {
    GridsTest::SetUp();
    TGIS_TERMINATE();
    ASSERT_TRUE(TGRDTOTS_INI(1));
    ASSERT_EQ(TGRDTOTS_CREATE(), 1);
    // The container owns the job; this pointer holds only until the next TGRDTOTS_INI or
    // TGIS_TERMINATE.
    job_ = TGRDTOTS_GET(1);
    job_->SECTION = "G2T";
    // Two integer grids of 3 columns and 2 rows.
    g1_ = grid_file("g1.asc", with_header({"1 2 3", "4 -9999 6"}));
    // Every cell of g2_ is ten times that of g1_ except row 2, column 2, where g1_ has no-data and
    // g2_ has 50. A wrong row, column or date therefore changes the value read.
    g2_ = grid_file("g2.asc", with_header({"10 20 30", "40 50 60"}));
  }
  // The header is fixed at 3 columns and 2 rows, so the rows passed in must match that shape. The
  // no-data value is text and goes into the file exactly as given.
  static std::vector<std::string> with_header(const std::vector<std::string>& rows,
                                              const std::string& nodata = "-9999") {
    std::vector<std::string> l = {"ncols 3", "nrows 2", "xllcorner 0", "yllcorner 0", "cellsize 1",
                                  "NODATA_value " + nodata};
    l.insert(l.end(), rows.begin(), rows.end());
    return l;
  }
  // Both lists are written under fixed names, so a second run in the same test replaces them. The
  // path is kept in points_ because messages and the list of ignored points are named after it.
  bool run(const std::vector<std::string>& dates, const std::vector<std::string>& points) {
    job_->InputGridFile = grid_file("dates.txt", dates);
    points_ = grid_file("points.txt", points);
    job_->PointToTimeSeriesList = points_;
    // Reading the log here uses up what was written before, so checks after the run see the
    // entries of this run alone.
    entries();
    return TGRDTOTS_PROCESS(1);
  }
  std::string bin(const std::string& name) { return dir_.file(name); }
  // The count from BIN_OPEN sizes the vectors before BIN_READRANGE fills them; the count it
  // returns then sets their final length.
  static G2TSeries read_series(const std::string& path) {
    G2TSeries s;
    int32_t first = 0, last = 0;
    const int32_t n = BIN_OPEN(kReadUnit, path, DateParts{}, DateParts{}, first, last);
    if (n > 0) {
      s.dates.resize(static_cast<size_t>(n));
      s.values.resize(static_cast<size_t>(n));
      int32_t gaps = 0;
      const int32_t m = BIN_READRANGE(kReadUnit, path, first, last, 1, 0, MISSING_VALUE_WIDE, MISSING_VALUE, gaps, n,
                                      s.dates, s.values);
      // A negative count cast to size_t would become a huge length, hence the limit at 0.
      s.dates.resize(static_cast<size_t>(m > 0 ? m : 0));
      s.values.resize(static_cast<size_t>(m > 0 ? m : 0));
    }
    // Closed even when nothing could be opened, because the next call uses the same unit.
    FILE_CLOSE(kReadUnit);
    return s;
  }
  // Splitting at white space keeps the checks independent of how wide the columns of the ignored
  // list are padded.
  static std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
  }

  TGRDTOTS* job_ = nullptr;
  std::string g1_, g2_, points_;
  // These are compared for exact equality with dates read back from the series files, so DATE_JOIN
  // and the parsed date text must give the same double.
  const DATE_VALUE h12_ = DATE_JOIN(2020, 1, 15, 12, 0, 0);
  const DATE_VALUE h13_ = DATE_JOIN(2020, 1, 15, 13, 0, 0);
  const DATE_VALUE h14_ = DATE_JOIN(2020, 1, 15, 14, 0, 0);
};

TEST_F(GridToSeriesTest, CellsOfEachDateGoIntoTheirSeries) {
  job_->Scaling = 2.0f;
  const std::string sep = " - ---GRID_TO_TIMESERIES;";
  // The date list mixes a comment, an empty line, a blank as separator and a comma as separator.
  // Of the four points two lie inside the grids; row 0 and column 4 of 3 lie outside.
  ASSERT_TRUE(run({"# date grid", "", "2020-01-15T12:00:00Z " + g1_, "2020-01-15T13:00:00Z," + g2_},
                  {"# id row col series", "3 1 2 " + bin("p1.bin"), "7 2 2 " + bin("p2.bin"),
                   "9 0 1 " + bin("p3.bin"), "4 2 4 " + bin("p4.bin")}));
  // Pair 1 is row 1, column 2; the identifier 3 plays no part.
  EXPECT_EQ(job_->NPAIRS, 4);
  EXPECT_EQ(job_->NDATES, 2);
  // Index 0 holds pair 1: the vector counts from 0, NUMBER from 1.
  EXPECT_EQ(job_->PTRXYF[0].NUMBER, 1);
  EXPECT_EQ(job_->PTRXYF[0].ROW, 1);
  EXPECT_EQ(job_->PTRXYF[0].COL, 2);
  EXPECT_EQ(job_->PTRINP[0]->DATE, h12_);
  EXPECT_EQ(job_->PTRINP[0]->CFILE.view(), g1_);

  // Scaled by 2; the no-data cell is missing and not scaled.
  const G2TSeries p1 = read_series(bin("p1.bin"));
  EXPECT_EQ(p1.dates, (std::vector<double>{h12_, h13_}));
  // Row 1, column 2 holds 2 and 20, which doubled give 4 and 40.
  EXPECT_EQ(p1.values, (std::vector<float>{4.0f, 40.0f}));
  EXPECT_EQ(read_series(bin("p2.bin")).values, (std::vector<float>{MISSING_VALUE, 100.0f}));
  // A point outside the grids gets no series file at all, not one filled with missing values.
  EXPECT_FALSE(std::filesystem::exists(bin("p3.bin")));
  EXPECT_FALSE(std::filesystem::exists(bin("p4.bin")));

  const std::vector<std::string> got = log();
  const auto at = [&](const std::string& f, const char* where) {
    return "Unable to read value from input grid \"" + f + "\" at location " + where + " {TGRDTOTS_PROCESS_READ}!";
  };
  // The whole log is compared in order, which fixes the nesting: all points of the first grid,
  // then all points of the second. Two outside points in two grids make four errors, yet the run
  // returns true. The no-data cell is only a warning, and its point still counts among the 2
  // processed.
  EXPECT_EQ(got, (std::vector<std::string>{
                     "PROGRESS;" + sep + "G2T",
                     "PROGRESS;" + sep + " Reading Point/TimeSeries pairs (    4), Date/Grids pairs (    2)",
                     "WARNING;NoData value found in input grid \"" + g1_ +
                         "\" at location Row        2/Col        2 {TGRDTOTS_PROCESS_READ}!",
                     "ERROR;" + at(g1_, "Row        0/Col        1"),
                     "ERROR;" + at(g1_, "Row        2/Col        4"),
                     "ERROR;" + at(g2_, "Row        0/Col        1"),
                     "ERROR;" + at(g2_, "Row        2/Col        4"),
                     "PROGRESS;" + sep + "    2 Point/TimeSeries pairs ignored due to row / col outside the grid!",
                     "PROGRESS;" + sep + "(    2 of     4) Point/Time Series pairs processed ...",
                 }));
  const std::string ignored = TempDir::read(points_ + ".ignored.txt");
  std::vector<std::string> lines;
  for (size_t p = 0; p < ignored.size();) {
    const size_t e = ignored.find('\n', p);
    lines.push_back(ignored.substr(p, e - p));
    p = e + 1;
  }
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].size(), 20u);  // "#" and DD.MM.YYYY hh:mm:ss
  EXPECT_EQ(lines[0][0], '#');
  EXPECT_EQ(lines[1], "#TASK-SERVER JOB: GRID_TO_TIMESERIES");
  EXPECT_EQ(lines[2], "#Point/Time Series pairs ignored due to row / col outside the grid");
  EXPECT_EQ(lines[3], "#ID Row Col TimeSeries");
  // The first column is the position in the point list, not the identifier: p3.bin has identifier
  // 9 but stands third, so 3 is written.
  EXPECT_EQ(words(lines[4]), (std::vector<std::string>{"3", "0", "1", bin("p3.bin")}));
  EXPECT_EQ(words(lines[5]), (std::vector<std::string>{"4", "2", "4", bin("p4.bin")}));
  for (const std::string& l : lines) EXPECT_NE(l.back(), ' ');

  // A later run merges into the stored series: 12:00 stays, 13:00 is
  // replaced, 14:00 is added. No point ignored: the list stays as it was.
  job_->Scaling = 1.0f;
  std::filesystem::remove(bin("p1.bin.keep"));
  ASSERT_TRUE(run({"2020-01-15T13:00:00Z " + g1_, "2020-01-15T14:00:00Z " + g2_}, {"1 1 3 " + bin("p1.bin")}));
  const G2TSeries merged = read_series(bin("p1.bin"));
  EXPECT_EQ(merged.dates, (std::vector<double>{h12_, h13_, h14_}));
  // 4 is the doubled value of the first run. The second run reads column 3 unscaled, 3 from g1_
  // and 30 from g2_, so the old 40 at 13:00 cannot pass for the new value.
  EXPECT_EQ(merged.values, (std::vector<float>{4.0f, 3.0f, 30.0f}));
  EXPECT_EQ(TempDir::read(points_ + ".ignored.txt"), ignored);
}

TEST_F(GridToSeriesTest, AMissingGridIsMissingForEveryPoint) {
  const std::string gone = dir_.file("gone.asc");
  // The path in gone is never written to. The run still succeeds, and the date keeps its record in
  // each series.
  ASSERT_TRUE(run({"2020-01-15T12:00:00Z " + g1_, "2020-01-15T13:00:00Z " + gone},
                  {"1 1 1 " + bin("a.bin"), "2 2 3 " + bin("b.bin")}));
  EXPECT_EQ(read_series(bin("a.bin")).values, (std::vector<float>{1.0f, MISSING_VALUE}));
  EXPECT_EQ(read_series(bin("b.bin")).values, (std::vector<float>{6.0f, MISSING_VALUE}));
  // One warning per missing grid, not one per point: two points, one entry.
  EXPECT_EQ(warnings(), std::vector<std::string>{"Could not open input grid  \"" + gone +
                                                 "  All values are set to NoData {TGRDTOTS_PROCESS_READ}!"});
}

// An integer grid compares with the no-data value rounded to a whole number, a real grid within a
// tolerance.
TEST_F(GridToSeriesTest, NoDataOfIntegerAndRealGrids) {
  EXPECT_TRUE(GRID_ISNODATA_I4(-9999.0f, -9999));
  EXPECT_TRUE(GRID_ISNODATA_I4(-9999.5f, -10000));  // halves away from zero
  EXPECT_FALSE(GRID_ISNODATA_I4(-9999.5f, -9999));
  EXPECT_TRUE(GRID_ISNODATA_R4(-9999.0f, -9999.0f));
  // Near 0 the single-precision steps are fine enough for the tolerance
  // 1e-4: 0.00005 away is no-data, 0.0002 away is a value.
  job_->RasterType = 1;
  const std::string r = grid_file("r.asc", with_header({"0.00005 0.0002 -0.00005", "1 1 1"}, "0"));
  ASSERT_TRUE(run({"2020-01-15T12:00:00Z " + r},
                  {"1 1 1 " + bin("a.bin"), "2 1 2 " + bin("b.bin"), "3 1 3 " + bin("c.bin")}));
  // The distance counts in both directions: 0.00005 and -0.00005 are both within 0.0001 of the
  // no-data value 0, while 0.0002 is kept.
  EXPECT_EQ(read_series(bin("a.bin")).values, std::vector<float>{MISSING_VALUE});
  EXPECT_EQ(read_series(bin("b.bin")).values, std::vector<float>{0.0002f});
  EXPECT_EQ(read_series(bin("c.bin")).values, std::vector<float>{MISSING_VALUE});
  // A cell outside an integer grid's type is not taken from a real grid.
  GRID g;
  g.RasterType = 1;
  float v = 0.0f;
  int32_t i = 0;
  EXPECT_FALSE(GRID_GETCELL_I4(g, 1, 1, i));
  // No grid was read into g, so even the getter for its own type reports failure.
  EXPECT_FALSE(GRID_GETCELL_R4(g, 1, 1, v));
}

TEST_F(GridToSeriesTest, RasterTypeIsCheckedBeforeAnyFile) {
  // The values just outside the valid 0 and 1. Neither list file exists, so the type error
  // standing alone in the log shows that no file was tried first.
  for (int32_t type : {-1, 2}) {
    job_->RasterType = type;
    job_->InputGridFile = dir_.file("none.txt");
    job_->PointToTimeSeriesList = dir_.file("none2.txt");
    entries();
    EXPECT_FALSE(TGRDTOTS_PROCESS(1));
    EXPECT_EQ(errors(),
              std::vector<std::string>{"Variable \"RasterType\" is invalid. Must be 0 or 1! {TASCGRD_PROCESS}"});
  }
  // The container has one slot, so 5 names no job; a run without a job counts as success.
  EXPECT_TRUE(TGRDTOTS_PROCESS(5));
}

TEST_F(GridToSeriesTest, DateLinesThatAreNotValidOrNotLaterAreRefused) {
  const std::string dates = dir_.file("dates.txt");
  const auto wrong = [&](const std::string& line) {
    return "{" + dates + "} contains wrong formats in Line \"" + line +
           "\". Date is not ISO Format YYYYMMDDThh:mm:ssZ and File may have blanks! {TASCGRD_PROCESS}";
  };
  // The cases are an earlier date, a repeated date, a day that does not exist and a line without a
  // grid file. All share one message, which quotes the offending line; in the first two that is
  // the second line.
  const struct {
    std::vector<std::string> lines;
    std::string bad;
  } cases[] = {
      {{"2020-01-15T13:00:00Z " + g1_, "2020-01-15T12:00:00Z " + g2_}, "2020-01-15T12:00:00Z " + g2_},
      {{"2020-01-15T13:00:00Z " + g1_, "2020-01-15T13:00:00Z " + g2_}, "2020-01-15T13:00:00Z " + g2_},
      {{"2020-02-30T12:00:00Z " + g1_}, "2020-02-30T12:00:00Z " + g1_},
      {{"2020-01-15T12:00:00Z"}, "2020-01-15T12:00:00Z"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(run(c.lines, {"1 1 1 " + bin("a.bin")}));
    EXPECT_EQ(errors(), std::vector<std::string>{wrong(c.bad)});
  }
  EXPECT_FALSE(run({"# only a comment", ""}, {"1 1 1 " + bin("a.bin")}));
  EXPECT_EQ(errors(), std::vector<std::string>{"No date/file pairs found in \"" + dates + " {TASCGRD_PROCESS}"});
  EXPECT_FALSE(run({"2020-01-15T12:00:00Z " + g1_}, {"# none", "  "}));
  EXPECT_EQ(errors(),
            std::vector<std::string>{"No Point/Time Series pairs found in \"" + points_ + " {TASCGRD_PROCESS}"});
  // None of the refused runs above may leave a series behind.
  EXPECT_FALSE(std::filesystem::exists(bin("a.bin")));
}

TEST_F(GridToSeriesTest, UnreadablePointLinesAreSkippedAndAShortLineEndsTheList) {
  ASSERT_TRUE(run({"2020-01-15T12:00:00Z " + g1_},
                  {"1 1 1 " + bin("a.bin"), "2 x 1 " + bin("x.bin"), "3 2 1 " + bin("b.bin"), "4 2 3",
                   "5 2 3 " + bin("c.bin")}));
  EXPECT_EQ(job_->NPAIRS, 2);
  EXPECT_EQ(read_series(bin("b.bin")).values, std::vector<float>{4.0f});
  EXPECT_FALSE(std::filesystem::exists(bin("c.bin")));
  EXPECT_EQ(warnings(),
            (std::vector<std::string>{
                "Line 2 of \"" + points_ + "\" cannot be read and is skipped {TGRDTOTS_PROCESS_READLIST}!",
                "Line 4 of \"" + points_ +
                    "\" ends before its time series file: the list ends there {TGRDTOTS_PROCESS_READLIST}!"}));
}

TEST_F(GridToSeriesTest, AHundredPointsShowTheirProgress) {
  std::vector<std::string> points;
  for (int i = 1; i <= 250; ++i) points.push_back(std::to_string(i) + " 1 1 " + bin("s" + std::to_string(i) + ".bin"));
  testing::internal::CaptureStdout();
  const bool ok = run({"2020-01-15T12:00:00Z " + g1_}, points);
  const std::string out = testing::internal::GetCapturedStdout();
  // Checked only after the capture has ended, because a failed ASSERT leaves the test at once and
  // would keep stdout captured.
  ASSERT_TRUE(ok);
  EXPECT_NE(out.find("Appending TimeSeries"), std::string::npos);
  size_t count = 0;
  for (size_t p = out.find("Appending TimeSeries"); p != std::string::npos; p = out.find("Appending TimeSeries", p + 1))
    ++count;
  // With 250 points the text appears at every full hundred, 100 and 200. The last 50 show nothing
  // but are still written, as s250.bin proves.
  EXPECT_EQ(count, 2u);
  EXPECT_EQ(read_series(bin("s250.bin")).values, std::vector<float>{1.0f});
}

TEST_F(GridToSeriesTest, TheValuesOfAllPointsAtAllDatesAreSizedBeforeTheyAreMade) {
  // 46341 dates and 46341 points: 46341^2 = 2147488281 values, beyond
  // 2^31 - 1 = 2147483647.
  std::string dates, points;
  // 46341 is the smallest count whose square passes the limit, since 46340 squared is 2147395600.
  // A 32-bit product would wrap to -2147479015, so the size must be worked out in a wider type.
  // Adding i keeps the dates strictly rising, as the list requires.
  for (int32_t i = 0; i < 46341; ++i) {
    // The first 19 characters are the date and time down to the second; the Z is put back by hand.
    dates += std::string(DATE_R82ISO(DATE_JOIN(2000, 1, 1, 0, 0, 0) + i).view()).substr(0, 19) + "Z g.asc\n";
    points += "1 1 1 p.bin\n";
  }
  job_->InputGridFile = dir_.write("dates.txt", dates);
  job_->PointToTimeSeriesList = dir_.write("points.txt", points);
  entries();
  EXPECT_FALSE(TGRDTOTS_PROCESS(1));
  EXPECT_EQ(errors(), std::vector<std::string>{"Unable to allocate XYF Cell Values {Create}!"});
  // The refusal leaves no points behind in the job.
  EXPECT_TRUE(job_->PTRXYF.empty());
}

}  // namespace
}  // namespace qx::test
