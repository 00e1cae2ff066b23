// The reservoir's step after the solve: the limit on the releases (none
// brings water in, together they never take more than the reservoir holds
// and receives in the step) in the same loop as the outlets' sums, the
// function records' discharges and the volume sums.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "elements/reservoir/reservoir_run_fixture.h"

namespace qx {
namespace {

class ReservoirStepLimit : public test::ReservoirRunTest {};

// Rain "NIQ" 0.001 m3/s per hectare on 100 ha (0.1 m3/s), a release "QAA"
// of 1 m3/s to outlet 1 and "QAB" of `qab` m3/s to outlet 2, all over a
// table of 1 at every content, so that the solve takes the full rates
// whatever the content; an inflow of 0.1 m3/s over 3600 s. Each record's
// discharge of the previous step is set to 7 and 8 m3/s before the step.
//
// Held in the step: start + 3600 (0.1 + 0.1) = start + 720 m3 (the inflow
// and the rain per hectare are single-precision values: 0.1f and 0.001f
// give 720.0000225 m3, which the scaled cases below use); released:
// 3600 (1 + qab) m3.
//  - start 1000, qab 0.5: 5400 > 1720, each release scaled by 1720 / 5400,
//    QAA 0.318518518.. and QAB 0.159259259.. m3/s, the content ends at 0,
//    the releases' sum -1.72 thousand m3;
//  - start 5e6, qab 0.5: nothing scaled, the content 5e6 + 720 - 5400;
//  - start 5e6, qab -0.5: QAB brings nothing in (0), QAA alone is released,
//    5e6 + 720 - 3600;
//  - start 1000, qab -0.5: QAB 0 and QAA scaled to 1720 / 3600.
TEST_F(ReservoirStepLimit, ReleasesNeverBringWaterNorTakeMoreThanHeld) {
  const double held = 1000.0 + 3600.0 * (static_cast<double>(0.1f) + 100.0 * static_cast<double>(0.001f));
  struct Case {
    double start;
    float qab;
    double qaa_out, qab_out, content, released;
  } cases[] = {
      {1000.0, 0.5f, held / 5400.0, 0.5 * held / 5400.0, 0.0, -held / 1000.0},
      {5e6, 0.5f, 1.0, 0.5, 5e6 + 720.0 - 5400.0, -5.4},
      {5e6, -0.5f, 1.0, 0.0, 5e6 + 720.0 - 3600.0, -3.6},
      {1000.0, -0.5f, held / 3600.0, 0.0, 0.0, -held / 1000.0},
  };
  for (const Case& c : cases) {
    const std::string what = std::to_string(c.start) + " " + std::to_string(c.qab);
    fresh_case();
    TAL_RECORD& r = reservoir(1e7, c.start, 3);
    tables({{{0.0, 1e7}, {1.0, 1.0}}});
    function(surface(1, "NIQ", 0.001f, 1));
    TFKT_RECORD& qaa = function(release(2, "QAA", 1.0f, 1));
    TalFunctionInput b = release(3, "QAB", c.qab, 1);
    b.IABNR = 2;
    TFKT_RECORD& qab = function(b);
    ASSERT_TRUE(start()) << what;
    qaa.QFKT[1] = 7.0;
    qab.QFKT[1] = 8.0;
    ASSERT_TRUE(step(1, 0.1f)) << what;
    // The rain's rate per hectare is a single-precision value (1e-7
    // relative of 360 m3 in the step); the outlets' sums are floats.
    EXPECT_NEAR(qaa.QFKT[1], c.qaa_out, 1e-9) << what;
    EXPECT_NEAR(qab.QFKT[1], c.qab_out, 1e-9) << what;
    EXPECT_EQ(qaa.QFKT[0], 7.0) << what;  // moved on once
    EXPECT_EQ(qab.QFKT[0], 8.0) << what;
    EXPECT_NEAR(r.QOUT[0], c.qaa_out, 1e-7) << what;
    EXPECT_NEAR(r.QOUT[1], c.qab_out, 1e-7) << what;
    EXPECT_EQ(r.QOUT[2], 0.0f) << what;
    EXPECT_EQ(q_[0], r.QOUT[0]) << what;
    EXPECT_EQ(q_[1], r.QOUT[1]) << what;
    EXPECT_NEAR(r.VOLTAL[0], c.content, 1e-4) << what;
    EXPECT_NEAR(r.VOLAB[0], c.released, 1e-8) << what;
    EXPECT_NEAR(r.VOLSURFACE[0], 0.36, 1e-7) << what;
    EXPECT_NEAR(r.VOLZU[0], 0.36, 1e-6) << what;
  }
}

}  // namespace
}  // namespace qx
