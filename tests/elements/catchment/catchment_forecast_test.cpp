// Forecast precipitation of the catchments: the reader of section [EZG] of
// the design-storm file, the tabulated storm values per catchment and the
// number of steps a storm covers.
#include "elements/catchment/catchment_forecast.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "elements/catchment/catchment_fixture.h"
#include "core/unit_table.h"
#include "elements/catchment/catchment_start.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrology/design_storm_tables.h"
#include "model/design_storm.h"
#include "network/element_container.h"

namespace qx::test {
namespace {

constexpr int32_t kUnit = 42;

// A record line of [EZG] in its fixed columns.
std::string ezg(int id, const std::string& key, int type, float factor, int start, float temp, float etp) {
  char b[128];
  std::snprintf(b, sizeof b, "   %4d %-4s   %4d %6.2f %6d %6.2f %6.2f", id, key.c_str(), type, factor, start, temp,
                etp);
  return b;
}
// A record line of [NWERTE].
std::string nw(int kprog, int nid, float dt, float value) {
  char b[64];
  std::snprintf(b, sizeof b, "   %4d %3d   %6.1f %6.2f", kprog, nid, dt, value);
  return b;
}
std::string join(const std::vector<std::string>& lines) {
  std::string t;
  for (const std::string& l : lines) t += l + "\r\n";
  return t;
}

class CatchmentForecast : public CatchmentTest {
 protected:
  // Catchments of the keys, made by hand in slot order.
  void catchments(const std::vector<std::string>& keys) {
    ASSERT_TRUE(EZG_ALLOCATE(static_cast<int32_t>(keys.size()), kal_path()));
    for (const std::string& k : keys) {
      EzgDeriveInput in;
      in.LOSSOPTION = 1;
      in.Aezg = 100.0f;
      ASSERT_TRUE(EZG_DERIVE(EZG_FIND(), k, EZG_KSYS, in));
    }
  }
  // Writes the design-storm file, opens it on its unit and reads the
  // forecast values of its [NWERTE] section first.
  void storm_file(const std::string& text) {
    ASSERT_TRUE(storm_file_on(kUnit, text, name_));
  }
  // The reader with forecast 1, N 40 mm, D 60 min, default type 2 and the
  // window of steps 3 to 50.
  int32_t read(int32_t nid = 2, int32_t dtA = 3, int32_t dtE = 50) {
    return EZG_READPROG(forecast_read_args(kUnit, name_, 40.0f, 60, nid, dtA, dtE));
  }
  std::vector<std::string> warnings_logged() {
    std::vector<std::string> out;
    for (const std::string& e : log_entries())
      if (e.rfind("WARNING", 0) == 0) out.push_back(e);
    return out;
  }
  std::string name_;
};

TEST_F(CatchmentForecast, LinesFillTheRecordsOfTheirCatchments) {
  catchments({"A001", "A002", "A003"});
  storm_file(join({"[EZG]", "N=3", "* comment", "# comment", ezg(2, "A001", 5, 9.0f, 1, 1.0f, 1.0f),
                   ezg(1, "A001", 0, 0.5f, 12, 8.5f, 0.25f), ezg(1, "A002", 4, 2.0f, 7, -1.0f, 0.0f),
                   ezg(1, "A002", 3, 1.5f, 9, 3.0f, 0.75f), ezg(1, "A003", 1, 1.0f, 1, 1.0f, 1.0f)}));
  // Two lines of A002 make the count of three: reading stops before A003.
  EXPECT_EQ(read(), EZG_PROG_OK);
  const EZG_RECORD& a = *EZG_GET(1);
  EXPECT_TRUE(a.ISPROG);
  EXPECT_EQ(a.PROGTYP, 2);  // type 0: the storm's default
  EXPECT_FLOAT_EQ(a.PROGFAK, 0.5f);
  EXPECT_EQ(a.PROGSTART, 12);
  EXPECT_FLOAT_EQ(a.PROGTEMP, 8.5f);
  EXPECT_FLOAT_EQ(a.PROGETP, 0.25f);
  EXPECT_FLOAT_EQ(a.PROGN, 40.0f);
  EXPECT_EQ(a.PROGDAUER, 60);
  EXPECT_EQ(a.PROGOFFSET, 3);
  EXPECT_EQ(a.PROGEND, 50);
  EXPECT_EQ(a.PROGNVAL, 0);
  const EZG_RECORD& b = *EZG_GET(2);  // the later line wins
  EXPECT_EQ(b.PROGTYP, 3);
  EXPECT_FLOAT_EQ(b.PROGFAK, 1.5f);
  EXPECT_EQ(b.PROGSTART, 9);
  EXPECT_FLOAT_EQ(b.PROGTEMP, 3.0f);
  const EZG_RECORD& c = *EZG_GET(3);  // no line read: no storm reaches it
  EXPECT_TRUE(c.ISPROG);
  EXPECT_EQ(c.PROGSTART, EZG_PROG_NOSTART);
  EXPECT_EQ(c.PROGTEMP, 0.0f);
  EXPECT_EQ(c.PROGETP, 0.0f);
  const std::vector<std::string> w = warnings_logged();
  ASSERT_EQ(w.size(), 1u);
  EXPECT_NE(w[0].find("catchment A003 has no line"), std::string::npos) << w[0];
  // The file is rewound for the next reader.
  std::string_view first;
  ASSERT_TRUE(unit_read_line_view(kUnit, first));
  EXPECT_EQ(first, "[EZG]");
}

TEST_F(CatchmentForecast, StatusOfTheSection) {
  const std::string a1 = ezg(1, "A001", 1, 1.0f, 1, 5.0f, 0.1f);
  const std::string a2 = ezg(1, "A002", 1, 1.0f, 1, 5.0f, 0.1f);
  const struct {
    const char* what;
    std::vector<std::string> lines;
    int32_t status;
  } cases[] = {
      {"both lines", {"[EZG]", "N=2", a1, a2}, EZG_PROG_OK},
      {"the next section ends the list", {"[EZG]", "N=2", a1, "[HWPARAMETER]", a2}, EZG_PROG_OK},
      {"end of file", {"[EZG]", "N=2", a1}, EZG_PROG_END_OF_FILE},
      {"no section", {"[KPRO]", "N=2", a1, a2}, EZG_PROG_BAD_SECTION},
      {"no key N", {"[EZG]", "M=2", a1, a2}, EZG_PROG_BAD_SECTION},
      {"empty N", {"[EZG]", "N=", a1, a2}, EZG_PROG_BAD_SECTION},
      {"values do not read", {"[EZG]", "N=2", a1, "      1 A002   xx"}, EZG_PROG_BAD_SECTION},
      {"another forecast's bad line is skipped", {"[EZG]", "N=2", "      2 A002   xx", a1, a2}, EZG_PROG_OK},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    catchments({"A001", "A002"});
    storm_file(join(c.lines));
    EXPECT_EQ(read(), c.status);
    EXPECT_EQ(unit_line_pos(kUnit), 0u);
    TearDown();
  }
}

TEST_F(CatchmentForecast, TabulatedValuesGoIntoTheCatchmentsColumn) {
  // Type 7 tables of forecast 1: four rows; forecast 2 has its own.
  const std::vector<std::string> values = {"[NWERTE]", "N=1",
                                           nw(1, 7, 25, 10), nw(1, 7, 50, 40),
                                           nw(2, 7, 30, 99), nw(1, 7, 75, 80),
                                           nw(1, 7, 100, 100), nw(1, 6, 5, 1)};
  const struct {
    const char* what;
    int type, nid;
    int32_t status, nval, progtyp;
  } cases[] = {
      {"own type 7", 7, 2, EZG_PROG_OK, 4, 7},
      {"type 0 takes the default 7", 0, 7, EZG_PROG_OK, 4, 7},
      // Type 6 of forecast 1 has one row: taken as it is.
      {"own type 6", 6, 7, EZG_PROG_OK, 1, 6},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    catchments({"A001", "A002"});
    std::vector<std::string> lines = values;
    for (const std::string& l : {std::string("[EZG]"), std::string("N=1"), ezg(1, "A002", c.type, 1.0f, 1, 0, 0),
                                 ezg(1, "A001", 1, 1.0f, 1, 0, 0)})
      lines.push_back(l);
    storm_file(join(lines));
    ASSERT_EQ(read(c.nid), c.status);
    const EZG_RECORD& e = *EZG_GET(2);
    EXPECT_EQ(e.PROGTYP, c.progtyp);
    EXPECT_EQ(e.PROGNVAL, c.nval);
    EXPECT_EQ(ezg_prog_nied_row(1).size(), 0u);  // A001 has type 1: no table
    const std::span<const float> depth = ezg_prog_nied_row(2), dt = ezg_prog_dt_row(2);
    ASSERT_EQ(depth.size(), static_cast<size_t>(c.nval));
    ASSERT_EQ(dt.size(), static_cast<size_t>(c.nval));
    if (c.nval == 4) {
      EXPECT_EQ(std::vector<float>(depth.begin(), depth.end()), (std::vector<float>{10, 40, 80, 100}));
      EXPECT_EQ(std::vector<float>(dt.begin(), dt.end()), (std::vector<float>{25, 50, 75, 100}));
    }
    // 48 window steps + 1 rows per catchment.
    EXPECT_EQ(catchment_state().prog_rows, 49);
    EXPECT_EQ(catchment_state().EZG_PROG_NIED_SNGLALLOC.size(), 98u);
    TearDown();
  }
}

TEST_F(CatchmentForecast, TablesWithoutValuesOrTooLong) {
  const struct {
    const char* what;
    int type, nid, rows, dtE;
    int32_t status;
  } cases[] = {
      // Type 7 has no values and the default 6 none either.
      {"no table", 7, 6, 0, 50, EZG_PROG_BAD_TABLE},
      {"no table, default not tabulated", 7, 2, 0, 50, EZG_PROG_BAD_TABLE},
      {"7200 values in a window of 7200", 7, 2, 7200, 7200, EZG_PROG_OK},
      {"7201 values", 7, 2, 7201, 7200, EZG_PROG_BAD_TABLE},
      // Longer than the window of 10 steps asked for.
      {"11 values in a window of 10", 7, 2, 11, 10, EZG_PROG_BAD_TABLE},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    catchments({"A001"});
    std::vector<std::string> lines = {"[NWERTE]", "N=1"};
    for (int k = 1; k <= c.rows; ++k) lines.push_back(nw(1, 7, 100.0f * k / c.rows, 100.0f * k / c.rows));
    for (const char* l : {"[EZG]", "N=1"}) lines.push_back(l);
    lines.push_back(ezg(1, "A001", c.type, 1.0f, 1, 0, 0));
    storm_file(join(lines));
    EXPECT_EQ(read(c.nid, 1, c.dtE), c.status);
    if (c.status == EZG_PROG_OK) {
      EXPECT_EQ(EZG_GET(1)->PROGNVAL, c.rows);
      EXPECT_EQ(ezg_prog_nied_row(1).back(), 100.0f);
      // The distribution's scratch holds the longest table.
      EXPECT_GE(design_storm_state().tab_dti.size(), static_cast<size_t>(c.rows) + 2);
    } else {
      EXPECT_EQ(EZG_GET(1)->PROGNVAL, 0);
    }
    TearDown();
  }
}

TEST_F(CatchmentForecast, TablesThatCannotBeHadStoreNothing) {
  catchments({"A001"});
  storm_file(join({"[NWERTE]", "N=1", nw(1, 7, 50, 50), nw(1, 7, 100, 100), "[EZG]", "N=1",
                   ezg(1, "A001", 7, 1.0f, 1, 0, 0)}));
  // 7201 rows for 400000 catchments are beyond what the tables can index.
  catchment_state().NEZG = 400000;
  EXPECT_EQ(read(2, 1, 7200), EZG_PROG_NO_MEMORY);
  catchment_state().NEZG = 1;
  EXPECT_EQ(errors(), std::vector<int>{50});
  EXPECT_NE(error_text().find("PEZG"), std::string::npos);
  EXPECT_EQ(EZG_GET(1)->PROGNVAL, 0);
  EXPECT_TRUE(ezg_prog_nied_row(1).empty());
  EXPECT_TRUE(catchment_state().EZG_PROG_NIED_SNGLALLOC.empty());
  EXPECT_EQ(catchment_state().forecast_allocated, (std::array<bool, 4>{}));
}

TEST_F(CatchmentForecast, AnUnusableTableWarnsOncePerCatchment) {
  catchments({"A001", "A002"});
  // Time percentages that fall: the type 7 table gives no precipitation.
  storm_file(join({"[NWERTE]", "N=1", nw(1, 7, 60, 50), nw(1, 7, 40, 100), "[EZG]", "N=1",
                   ezg(1, "A001", 7, 1.0f, 1, 0, 0), ezg(1, "A001", 7, 2.0f, 1, 0, 0)}));
  EXPECT_EQ(read(), EZG_PROG_OK);
  const std::vector<std::string> w = warnings_logged();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_NE(w[1].find("catchment A002 has no line"), std::string::npos) << w[1];
  EXPECT_NE(w[0].find("catchment A001: " + std::string(rain_table_fault_text(RAIN_TABLE_TIMES_NOT_RISING))),
            std::string::npos)
      << w[0];
  EXPECT_FLOAT_EQ(EZG_GET(1)->PROGFAK, 2.0f);
}

TEST_F(CatchmentForecast, ACatchmentWithoutALineStaysDryThroughTheRun) {
  catchments({"A001", "A002"});
  // 30 mm uniformly over 60 minutes from step 1 of the window 1..10.
  storm_file(join({"[EZG]", "N=2", ezg(1, "A001", 0, 1.0f, 1, 12.0f, 0.0f), "[HWPARAMETER]"}));
  ASSERT_EQ(EZG_READPROG(forecast_read_args(kUnit, name_, 30.0f, 60, 0, 1, 10)), EZG_PROG_OK);
  RunContext& rc = run_context_fill();
  rc.dtsec = 3600;
  rc.dtmin = 60;
  catchment_options().start_loss = 1.0f;
  rc.month = 6;
  rc.day = rc.weekday = 1;
  rc.hydro_day = 213;
  rc.start_hydro_day = 213;
  for (int32_t i : {1, 2}) {
    EZG_GET(i)->IQAB.fill(1);
    ASSERT_TRUE(EZG_START(i, ElementStartArgs{}));
  }
  ELEMENT_RECORD element;
  std::array<float, 7> components{};
  const std::array<float, 3> rain = {30.0f, 0.0f, 0.0f};  // A001: the storm in step 1
  for (int32_t k = 1; k <= 3; ++k) {
    rc.step_no = k;
    rc.pass = 1;
    for (int32_t i : {1, 2}) {
      ElementStepArgs args;
      args.element = &element;
      args.component_inflows = components;
      ASSERT_TRUE(EZG_STEP(i, args));
    }
    const EZG_RECORD& with = *EZG_GET(1);
    const EZG_RECORD& without = *EZG_GET(2);
    EXPECT_NEAR(with.HN[0], rain[static_cast<size_t>(k - 1)], 1e-4) << k;
    EXPECT_FLOAT_EQ(with.TEM, 12.0f);
    EXPECT_EQ(without.HN[0], 0.0f) << k;
    EXPECT_EQ(without.TEM, 0.0f);
    EXPECT_EQ(without.ETpot[0], 0.0f);
  }
}

TEST(CatchmentForecastSteps, DurationOverStepsRoundedUp) {
  const struct {
    int32_t duration, seconds, steps;
  } cases[] = {
      {60, 1800, 2},     // 60 / 30 = 2
      {70, 1800, 3},     // 70 / 30 = 2.33: the tail counts
      {10, 3600, 1},     // shorter than one step
      {0, 3600, 1},      // at least one step
      {1, 20, 3},        // 60 s / 20 s
      {4320, 300, 864},  // 4320 / 5
  };
  for (const auto& c : cases) EXPECT_EQ(ezg_prog_steps(c.duration, c.seconds), c.steps) << c.duration;
}

}  // namespace
}  // namespace qx::test
