// The real program runs a task file with one job of each grid type on
// hand-made grids: every READ logs its warnings and defaults, a RASTER job
// whose Input names a file instead of a variable fails its task while the
// next tasks go on, and each job type's run does its work or names what
// stopped it (GIS_FLOWTIME and GIS_MUSLE refuse their unset FlowDir
// variable). A task of RASTER, GRID_TO_TIMESERIES and two GIS_EXTREM jobs
// on 4 x 5 grids writes files compared with ones written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The log lines that end with the text, in the order of the log.
std::vector<std::string> ending_with(const std::vector<std::string>& lines, const std::string& text) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0) out.push_back(l);
  return out;
}

TEST(GridsRun, OneJobOfEachTypeReadsAndNamesItsProcessing) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("grids", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  const std::string log_text = TempDir::read(dir.file("tasksrv.Grids.tsk.log"));
  const std::vector<std::string> log = qx::test::lines_of(log_text);
  ASSERT_FALSE(log.empty()) << job.out;

  // The READs of the first task: each job's warnings and defaults.
  const struct {
    const char* text;
    size_t count;
  } expected[] = {
      {"WARNING;In section G2T:Attribute <Key> could not be found.", 1},
      {"WARNING;In section G2T:Attribute <RememberInputGridFile> could not be found.", 1},
      {"WARNING;In section G2T:Attribute <RasterType> could not be found. Set to 0=INTEGER  !", 1},
      {"WARNING;In section G2T:Attribute <Scaling> could not be found. Set to 1.0  !", 1},
      {"WARNING;In section RAS:Attribute <CalcMode> could not be found. Set to 0=AVERAGE  !", 2},
      {"WARNING;In section RAS:Attribute <OutMode> could not be found. Set to 0=Values only!", 2},
      {"WARNING;In section RAS:Attribute <CommentHeader> could not be found. Set to FALSE  !", 2},
      {"WARNING;FLT:Attribut \"kst\" ist nicht angegeben. Wird auf (default):     15.000 gesetzt!", 2},
      {"WARNING;FLT:Attribut \"rhy\" ist nicht angegeben. Wird auf (default):      0.010 gesetzt!", 2},
      {"WARNING;FLT:Attribut \"deltaT_h\" ist nicht angegeben. Wird auf (default):      0.250 gesetzt!", 2},
      {"WARNING;EXT:Attribut \"UseRelatedGrid\" ist nicht angegeben. Wird auf 0=FALSE\" gesetzt!", 2},
      {"WARNING;EXT:Attribut \"RelatedFormat\" ist nicht gesetzt. Wird zu \"GRD\" gesetzt!", 2},
      {"WARNING;MUS: Attribute {RainfallErosivityGrid} is not set as variable!", 2},
      {"WARNING;In section MUS:Attribute <FlowDirToArcGis> could not be found. Set to 0=FALSE!", 2},
      {"WARNING;In section MUS:Attribute <OutUnitOfArea> could not be found. Set to ha!", 2},
      // The second task: its one job cannot be read, and the next task runs.
      {"ERROR;RASBAD:Attribute {Input} must be a variable!", 1},
      {"ERROR;Job   1 konnte nicht eingelesen werden!", 1},
      // The integer runs of GRID_TO_TIMESERIES cannot read the real grids:
      // both dates are missing. The RASTER jobs' date "2021-03-05 08:15" is
      // no date of any form the job reads: they fail on it.
      {"values.asc  All values are set to NoData {TGRDTOTS_PROCESS_READ}!", 1},
      {"values2.asc  All values are set to NoData {TGRDTOTS_PROCESS_READ}!", 1},
      {"GRID_TO_TIMESERIES;(    2 of     2) Point/Time Series pairs processed ...", 1},
      {"ERROR;Variable \"Date\" is not a valid format! {TASCGRD_PROCESS}", 2},
      // The GIS_EXTREM entries name files, no variables.
      {"ERROR;Input f\xfcr Variable \"%0\" nicht gesetzt! {TEXTREM_PROCESS}", 1},
      // GIS_FLOWTIME and GIS_MUSLE run and find their FlowDir variable unset.
      {"ERROR;Input f\xFCr Variable \"%3\" nicht gesetzt! {TFLOWTIME_PROCESS}", 1},
      {"ERROR;Input for variable \"%3\" not set! {TMUSLE_PROCESS}", 1},
  };
  for (const auto& e : expected) {
    EXPECT_EQ(ending_with(log, e.text).size(), e.count) << e.text << "\n" << log_text;
  }
}

// The project folder with its files and @DIR@ replaced, run by the real
// program; the lines of the task server's log.
std::vector<std::string> run_grid_project(TempDir& dir, fs::path& proj, std::string& out) {
  proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("grids", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  out = qx::test::run_quelix_process(dir.path()).out;
  return qx::test::lines_of(TempDir::read(dir.file("tasksrv.Grids.tsk.log")));
}

struct GridSeries {
  std::vector<double> dates;
  std::vector<float> values;
};

GridSeries grid_series(const std::string& path) {
  constexpr int32_t kUnit = 77;
  GridSeries s;
  int32_t first = 0, last = 0;
  const int32_t n = qx::BIN_OPEN(kUnit, path, qx::DateParts{}, qx::DateParts{}, first, last);
  if (n > 0) {
    s.dates.assign(static_cast<size_t>(n), 0.0);
    s.values.assign(static_cast<size_t>(n), 0.0f);
    int32_t gaps = 0;
    const int32_t got = qx::BIN_READRANGE(kUnit, path, first, last, 1, 0, -9999.999, -9999.999f, gaps, n, s.dates,
                                          s.values);
    s.dates.resize(static_cast<size_t>(got > 0 ? got : 0));
    s.values.resize(static_cast<size_t>(got > 0 ? got : 0));
  }
  qx::FILE_CLOSE(kUnit);
  return s;
}

TEST(GridsRun, RasterSeriesAndExtremesOfHandMadeGrids) {
  TempDir dir;
  fs::path proj;
  std::string out;
  const std::vector<std::string> log = run_grid_project(dir, proj, out);
  ASSERT_FALSE(log.empty()) << out;
  const auto file = [&](const std::string& name) { return qx::test::lines_of(TempDir::read((proj / name).string())); };

  // RASTER: rows 2 and 3 (the third and second data lines) by columns 2-4
  // hold 12, NODATA, 14 and 7, 8, 9; halved and averaged over the five
  // values: 25 / 5 = 5.0.
  std::vector<std::string> raster = file("e_raster.txt");
  ASSERT_FALSE(raster.empty());
  EXPECT_EQ(raster[0].substr(0, 15), "#RASTER Result ");
  raster.erase(raster.begin());
  EXPECT_EQ(raster, file("expected_raster.txt"));

  // GRID_TO_TIMESERIES: cell (1,1) holds 1 and 5, cell (2,2) NODATA and 9,
  // halved; the grid of 09:00 is missing; row 5 lies outside the grids.
  const double h8 = qx::DATE_JOIN(2021, 3, 5, 8, 0, 0);
  const double h9 = qx::DATE_JOIN(2021, 3, 5, 9, 0, 0);
  const double h10 = qx::DATE_JOIN(2021, 3, 5, 10, 0, 0);
  const GridSeries c11 = grid_series((proj / "e_cell11.bin").string());
  EXPECT_EQ(c11.dates, (std::vector<double>{h8, h9, h10}));
  EXPECT_EQ(c11.values, (std::vector<float>{0.5f, -9999.999f, 2.5f}));
  const GridSeries c22 = grid_series((proj / "e_cell22.bin").string());
  EXPECT_EQ(c22.dates, (std::vector<double>{h8, h9, h10}));
  EXPECT_EQ(c22.values, (std::vector<float>{-9999.999f, -9999.999f, 4.5f}));
  EXPECT_FALSE(fs::exists(proj / "e_cell51.bin"));
  std::vector<std::string> ignored = file("e_points.txt.ignored.txt");
  ASSERT_EQ(ignored.size(), 5u);
  ignored.erase(ignored.begin());  // the date and time of the run
  const auto words = [](const std::string& l) {
    std::istringstream in(l);
    std::string w, joined;
    while (in >> w) joined += (joined.empty() ? "" : " ") + w;
    return joined;
  };
  std::vector<std::string> expected = file("expected_ignored.txt");
  ASSERT_EQ(expected.size(), 4u);
  for (size_t k = 0; k < 3; ++k) EXPECT_EQ(ignored[k], expected[k]);
  EXPECT_EQ(words(ignored[3]), expected[3]);

  // GIS_EXTREM with related grids (the maxima's grid gives the value) and
  // with related point files (the minima's grid gives value and direction).
  EXPECT_EQ(file("e_extrem_grd.txt"), file("expected_extrem_grd.txt"));
  EXPECT_EQ(file("e_extrem_xyz.txt"), file("expected_extrem_xyz.txt"));
  EXPECT_EQ(ending_with(log, "ERROR;Job   1 konnte nicht eingelesen werden!").size(), 1u);
}

}  // namespace
