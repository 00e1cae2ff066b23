// The ASCII raster grid: its positional header in the 6- and 7-line forms,
// rows read as one unit over lines, the row order, the header comparison and
// the refusals of each reader.
#include <gtest/gtest.h>

#include <limits>

#include "grids_fixture.h"

namespace qx::test {
namespace {

using GridReadTest = GridsTest;

const std::vector<std::string> kHeader3x2 = {"ncols 3",     "nrows 2",   "xllcorner 100.0",
                                             "yllcorner 200.0", "cellsize 10", "NODATA_value -9999"};

std::vector<std::string> with_rows(std::vector<std::string> header, const std::vector<std::string>& rows) {
  header.insert(header.end(), rows.begin(), rows.end());
  return header;
}

TEST_F(GridReadTest, UpperCaseKeywordsAndCentresReadAsTheHeader) {
  const std::string f = grid_file("a.asc", {"NCOLS 3", "NROWS , 2", "XLLCENTER\t100.5", "YLLCENTER 200.25 m",
                                            "CELLSIZE 10", "NODATA_VALUE -9999", "1 2 3", "4 5 6"});
  GRID grid;
  grid.HEADER = GRIDHEADER_CREATE();
  ASSERT_TRUE(GRID_READ(grid, f, kGridUnit, 0));
  const GRIDHEADER& h = *grid.HEADER;
  EXPECT_EQ(h.NCOLS, 3);
  EXPECT_EQ(h.NROWS, 2);
  EXPECT_EQ(h.XLLCORNER, 100.5);  // a centre is taken as the corner, unshifted
  EXPECT_EQ(h.YLLCORNER, 200.25);
  EXPECT_EQ(h.CELLSIZE, 10.0f);
  EXPECT_EQ(h.NODATA, -9999.0f);
  EXPECT_EQ(h.NHEADER, 6);
  EXPECT_FALSE(h.BDXDY);
  EXPECT_EQ(h.CKEYWORD[2].view(), "XLLCENTER");
  EXPECT_EQ(h.CKEYWORD[7].view(), "NODATA_VALUE");
  EXPECT_FALSE(grid.R4CELL.allocated());
  ASSERT_TRUE(grid.I4CELL.allocated());
  EXPECT_EQ(grid.I4CELL(1, 1), 1);
  EXPECT_EQ(grid.I4CELL(2, 3), 6);
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

TEST_F(GridReadTest, LowerCaseDxGivesSevenLinesAndUpperCaseDxSix) {
  const std::vector<std::string> body = {"ncols 2", "nrows 1", "xllcorner 0", "yllcorner 0"};
  GRIDHEADER h;
  h.DY = 3.0f;
  const std::string dx = grid_file("dx.asc", with_rows(body, {"dx 5", "dy 10", "NODATA_value -1", "7 8"}));
  ASSERT_TRUE(TGIS_READ_GRD(h, dx, kGridUnit, true));
  EXPECT_TRUE(h.BDXDY);
  EXPECT_EQ(h.NHEADER, 7);
  EXPECT_EQ(h.CELLSIZE, 5.0f);
  EXPECT_EQ(h.DY, 10.0f);
  EXPECT_EQ(h.NODATA, -1.0f);
  EXPECT_EQ(h.CKEYWORD[5].view(), "dx");
  EXPECT_EQ(h.CKEYWORD[6].view(), "dy");
  Grid2D<float> cells;
  ASSERT_TRUE(TGIS_READ_GRD_SNGL(h, dx, kGridUnit, true, h.NCOLS, h.NROWS, cells));
  EXPECT_EQ(cells(1, 2), 8.0f);

  // "DX": the dy line is taken for the no-data line, and the real no-data
  // line is the first data line.
  GRIDHEADER u;
  u.DY = 3.0f;
  const std::string up = grid_file("DX.asc", with_rows(body, {"DX 5", "dy 10", "NODATA_value -1", "7 8"}));
  ASSERT_TRUE(TGIS_READ_GRD(u, up, kGridUnit, true));
  EXPECT_FALSE(u.BDXDY);
  EXPECT_EQ(u.NHEADER, 6);
  EXPECT_EQ(u.NODATA, 10.0f);
  EXPECT_EQ(u.DY, 3.0f);  // a 6-line header leaves dy
  errors();
  EXPECT_FALSE(TGIS_READ_GRD_SNGL(u, up, kGridUnit, true, u.NCOLS, u.NROWS, cells));
  EXPECT_EQ(errors(), std::vector<std::string>{"Error while reading grid {" + up + "}! in line        1"});
}

TEST_F(GridReadTest, ARowRunsOverLinesAndLeavesTheRestOfItsLastLine) {
  const std::string f = grid_file("split.asc", with_rows(kHeader3x2, {"1 2", "3 99 98", "4,5,\t6"}));
  GRID grid;
  ASSERT_TRUE(GRID_READ(grid, f, kGridUnit, 1));
  EXPECT_EQ(grid.R4CELL(1, 3), 3.0f);
  EXPECT_EQ(grid.R4CELL(2, 1), 4.0f);
  EXPECT_EQ(grid.R4CELL(2, 3), 6.0f);
}

TEST_F(GridReadTest, ShortDataAndBadValuesNameTheirFailure) {
  struct Case {
    const char* name;
    std::vector<std::string> rows;
    bool integer;
    const char* tail;
  };
  std::vector<std::string> header3 = kHeader3x2;
  header3[1] = "nrows 3";
  const Case cases[] = {
      {"short.asc", {"1 2 3"}, true, "}! End of file was reached."},
      {"decimal.asc", {"1 2 3", "4 5 6", "7 1.5 9"}, true, "}! in line        3"},
      {"word.asc", {"1 2 3", "x 5 6", "7 8 9"}, false, "}! in line        2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string f = grid_file(c.name, with_rows(header3, c.rows));
    GRIDHEADER h;
    ASSERT_TRUE(TGIS_READ_GRD(h, f, kGridUnit, true));
    bool ok = true;
    if (c.integer) {
      Grid2D<int32_t> cells;
      ok = TGIS_READ_GRD_INT(h, f, kGridUnit, true, h.NCOLS, h.NROWS, cells);
    } else {
      Grid2D<float> cells;
      ok = TGIS_READ_GRD_SNGL(h, f, kGridUnit, true, h.NCOLS, h.NROWS, cells);
    }
    EXPECT_FALSE(ok);
    EXPECT_EQ(errors(), std::vector<std::string>{"Error while reading grid {" + f + c.tail});
    EXPECT_FALSE(unit_is_connected(kGridUnit));
  }
}

TEST_F(GridReadTest, FlipPutsTheFirstDataLineIntoTheLastRow) {
  const std::string f = grid_file("flip.asc", with_rows(kHeader3x2, {"1 2 3", "4 5 6"}));
  GRIDHEADER h;
  ASSERT_TRUE(TGIS_READ_GRD(h, f, kGridUnit, true));
  Grid2D<int32_t> cells;
  ASSERT_TRUE(TGIS_READ_GRD_INT(h, f, kGridUnit, true, h.NCOLS, h.NROWS, cells, true));
  EXPECT_EQ(cells(2, 1), 1);
  EXPECT_EQ(cells(1, 3), 6);
  ASSERT_TRUE(TGIS_READ_GRD_INT(h, f, kGridUnit, false, h.NCOLS, h.NROWS, cells));
  EXPECT_EQ(cells(1, 1), 1);
  EXPECT_EQ(cells(2, 3), 6);
}

TEST_F(GridReadTest, LaterHeadersAreComparedWithTheRecord) {
  const std::string a = grid_file("a.asc", kHeader3x2);
  std::vector<std::string> moved = kHeader3x2;
  moved[2] = "xllcorner 150.0";
  moved[4] = "cellsize 25";
  const std::string b = grid_file("b.asc", moved);
  std::vector<std::string> nodata = kHeader3x2;
  nodata[5] = "NODATA_value -9998";
  const std::string c = grid_file("c.asc", nodata);
  std::vector<std::string> near = kHeader3x2;
  near[2] = "xllcorner 100.0000005";  // within 1e-6 of 100.0
  const std::string d = grid_file("d.asc", near);
  std::vector<std::string> beyond = kHeader3x2;
  beyond[2] = "xllcorner 100.000002";
  const std::string e = grid_file("e.asc", beyond);

  GRIDHEADER rec;
  ASSERT_TRUE(TGIS_READ_GRD(rec, a, kGridUnit, true));
  EXPECT_TRUE(TGIS_READ_GRD(rec, d, kGridUnit, false));
  EXPECT_FALSE(TGIS_READ_GRD(rec, e, kGridUnit, false));
  EXPECT_FALSE(TGIS_READ_GRD(rec, b, kGridUnit, false));
  errors();
  rec.BIGNORECOORD = true;
  EXPECT_TRUE(TGIS_READ_GRD(rec, b, kGridUnit, false));
  EXPECT_EQ(rec.XLLCORNER, 100.0);  // the record keeps its own values
  EXPECT_EQ(rec.CELLSIZE, 10.0f);
  EXPECT_FALSE(TGIS_READ_GRD(rec, c, kGridUnit, false));
  EXPECT_EQ(errors(), std::vector<std::string>{"The header in File \"" + c +
                                               "\" does not exactly correspond with previous read headers!"});
  EXPECT_EQ(rec.NODATA, -9999.0f);
}

TEST_F(GridReadTest, ResetGivesFiveNinesAndKeepsTheDyForm) {
  GRIDHEADER h;
  h.NCOLS = 4;
  h.XLLCORNER = 7.0;
  h.DY = 2.5f;
  h.BDXDY = true;
  h.BIGNORECOORD = true;
  h.CKEYWORD[0] = "ncols";
  h.CKEYWORD[5] = "dx";
  h.CKEYWORD[6] = "dy";
  GRIDHEADER_RESET(h);
  EXPECT_EQ(h.NODATA, -99999.0f);
  EXPECT_EQ(h.NCOLS, 0);
  EXPECT_EQ(h.XLLCORNER, 0.0);
  EXPECT_FALSE(h.BIGNORECOORD);
  EXPECT_EQ(h.DY, 2.5f);
  EXPECT_TRUE(h.BDXDY);
  EXPECT_TRUE(h.CKEYWORD[0].empty());
  EXPECT_EQ(h.CKEYWORD[5].view(), "dx");
  EXPECT_EQ(h.CKEYWORD[6].view(), "dy");
  const std::unique_ptr<GRIDHEADER> fresh = GRIDHEADER_CREATE();
  EXPECT_EQ(fresh->NODATA, -9999.0f);
}

TEST_F(GridReadTest, OpenHeaderAndTypeFailures) {
  const std::string missing = dir_.file("missing.asc");
  GRIDHEADER h;
  EXPECT_FALSE(TGIS_READ_GRD(h, missing, kGridUnit, true));
  h.NCOLS = h.NROWS = 1;
  h.NHEADER = 6;
  Grid2D<float> cells;
  EXPECT_FALSE(TGIS_READ_GRD_SNGL(h, missing, kGridUnit, true, 1, 1, cells));
  const std::string cut = grid_file("cut.asc", {"ncols 3", "nrows 2", "xllcorner 0"});
  EXPECT_FALSE(TGIS_READ_GRD(h, cut, kGridUnit, true));
  const std::string f = grid_file("t.asc", with_rows(kHeader3x2, {"1 2 3", "4 5 6"}));
  GRID grid;
  EXPECT_FALSE(GRID_READ(grid, f, kGridUnit, 2));
  EXPECT_EQ(grid.RasterType, 2);
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error while opening file \"" + missing + "\" {TGIS_READ_GRD}!",
                                                "Unable to open file {" + missing + "}! in line        0",
                                                "Error while reading header of file \"" + cut + "\" {TGIS_READ_GRD}!",
                                                "Type of grid not specified in grid \"" + f}));
  EXPECT_FALSE(unit_is_connected(kGridUnit));
}

TEST_F(GridReadTest, AnIntegerCellSizeReaderRefusesADecimalPoint) {
  std::vector<std::string> lines = kHeader3x2;
  lines[4] = "cellsize 25.0";
  const std::string f = grid_file("cs.asc", lines);
  GRIDHEADER h;
  GridReadOptions o;
  o.integer_cellsize = true;
  EXPECT_FALSE(grid_read_header(h, f, kGridUnit, true, o));
  lines[4] = "cellsize 25";
  const std::string g = grid_file("cs2.asc", lines);
  EXPECT_TRUE(grid_read_header(h, g, kGridUnit, true, o));
  EXPECT_EQ(h.CELLSIZE, 25.0f);
}

TEST_F(GridReadTest, AnOversizedHeaderAllocatesNothing) {
  // 10^9 cells in a file of a few hundred bytes: the end of the file is
  // certain before any array is sized; above 2^31 - 1 cells the array
  // cannot be had at all.
  const std::string big = grid_file("big.asc", {"ncols 100000", "nrows 10000", "xllcorner 0", "yllcorner 0",
                                                "cellsize 1", "NODATA_value -9999", "1 2 3"});
  const std::string huge = grid_file("huge.asc", {"ncols 50000", "nrows 50000", "xllcorner 0", "yllcorner 0",
                                                  "cellsize 1", "NODATA_value -9999", "1 2 3"});
  GRIDHEADER h;
  ASSERT_TRUE(TGIS_READ_GRD(h, big, kGridUnit, true));
  Grid2D<float> cells;
  EXPECT_FALSE(TGIS_READ_GRD_SNGL(h, big, kGridUnit, true, h.NCOLS, h.NROWS, cells));
  EXPECT_FALSE(cells.allocated());
  GRID grid;
  EXPECT_FALSE(GRID_READ(grid, big, kGridUnit, 1));
  EXPECT_FALSE(grid.R4CELL.allocated());
  ASSERT_TRUE(TGIS_READ_GRD(h, huge, kGridUnit, true));
  Grid2D<int32_t> icells;
  EXPECT_FALSE(TGIS_READ_GRD_INT(h, huge, kGridUnit, true, h.NCOLS, h.NROWS, icells));
  EXPECT_FALSE(GRID_READ(grid, huge, kGridUnit, 1));
  EXPECT_EQ(errors(), (std::vector<std::string>{"Error while reading grid {" + big + "}! End of file was reached.",
                                                "Error while reading grid {" + big + "}! End of file was reached.",
                                                "Unable to allocate \"" + huge + "\" {TGIS_READ_GRD_INT}! in line        0",
                                                "Unable to allocate \"" + huge + "\" {GRID_READ}!"}));
  // A caller's array of another shape is not written into.
  Grid2D<float> small;
  ASSERT_TRUE(small.allocate(1, 1));
  EXPECT_FALSE(TGIS_READ_GRD_SNGL(h, big, kGridUnit, false, 3, 2, small));
}

TEST_F(GridReadTest, FreeGridsReleasesEveryArrayAndMayRunAgain) {
  GisWorkArrays& w = grids_state().work;
  ASSERT_TRUE(w.M_R4LS2D.allocate(2, 2));
  ASSERT_TRUE(w.M_I4FLOWDIR2D.allocate(2, 2));
  ASSERT_TRUE(w.extrem_direction.allocate(2, 2));
  w.M_R8.assign(3, 1.0);
  TGIS_FREE_GRIDS();
  EXPECT_FALSE(w.M_R4LS2D.allocated());
  EXPECT_FALSE(w.M_I4FLOWDIR2D.allocated());
  EXPECT_FALSE(w.extrem_direction.allocated());
  EXPECT_TRUE(w.M_R8.empty());
  TGIS_FREE_GRIDS();
  EXPECT_FALSE(w.M_R4LS2D.allocated());
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qx::test
