// Hydrotope operations offered besides the step: acceptance factors of the
// receiving hydrotope, depth-to-flow factors by index, wetness by index,
// the concentration time with ponding and the merging of small hydrotopes.
#include <gtest/gtest.h>

#include <sstream>

#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "network/run_context.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "support/temp_dir.h"

namespace qx::test {
namespace {

class HydrotopeOffered : public HydrotopeTest {
 protected:
  // Records 1 … n of catchment 1 (100 ha) with the given shares, 36 ha each
  // in area, layers WP 100, FK 300, GPV 450.
  void records(const std::vector<float>& shares) {
    const int32_t n = static_cast<int32_t>(shares.size());
    ASSERT_TRUE(build_records(n, [&](EflLine& a, int32_t i) {
      a.aefrac = shares[static_cast<size_t>(i - 1)];
      a.area_ha = 36.0f / a.aefrac;  // AE 36 ha
      a.hruid = i;
    }));
    for (int32_t i = 1; i <= n; ++i) {
      EFL_RECORD& h = *EFL_GET(i);
      h.IEFLVAL = i;
      uniform_layers(h, 3);
    }
    catchment_one_slots(n);
    EFL_RATIOS(1, 100.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.0f);
  }
};

// The total outflow: the surface flows over the branches of the settings
// (not the record's own branch count), then the four storage depths as flows.
TEST_F(HydrotopeOffered, TotalOutflow) {
  records({1.0f});
  run_context_fill().dtsec = 3600;
  EFL_RECORD& h = *EFL_GET(1);
  ASSERT_TRUE(EFLSET_ALLOCATE(1));
  ASSERT_NE(hydrotope_state().EFLSETCONT.CREATE(1), nullptr);
  h.IEFLSET = 1;
  EFLSET_GET(1)->NBRANCHES = 2;
  h.NBRANCH = 3;
  h.SURFACEFLOW = {0.5f, 0.25f, 0.125f, 100.0f, 0, 0, 0, 0, 0};
  h.DINT1 = 10.0, h.DINT2 = 5.0, h.DBAS1 = 2.0, h.DBAS2 = 1.0;
  // 36 ha over 3600 s: 1 mm is 36 / 360 = 0.1 m3/s; 0.875 + 1.0 + 0.5 + 0.2 + 0.1.
  EXPECT_FLOAT_EQ(EFL_QTOTAL(1), 2.675f);
  EXPECT_EQ(EFL_QTOTAL(2), 0.0f);
  // The hydrotope output's surface flow takes the record's branches.
  EXPECT_EQ(efl_surface_flow_sum(h, h.NBRANCH), 100.875f);
}

// The older state output: the commit of the soil moisture of layers 1 to 3
// and the sums, and the list-directed lines of each record.
TEST_F(HydrotopeOffered, OlderStateOutput) {
  records({0.5f, 0.5f});
  EFL_RECORD& h = *EFL_GET(1);
  EFL_GET(2)->IEZG = 2;  // another catchment's record is left alone
  h.SUMMENIED = {12.5, 1.0};
  h.SUMMEEXX = {3.0, 0.0};
  h.SUMMEUIS = {7.0, 0.0};
  h.BF[0] = {150.0, 1.0};
  h.BF[2] = {250.0, 2.0};
  h.BF[3] = {350.0, 3.0};
  EFL_GET(2)->SUMMENIED = {9.0, 4.0};
  test::TempDir dir;
  const std::string path = dir.file("state.txt");
  ASSERT_EQ(FILE_OPEN_TEXT(77, path, 3), 1);
  ASSERT_TRUE(EFL_STATE(1, "A001", true, 77));
  FILE_CLOSE(77);
  EXPECT_EQ(h.SUMMENIED[1], 12.5);
  EXPECT_EQ(h.SUMMEUIS[1], 7.0);
  EXPECT_EQ(h.BF[0][1], 150.0);
  EXPECT_EQ(h.BF[2][1], 250.0);
  EXPECT_EQ(h.BF[3][1], 3.0);  // layer 4 is not committed
  EXPECT_EQ(EFL_GET(2)->SUMMENIED[1], 4.0);
  std::istringstream in(test::TempDir::read(path));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    // The items without the blanks of the list-directed layout.
    std::string joined;
    for (char c : l)
      if (c != ' ') joined += c;
    lines.push_back(joined);
  }
  ASSERT_EQ(lines.size(), 29u);  // head, flags, 2 x 10 sums, flags, 6 moistures
  EXPECT_EQ(lines[0], "[A001_EFL_1]");
  EXPECT_EQ(lines[1], "Zustand=00000001");
  EXPECT_DOUBLE_EQ(std::stod(lines[2]), 12.5);   // SUMMENIED of column 1
  EXPECT_DOUBLE_EQ(std::stod(lines[11]), 3.0);   // SUMMEEXX of column 1
  EXPECT_DOUBLE_EQ(std::stod(lines[12]), 12.5);  // SUMMENIED of column 2, committed
  EXPECT_EQ(lines[22], "EFL_Bodenfeuchte=10000000");
  EXPECT_DOUBLE_EQ(std::stod(lines[23]), 150.0);  // BF(1,1)
  EXPECT_DOUBLE_EQ(std::stod(lines[24]), 150.0);  // BF(1,2), committed
  EXPECT_DOUBLE_EQ(std::stod(lines[27]), 250.0);  // BF(3,1)
  EXPECT_DOUBLE_EQ(std::stod(lines[28]), 250.0);
}

TEST_F(HydrotopeOffered, FactorsAndWetnessByIndex) {
  records({0.5f, 0.5f});
  run_context_fill().dtsec = 3600;
  EFL_RECORD& h = *EFL_GET(1);
  EFL_RECORD& r = *EFL_GET(2);
  float f1 = 0, f2 = 0, f3 = 0;
  EFL_LAYERVALUES3(1, f1, f2, f3, true);
  EXPECT_EQ(f1 + f2 + f3, 3.0f);  // no receiving hydrotope
  // Receiving layers at the threshold 0.99 WP, at the pore volume and half
  // way between threshold 99 and GPV 450: 1, 0 and 0.5.
  h.IDOWN = 2;
  r.BF[0][1] = 99.0;
  r.BF[1][1] = 450.0;
  r.BF[2][1] = 274.5;
  EFL_LAYERVALUES3(1, f1, f2, f3, true);
  EXPECT_EQ(f1, 1.0f);
  EXPECT_EQ(f2, 0.0f);
  EXPECT_FLOAT_EQ(f3, 0.5f);
  // 36 ha over 3600 s: 0.1; with 72 ha in its place 0.2; the inverse 10.
  EXPECT_FLOAT_EQ(EFL_UNITFACTOR_IDX(1, 1), 0.1f);
  const float area = 72.0f;
  EXPECT_FLOAT_EQ(EFL_UNITFACTOR_IDX(1, 1, &area), 0.2f);
  EXPECT_FLOAT_EQ(EFL_UNITFACTOR_IDX(1, 0), 10.0f);
  h.ZBOTTOM = 12.0f;
  h.WL_M = {12.25f, 0.0f};
  EXPECT_FLOAT_EQ(EFL_WETNESS(1), 0.25f);
  EXPECT_EQ(EFL_WETNESS(0), 0.0f);
}

TEST_F(HydrotopeOffered, ConcentrationTimeWithPonding) {
  records({0.01f, 0.99f});
  EFL_RECORD& h = *EFL_GET(1);
  h.SLOPE = 0.01f;
  h.ZBOTTOM = 12.0f;
  // 1 % of 100 ha = 1 ha: diagonal L = 100 m * 1.4142135 = 141.42135 m.
  // Ponding 0.25 m, flow 0.3535 m3/s: v = 0.3535 / (0.25 L) = 0.0099985 m/s,
  // travel L / v / 3600 = 3.92896 h; Kerby ((1/25) 2 (L/0.3048) /
  // (sqrt(0.01) 3))^0.47 / 60 = 0.160439 h.
  h.WL_M = {12.25f, 0.0f};
  EXPECT_NEAR(EFL_CONCTIME(h, 25.0f, 0.3535f), 3.92896, 1e-4);
  // No ponding (dry soil), or a flow too slow to count: Kerby's time.
  h.WL_M = {12.0f, 0.0f};
  EXPECT_NEAR(EFL_CONCTIME(h, 25.0f, 0.3535f), 0.160439, 1e-5);
  h.WL_M = {12.25f, 0.0f};
  EXPECT_NEAR(EFL_CONCTIME(h, 25.0f, 1e-6f), 0.160439, 1e-5);
}

TEST_F(HydrotopeOffered, SmallHydrotopesMergeIntoTheCollector) {
  records({0.01f, 0.03f, 0.96f});
  hydrotope_state().cal.EFL_AEMINPROZ = 0.05f;
  ASSERT_TRUE(EFLM_ALLOCATE(1));
  const int32_t m = EFLM_NEWID();
  ASSERT_EQ(EFLM_CREATE(m), 1);
  EFL_RECORD& a = *EFL_GET(1);
  EFL_RECORD& b = *EFL_GET(2);
  EFL_RECORD& c = *EFL_GET(3);
  a.ILNZ = b.ILNZ = 1;
  a.WP[0] = 100.0f;
  b.WP[0] = 200.0f;
  a.BOART = {1, 1, 1};
  b.BOART = {2, 2, 2};
  a.BF[0] = {120.0, 120.0};
  b.BF[0] = {240.0, 240.0};
  ASSERT_TRUE(EFL_MERGESMALL(m, 3, 1));
  // Shares 0.01 and 0.03 of 0.04: weights 1/4 and 3/4.
  EXPECT_FALSE(a.LACTIVE);
  EXPECT_FALSE(b.LACTIVE);
  EXPECT_TRUE(c.LACTIVE);
  EXPECT_FLOAT_EQ(c.AEFRAC, 0.04f);
  EXPECT_FLOAT_EQ(c.WP[0], 175.0f);  // 100/4 + 200 3/4
  EXPECT_FLOAT_EQ(c.WP[1], 100.0f);  // both 100
  EXPECT_EQ(c.BOART[0], 2);          // 1.75 to the nearest
  EXPECT_DOUBLE_EQ(c.BF[0][0], 210.0);
  // Land use 1, LAI 3 in every month: MAXINTC 1.494 + 0.935 - 0.05175.
  const EFLM_RECORD& r = *EFLM_GET(m);
  EXPECT_NEAR(r.LAI[5], 3.0, 1e-6);
  EXPECT_NEAR(r.MAXINTC[0], 2.37725, 1e-5);
  EXPECT_NEAR(r.BEDGRAD[11], 90.0, 1e-4);
}

TEST_F(HydrotopeOffered, MergingAgainGivesTheSameMonthlyValues) {
  // Shares 0.03 and 0.04 are small, their sum 0.07 is not: a second merge
  // takes the same two hydrotopes and must not add to the first result.
  records({0.03f, 0.04f, 0.93f});
  hydrotope_state().cal.EFL_AEMINPROZ = 0.05f;
  ASSERT_TRUE(EFLM_ALLOCATE(1));
  const int32_t m = EFLM_NEWID();
  ASSERT_EQ(EFLM_CREATE(m), 1);
  EFL_GET(1)->ILNZ = EFL_GET(2)->ILNZ = 1;
  ASSERT_TRUE(EFL_MERGESMALL(m, 3, 1));
  ASSERT_TRUE(EFL_MERGESMALL(m, 3, 1));
  // Land use 1 in both: LAI 3, coverage 90 and MAXINTC 2.37725 in every
  // month, weights 3/7 and 4/7 adding up to 1.
  const EFLM_RECORD& r = *EFLM_GET(m);
  EXPECT_NEAR(r.LAI[3], 3.0, 1e-6);
  EXPECT_NEAR(r.MAXINTC[7], 2.37725, 1e-5);
  EXPECT_NEAR(r.BEDGRAD[0], 90.0, 1e-4);
  EXPECT_FLOAT_EQ(EFL_GET(3)->AEFRAC, 0.07f);
}

}  // namespace
}  // namespace qx::test
