// The irrigation of a sub-area in a step: start and stop soil moistures,
// the application within the capacity, the backlog and the groundwater
// share. Sub-area of 2 ha (20000 m2), steps of 3600 s; a capacity of
// 4800 m3/day over 24 h gives 4800 x 3600 / 86400 = 200 m3 per step, that is
// 200 / 20000 x 1000 = 10 mm.
#include "elements/hydrotope/irrigation.h"

#include <gtest/gtest.h>

#include <vector>

#include "elements/hydrotope/crop_water.h"
#include "network/run_context.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

const CropLayerValues kIrrThick = {0.3f, 0.5f, 1.0f};
const CropLayerValues kIrrWp = {100.0f, 100.0f, 100.0f};
const CropLayerValues kIrrFc = {300.0f, 300.0f, 300.0f};
const CropLayerValues kIrrSat = {400.0f, 400.0f, 400.0f};

struct Application {
  bool irrigated = false;
  double intensity = -1, d1 = -1, d2 = -1;
};

class IrrigationStepTest : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    run_context_fill().dtsec = 3600;
    cwr_set_environment(0);
    set(2);
    CWR_ALLOCATE(cw_);
    ASSERT_TRUE(cw_);
    cw_->AREA = 2.0f;
  }
  void set(int32_t type, float hours = 24.0f, int32_t startcrit = 1, float startf = 1.0f, int32_t stopcrit = 1,
           float stopf = 1.0f) {
    IRR_SET(o_, 1, true, type, 0.8f, 100.0f, hours, 4800.0f, startcrit, startf, stopcrit, stopf);
  }
  Application apply(float r = 1.0f, int32_t grw = 3, int32_t dt = 3600) {
    Application a;
    IRR_CALC(o_, *cw_, dt, r, grw, groundwater_, a.irrigated, a.intensity, a.d1, a.d2);
    return a;
  }
  // Storages 1..3 of the step's exchange each holding `volume` [1000 m3].
  void groundwater(double volume) {
    volumes_.assign(3, volume);
    exchange_.clear();
    exchange_.start_pass(volumes_, 3600);
    groundwater_ = &exchange_;
  }
  void thresholds(CWR_RECORD& cw, float p = 0.4f, const CropLayerValues& fc = kIrrFc) {
    IRR_THRESHOLDS(o_, cw, 0.0, 5.0, 4.0, 0.8, 0.8, p, 0.8f, kIrrThick, kIrrWp, fc, kIrrSat);
  }
  IRR_RECORD o_;
  std::unique_ptr<CWR_RECORD> cw_;
  std::vector<double> volumes_;
  GroundwaterExchange exchange_;
  GroundwaterExchange* groundwater_ = nullptr;  // nullptr: no groundwater
};

TEST_F(IrrigationStepTest, StartAndStopSoilMoistures) {
  struct Case {
    const char* what;
    int32_t startcrit;
    float startf;
    int32_t stopcrit;
    float stopf;
    float start, stop;
  };
  const std::vector<Case> cases = {
      // RAW: 300 - (1 - f) x 0.4 x 200; TAW: 100 + f x 200.
      {"RAW 1, stop at field capacity: 0.99 x 300", 1, 1.0f, 1, 1.0f, 297.0f, 300.0f},
      {"RAW 0.5", 1, 0.5f, 1, 1.0f, 260.0f, 300.0f},
      {"TAW 0.25", 0, 0.25f, 1, 1.0f, 150.0f, 300.0f},
      {"SAT 1 stops at saturation", 0, 0.25f, 0, 1.0f, 150.0f, 400.0f},
      {"FC 0.9", 1, 0.5f, 1, 0.9f, 260.0f, 270.0f},
      {"TAW 1 above the stop 0.5 x 300", 0, 1.0f, 1, 0.5f, 148.5f, 150.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    set(2, 24.0f, c.startcrit, c.startf, c.stopcrit, c.stopf);
    CWR_RESET(*cw_);
    thresholds(*cw_);
    for (int32_t i = 1; i <= 3; ++i) {
      EXPECT_FLOAT_EQ(irr_state().R4BFSTART[static_cast<size_t>(i - 1)], c.start);
      EXPECT_FLOAT_EQ(IRR_GETSTOP(*cw_, i), c.stop);
    }
  }
}

TEST_F(IrrigationStepTest, LimitToTheStopOnlyInTheCallThatSetsIt) {
  set(2, 24.0f, 1, 1.0f, 1, 1.0f);
  thresholds(*cw_);
  EXPECT_FLOAT_EQ(irr_state().R4BFSTART[0], 297.0f);
  thresholds(*cw_);
  EXPECT_FLOAT_EQ(irr_state().R4BFSTART[0], 300.0f);
  EXPECT_FLOAT_EQ(IRR_GETSTOP(*cw_, 1), 300.0f);
  // A preset stop moisture stays and does not limit the start.
  std::unique_ptr<CWR_RECORD> preset;
  CWR_ALLOCATE(preset);
  IRR_SETSTOP(*preset, 1, 180.0f);
  thresholds(*preset);
  EXPECT_FLOAT_EQ(IRR_GETSTOP(*preset, 1), 180.0f);
  EXPECT_FLOAT_EQ(irr_state().R4BFSTART[0], 300.0f);
  EXPECT_FLOAT_EQ(IRR_GETSTOP(*preset, 2), 300.0f);
}

TEST_F(IrrigationStepTest, HydrotopesOfDifferentSoilsKeepTheirOwnStops) {
  const CropLayerValues sandy = {250.0f, 250.0f, 250.0f};
  for (bool sandy_first : {false, true}) {
    SCOPED_TRACE(sandy_first);
    std::unique_ptr<CWR_RECORD> loam, sand;
    CWR_ALLOCATE(loam);
    CWR_ALLOCATE(sand);
    if (sandy_first) thresholds(*sand, 0.4f, sandy);
    thresholds(*loam);
    if (!sandy_first) thresholds(*sand, 0.4f, sandy);
    for (int32_t i = 1; i <= 3; ++i) {
      EXPECT_FLOAT_EQ(IRR_GETSTOP(*loam, i), 300.0f);
      EXPECT_FLOAT_EQ(IRR_GETSTOP(*sand, i), 250.0f);
    }
  }
}

TEST_F(IrrigationStepTest, ThresholdsEndInTheCropWaterStep) {
  set(3, 24.0f, 0, 0.5f, 1, 1.0f);  // start 200, stop 300
  cw_->bf(1, 2) = cw_->bf(2, 2) = 150.0;
  cw_->out(6) = 2.0;  // percolation, deducted for type 3
  thresholds(*cw_);
  // (300 - 150) x 0.3 + (300 - 150) x 0.5 = 120 mm, less 2 mm lost.
  EXPECT_EQ(cw_->DEMANDED, 1);
  EXPECT_NEAR(cw_->IRD, 118.0, 1e-4);
}

TEST_F(IrrigationStepTest, ApplicationByType) {
  struct Case {
    int32_t type;
    double demand;
    double intensity, d1, d2, backlog_m3;
  };
  const std::vector<Case> cases = {
      {1, 6.0, 6.0, 0.0, 0.0, 0.0},  // dt 3600: the intensity equals the depth
      {2, 6.0, 0.0, 6.0, 0.0, 0.0},
      {4, 6.0, 0.0, 0.0, 6.0, 0.0},
      {2, 16.0, 0.0, 10.0, 0.0, 120.0},  // 6 mm above the capacity: 2 ha x 6 mm x 10
      {1, 16.0, 10.0, 0.0, 0.0, 120.0},
      {3, 10.0, 0.0, 1.0, 9.0, 0.0},
      {3, 20.0, 0.0, 2.0, 10.0, 160.0},  // only the 18 mm of layer 2 are limited
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " demand " << c.demand);
    set(c.type);
    CWR_RESET(*cw_);
    cw_->AREA = 2.0f;
    cw_->IRD = c.demand;
    const Application a = apply();
    EXPECT_TRUE(a.irrigated);
    EXPECT_NEAR(a.intensity, c.intensity, 1e-9);
    EXPECT_NEAR(a.d1, c.d1, 1e-9);
    EXPECT_NEAR(a.d2, c.d2, 1e-9);
    EXPECT_NEAR(cw_->VOL[0], c.backlog_m3, 1e-6);
    EXPECT_NEAR(cw_->IRA, c.intensity + c.d1 + c.d2, 1e-9);
  }
  for (int32_t type : {0, 5}) {
    set(type);
    cw_->IRD = 6.0;
    const Application a = apply();
    EXPECT_FALSE(a.irrigated);
    EXPECT_EQ(a.d1 + a.d2 + a.intensity, 0.0);
    EXPECT_EQ(cw_->IRA, 0.0);
  }
  // A quarter-hour step (capacity 4800 x 900 / 86400 = 50 m3, 2.5 mm):
  // 2 mm in 900 s are 8 mm/h.
  run_context_fill().dtsec = 900;
  cwr_set_environment(0);
  set(1);
  CWR_RESET(*cw_);
  cw_->AREA = 2.0f;
  cw_->IRD = 2.0;
  EXPECT_NEAR(apply(1.0f, 3, 900).intensity, 8.0, 1e-9);
}

TEST_F(IrrigationStepTest, CapacityFollowsTheOperatingHours) {
  // 12 h of 4800 m3/day: 100 m3 or 5 mm per step.
  set(2, 12.0f);
  cw_->IRD = 16.0;
  EXPECT_NEAR(apply().d1, 5.0, 1e-9);
  EXPECT_NEAR(cw_->VOL[0], 220.0, 1e-6);  // 11 mm x 2 ha x 10
}

TEST_F(IrrigationStepTest, BacklogIsDeliveredWithSpareCapacity) {
  cw_->IRD = 16.0;
  EXPECT_NEAR(apply().d1, 10.0, 1e-9);
  EXPECT_NEAR(cw_->VOL[0], 120.0, 1e-6);
  EXPECT_NEAR(cw_->IRD, 10.0, 1e-9);  // the excess leaves the demand
  CWR_SHIFT(*cw_);
  // Next step 2 mm demanded: 8 mm spare, of which the 6 mm owed are given.
  cw_->IRD = 2.0;
  EXPECT_NEAR(apply().d1, 8.0, 1e-6);
  EXPECT_EQ(cw_->VOL[0], 0.0);
  CWR_SHIFT(*cw_);
  // A backlog larger than the spare capacity: only the spare is given.
  cw_->VOL = {200.0, 200.0};  // 10 mm owed
  cw_->IRD = 7.0;
  EXPECT_NEAR(apply().d1, 10.0, 1e-6);
  EXPECT_NEAR(cw_->VOL[0], 140.0, 1e-4);  // 3 mm of 10 delivered
}

TEST_F(IrrigationStepTest, SubAreaThatIsNotActiveReceivesItsBacklog) {
  cw_->VOL = {60.0, 60.0};  // 3 mm owed
  CWR_CLEARDEMAND(*cw_);
  EXPECT_NEAR(apply().d1, 3.0, 1e-6);
  EXPECT_EQ(cw_->VOL[0], 0.0);
}

TEST_F(IrrigationStepTest, SubAreaWithoutAreaReceivesNothing) {
  cw_->AREA = 0.0f;
  cw_->IRD = 6.0;
  cw_->VOL = {60.0, 60.0};
  groundwater(1000.0);
  const Application a = apply(0.5f);
  EXPECT_FALSE(a.irrigated);
  EXPECT_EQ(a.d1 + a.d2 + a.intensity, 0.0);
  EXPECT_EQ(cw_->IRA, 0.0);
  EXPECT_EQ(cw_->VOL[0], 60.0);
  EXPECT_TRUE(exchange_.empty());
}

TEST_F(IrrigationStepTest, GroundwaterShare) {
  // 6 mm over 2 ha in 3600 s: 120 m3 / 3600 s, 0.12 thousand m3.
  const double demand_m3s = 6.0 / 1000.0 * 20000.0 / 3600.0;
  struct Case {
    const char* what;
    bool storage;
    float r;
    double volume;  // what the storage holds [1000 m3]
    double asked_m3s, given_m3s;
  };
  const std::vector<Case> cases = {
      {"r = 1 asks nothing", true, 1.0f, 1.0, -1.0, 0.0},
      {"r = 0 asks the whole demand", true, 0.0f, 1.0, demand_m3s, demand_m3s},
      // 0.06 thousand m3 over 3600 s: 60 / 3600 m3/s, half the demand.
      {"groundwater gives half", true, 0.0f, 0.06, demand_m3s, demand_m3s / 2},
      {"r = 0.5, groundwater gives nothing", true, 0.5f, 0.0, demand_m3s / 2, 0.0},
      {"no groundwater: the system gives it", false, 0.0f, 0.0, -1.0, 0.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    groundwater_ = nullptr;
    exchange_.clear();
    if (c.storage) groundwater(c.volume);
    CWR_RESET(*cw_);
    cw_->AREA = 2.0f;
    cw_->IRD = 6.0;
    // Whoever delivers it, the application is the demand.
    EXPECT_NEAR(apply(c.r).d1, 6.0, 1e-5);
    if (c.asked_m3s < 0) {
      EXPECT_TRUE(exchange_.empty());
    } else {
      ASSERT_EQ(exchange_.transfers().size(), 1u);
      const GroundwaterTransfer& t = exchange_.transfers()[0];
      EXPECT_TRUE(t.withdrawal);
      EXPECT_EQ(t.storage, 3);
      EXPECT_NEAR(t.discharge, c.asked_m3s, 1e-7);
      EXPECT_NEAR(t.granted, c.given_m3s, 1e-7);
      // The storage keeps what it did not give.
      EXPECT_NEAR(volumes_[2], c.volume - c.given_m3s * 3.6, 1e-7);
    }
  }
}

TEST_F(IrrigationStepTest, TypeThreeAppliesExactlyTheDemand) {
  // Half of 10 mm from groundwater, which has nothing: the system gives it,
  // 10 % to layer 1 and 90 % to layer 2.
  set(3);
  cw_->IRD = 10.0;
  const Application a = apply(0.5f);
  EXPECT_NEAR(a.d1, 1.0, 1e-5);
  EXPECT_NEAR(a.d2, 9.0, 1e-5);
  EXPECT_NEAR(cw_->IRA, 10.0, 1e-5);
}

}  // namespace
}  // namespace qx
