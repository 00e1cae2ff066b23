// The hydrological objects in the set-up, the run start and the step results.
#include <gtest/gtest.h>

#include "app/app_fixture.h"
#include "app/registry.h"
#include "app/sim_hooks.h"
#include "app/step_results.h"
#include "app/sys_release.h"
#include "app/system_network.h"
#include "core/file_units.h"
#include "elements/hydrology/evapotranspiration.h"
#include "elements/hydrology/snow.h"
#include "network/module_objects.h"

namespace {

using namespace qx;

class HydrologyWiring : public test::SetupTest {
 protected:
  // The set-up reads the objects through the catchments' row, which the
  // registration fills.
  void hyo(const std::string& records) {
    register_modules();
    dir_.write("Sys.HYO", "[SETTINGS]\nVERSION=1.0\n" + records);
    ASSERT_EQ(FILE_OPEN_TEXT(ETP_UNIT, path_ + "Sys.HYO", 1), 1);
    settings().has_hyo = true;
  }
};

constexpr const char* kRecord =
    "     1     4    51.00     1   1.0   0   0   0     0     1   1.0   0   0   0     0     1   1.0   0   0   0     0"
    "  Station\n";

TEST_F(HydrologyWiring, SetUpAllocatesSnowAndReadsTheObjects) {
  sys().NEZG = 2;
  hyo(kRecord);
  SYS_READHYO(1, error_, warning_);
  EXPECT_FALSE(error_);
  EXPECT_EQ(snow_state().SNOWCONT.capacity(), 2);
  EXPECT_EQ(ETP_COUNT(), 1);
  // The release of the system frees the snow objects again.
  SYS_DEALLOCATE(1);
  EXPECT_FALSE(snow_state().SNOWCONT.allocated());
  // A faulty record fails the step.
  reset();
  sys().NEZG = 1;
  hyo(std::string(kRecord).replace(16, 2, "95"));
  SYS_READHYO(1, error_, warning_);
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{8101});
  // Without catchments neither is set up.
  reset();
  error_ = false;
  hyo(kRecord);
  SYS_READHYO(1, error_, warning_);
  EXPECT_FALSE(error_);
  EXPECT_FALSE(snow_state().SNOWCONT.allocated());
  EXPECT_EQ(ETP_COUNT(), 0);
}

TEST_F(HydrologyWiring, RunStartAndStepResults) {
  register_modules();
  const SimHooks& hooks = sim_hooks();
  ASSERT_TRUE(hooks.HYO_START);
  ASSERT_TRUE(hooks.ETP_STEP);
  ASSERT_TRUE(SNOW_ALLOCATE(1));
  ASSERT_TRUE(SNOW_CREATE(1));
  EXPECT_TRUE(hooks.HYO_START());
  // A density of 0 in the calibration file is logged and keeps its
  // default; the start goes on.
  dir_.write("Sys.KAL", "[SNOW]\nDENSITY_NEW=0\n");
  EXPECT_TRUE(hooks.HYO_START());
  // The step results advance the snow cover.
  SNOW_GET(1)->WASSERGEHALT = {7.0f, 0.0f};
  ASSERT_TRUE(SYS_STEPRESULTS(1, false));
  EXPECT_FLOAT_EQ(SNOW_GET(1)->WASSERGEHALT[1], 7.0f);
  EXPECT_EQ(module_object_ops(ModuleObject::SNOW).COUNT(), 1);
  EXPECT_EQ(module_object_ops(ModuleObject::SNOW).UPDATE("SNOW", "SNOWSCALING", 1, 2.0), 1);
  EXPECT_FLOAT_EQ(SNOW_GET(1)->WASSERGEHALT[0], 14.0f);
}

}  // namespace
