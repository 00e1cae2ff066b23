// The per-step values of scenario objects and the value of a step.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "runs/scenarios/scenario_objects.h"
#include "runs/scenarios/scenario_steps.h"
#include "runs/waves/discharge_waves.h"
#include "support/fresh_job.h"
#include "timeseries/date_value.h"

namespace qx::test {
namespace {

class ScenarioSteps : public FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    ASSERT_TRUE(SCE_INI(6));
  }
  // A gamma-wave object (type 0, a = 2) of option `option`: QB 10, QMAX 100.
  static SCE_RECORD& make(int32_t option, float TP_hours = 4.0f) {
    const int32_t i = SCE_CREATE();
    SCE_RECORD& r = *SCE_GETPTR(i);
    r.option = option;
    r.wave_type = 0;
    r.QB = 10.0f;
    r.QMAX = 100.0f;
    r.TP = TP_hours;
    r.a = 2.0f;
    r.nlines = 1;
    return r;
  }
  static float cell(int32_t i, int32_t row) {
    const ScenarioState& s = scenario_state();
    return s.SCE_SNGL_ALLOC[static_cast<size_t>(i - 1) * static_cast<size_t>(s.steps_rows) + static_cast<size_t>(row - 1)];
  }
};

// TP is read in hours: 3 h of 60-minute steps are 180 minutes and NTP 3;
// 0.25 h gives NTP 1 (its least). Without an offset reference the wave
// starts at step 1 and peaks at its own TP.
TEST_F(ScenarioSteps, WaveTakesItsTimeToPeakInMinutesAndStartsAtStepOne) {
  struct Case {
    float TP_hours, run_TP, NTP;
  };
  for (const Case c : {Case{3.0f, 180.0f, 3.0f}, Case{0.25f, 15.0f, 1.0f}}) {
    fresh_job();
    ASSERT_TRUE(SCE_INI(2));
    SCE_RECORD& r = make(3, c.TP_hours);
    ASSERT_TRUE(SCE_ALLOC_STEPS(10, 1));
    SCE_FILL_WAVE(1, 60, 10);
    EXPECT_FLOAT_EQ(r.run_TP, c.run_TP);
    EXPECT_FLOAT_EQ(r.NTP, c.NTP);
    EXPECT_EQ(r.start_step, 1);
    EXPECT_FLOAT_EQ(r.peak_time, c.run_TP);
  }
}

// Peak time 600 of the referenced object plus 120 minutes is 720; 720/60
// minus NTP 4 is start step 8.
TEST_F(ScenarioSteps, OffsetReferencePlacesThePeak) {
  SCE_RECORD& ref = make(3);
  SCE_RECORD& r = make(3, 4.0f);
  ref.peak_time = 600.0f;
  r.offset_ref = 1;
  r.offset_minutes = 120;
  ASSERT_TRUE(SCE_ALLOC_STEPS(20, 2));
  SCE_FILL_WAVE(2, 60, 20);
  EXPECT_FLOAT_EQ(r.peak_time, 720.0f);
  EXPECT_EQ(r.start_step, 8);
  // A number that names no object places the wave by its own time to peak.
  r.offset_ref = 0;
  r.number = 9;
  SCE_FILL_WAVE(2, 60, 20);
  EXPECT_EQ(r.start_step, 1);
  EXPECT_FLOAT_EQ(r.peak_time, 240.0f);
}

// The gamma wave QB 10, QMAX 100, NTP 4, a 2 is 35.2095 at step 1 and 100
// at step 4 (10 + 90·x²·e^(2(1−x)), x = i/4). The values read stay as read:
// a second run of the same parameters gives the same wave, not a compounded
// one.
TEST_F(ScenarioSteps, WaveFillsItsColumnAndRunsDoNotCompound) {
  SCE_RECORD& r = make(3);
  r.QFAK[0] = 2.0f;  // peak 200 → 10 + 190·…
  ASSERT_TRUE(SCE_ALLOC_STEPS(12, 1));
  for (int run = 0; run < 2; ++run) {
    SCE_RESET(1);
    SCE_FILL_WAVE(1, 60, 12);
    EXPECT_FLOAT_EQ(r.run_QMAX, 200.0f);
    EXPECT_FLOAT_EQ(r.run_TP, 240.0f);
    EXPECT_NEAR(cell(1, 1), 10.0 + 190.0 * 0.0625 * std::exp(1.5), 1e-3);
    EXPECT_FLOAT_EQ(cell(1, 4), 200.0f);
  }
  EXPECT_FLOAT_EQ(r.QMAX, 100.0f);
  EXPECT_FLOAT_EQ(r.TP, 4.0f);
}

// A two-part wave whose peak does not exceed the threshold takes QS2 and B2
// throughout.
TEST_F(ScenarioSteps, TwoPartWaveBelowTheThresholdUsesTheSecondPart) {
  SCE_RECORD& r = make(3);
  r.wave_type = 1;
  r.variant = 2;
  r.QS = 40.0f;
  r.B = 0.5f;
  r.C = 2.0f;
  r.QS2 = 20.0f;
  r.B2 = 0.2f;
  r.threshold = 150.0f;
  ASSERT_TRUE(SCE_ALLOC_STEPS(24, 1));
  SCE_FILL_WAVE(1, 60, 24);
  std::vector<float> want(24);
  const std::array<float, 7> par2{2.0f, 20.0f, 0.2f, 1.0f, 2.0f, 0.0f, 0.0f};
  ASSERT_TRUE(QWELLE_CALC_N(1, false, 60, 10.0f, 100.0f, 4, 5, par2, 24, want));
  for (int32_t row = 1; row <= 24; ++row) EXPECT_EQ(cell(1, row), want[static_cast<size_t>(row - 1)]) << row;

}

// A wave its type does not shape (type 2) leaves no value of an earlier
// run in its column: the column holds 0.0, as in a fresh job.
TEST_F(ScenarioSteps, RejectedWaveZeroesItsColumn) {
  SCE_RECORD& r = make(3);
  ASSERT_TRUE(SCE_ALLOC_STEPS(6, 1));
  SCE_FILL_WAVE(1, 60, 6);
  EXPECT_FLOAT_EQ(cell(1, 4), 100.0f);
  r.wave_type = 2;
  SCE_FILL_WAVE(1, 60, 6);
  for (int32_t row = 1; row <= 6; ++row) EXPECT_EQ(cell(1, row), 0.0f) << row;
}

// A two-part wave whose first part stays below the threshold in every row
// although its peak exceeds it (the peak lies beyond the run) keeps its
// first part.
TEST_F(ScenarioSteps, TwoPartWaveWithoutARowAtTheThresholdKeepsItsFirstPart) {
  SCE_RECORD& r = make(3, 10.0f);  // NTP 10 beyond the 4 rows
  r.wave_type = 1;
  r.variant = 2;
  r.QS = 40.0f;
  r.B = 0.5f;
  r.C = 2.0f;
  r.QS2 = 20.0f;
  r.B2 = 0.2f;
  r.threshold = 90.0f;
  ASSERT_TRUE(SCE_ALLOC_STEPS(4, 1));
  SCE_FILL_WAVE(1, 60, 4);
  std::vector<float> first(4);
  const std::array<float, 7> par{2.0f, 40.0f, 0.5f, 1.0f, 2.0f, 0.0f, 0.0f};
  ASSERT_TRUE(QWELLE_CALC_N(1, false, 60, 10.0f, 100.0f, 10, 5, par, 4, first));
  for (int32_t row = 1; row <= 4; ++row) {
    EXPECT_LT(first[static_cast<size_t>(row - 1)], 90.0f);
    EXPECT_EQ(cell(1, row), first[static_cast<size_t>(row - 1)]) << row;
  }
}

TEST_F(ScenarioSteps, AllocationKeepsEqualSizesAndReallocatesForOthers) {
  ASSERT_TRUE(SCE_ALLOC_STEPS(5, 2));
  scenario_state().SCE_SNGL_ALLOC[3] = 7.0f;
  ASSERT_TRUE(SCE_ALLOC_STEPS(5, 2));
  EXPECT_EQ(scenario_state().SCE_SNGL_ALLOC[3], 7.0f);
  ASSERT_TRUE(SCE_ALLOC_STEPS(6, 2));
  EXPECT_EQ(scenario_state().SCE_SNGL_ALLOC.size(), 12u);
  EXPECT_EQ(scenario_state().SCE_SNGL_ALLOC[3], 0.0f);
  ASSERT_TRUE(SCE_ALLOC_STEPS(-3, 2));
  EXPECT_EQ(scenario_state().steps_rows, 0);
}

// Options 3 and 4 read their column; option 1 and 2 objects are untouched
// by the preparation.
TEST_F(ScenarioSteps, PreparedValuesByStep) {
  SCE_RECORD& q4 = make(4);
  SCE_RECORD& q3 = make(3);
  SCE_RECORD& q1 = make(1);
  q4.FAKTOR[0] = 2.0f;
  q3.FAKTOR[0] = 0.5f;
  // Before any allocation options 3 and 4 give 0.0.
  EXPECT_EQ(SCE_APPLY(1, 60, 1), 0.0f);
  q3.start_step = 1;
  EXPECT_EQ(SCE_APPLY(2, 60, 2), 0.0f);
  ASSERT_TRUE(SCE_ALLOC_STEPS(4, 3));
  for (int32_t row = 1; row <= 4; ++row) {
    scenario_state().SCE_SNGL_ALLOC[static_cast<size_t>(row - 1)] = static_cast<float>(row);
    scenario_state().SCE_SNGL_ALLOC[static_cast<size_t>(4 + row - 1)] = static_cast<float>(10 * row);
  }
  // Option 4: t 0 takes row 1, a t beyond the last row the last.
  EXPECT_EQ(SCE_APPLY(1, 60, 0), 2.0f);
  EXPECT_EQ(SCE_APPLY(1, 60, 3), 6.0f);
  EXPECT_EQ(SCE_APPLY(1, 60, 99), 8.0f);
  // Option 3 with start step 5 (beyond the 4 rows: the last row).
  q3.start_step = 5;
  EXPECT_EQ(SCE_APPLY(2, 60, 4), 10.0f * 0.5f);  // QB · FAKTOR(1)
  EXPECT_EQ(SCE_APPLY(2, 60, 5), 40.0f * 0.5f);
  // Start step 2: steps 2 and 3 both row 1, step 4 row 2.
  q3.start_step = 2;
  EXPECT_EQ(SCE_APPLY(2, 60, 1), 5.0f);
  EXPECT_EQ(SCE_APPLY(2, 60, 2), 5.0f);
  EXPECT_EQ(SCE_APPLY(2, 60, 3), 5.0f);
  EXPECT_EQ(SCE_APPLY(2, 60, 4), 10.0f);
  // Outside the objects and an unknown option.
  EXPECT_EQ(SCE_APPLY(0, 60, 1), 0.0f);
  EXPECT_EQ(SCE_APPLY(4, 60, 1), 0.0f);
  q1.option = 7;
  EXPECT_EQ(SCE_APPLY(3, 60, 1), 0.0f);
  q1.option = 1;
  const std::vector<float> before = scenario_state().SCE_SNGL_ALLOC;
  EXPECT_TRUE(SCE_FILL_STEPS(3, 60, 4, 0.0, 0.0));
  EXPECT_EQ(scenario_state().SCE_SNGL_ALLOC, before);
}

// Option 1 combines waves at the step from the referenced peaks.
TEST_F(ScenarioSteps, CombinedWavesOfReferencedObjects) {
  SCE_RECORD& src = make(3);
  src.peak_time = 240.0f;  // NTP 4 at 60 minutes
  SCE_RECORD& c = make(1);
  c.nlines = 2;
  c.SCEPARID = {1, 1, 0, 0, 0};
  c.IVORZ = {1, 2, 0, 0, 0};
  // "+" and "-" of the same wave cancel.
  EXPECT_EQ(SCE_APPLY(2, 60, 3), 0.0f);
  // One line: the gamma wave QB 10, QMAX 100, NTP 4, a 2 — 100 at step 4
  // (n = t − start step = 4 at t 5).
  c.nlines = 1;
  EXPECT_FLOAT_EQ(SCE_APPLY(2, 60, 5), 100.0f);
  EXPECT_FLOAT_EQ(c.NTP, 4.0f);
  // A peak below the object's QB: QB' = 0.99 · peak, so no step falls below it.
  c.QB = 150.0f;
  for (int32_t t = 1; t <= 30; ++t) EXPECT_GE(SCE_APPLY(2, 60, t), 0.99f * 100.0f - 1e-3f) << t;
  c.QB = 10.0f;
  // References outside 1..count contribute nothing.
  c.SCEPARID = {0, 7, 0, 0, 0};
  c.nlines = 2;
  EXPECT_EQ(SCE_APPLY(2, 60, 5), 0.0f);
  // An offset reference equal to the created count is valid (peak 240 of
  // object 2 + 0 → start step 240/60 − 4 = 0); one above starts at step 1.
  c.SCEPARID = {1, 0, 0, 0, 0};
  c.nlines = 1;
  c.offset_ref = 2;
  SCE_APPLY(2, 60, 1);
  EXPECT_EQ(c.start_step, 0);
  c.offset_ref = 3;
  SCE_APPLY(2, 60, 1);
  EXPECT_EQ(c.start_step, 1);
}

// An option-4 series resampled to the steps; one shorter than the run is 3115.
// Hourly values 1, 2, 3 at 00:00, 01:00, 02:00 and a run from 00:00 to
// 02:00 (three rows). Read as blocks to the right, the step from 00:00
// holds 1 and the step from 01:00 holds 2; the run's last row, at 02:00,
// closes the last step and repeats its value 2: the value 3 would begin a
// step after the run's end.
TEST_F(ScenarioSteps, SeriesIsResampledAndAShortOneFails) {
  SCE_RECORD& r = make(4);
  r.qif_count = 3;
  const DATE_VALUE t0 = DATE_TEXT2R8("20210101 00:00:00");
  ScenarioState& s = scenario_state();
  s.SCE_SNGL_ALLOCQIF = {1.0f, 2.0f, 3.0f};
  s.SCE_DBLE_ALLOCQIFDATE = {t0, t0 + 1.0, t0 + 2.0};  // date values count hours
  ASSERT_TRUE(SCE_ALLOC_STEPS(3, 1));
  ASSERT_TRUE(SCE_FILL_STEPS(1, 60, 3, t0, t0 + 2.0));
  EXPECT_EQ(cell(1, 1), 1.0f);
  EXPECT_EQ(cell(1, 2), 2.0f);
  EXPECT_EQ(cell(1, 3), 2.0f);
  // Half-hour steps over the first hour hold 1 in both steps; the last row
  // (01:00) repeats it.
  ASSERT_TRUE(SCE_ALLOC_STEPS(3, 1));
  ASSERT_TRUE(SCE_FILL_STEPS(1, 30, 3, t0, t0 + 1.0));
  EXPECT_EQ(cell(1, 1), 1.0f);
  EXPECT_EQ(cell(1, 2), 1.0f);
  EXPECT_EQ(cell(1, 3), 1.0f);
  ASSERT_TRUE(SCE_ALLOC_STEPS(6, 1));
  EXPECT_FALSE(SCE_FILL_STEPS(1, 60, 6, t0, t0 + 5.0));
  EXPECT_TRUE(scenario_state().error);
}

}  // namespace
}  // namespace qx::test
