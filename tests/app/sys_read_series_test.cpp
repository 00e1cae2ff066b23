// The set-up step that reads and loads the system's time series.
#include <string>

#include "app/sys_read_series.h"
#include "app_fixture.h"
#include "core/file_units.h"
#include "model/system_series.h"

namespace qx {
namespace {

class SysReadSeries : public test::SetupTest {
 protected:
  // Reads a simulation environment with the given period and step, then the
  // step "Timeseries" on a definitions file without series.
  void run_step(const std::string& simulation, int32_t forecast_id = 0) {
    ASSERT_EQ(read_all("[SETTINGS]\r\nVERSION=1.3\r\n[NAME]\r\nCaption=T\r\n[SIMULATION]\r\nSimMode=SIMZRE\r\n" +
                       simulation),
              1);
    dir_.write("Sys.EXT", "[SETTINGS]\r\nVERSION=1.5\r\n");
    ASSERT_EQ(FILE_OPEN_TEXT(28, path_ + "Sys.EXT", 1), 1);
    sys().HAS_EXT = true;
    settings().forecast_id = forecast_id;
    error_ = warning_ = false;
    SYS_READZRE(1, error_, warning_);
  }
};

TEST_F(SysReadSeries, StepCountsIncludeBothEnds) {
  EXPECT_EQ(sys_series_steps("20010101 00:00:00", "20010102 00:00:00", 15, false), 97);
  EXPECT_EQ(sys_series_steps("20010101 00:00:00", "20010102 00:00:00", 60, false), 25);
  EXPECT_EQ(sys_series_steps("20010101 00:00:00", "20011201 00:00:00", 0, true), 12);
}

TEST_F(SysReadSeries, TableHasARowPerStepOfTheLongerPeriodPlusOne) {
  run_step("SimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\nTimeStep_min=15\r\n");
  EXPECT_FALSE(error_);
  EXPECT_TRUE(system_series_state().table_exists);
  EXPECT_EQ(system_series_state().NROWS, 98);
  EXPECT_EQ(sys().SIMMINUTES, 1440);
}

TEST_F(SysReadSeries, ForecastRunReadsNoSeries) {
  run_step("SimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n", 1);
  EXPECT_FALSE(error_);
  EXPECT_FALSE(sys().HAS_EXT);
  EXPECT_FALSE(system_series_state().table_exists);
}

}  // namespace
}  // namespace qx
