// Crop-water objects: the crop-water step (root zone, depletion, demand,
// yield, losses, efficiency), the backlog, the result columns, the step end
// and the state block. Every expected number is worked out in the comments.
#include "elements/hydrotope/crop_water.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "network/module_objects.h"
#include "network/run_context.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

// Three layers of 0.3, 0.5 and 1.0 m, wilting point 100, field capacity
// 300, saturation 400 mm/m: available water 200 mm/m in every layer.
const CropLayerValues kThick = {0.3f, 0.5f, 1.0f};
const CropLayerValues kWp = {100.0f, 100.0f, 100.0f};
const CropLayerValues kFc = {300.0f, 300.0f, 300.0f};
const CropLayerValues kSat = {400.0f, 400.0f, 400.0f};
const CropLayerValues kStart = {200.0f, 200.0f, 200.0f};
const CropLayerValues kStop = {300.0f, 300.0f, 300.0f};

class CropWaterTest : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    run_context_fill().dtsec = 3600;
    cwr_set_environment(5);
    CWR_ALLOCATE(cw_);
    ASSERT_TRUE(cw_);
  }
  // Start moisture 150 mm/m in layers 1 and 2.
  void dry() { cw_->bf(1, 2) = cw_->bf(2, 2) = 150.0; }
  void calc(int32_t type, double nie = 20.0, double etc = 4.0, float root = 0.8f) {
    CWR_CALC(*cw_, type, nie, 5.0, etc, 0.8, 0.8, root, kThick, kWp, kFc, kSat, kStart, kStop);
  }
  std::unique_ptr<CWR_RECORD> cw_;
};

TEST_F(CropWaterTest, StartValues) {
  const CWR_RECORD& c = *cw_;
  EXPECT_EQ(c.NOLOSS, 1);
  EXPECT_EQ(c.DEMANDED, 0);
  EXPECT_EQ(c.VOL[0], 0.0);
  EXPECT_EQ(c.IRD, 0.0);
  EXPECT_EQ(c.AREA, 0.0f);
  EXPECT_EQ(c.R4BFSTOP[0], 0.0f);
  cw_->IRD = 5.0;
  cw_->NOLOSS = 0;
  CWR_RESET(*cw_);
  EXPECT_EQ(cw_->IRD, 0.0);
  EXPECT_EQ(cw_->NOLOSS, 1);
}

TEST_F(CropWaterTest, WithoutCropEvapotranspirationNothingIsOwed) {
  for (double etc : {0.0, static_cast<double>(1.0e-6f)}) {
    SCOPED_TRACE(etc);
    CWR_RESET(*cw_);
    dry();
    cw_->VOL = {500.0, 400.0};
    cw_->IRD = 7.0;
    cw_->DPL = 0.3;
    cw_->CYR = 0.5;
    cw_->APE = 0.9f;
    cw_->IRA = 10.0;
    cw_->out(1) = 3.0;  // a loss that would be deducted and clear NOLOSS
    calc(2, 0.0, etc);
    EXPECT_EQ(cw_->VOL[0], 0.0);
    EXPECT_EQ(cw_->VOL[1], 0.0);
    EXPECT_EQ(cw_->IRD, 0.0);
    EXPECT_EQ(cw_->DPL, 0.0);
    EXPECT_EQ(cw_->CYR, 0.0);
    EXPECT_EQ(cw_->APE, 0.0f);
    EXPECT_EQ(cw_->NOLOSS, 1);
    EXPECT_EQ(cw_->DEMANDED, 0);
  }
}

TEST_F(CropWaterTest, RootZoneOfTheFirstTwoLayers) {
  struct Case {
    float root;
    float r1, r2, r3;
  };
  // Sum of the thicknesses 1.8 m; layer 3 keeps the rest, at least 0.05 m.
  const std::vector<Case> cases = {
      {0.02f, 0.05f, 0.0f, 1.75f},  // below 0.05 m: layer 1 alone, 0.05 m
      {0.2f, 0.2f, 0.0f, 1.6f},     // within layer 1
      {0.8f, 0.3f, 0.5f, 1.0f},     // layer 2 takes the rest
      {1.2f, 0.3f, 0.9f, 0.6f},     // even beyond layer 2's own 0.5 m
      {1.8f, 0.3f, 1.5f, 0.05f},    // nothing left for layer 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.root);
    calc(1, 0.0, 4.0, c.root);
    EXPECT_FLOAT_EQ(cw_->ROOTED[0], c.r1);
    EXPECT_NEAR(cw_->ROOTED[1], c.r2, 1e-6);
    EXPECT_NEAR(cw_->ROOTED[2], c.r3, 1e-6);
    EXPECT_FLOAT_EQ(cw_->DEP, c.root);
  }
}

TEST_F(CropWaterTest, DepletionDemandAndYield) {
  dry();
  cw_->EVA = 1.0;
  cw_->ETR = 2.0;
  calc(1);
  // Rooted 0.3 and 0.5 m of 0.8 m: weights 0.375 and 0.625. Both layers
  // (300 - 150) / 200 = 0.75 depleted, threshold (300 - 200) / 200 = 0.5.
  EXPECT_NEAR(cw_->DPL, 0.75, 1e-6);
  EXPECT_NEAR(cwr_state().threshold, 0.5, 1e-6);
  EXPECT_EQ(cw_->DEMANDED, 1);
  // (300 - 150) x 0.3 + (300 - 150) x 0.5 = 120 mm, less 20 mm rain.
  EXPECT_NEAR(cw_->IRD, 100.0, 1e-4);
  EXPECT_DOUBLE_EQ(cw_->ETA, 3.0);
  EXPECT_DOUBLE_EQ(cw_->DEFICIT, 1.0);
  // 1 - (1 - 3/4) x 0.8
  EXPECT_DOUBLE_EQ(cw_->CYR, 0.8);
  EXPECT_FLOAT_EQ(CWR_GETDEMAND(*cw_), static_cast<float>(cw_->IRD));

  // Depleted by 0.375 x 0.75 + 0.625 x 0.25 = 0.4375 only: no demand.
  cw_->bf(2, 2) = 250.0;
  calc(1);
  EXPECT_NEAR(cw_->DPL, 0.4375, 1e-6);
  EXPECT_EQ(cw_->DEMANDED, 0);
  EXPECT_EQ(cw_->IRD, 0.0);

  // Depletion equal to the threshold: no demand.
  cw_->bf(1, 2) = cw_->bf(2, 2) = 200.0;
  calc(1);
  EXPECT_NEAR(cw_->DPL, 0.5, 1e-6);
  EXPECT_EQ(cw_->DEMANDED, 0);
  EXPECT_EQ(cw_->IRD, 0.0);

  // Rain of at least the 120 mm demand: demanded, but nothing to give.
  dry();
  for (double nie : {120.0, 150.0}) {
    calc(1, nie);
    EXPECT_EQ(cw_->DEMANDED, 1);
    EXPECT_NEAR(cw_->IRD, 0.0, 1e-5);
  }
  // A very wet year: the yield is limited to 0..1.
  cw_->EVA = 10.0;
  calc(1);
  EXPECT_DOUBLE_EQ(cw_->CYR, 1.0);
  cw_->EVA = cw_->ETR = 0.0;
  cw_->KYC = 0.0;
  CWR_CALC(*cw_, 1, 20.0, 5.0, 4.0, 0.8, 2.0, 0.8f, kThick, kWp, kFc, kSat, kStart, kStop);
  EXPECT_DOUBLE_EQ(cw_->CYR, 0.0);  // 1 - 1 x 2, limited
}

TEST_F(CropWaterTest, LossesByIrrigationType) {
  struct Case {
    const char* what;
    int32_t type;
    double out1, out4, out5, out6;
    double ird;  // from the demand of 100 mm
    int32_t noloss;
  };
  const std::vector<Case> cases = {
      {"type 1 deducts nothing", 1, 5.0, 1.5, 0.5, 3.0, 100.0, 0},
      {"type 2 surface and drainage", 2, 5.0, 1.5, 0.5, 3.0, 93.0, 0},
      {"type 3 all three", 3, 5.0, 1.5, 0.5, 3.0, 90.0, 0},
      {"type 4 all three", 4, 5.0, 1.5, 0.5, 3.0, 90.0, 0},
      {"0.01 is not a loss", 4, 0.01, 0.0, 0.0, 0.0, 100.0, 1},
      {"each 0.01, together more", 3, 0.01, 0.01, 0.0, 0.0, 100.0, 0},
      {"never below 0", 3, 150.0, 0.0, 0.0, 0.0, 0.0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CWR_RESET(*cw_);
    dry();
    cw_->out(1) = c.out1;
    cw_->out(4) = c.out4;
    cw_->out(5) = c.out5;
    cw_->out(6) = c.out6;
    calc(c.type);
    EXPECT_NEAR(cw_->IRD, c.ird, 1e-4);
    EXPECT_EQ(cw_->NOLOSS, c.noloss);
    EXPECT_EQ(CWR_READY(*cw_, 4), c.noloss == 1);
  }
  for (int32_t type : {1, 2, 3}) EXPECT_TRUE(CWR_READY(*cw_, type));
  for (int32_t type : {0, 5}) EXPECT_FALSE(CWR_READY(*cw_, type));
}

TEST_F(CropWaterTest, ApplicationEfficiency) {
  dry();
  cw_->IRA = 10.0;
  cw_->out(1) = 1.0;
  cw_->out(4) = 1.5;
  cw_->out(5) = 0.5;
  cw_->out(6) = 3.0;
  calc(4);
  // (10 - 1 - 2 - 3) / 10
  EXPECT_FLOAT_EQ(cw_->APE, 0.4f);
  cw_->out(1) = 20.0;
  calc(4);
  EXPECT_FLOAT_EQ(cw_->APE, 0.0f);
  cw_->IRA = 0.0;
  calc(4);
  EXPECT_FLOAT_EQ(cw_->APE, 0.0f);
}

TEST_F(CropWaterTest, Backlog) {
  cw_->AREA = 2.0f;
  cw_->VOL = {0.0, 100.0};
  cw_->IRD = 8.0;
  // 2 ha x 5 mm x 10 = 100 m3 on top of the step's start value.
  CWR_BACKLOG_ADD(*cw_, 5.0);
  EXPECT_DOUBLE_EQ(cw_->VOL[0], 200.0);
  EXPECT_DOUBLE_EQ(cw_->IRD, 3.0);
  // A repeated pass starts again from the step's start value.
  CWR_BACKLOG_ADD(*cw_, 5.0);
  EXPECT_DOUBLE_EQ(cw_->VOL[0], 200.0);
  EXPECT_DOUBLE_EQ(cw_->IRD, 0.0);
  EXPECT_TRUE(CWR_HASBACKLOG(*cw_));
  // 200 m3 over 2 ha are 10 mm: 4 mm taken leave 120 m3.
  EXPECT_FLOAT_EQ(CWR_BACKLOG_TAKE(*cw_, 4.0), 4.0f);
  EXPECT_DOUBLE_EQ(cw_->VOL[0], 120.0);
  EXPECT_DOUBLE_EQ(cw_->IRD, 4.0);
  // More than the 6 mm left: empties it.
  EXPECT_FLOAT_EQ(CWR_BACKLOG_TAKE(*cw_, 20.0), 6.0f);
  EXPECT_EQ(cw_->VOL[0], 0.0);
  EXPECT_DOUBLE_EQ(cw_->IRD, 10.0);
  EXPECT_FALSE(CWR_HASBACKLOG(*cw_));
  EXPECT_EQ(CWR_BACKLOG_TAKE(*cw_, 3.0), 0.0f);
  EXPECT_DOUBLE_EQ(cw_->IRD, 10.0);

  CWR_CLEARBACKLOG(*cw_);
  EXPECT_EQ(cw_->VOL[1], 0.0);
  // A sub-area without area is owed nothing and gives nothing.
  cw_->AREA = 0.0f;
  cw_->VOL = {50.0, 50.0};
  CWR_BACKLOG_ADD(*cw_, 5.0);
  EXPECT_EQ(cw_->VOL[0], 50.0);
  EXPECT_EQ(CWR_BACKLOG_TAKE(*cw_, 1.0), 0.0f);
  EXPECT_EQ(cw_->VOL[0], 50.0);
}

TEST_F(CropWaterTest, ResultColumnsByOutputMode) {
  struct Case {
    int32_t mode, n;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {-1, 0}, {1, 2}, {2, 5}, {3, 12}, {4, 19}, {5, 22}, {9, 22}}) {
    SCOPED_TRACE(c.mode);
    run_context_fill().dtsec = 3600;
    cwr_set_environment(c.mode);
    std::vector<FixedText<15>> txt(25, FixedText<15>("old")), units(25, FixedText<15>("old"));
    EXPECT_EQ(CWR_UNITS("A001", 25, txt, units), c.n);
    std::vector<float> v(25, -1.0f);
    EXPECT_EQ(CWR_VALUES(*cw_, 25, v), c.n);
    for (int32_t i = c.n; i < 25; ++i) {
      EXPECT_TRUE(txt[static_cast<size_t>(i)].empty());
      EXPECT_TRUE(units[static_cast<size_t>(i)].empty());
    }
  }
  std::vector<FixedText<15>> txt(22), units(22);
  ASSERT_EQ(CWR_UNITS("A1", 22, txt, units), 22);
  struct Col {
    size_t i;
    const char* name;
    const char* unit;
  };
  for (const Col& c : std::vector<Col>{{0, "A1  _IRD", "      m3"},
                                       {2, "A1  _B11", "    mm/m"},
                                       {8, "A1  _KCC", "       -"},
                                       {9, "A1  _DEP", "       m"},
                                       {16, "A1  _DRA", "    m3/s"},
                                       {21, "A1  _VOL", "  Tsd.m3"}}) {
    EXPECT_EQ(txt[c.i].view(), c.name);
    EXPECT_EQ(units[c.i].full(), std::string(c.unit) + "       ");
  }
  // A capacity below the mode's count fills only what the arrays hold.
  std::vector<FixedText<15>> small(3), small_units(3);
  EXPECT_EQ(CWR_UNITS("A1", 3, small, small_units), 3);
}

TEST_F(CropWaterTest, ResultValues) {
  CWR_RECORD& c = *cw_;
  c.AREA = 2.0f;
  c.IRD = 3.0;
  c.IRA = 4.0;
  c.bf(1, 1) = 210.0;
  c.bf(3, 1) = 230.0;
  c.DEP = 0.8f;
  c.DRA = 3.6;
  c.SUL = 7.2;
  c.CYR = 0.75;
  c.VOL = {1500.0, 0.0};
  std::vector<float> v(22);
  ASSERT_EQ(CWR_VALUES(c, 22, v), 22);
  EXPECT_FLOAT_EQ(v[0], 60.0f);  // 2 ha x 3 mm x 10
  EXPECT_FLOAT_EQ(v[1], 80.0f);  // 2 ha x 4 mm x 10
  EXPECT_FLOAT_EQ(v[2], 210.0f);
  EXPECT_FLOAT_EQ(v[4], 230.0f);
  EXPECT_FLOAT_EQ(v[9], 0.8f);
  EXPECT_FLOAT_EQ(v[16], 0.02f);  // 3.6 mm over 20000 m2 in 3600 s
  EXPECT_FLOAT_EQ(v[17], 0.04f);
  EXPECT_FLOAT_EQ(v[20], 0.75f);
  EXPECT_FLOAT_EQ(v[21], 1.5f);  // 1500 m3 in thousand m3
}

TEST_F(CropWaterTest, StepEndShiftsAndRotatesWhateverTheOutputMode) {
  for (int32_t mode : {0, 3}) {
    SCOPED_TRACE(mode);
    run_context_fill().dtsec = 3600;
    cwr_set_environment(mode);
    std::vector<std::unique_ptr<CWR_RECORD>> subs(3);
    for (auto& s : subs) CWR_ALLOCATE(s);
    subs[1]->VOL[0] = 40.0;
    subs[1]->INTSTORE[0] = 1.5;
    for (int32_t i = 1; i <= 3; ++i) subs[1]->bf(i, 1) = 100.0 * i;
    subs[1]->bf(4, 1) = 9.0;  // not a layer of the crop-water step
    EXPECT_EQ(cwr_end_step(subs, 1), 2);
    EXPECT_EQ(subs[1]->VOL[1], 40.0);
    EXPECT_EQ(subs[1]->INTSTORE[1], 1.5);
    for (int32_t i = 1; i <= 3; ++i) EXPECT_EQ(subs[1]->bf(i, 2), 100.0 * i);
    EXPECT_EQ(subs[1]->bf(4, 2), 0.0);
    EXPECT_EQ(cwr_end_step(subs, 2), 3);
    EXPECT_EQ(cwr_end_step(subs, 3), 1);
  }
}

TEST_F(CropWaterTest, RunStartClearsFluxesAndBacklog) {
  CWR_RECORD& c = *cw_;
  for (int32_t k = 1; k <= 6; ++k) c.out(k) = k;
  c.EVA = c.ETR = c.ETA = 1.0;
  c.VOL = {5.0, 6.0};
  c.bf(1, 2) = 150.0;
  cwr_run_start(c);
  for (int32_t k : {1, 2, 4, 5, 6}) EXPECT_EQ(c.out(k), 0.0);
  EXPECT_EQ(c.out(3), 3.0);
  EXPECT_EQ(c.EVA + c.ETR + c.ETA, 0.0);
  EXPECT_EQ(c.VOL[0] + c.VOL[1], 0.0);
  EXPECT_EQ(c.bf(1, 2), 150.0);
}

TEST_F(CropWaterTest, FlowsAndProducts) {
  cw_->AREA = 2.0f;
  cw_->IRD = 36.0;
  cw_->IRA = 18.0;
  // 36 mm over 20000 m2 = 720 m3 in 3600 s.
  EXPECT_FLOAT_EQ(CWR_GETDEMAND_M3S(*cw_), 0.2f);
  EXPECT_FLOAT_EQ(CWR_GETAPPLIED_M3S(cw_.get()), 0.1f);
  EXPECT_EQ(CWR_GETAPPLIED_M3S(nullptr), 0.0f);
  CWR_CLEARDEMAND(*cw_);
  EXPECT_EQ(CWR_GETDEMAND(*cw_), 0.0f);
  EXPECT_FLOAT_EQ(CWR_TIMES(2.5, 0.8), 2.0f);
  EXPECT_EQ(CWR_ONE(), 1.0f);
}

TEST_F(CropWaterTest, StateBlock) {
  EXPECT_FALSE(CWR_STATE_BLOCK());  // no state file
  std::string block_text;
  bool state_error = false;
  std::vector<std::string> keys;
  StateRecordOps& io = state_record_ops();
  io.STATE_BLOCK = [&](std::string_view key, FixedText<17>& text) {
    keys.emplace_back(key);
    text = block_text;
    return true;
  };
  io.STATE_ERROR = [&] { return state_error; };
  struct Case {
    const char* text;
    bool error, ok;
  };
  for (const Case& c : std::vector<Case>{{"", false, true}, {"CWR", false, true}, {"HYO", false, false}, {"", true, false}}) {
    block_text = c.text;
    state_error = c.error;
    EXPECT_EQ(CWR_STATE_BLOCK(), c.ok) << c.text << " " << c.error;
  }
  EXPECT_EQ(keys, std::vector<std::string>(4, "CWR"));
}

}  // namespace
}  // namespace qx
