// GIS_MUSLE: the LS factor and soil loss of a cell, the load carried down
// the flow paths with traps, pairs and rings, the result grids and the
// refusals of the run.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <set>

#include "grids_fixture.h"
#include "postproc/task_server/task_variables.h"
#include "tasks/grids/flow_paths.h"
#include "tasks/grids/flowtime_zfl.h"
#include "tasks/grids/musle_output.h"

namespace qx::test {
namespace {

TEST(MusleFactorsTest, ExponentClassesAndTheRecoding) {
  // Cells of 22.13 m: the slope length is the flow accumulation. 16^m for
  // m = 0.5, 0.4, 0.3, 0.2 is 4, 3.031433, 2.297397, 1.741101; the
  // polynomial 0.065 + 0.045 s + 0.0065 s^2.
  const struct {
    float slope;
    double ls;
  } cases[] = {{5.01f, 4.0 * (0.065 + 0.045 * 5.01 + 0.0065 * 5.01 * 5.01)},
               {5.0f, 1.3717235},
               {3.01f, 0.7861738},
               {3.0f, 0.5938770},
               {1.01f, 2.2973967 * (0.065 + 0.045 * 1.01 + 0.0065 * 1.01 * 1.01)},
               {1.0f, 0.2028383}};
  for (const auto& c : cases) EXPECT_NEAR(musle_ls(16, c.slope, 22.13f), c.ls, 2e-6 * c.ls) << c.slope;
  // A ridge cell has no slope length.
  EXPECT_EQ(musle_ls(0, 12.0f, 25.0f), 0.0f);
  const int32_t from[] = {1, 2, 3, 4, 5, 6, 7, 8}, to[] = {128, 64, 32, 16, 8, 4, 2, 1};
  for (int k = 0; k < 8; ++k) {
    EXPECT_EQ(musle_d8_code(from[k]), to[k]);
    EXPECT_EQ(musle_d8_code(-from[k]), to[k]);
  }
  for (int32_t kept : {0, -9999, 16, 32, 64, 128, 9}) EXPECT_EQ(musle_d8_code(kept), kept);
}

// The accumulated load by a literal walk from every cell: the load goes to
// the next cell with the factor of the last trap passed, and the walk ends
// off the grid, without a direction or after adding to a cell already on
// the path.
std::vector<double> walked_loads(const GRIDHEADER& h, const Grid2D<int32_t>& dir, const Grid2D<float>& eros,
                                 const Grid2D<float>& traps) {
  const auto missing = [&](float v) { return std::abs(h.NODATA - v) < 0.0001f; };
  std::vector<double> acc(static_cast<size_t>(h.NROWS) * static_cast<size_t>(h.NCOLS), 0.0);
  for (int32_t r = 1; r <= h.NROWS; ++r) {
    for (int32_t c = 1; c <= h.NCOLS; ++c) {
      if (missing(eros(r, c))) continue;
      const double load = eros(r, c);
      double t = 1.0;
      std::set<std::pair<int32_t, int32_t>> path = {{r, c}};
      int32_t cr = r, cc = c, dr = 0, dc = 0;
      while (d8_step(dir(cr, cc), dr, dc)) {
        const int32_t nr = cr + dr, nc = cc + dc;
        if (nr < 1 || nr > h.NROWS || nc < 1 || nc > h.NCOLS) break;
        if (!missing(traps(nr, nc))) t = std::max(0.0f, std::min(1.0f, 1.0f - traps(nr, nc)));
        acc[static_cast<size_t>(flow_cell(nr, nc, h.NCOLS))] += load * t;
        if (!path.insert({nr, nc}).second) break;
        cr = nr, cc = nc;
      }
    }
  }
  for (int32_t r = 1; r <= h.NROWS; ++r)
    for (int32_t c = 1; c <= h.NCOLS; ++c) {
      double& a = acc[static_cast<size_t>(flow_cell(r, c, h.NCOLS))];
      a = missing(eros(r, c)) ? h.NODATA : a + eros(r, c);
    }
  return acc;
}

class MusleAccTest : public GridsTest {
 protected:
  GRIDHEADER header(int32_t nrows, int32_t ncols) {
    GRIDHEADER h;
    h.NROWS = nrows;
    h.NCOLS = ncols;
    h.NODATA = -9999.0f;
    GisWorkArrays& w = grids_state().work;
    w.M_I4FLOWDIR2D.allocate(nrows, ncols);
    w.M_R4EROS2D.allocate(nrows, ncols);
    w.M_R4SEDTRAP2D.allocate(nrows, ncols);
    std::fill(w.M_R4SEDTRAP2D.cells().begin(), w.M_R4SEDTRAP2D.cells().end(), -9999.0f);
    return h;
  }
  std::vector<float> accumulate(const GRIDHEADER& h) {
    TMUSLE job;
    EXPECT_TRUE(TMUSLE_PROCESS_CALC_ACC(job, h));
    const std::span<const float> a = grids_state().work.M_R4ACCEROS2D.cells();
    return std::vector<float>(a.begin(), a.end());
  }
};

TEST_F(MusleAccTest, TrapsPairsAndMissingCells) {
  // A row draining east with the soil losses 1, 2, 4, 8. Trap 0.25 in cell 3:
  // 75 % of 1 and of 2 arrive there and go on: 4 + 2.25 = 6.25 and
  // 8 + 2.25 + 4 = 14.25. A trap 0 after a trap 0.25 in cell 2 lets the
  // full load on again: 2 + 0.75, 4 + 1 + 2, 8 + 1 + 2 + 4. A trap above 1
  // passes nothing, one below 0 everything.
  const struct {
    const char* what;
    std::vector<float> traps;
    std::vector<float> acc;
  } cases[] = {
      {"trap 0.25", {-9999, -9999, 0.25f, -9999}, {1, 3, 6.25f, 14.25f}},
      {"trap 0.25 then 0", {-9999, 0.25f, 0.0f, -9999}, {1, 2.75f, 7, 15}},
      {"trap 1.5", {-9999, -9999, 1.5f, -9999}, {1, 3, 4, 12}},
      {"trap -0.5", {-9999, -9999, -0.5f, -9999}, {1, 3, 7, 15}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const GRIDHEADER h = header(1, 4);
    GisWorkArrays& w = grids_state().work;
    std::fill(w.M_I4FLOWDIR2D.cells().begin(), w.M_I4FLOWDIR2D.cells().end(), 1);
    const float eros[] = {1, 2, 4, 8};
    std::copy(std::begin(eros), std::end(eros), w.M_R4EROS2D.cells().begin());
    std::copy(c.traps.begin(), c.traps.end(), w.M_R4SEDTRAP2D.cells().begin());
    EXPECT_EQ(accumulate(h), c.acc);
  }
  // A missing soil loss passes the load on and stays missing: 4 + 1,
  // 8 + 1 + 4.
  GRIDHEADER h = header(1, 4);
  GisWorkArrays& w = grids_state().work;
  std::fill(w.M_I4FLOWDIR2D.cells().begin(), w.M_I4FLOWDIR2D.cells().end(), 1);
  const float eros[] = {1, -9999, 4, 8};
  std::copy(std::begin(eros), std::end(eros), w.M_R4EROS2D.cells().begin());
  EXPECT_EQ(accumulate(h), (std::vector<float>{1, -9999, 5, 13}));
  // A pair: each adds its load to the other and once more to itself.
  h = header(1, 2);
  w.M_I4FLOWDIR2D(1, 1) = 1, w.M_I4FLOWDIR2D(1, 2) = 16;
  w.M_R4EROS2D(1, 1) = 1, w.M_R4EROS2D(1, 2) = 2;
  EXPECT_EQ(accumulate(h), (std::vector<float>{4, 5}));
  EXPECT_EQ(warnings(), std::vector<std::string>{});
  TGIS_FREE_GRIDS();
}

TEST_F(MusleAccTest, LoadsAgreeWithALiteralWalkOnRandomGridsWithRings) {
  std::mt19937 rng(207);
  const int32_t codes[] = {1, 2, 4, 8, 16, 32, 64, 128, 0, -9999};
  int32_t with_rings = 0;
  for (int trial = 0; trial < 80; ++trial) {
    const GRIDHEADER h = header(1 + static_cast<int32_t>(rng() % 7), 1 + static_cast<int32_t>(rng() % 7));
    GisWorkArrays& w = grids_state().work;
    for (int32_t& v : w.M_I4FLOWDIR2D.cells()) v = codes[rng() % (trial % 2 == 0 ? 8 : 10)];
    for (float& v : w.M_R4EROS2D.cells()) v = rng() % 10 == 0 ? -9999.0f : static_cast<float>(rng() % 1000) / 10.0f;
    for (float& v : w.M_R4SEDTRAP2D.cells()) {
      const uint32_t k = rng() % 12;
      v = k < 8 ? -9999.0f : k == 8 ? 0.0f : k == 9 ? 1.5f : static_cast<float>(rng() % 100) / 100.0f;
    }
    const std::vector<double> expected = walked_loads(h, w.M_I4FLOWDIR2D, w.M_R4EROS2D, w.M_R4SEDTRAP2D);
    const std::vector<float> got = accumulate(h);
    for (size_t c = 0; c < expected.size(); ++c)
      ASSERT_NEAR(got[c], expected[c], 1e-5 * std::max(1.0, std::abs(expected[c]))) << "trial " << trial << " cell " << c;
    with_rings += static_cast<int32_t>(warnings().size());
    TGIS_FREE_GRIDS();
  }
  EXPECT_GT(with_rings, 10);
}

TEST_F(MusleAccTest, ARingOfFourIsNamedInOneWarning) {
  // (1,1) E, (1,2) S, (2,2) W, (2,1) N with the losses 1, 2, 3, 4: every
  // cell receives all four once round and its own once more: 10 + own.
  const GRIDHEADER h = header(2, 2);
  GisWorkArrays& w = grids_state().work;
  const int32_t dir[] = {1, 4, 64, 16};
  const float eros[] = {1, 2, 4, 3};
  std::copy(std::begin(dir), std::end(dir), w.M_I4FLOWDIR2D.cells().begin());
  std::copy(std::begin(eros), std::end(eros), w.M_R4EROS2D.cells().begin());
  EXPECT_EQ(accumulate(h), (std::vector<float>{11, 12, 14, 13}));
  EXPECT_EQ(warnings(), std::vector<std::string>{"Flow directions in file \"\" lead round in 1 rings of 4 cells (first "
                                                 "ring cell: row 1, column 1); each path ends at the first cell it "
                                                 "reaches twice {TMUSLE_PROCESS_CALC_ACC}!"});
  TGIS_FREE_GRIDS();
}

class MusleRunTest : public GridsTest {
 protected:
  // Variables 1..11: FlowDir, FlowAcc, Slope, K, C, P, traps, OutLS,
  // OutEros, OutAcc, R grid.
  void SetUp() override {
    GridsTest::SetUp();
    ASSERT_TRUE(TVARIA_INI(11));
    for (int32_t v = 1; v <= 11; ++v) ASSERT_EQ(TVARIA_CREATE(), v);
    const char* names[] = {"dir.asc", "acc.asc", "slope.asc", "k.asc",   "c.asc", "p.asc",
                           "trap.asc", "ls.asc", "eros.asc",  "accum.asc", "r.asc"};
    for (int32_t v = 1; v <= 11; ++v) TVARIA_LET_STRING(v, dir_.file(names[v - 1]));
  }

  void grid(const std::string& name, const std::vector<std::string>& rows, const std::string& size_lines = "cellsize 100") {
    const size_t ncols = std::count(rows[0].begin(), rows[0].end(), ' ') + 1;
    std::vector<std::string> lines = {"ncols " + std::to_string(ncols), "nrows " + std::to_string(rows.size()),
                                      "xllcorner 3500000.5", "yllcorner 5400000.25"};
    for (size_t a = 0, b; a < size_lines.size(); a = b + 1) {
      b = size_lines.find('\n', a);
      if (b == std::string::npos) b = size_lines.size();
      lines.push_back(size_lines.substr(a, b - a));
    }
    lines.push_back("NODATA_value -9999");
    lines.insert(lines.end(), rows.begin(), rows.end());
    grid_file(name, lines);
  }

  // The worked example (cells of 100 m, 1 ha): FlowDir S, S / E, sink;
  // FlowAcc 0, 0 / 1, 3; slope 5 % (m 0.4, polynomial 0.4525); R 100, K 0.5,
  // C and P 1; a trap of 0.5 in the sink.
  //   LS = (F * 100 / 22.13)^0.4 * 0.4525: 0, 0 / 0.827230, 1.283732;
  //   soil loss 50 LS per ha: 0, 0 / 41.3615, 64.1866;
  //   accumulated: the ridge cells 0, (2,1) 41.3615 and the sink
  //   64.1866 + 0.5 * 41.3615 = 84.8674.
  void example_grids(const std::string& size_lines = "cellsize 100") {
    grid("dir.asc", {"4 4", "1 0"}, size_lines);
    grid("acc.asc", {"0 0", "1 3"}, size_lines);
    grid("slope.asc", {"5 5", "5 5"}, size_lines);
    grid("k.asc", {"0.5 0.5", "0.5 0.5"}, size_lines);
    grid("c.asc", {"1 1", "1 1"}, size_lines);
    grid("p.asc", {"1 1", "1 1"}, size_lines);
    grid("trap.asc", {"-9999 -9999", "-9999 0.5"}, size_lines);
  }

  bool run(const std::vector<std::string>& extra = {}) {
    TGIS_TERMINATE();
    EXPECT_TRUE(TMUSLE_INI(1));
    EXPECT_EQ(TMUSLE_CREATE(), 1);
    std::vector<std::string> lines = {"FlowDir=%1",          "FlowAcc=%2",          "Slope=%3",
                                      "SoilErodibilityGrid=%4", "LanduseCoverGrid=%5", "PracticeGrid=%6",
                                      "SedimentTrapsGrid=%7", "OutLSGrid=%8",        "OutErosionGrid=%9",
                                      "OutAccumulatedErosionGrid=%10"};
    bool has_r = false;
    for (const std::string& l : extra) has_r |= l.rfind("Rainfall", 0) == 0;
    if (!has_r) lines.push_back("RainfallErosivityFactor=100");
    lines.insert(lines.end(), extra.begin(), extra.end());
    const std::string file = task_file(lines);
    EXPECT_TRUE(TMUSLE_READ(1, "S", kTemplateUnit, file));
    entries();
    return TMUSLE_PROCESS(1);
  }

  std::vector<std::string> lines_of(const std::string& name) {
    std::vector<std::string> out;
    std::string line;
    for (char c : TempDir::read(dir_.file(name))) {
      if (c == '\n') {
        out.push_back(line);
        line.clear();
      } else if (c != '\r') {
        line += c;
      }
    }
    return out;
  }
};

TEST_F(MusleRunTest, TheWorkedExampleWritesItsThreeGrids) {
  example_grids();
  ASSERT_TRUE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{});
  const std::vector<std::string> head = {"ncols         2",         "nrows         2",
                                         "xllcorner     3500000.500000", "yllcorner     5400000.250000",
                                         "cellsize      100.000",   "NODATA_value  -9999."};
  std::vector<std::string> ls = head, eros = head, acc = head;
  ls.insert(ls.end(), {"       0.00       0.00", "       0.83       1.28"});
  eros.insert(eros.end(), {"       0.00       0.00", "      41.36      64.19"});
  acc.insert(acc.end(), {"             0.0             0.0", "            41.4            84.9"});
  EXPECT_EQ(lines_of("ls.asc"), ls);
  EXPECT_EQ(lines_of("eros.asc"), eros);
  EXPECT_EQ(lines_of("accum.asc"), acc);
}

TEST_F(MusleRunTest, UnitsOfAreaAndTheDxDyHeader) {
  // 1 ha cells: "ha" as per cell, "km2" times 100; other texts unconverted
  // with a warning.
  const struct {
    const char* unit;
    const char* row2;
    bool warned;
  } cases[] = {{"ha", "      41.36      64.19", false}, {"HA", "      41.36      64.19", false},
               {"km2", "    4136.15    6418.66", false}, {"KM2", "    4136.15    6418.66", false},
               {"Ha", "      41.36      64.19", true},  {"Km2", "      41.36      64.19", true},
               {"m2", "      41.36      64.19", true}};
  example_grids();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    ASSERT_TRUE(run({std::string("OutUnitOfArea=") + c.unit}));
    EXPECT_EQ(lines_of("eros.asc")[7], c.row2);
    EXPECT_EQ(warnings().size(), c.warned ? 1u : 0u);
  }
  // 25 m cells: 0.0625 ha each; unconverted by "m2" the soil loss of a cell.
  example_grids("cellsize 25");
  ASSERT_TRUE(run({"OutUnitOfArea=m2"}));
  EXPECT_EQ(warnings(), std::vector<std::string>{"Unit of area \"m2\" unknown: the soil loss is written per cell, "
                                                 "unconverted {TMUSLE_PROCESS_WRITE_EROS}!"});
  EXPECT_EQ(lines_of("ls.asc")[4], "cellsize      25.000");
  // dx 90 and dy 110: the header written back in seven lines; the cell size
  // of the area the mean 100, so "ha" writes 50 LS again.
  example_grids("dx 90\ndy 110");
  ASSERT_TRUE(run());
  const std::vector<std::string> eros = lines_of("eros.asc");
  ASSERT_EQ(eros.size(), 9u);
  EXPECT_EQ(eros[4], "dx            90.000");
  EXPECT_EQ(eros[5], "dy            110.000");
  EXPECT_EQ(eros[6], "NODATA_value  -9999.");
}

TEST_F(MusleRunTest, MissingCellsRecodingAndWideValues) {
  // A no-data flow direction makes LS and soil loss missing; the recoded
  // 1-to-8 directions 6, 6 / 8, 0 are S, S / E, sink as in the example.
  example_grids();
  grid("dir.asc", {"6 -9999", "8 0"});
  ASSERT_TRUE(run({"FlowDirToArcGis=TRUE"}));
  EXPECT_EQ(lines_of("ls.asc")[6], "       0.00   -9999.00");
  EXPECT_EQ(lines_of("accum.asc")[6], "             0.0         -9999.0");
  EXPECT_EQ(lines_of("accum.asc")[7], "            41.4            84.9");
  // Without the flag 6 and 8 are no D8 codes: no load moves.
  ASSERT_TRUE(run());
  EXPECT_EQ(lines_of("accum.asc")[7], "            41.4            64.2");
  // Slope 1000 % and a flow accumulation of 10^6: LS = (10^6 * 100 /
  // 22.13)^0.5 * 6545.065 = 1.39e7, beyond F10.2.
  example_grids();
  grid("acc.asc", {"0 0", "1000000 3"});
  grid("slope.asc", {"5 5", "1000 5"});
  ASSERT_TRUE(run());
  EXPECT_EQ(lines_of("ls.asc")[7], " **********       1.28");
}

TEST_F(MusleRunTest, CellsWithoutAFiniteResultAreRefused) {
  // The example's cells (2,1) and (2,2) have LS 0.827230 and 1.283732 and
  // 1 ha each, so with R 100 the soil loss is 100 K LS.
  const std::string where = " exceeds the range of single-precision numbers: the input grids' values there are too large ";
  struct Case {
    std::string name;
    std::vector<std::string> acc, slope, k;
    std::string error;
  } cases[] = {
      {"negative accumulation", {"0 0", "-1 3"}, {"5 5", "5 5"}, {"0.5 0.5", "0.5 0.5"},
       "Negative flow accumulation in cell (row 2, column 1) of file \"" + dir_.file("acc.asc") +
           "\" {TMUSLE_PROCESS_CALC}!"},
      // 0.0065 s s with s = 1e21 is 6.5e39, beyond 3.4e38.
      {"slope", {"0 0", "1 3"}, {"5 5", "5 1e21"}, {"0.5 0.5", "0.5 0.5"},
       "The LS factor of cell (row 2, column 2)" + where + "{TMUSLE_PROCESS_CALC}!"},
      // R K = 100 * 3e38.
      {"K factor", {"0 0", "1 3"}, {"5 5", "5 5"}, {"0.5 0.5", "0.5 3e38"},
       "The soil loss of cell (row 2, column 2)" + where + "{TMUSLE_PROCESS_CALC}!"},
      // K 2.5e36: soil losses 2.07e38 and 3.21e38, each finite; the sink's
      // load 3.21e38 + 0.5 * 2.07e38 = 4.24e38 is not.
      {"accumulated load", {"0 0", "1 3"}, {"5 5", "5 5"}, {"2.5e36 2.5e36", "2.5e36 2.5e36"},
       "The accumulated soil load of cell (row 2, column 2)" + where + "{TMUSLE_PROCESS_CALC_ACC}!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    example_grids();
    grid("acc.asc", c.acc);
    grid("slope.asc", c.slope);
    grid("k.asc", c.k);
    for (const char* out : {"ls.asc", "eros.asc", "accum.asc"}) std::filesystem::remove(dir_.file(out));
    EXPECT_FALSE(run());
    EXPECT_EQ(errors(), std::vector<std::string>{c.error});
    for (const char* out : {"ls.asc", "eros.asc", "accum.asc"}) EXPECT_FALSE(std::filesystem::exists(dir_.file(out)));
  }
}

TEST_F(MusleRunTest, RefusalsOfTheRun) {
  example_grids();
  // No R factor and no R grid: refused before any grid is read.
  std::filesystem::remove(dir_.file("dir.asc"));
  EXPECT_FALSE(run({"RainfallErosivityFactor=0"}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Input for variable \"RainfallErosivityFactor\" must be > 0 or provide "
                                               "a R-factor grid! {TMUSLE_PROCESS}"});
  // A FlowDir grid of other extents than the FlowAcc grid.
  grid("dir.asc", {"4 4 4", "1 0 0"});
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{"The header in File \"" + dir_.file("dir.asc") +
                                               "\" does not exactly correspond with previous read headers!"});
  // A blank file name from its variable.
  example_grids();
  TVARIA_LET_STRING(7, "");
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{"Input for variable \"%7\" not set! {TMUSLE_PROCESS}"});
  TVARIA_LET_STRING(7, dir_.file("trap.asc"));
  // The LS grid cannot be written after the other two are complete.
  std::filesystem::remove(dir_.file("eros.asc"));
  TVARIA_LET_STRING(8, dir_.file("no/such/ls.asc"));
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{"Error while opening file \"" + dir_.file("no/such/ls.asc") +
                                               "\" {TMUSLE_PROCESS_WRITE}!"});
  EXPECT_EQ(lines_of("eros.asc").size(), 8u);
  EXPECT_EQ(lines_of("accum.asc").size(), 8u);
  // A header line that cannot be written.
  TVARIA_LET_STRING(8, dir_.file("ls.asc"));
  grid_write_fail_after(0);
  EXPECT_FALSE(run());
  grid_write_fail_after(-1);
  EXPECT_EQ(errors(), std::vector<std::string>{"Error while writing header of file \"" + dir_.file("eros.asc") +
                                               "\" {TMUSLE_WRITE_GRIDHEADER}!"});
  // A slope grid 1 m off in x: refused, unless the coordinates are ignored.
  example_grids();
  grid_file("slope.asc", {"ncols 2", "nrows 2", "xllcorner 3500001.5", "yllcorner 5400000.25", "cellsize 100",
                          "NODATA_value -9999", "5 5", "5 5"});
  EXPECT_FALSE(run());
  EXPECT_EQ(errors(), std::vector<std::string>{"The header in File \"" + dir_.file("slope.asc") +
                                               "\" does not exactly correspond with previous read headers!"});
  EXPECT_TRUE(run({"IgnoreHeaderCoord=TRUE"}));
  EXPECT_EQ(errors(), std::vector<std::string>{});
  // A FlowDir grid in the dx/dy form beside a 6-line FlowAcc grid: the
  // results have six header lines.
  example_grids();
  grid("dir.asc", {"4 4", "1 0"}, "dx 100\ndy 100");
  ASSERT_TRUE(run());
  EXPECT_EQ(lines_of("ls.asc").size(), 8u);
  EXPECT_EQ(lines_of("ls.asc")[4], "cellsize      100.000");
  // A job number no job has.
  EXPECT_TRUE(TMUSLE_PROCESS(5));
}

}  // namespace
}  // namespace qx::test
