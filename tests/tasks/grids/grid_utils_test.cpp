// The grid utilities: inflow neighbours over a D8 grid, the sums over them,
// the value tests, the comparison of two headers and the section setters.
#include <gtest/gtest.h>

#include "grids_fixture.h"
#include "tasks/grids/grid_utils.h"

namespace qx::test {
namespace {

using GridUtilsTest = GridsTest;

// A grid of the rows given top (northern edge) first.
template <class T>
Grid2D<T> grid_of(const std::vector<std::vector<T>>& rows) {
  Grid2D<T> g;
  EXPECT_TRUE(g.allocate(static_cast<int32_t>(rows.size()), static_cast<int32_t>(rows[0].size())));
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c) g(static_cast<int32_t>(r + 1), static_cast<int32_t>(c + 1)) = rows[r][c];
  return g;
}

std::vector<int> set_flags(const InflowFlags& f) {
  std::vector<int> out;
  for (int d = 1; d <= 128; ++d)
    if (f[static_cast<size_t>(d)]) out.push_back(d);
  return out;
}

TEST_F(GridUtilsTest, NeighboursThatPointBackDrainIntoTheCell) {
  InflowFlags flags;
  // West neighbour flows east (1), east neighbour flows west (16).
  TGIS_INFLOW_CELLS(grid_of<int32_t>({{0, 0, 0}, {1, 0, 16}, {0, 0, 0}}), 2, 2, flags);
  EXPECT_EQ(set_flags(flags), (std::vector<int>{1, 16}));
  // A west neighbour flowing west drains away.
  TGIS_INFLOW_CELLS(grid_of<int32_t>({{0, 0, 0}, {16, 0, 0}, {0, 0, 0}}), 2, 2, flags);
  EXPECT_EQ(set_flags(flags), std::vector<int>{});
  // Every neighbour pointing at the centre: all eight flags.
  TGIS_INFLOW_CELLS(grid_of<int32_t>({{2, 4, 8}, {1, 0, 16}, {128, 64, 32}}), 2, 2, flags);
  EXPECT_EQ(set_flags(flags), (std::vector<int>{1, 2, 4, 8, 16, 32, 64, 128}));
  // At the north-east corner only the west, south-west and south neighbours
  // are looked at; one cell has none.
  TGIS_INFLOW_CELLS(grid_of<int32_t>({{1, 0}, {0, 64}}), 1, 2, flags);
  EXPECT_EQ(set_flags(flags), (std::vector<int>{4, 16}));
  TGIS_INFLOW_CELLS(grid_of<int32_t>({{4}}), 1, 1, flags);
  EXPECT_EQ(set_flags(flags), std::vector<int>{});
}

TEST_F(GridUtilsTest, InflowSumsPassOverNoData) {
  InflowFlags flags{};
  flags[64] = flags[4] = true;
  // 2.5 above the cell, no-data below: 2.5.
  EXPECT_EQ(TGIS_INFLOW_SUM_SNGL(grid_of<float>({{0, 2.5f, 0}, {0, 0, 0}, {0, -9999.0f, 0}}), flags, -9999.0f, 2, 2),
            2.5);
  // Integers 3 and -9999 with no-data -9999.4 (nearest whole number -9999): 3.
  EXPECT_EQ(TGIS_INFLOW_SUM_INT(grid_of<int32_t>({{0, 3, 0}, {0, 0, 0}, {0, -9999, 0}}), flags, -9999.4f, 2, 2), 3);
  // A flagged neighbour beyond the edge is passed over.
  EXPECT_EQ(TGIS_INFLOW_SUM_SNGL(grid_of<float>({{1.0f, 2.0f}}), flags, -9999.0f, 1, 1), 0.0);
  EXPECT_EQ(TGIS_INFLOW_SUM_SNGL(grid_of<float>({{1.0f}}), InflowFlags{}, -9999.0f, 1, 1), 0.0);
}

TEST_F(GridUtilsTest, ValueTests) {
  EXPECT_FALSE(TGIS_VALUE_DIFFERS_SNGL(1.0f, 1.0000005f));
  EXPECT_TRUE(TGIS_VALUE_DIFFERS_SNGL(1.0f, 1.000002f));
  EXPECT_TRUE(TGIS_VALUE_DIFFERS_INT(3, 4));
  EXPECT_FALSE(TGIS_VALUE_DIFFERS_INT(-9999, -9999));
}

TEST_F(GridUtilsTest, CheckHeaderNamesTheFirstFieldThatDiffers) {
  GRIDHEADER a;
  a.NROWS = 2;
  a.NCOLS = 3;
  a.CELLSIZE = 10.0f;
  a.XLLCORNER = 100.0;
  a.YLLCORNER = 200.0;
  const auto differs = [](const char* what) {
    return std::string(what) + " differs between the grids \"one.asc\" and \"two.asc\" {TGRDTOTS_PROCESS_READ}!";
  };
  GRIDHEADER b = a;
  b.NODATA = -1.0f;
  b.DY = 7.0f;
  b.XLLCORNER = 100.0000005;
  EXPECT_TRUE(TGRDTOTS_CHECKHEADER(a, b, "one.asc", "two.asc"));
  EXPECT_EQ(errors(), std::vector<std::string>{});
  const struct {
    void (*change)(GRIDHEADER&);
    const char* what;
  } cases[] = {
      {[](GRIDHEADER& h) { h.XLLCORNER = 100.000002; }, "Xllcorner"},
      {[](GRIDHEADER& h) { h.YLLCORNER = 199.0; }, "Yllcorner"},
      {[](GRIDHEADER& h) { h.NCOLS = 4; h.CELLSIZE = 5.0f; }, "Number of Colums"},
      {[](GRIDHEADER& h) { h.NROWS = 1; h.NCOLS = 4; }, "Number of Rows"},
      {[](GRIDHEADER& h) { h.CELLSIZE = 10.5f; }, "Cellsize"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GRIDHEADER h = a;
    h.BIGNORECOORD = true;  // not looked at
    c.change(h);
    EXPECT_FALSE(TGRDTOTS_CHECKHEADER(a, h, "one.asc  ", "two.asc"));
    EXPECT_EQ(errors(), std::vector<std::string>{differs(c.what)});
  }
}

TEST_F(GridUtilsTest, SectionSettersFindTheJobByItsId) {
  ASSERT_TRUE(TEXTREM_INI(1));
  ASSERT_EQ(TEXTREM_CREATE(), 1);
  TEXTREM_SET_SECTION(2, "OTHER");
  EXPECT_TRUE(TEXTREM_GET(1)->SECTION.empty());
  TEXTREM_SET_SECTION(1, "EXT1   ");
  EXPECT_EQ(TEXTREM_GET(1)->SECTION.view(), "EXT1");
  ASSERT_TRUE(TMUSLE_INI(1));
  ASSERT_EQ(TMUSLE_CREATE(), 1);
  TMUSLE_SET_SECTION(1, "M");
  EXPECT_EQ(TMUSLE_GET(1)->SECTION.view(), "M");
  TFLOWTIME_SET_SECTION(1, "none created");
  EXPECT_EQ(errors(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qx::test
