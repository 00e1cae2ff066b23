// The forecast definition of <System>.pro hands the catchments' reader the
// storm of the run: depth, duration, default type and forecast window.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "app/app_fixture.h"
#include "app/forecast_definition.h"
#include "app/run_state.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_forecast.h"
#include "elements/catchment/catchment_kind.h"
#include "network/module_objects.h"

namespace {

using namespace qx;

// Two catchments in a system with an hourly step, with the catchment kind registered so that
// reading the .pro file reaches their reader.
class CatchmentForecastRead : public test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    sim_job_state().base_name = path_ + "Sys";
    // Must match the number 4 that starts the rows of the texts below.
    settings().forecast_id = 4;
    // The same step in seconds and in minutes; the two have to agree.
    sys().DTSEC = 3600;
    sys().DTMIN = 60;
    ASSERT_TRUE(EZG_ALLOCATE(2, path_ + "Sys.KAL"));
    // The order fixes the slots the tests look at: A001 is 1 and A002 is 2.
    for (const char* key : {"A001", "A002"}) {
      EzgDeriveInput in;
      in.LOSSOPTION = 1;
      in.Aezg = 50.0f;
      ASSERT_TRUE(EZG_DERIVE(EZG_FIND(), key, EZG_KSYS, in));
    }
    sys().NEZG = 2;
    register_catchment_kind(element_kind_table(), module_update_ops());
  }
  void TearDown() override {
    // The base name is job state outside the fixture and is cleared for the tests that follow.
    sim_job_state().base_name = "";
    SetupTest::TearDown();
  }
  // Returns the error flag, so false means that the file was read without error.
  bool read(const std::string& text) { return read_pro(text); }
};

// Forecast 4: steps 5 to 40 of 30 minutes from 1 June 2001 06:00, N 25 mm,
// D 90 min, default type 3.
const std::string kKpro =
    "[KPRO]\r\nN=1\r\n      4             5   40   30 01.06.2001 06:00     25.0   90   3      0    0.0    0.0\r\n";
// Forecast 4 has a type 7 table of two rows.
const std::string kTables =
    "[NWERTE]\r\nN=2\r\n      4   7     50.0  30.00\r\n      4   7    100.0 100.00\r\n*\r\n";

// The rows name A002 before A001, so the values can only arrive correctly if they are assigned by
// key and not by position.
TEST_F(CatchmentForecastRead, TheStormOfTheRunReachesTheCatchments) {
  EXPECT_FALSE(read(kKpro + kTables +
                    "[EZG]\r\nN=2\r\n      4 A002      0   1.00      2   4.00   0.10\r\n"
                    "      4 A001      7   0.50      6  -2.00   0.20\r\n"));
  const EZG_RECORD& b = *EZG_GET(2);
  EXPECT_TRUE(b.ISPROG);
  // The row of A002 gives type 0, which is replaced by the run's default type 3.
  EXPECT_EQ(b.PROGTYP, 3);
  EXPECT_FLOAT_EQ(b.PROGN, 25.0f);
  EXPECT_EQ(b.PROGDAUER, 90);
  EXPECT_EQ(b.PROGOFFSET, 5);
  EXPECT_EQ(b.PROGEND, 40);
  EXPECT_EQ(b.PROGSTART, 2);
  EXPECT_FLOAT_EQ(b.PROGTEMP, 4.0f);
  const EZG_RECORD& a = *EZG_GET(1);
  // A type of its own in the row wins over the default. Type 7 takes its two table rows: 50 with
  // 30, and 100 with 100.
  EXPECT_EQ(a.PROGTYP, 7);
  EXPECT_EQ(a.PROGNVAL, 2);
  EXPECT_FLOAT_EQ(a.PROGFAK, 0.5f);
  EXPECT_FLOAT_EQ(a.PROGETP, 0.2f);
  ASSERT_EQ(ezg_prog_nied_row(1).size(), 2u);
  EXPECT_FLOAT_EQ(ezg_prog_nied_row(1)[0], 30.0f);
  EXPECT_FLOAT_EQ(ezg_prog_dt_row(1)[1], 100.0f);
  EXPECT_EQ(forecast_definition_state().status, EZG_PROG_OK);
}

// The text has no [EZG] section although forecast 4 is selected and catchments exist; the flag and
// the status must both report it.
TEST_F(CatchmentForecastRead, AFailingCatchmentSectionStopsTheSetUp) {
  EXPECT_TRUE(read(kKpro + kTables));
  EXPECT_EQ(forecast_definition_state().status, EZG_PROG_BAD_SECTION);
}

}  // namespace
