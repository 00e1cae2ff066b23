// The start conditions and [CALC] values of the simulation environment that
// the catchments' start reads reach the catchments' options (and the
// run-wide ones the run context).
#include <gtest/gtest.h>

#include <string>

#include "app/run_context_setup.h"
#include "app_fixture.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_kind.h"
#include "network/module_objects.h"
#include "network/run_context.h"

namespace qx {
namespace {

class RunContextStartValues : public test::SetupTest {
 protected:
};

TEST_F(RunContextStartValues, StartConditionsAndCalcValuesReachTheRunContext) {
  const struct {
    const char* calc;
    int32_t omega;
    float psi, theta;
  } cases[] = {
      {"", 1, 1.0f, 0.0f},  // the defaults
      {"OptionEzgScsLoss=0\r\nPsiEndScs=0.7\r\nEflThreshold=5\r\n", 0, 0.7f, 0.05f},
      // Only 0 and 1 are options: another value takes the default.
      {"OptionEzgScsLoss=3\r\n", 1, 1.0f, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.calc);
    SetUp();
    // The catchments keep their own start values and [CALC] options.
    register_catchment_kind(element_kind_table(), module_update_ops());
    const std::string text =
        "[SETTINGS]\r\nVERSION=1.3\r\n[SIMULATION]\r\nSimMode=SIMZRE\r\nSimStart=01.01.2001 00:00\r\n"
        "SimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n[STARTCONDITION]\r\nUrbanLoss=2.5\r\nStartLoss=40\r\n"
        "SoilMoisture=80\r\n[CALC]\r\n" +
        std::string(c.calc);
    ASSERT_EQ(read_all(text), 1);
    run_context_setup(sys(), settings());
    const RunContext& rc = run_context();
    const CatchmentOptions& o = catchment_options();
    EXPECT_EQ(o.scs_loss_option, c.omega);
    EXPECT_FLOAT_EQ(o.psi_end_scs, c.psi);
    EXPECT_FLOAT_EQ(o.efl_threshold, c.theta);
    EXPECT_FLOAT_EQ(rc.urban_loss, 2.5f);
    EXPECT_FLOAT_EQ(o.start_loss, 0.4f);
    EXPECT_NEAR(o.soil_moisture, 0.8, 1e-6);
    EXPECT_EQ(rc.dtsec, 3600);
    TearDown();
  }
}

}  // namespace
}  // namespace qx
