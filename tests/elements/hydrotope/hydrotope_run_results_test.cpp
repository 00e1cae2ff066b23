// The hydrotope output and the crop-water output of a catchment.
#include <gtest/gtest.h>

#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

// Checks the names, units and values a catchment reports for its hydrotopes and their crop-water
// parts. Each test first builds records with round areas, then sets the run switches and record
// fields directly, so expected numbers can be worked out by hand. The output calls fill flat
// arrays, one block of values after another, so the tests find a value by block offset plus
// position within the block.
class HydrotopeResults : public HydrotopeTest {
 protected:
  // Total area grows with n while each share shrinks, so a record keeps 36 ha whatever n is and
  // the flow conversions don't depend on it.
  void records(int32_t n) {
    ASSERT_TRUE(build_records(n, [n](EflLine& a, int32_t) {
      a.aefrac = 1.0f / static_cast<float>(n);
      a.area_ha = 36.0f * static_cast<float>(n);  // AE 36 ha each
    }));
    for (int32_t i = 1; i <= n; ++i) EFL_GET(i)->IEFLVAL = i;
    catchment_one_slots(n);
  }
  // Longer than the largest output tested (117), so the entry just past the end can be checked as
  // untouched.
  std::vector<FixedText<15>> txt_ = std::vector<FixedText<15>>(200), units_ = std::vector<FixedText<15>>(200);
};

TEST_F(HydrotopeResults, HydrotopeOutputNamesAndValues) {
  records(10);
  run_context_fill().dtsec = 3600;
  EXPECT_EQ(EFL_NOUTVALUES_HRU(), 0);
  // Marker text: with the output switched off, the call must return -1 and leave the array alone.
  txt_[0] = "keep";
  EXPECT_EQ(EFL_OUTPUT_HRU(1, "A001", 130, txt_, units_), -1);
  EXPECT_EQ(txt_[0].view(), "keep");
  run_context_fill().out_hru = true;
  EXPECT_EQ(EFL_NOUTVALUES_HRU(), 13);
  // Slot 2 merged away: slots 1 … 9 active, the ninth linking to record 10.
  EFL_GET(10)->LACTIVE = false;
  // Slot and record now differ: the ninth block is named after slot 9 but takes its values from
  // record 10. Nine active slots times 13 values give 117.
  EFL_GET(9)->IEFLVAL = 10;
  ASSERT_EQ(EFL_OUTPUT_HRU(1, "A001", 130, txt_, units_), 117);
  EXPECT_EQ(txt_[0].view(), "     1.A001_NIE");
  EXPECT_EQ(units_[0].view(), "             mm");
  EXPECT_EQ(txt_[12].view(), "     1.A001_QGW");
  EXPECT_EQ(units_[12].view(), "           m3/s");
  EXPECT_EQ(txt_[13 * 8 + 4].view(), "     9.A001_BOF");
  EXPECT_TRUE(txt_[117].empty());

  EFL_RECORD& h = *EFL_GET(10);
  h.NIED = 2.5;
  h.BFSUM = 300.0;
  h.DICKESUM = 1.5f;
  h.WL_M = {12.25f, 0.0f};
  h.ZBOTTOM = 12.0f;
  h.NBRANCH = 2;
  h.SURFACEFLOW = {1.0f, 0.5f, 0.25f, 8.0f};
  h.DINT1 = 2.0;  // 2 mm on 36 ha in 1 h: 0.2 m3/s
  h.DBAS2 = 0.5;
  std::vector<float> v(117, -9.0f);
  ASSERT_EQ(EFL_OUTVALUES_HRU(1, 117, v), 117);
  // Start of the ninth block, index 104, which shows what was set in record 10.
  const float* r = &v[13 * 8];
  EXPECT_EQ(r[0], 2.5f);
  EXPECT_EQ(r[4], 200.0f);  // 300 mm / 1.5 m
  EXPECT_EQ(r[5], 12.25f);
  EXPECT_EQ(r[6], 0.25f);  // ponding depth
  // 1.0 + 0.5 + 0.25; the 8.0 lies beyond NBRANCH = 2 and must not be counted.
  EXPECT_EQ(r[8], 1.75f);  // QOB: branches 1 and 2 only
  EXPECT_FLOAT_EQ(r[9], 0.2f);
  EXPECT_FLOAT_EQ(r[12], 0.05f);
}

TEST_F(HydrotopeResults, WetnessClasses) {
  records(1);
  EFL_RECORD& h = *EFL_GET(1);
  h.ZBOTTOM = 5.0f;
  h.WL_M = {5.0f, 5.0f};  // at ground level: a class, not a depth
  h.PTAW = 0.5f;
  h.DICKE = {1.0f, 1.0f, 0.0f};
  h.WP = {100, 100, 100};
  h.FK = {300, 300, 300};
  // Over layers 1..3 (mode 0): F = 600, T = (0.5·200 + 100)·2 = 400.
  struct Case {
    double bf;
    float dep;
  };
  // With both layers 1 m thick the stored moisture is 2·bf: 600 reaches F, 500 and exactly 400 (T)
  // share a class, 300 falls below T, and 198 is under the WP sum of 200.
  for (const Case& c : std::vector<Case>{{300, 0.01f}, {250, -1.0f}, {200, -1.0f}, {150, -2.0f}, {99, -3.0f}}) {
    h.BF[0] = h.BF[1] = {c.bf, 0.0};
    EXPECT_EQ(EFL_WETNESS(h), c.dep) << c.bf;
  }
}

TEST_F(HydrotopeResults, CropWaterNames) {
  records(2);
  run_context_fill().crop = 2;
  run_context_fill().dtsec = 3600;
  run_context_fill().dtsec = 3600;
  cwr_set_environment(2);
  EFL_RECORD& h = *EFL_GET(1);
  // NCWR and the number of objects in PTRCWR are set to match; record 2 gets none and so
  // contributes just its three totals.
  h.NCWR = 2;
  for (int j = 0; j < 2; ++j) h.PTRCWR.push_back(std::make_unique<CWR_RECORD>());
  // 2 × 5 + 3 and 0 × 5 + 3.
  ASSERT_EQ(EFL_NOUTVALUES_CWR(1), 16);
  ASSERT_EQ(EFL_OUTPUT_CWR(1, "A001", 16, txt_, units_), 16);
  // Order within a hydrotope: five values for each sub-area, then the three totals, before the
  // next hydrotope begins.
  const std::vector<std::string> names = {"1.1.A001_IRD", "1.1.A001_IRA", "1.1.A001_B11", "1.1.A001_B12",
                                          "1.1.A001_B13", "2.1.A001_IRD", "2.1.A001_IRA", "2.1.A001_B11",
                                          "2.1.A001_B12", "2.1.A001_B13", "1.A001_IDQ", "1.A001_IAQ",
                                          "1.A001_ETC", "2.A001_IDQ", "2.A001_IAQ", "2.A001_ETC"};
  for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(std::string(txt_[i].view()).substr(0, names[i].size()), names[i]);
  EXPECT_EQ(units_[10].view(), "           m3/s");
  EXPECT_EQ(units_[12].view(), "             mm");
  EFL_GET(2)->IRRDEMAND = 1.0f;  // 1 mm on 36 ha in 1 h: 0.1 m3/s
  EFL_GET(2)->ETCROP = 0.75f;
  std::vector<float> v(16, -9.0f);
  ASSERT_EQ(EFL_OUTVALUES_CWR(1, 16, v), 16);
  // Index 13 follows the 10 + 3 values of hydrotope 1, so it is the first total of hydrotope 2.
  EXPECT_FLOAT_EQ(v[13], 0.1f);
  EXPECT_EQ(v[15], 0.75f);
  run_context_fill().crop = 0;
  EXPECT_EQ(EFL_OUTPUT_CWR(1, "A001", 16, txt_, units_), -1);
}

}  // namespace
}  // namespace qx::test
