// The forecast definition of <System>.pro and the readers it calls.
#include "app/forecast_definition.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/run_state.h"
#include "core/log_file.h"
#include "elements/hydrology/design_storm_tables.h"
#include "timeseries/date_value.h"

namespace {

using namespace qx;

// The defaults make a record that passes the reader's checks, so a test changes just the field it
// is about. They give a window of steps 1 to 96 at 15 minutes, which is 1440 minutes or one day
// from 1 June 2001 06:00.
struct Def {
  int id = 1, dtA = 1, dtE = 96, dt = 15, day = 1, month = 6, year = 2001, hour = 6, minute = 0;
  float N = 42.5f;
  int D = 60, NID = 2, wave = 7;
  float P1 = 80.0f, P2 = 120.0f;
};

// A [KPRO] record line in its fixed columns.
std::string kpro(const Def& d) {
  // The reader goes by column, so the widths and gaps below are part of the format. A value wider
  // than its field, such as a five-digit wave, would shift the fields after it. The floats keep
  // one decimal, so test values need to be exact to a tenth (42.5, not 42.55). A line of the
  // default values takes 87 characters of the buffer.
  char b[160];
  std::snprintf(b, sizeof b, "   %4d          %4d %4d %4d %02d.%02d.%4d %02d:%02d   %6.1f %4d %3d   %4d %6.1f %6.1f",
                d.id, d.dtA, d.dtE, d.dt, d.day, d.month, d.year, d.hour, d.minute, d.N, d.D, d.NID, d.wave, d.P1,
                d.P2);
  return b;
}

class ForecastDefinitionTest : public test::SetupTest {
 protected:
  // Tests also call this in the middle of their body to start the next case from a fresh state.
  // The period set here lies in January, away from the record's June, so that a definition that
  // was taken over can be told from one that was not.
  void SetUp() override {
    SetupTest::SetUp();
    sim_job_state().base_name = path_ + "Sys";
    settings().forecast_id = 1;
    sys().SIMBEGINN = "20010101 00:00:00";
    sys().SIMENDE = "20010102 00:00:00";
    sys().DTSEC = 3600;
    sys().DTMIN = 60;
  }
  // The base name is global state and would otherwise still point at this test's directory in the
  // tests that follow.
  void TearDown() override {
    sim_job_state().base_name = "";
    SetupTest::TearDown();
  }
  bool read(const std::string& text) { return read_pro(text); }
  // The unit is flushed first, since messages still in its buffer would be missing from the file
  // read back here.
  std::string err_text() {
    unit_flush(7);
    return test::TempDir::read(path_ + "Sys.err");
  }
  // The values repeat those of SetUp and have to change together with them.
  void expect_unchanged() {
    EXPECT_EQ(sys().SIMBEGINN.str(), "20010101 00:00:00");
    EXPECT_EQ(sys().SIMENDE.str(), "20010102 00:00:00");
    EXPECT_EQ(sys().DTSEC, 3600);
    EXPECT_EQ(sys().DTMIN, 60);
  }
};

// Each section announces its record count in the N line and closes with a "*" line. The [NWERTE]
// section without that closing line is one of the failing inputs further down.
const std::string kForecastTables =
    "[HWPARAMETER]\r\nN=1\r\n     1      7     1.5      2    3.0    4.0    5.0    6.0   1    1.0\r\n*\r\n"
    "[NWERTE]\r\nN=2\r\n     1   6       5    1.0\r\n     1   6      10    2.0\r\n*\r\n";

TEST_F(ForecastDefinitionTest, DefinitionSetsThePeriodAndStep) {
  EXPECT_FALSE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n" + kForecastTables));
  EXPECT_EQ(sys().SIMBEGINN.str(), "20010601 06:00:00");
  EXPECT_EQ(sys().SIMENDE.str(), "20010602 06:00:00");  // 96 steps of 15 minutes
  EXPECT_EQ(sys().DTSEC, 900);
  EXPECT_EQ(sys().DTMIN, 15);
  EXPECT_EQ(sys().R8SIMBEGINN, DATE_JOIN(2001, 6, 1, 6, 0));
  EXPECT_EQ(sys().R8SIMENDE, DATE_JOIN(2001, 6, 2, 6, 0));
  // One more than the 96 steps of the window: 1440 minutes / 15 + 1 = 97.
  EXPECT_EQ(settings().n_steps, 97);
  const ForecastDefinition& d = forecast_definition_state().def;
  EXPECT_FLOAT_EQ(d.N, 42.5f);
  EXPECT_EQ(d.D, 60);
  EXPECT_EQ(d.NID, 2);
  EXPECT_EQ(d.wave, 7);
  EXPECT_FLOAT_EQ(d.P1, 80.0f);
  EXPECT_FLOAT_EQ(d.P2, 120.0f);
  EXPECT_EQ(design_storm_tables_state().WELLENCONT.count(), 1);
  EXPECT_EQ(design_storm_tables_state().PROGWERTECONT.count(), 2);
  EXPECT_FALSE(unit_is_connected(UNIT_FORECAST_FILE));
  EXPECT_TRUE(errors().empty());
}

// Four records compete, told apart by their N: 99 stands above the N line, 1 has another number,
// 10.5 and 20 both have number 1. Reading 10.5 shows that the search skips the first two, passes
// over the comment and blank lines, and stops at the first match.
TEST_F(ForecastDefinitionTest, FirstRecordOfTheNumberAfterTheNLine) {
  Def other;
  other.id = 2;
  other.N = 1.0f;
  Def first;
  first.N = 10.5f;
  Def second;
  second.N = 20.0f;
  Def before;  // a record of the number above the N line does not count
  before.N = 99.0f;
  EXPECT_FALSE(read("[KPRO]\r\n" + kpro(before) + "\r\nN=3\r\n* ID dtA dtE\r\n\r\n" + kpro(other) + "\r\n" +
                    kpro(first) + "\r\n" + kpro(second) + "\r\n"));
  EXPECT_FLOAT_EQ(forecast_definition_state().def.N, 10.5f);
}

TEST_F(ForecastDefinitionTest, NothingWithoutForecastNumberOrFile) {
  settings().forecast_id = 0;
  EXPECT_FALSE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n"));
  expect_unchanged();
  settings().forecast_id = 1;
  bool error = false;
  // The read above left a definition file in the directory. It is removed and the step called
  // directly, because read() takes the text of a file.
  std::remove((path_ + "Sys.pro").c_str());
  SYS_READPRO(1, error, 0);
  EXPECT_FALSE(error);
  expect_unchanged();
  EXPECT_TRUE(errors().empty());
}

// The file holds number 2 only, while SetUp asks for number 1.
TEST_F(ForecastDefinitionTest, NumberNotInTheFile) {
  Def other;
  other.id = 2;
  EXPECT_TRUE(read("[KPRO]\r\nN=1\r\n" + kpro(other) + "\r\n"));
  EXPECT_EQ(errors(), std::vector<int>{7002});
  EXPECT_EQ(forecast_definition_state().status, -145);
  expect_unchanged();
}

// The first record breaks two checks at once, and both have to appear: checking goes on after the
// first failure. The period stays as it was even though the record's date is good.
TEST_F(ForecastDefinitionTest, EveryFailingCheckIsReported) {
  Def two;
  two.dtE = 7201;
  two.N = -1.0f;
  EXPECT_TRUE(read("[KPRO]\r\nN=1\r\n" + kpro(two) + "\r\n"));
  EXPECT_EQ(errors(), (std::vector<int>{7003, 7003}));
  const std::string err = err_text();
  EXPECT_NE(err.find("TimeStep_Start: dtE"), std::string::npos) << err;
  EXPECT_NE(err.find("Precipitation: N"), std::string::npos) << err;
  EXPECT_EQ(forecast_definition_state().status, -145);
  expect_unchanged();

  // Each case spoils one field of a good record and names the text its message must contain.
  const struct {
    const char* text;
    void (*change)(Def&);
  } cases[] = {
      {"Timestep: dt", [](Def& d) { d.dt = 0; }},
      {"TimeStep_Start: dtA", [](Def& d) { d.dtA = 0; }},
      {"TimeStep_Start: dtE", [](Def& d) { d.dtA = 10, d.dtE = 9; }},  // a window of no steps
      {"Date: SimStart", [](Def& d) { d.day = 31; }},                  // 31 June
      {"Duration: D", [](Def& d) { d.D = 4; }},
      {"Precipitation-Distribution: NID", [](Def& d) { d.NID = 10; }},
      {"Precipitation-Distribution: NID", [](Def& d) { d.NID = -1; }},
  };
  for (const auto& c : cases) {
    // Exactly one error is expected per case, so the errors of the case before must be gone.
    SetUp();
    Def d;
    c.change(d);
    EXPECT_TRUE(read("[KPRO]\r\nN=1\r\n" + kpro(d) + "\r\n")) << c.text;
    EXPECT_EQ(errors(), std::vector<int>{7003}) << c.text;
    EXPECT_NE(err_text().find(c.text), std::string::npos) << c.text;
    expect_unchanged();
  }
}

TEST_F(ForecastDefinitionTest, ParameterUpdatesReplaceTheRecordsValues) {
  // An update of -1 stands for no update and leaves the record's 2, while 0 is a real value and
  // replaces it.
  const struct {
    int32_t nid_update;
    int32_t nid;
  } cases[] = {{3, 3}, {-1, 2}, {0, 0}};
  for (const auto& c : cases) {
    SetUp();
    forecast_updates().KPROG_NID = c.nid_update;
    EXPECT_FALSE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n"));
    EXPECT_EQ(forecast_definition_state().def.NID, c.nid) << c.nid_update;
  }
  SetUp();
  ForecastUpdates& up = forecast_updates();
  up.KPROG_N = 7.5f;
  up.KPROG_D = 120;
  up.TIMESTEP_MIN = 30;
  // The end follows from the updated start and step together with the record's own window: 96 * 30
  // minutes = 48 hours after 1 July 12:30.
  up.SIMSTART = "20010701 12:30:00";
  EXPECT_FALSE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n"));
  EXPECT_FLOAT_EQ(forecast_definition_state().def.N, 7.5f);
  EXPECT_EQ(forecast_definition_state().def.D, 120);
  EXPECT_EQ(sys().SIMBEGINN.str(), "20010701 12:30:00");
  EXPECT_EQ(sys().SIMENDE.str(), "20010703 12:30:00");  // 96 steps of 30 minutes
  EXPECT_EQ(sys().DTSEC, 1800);
}

// A section reader that fails stops the set-up.
TEST_F(ForecastDefinitionTest, FailingSectionReaderSetsTheErrorFlag) {
  // The heading announces one record and the file ends before it.
  EXPECT_TRUE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n[HWPARAMETER]\r\nN=1\r\n"));
  EXPECT_EQ(errors(), std::vector<int>{150});
  EXPECT_EQ(forecast_definition_state().status, -106);
  SetUp();
  EXPECT_TRUE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n[NWERTE]\r\nN=1\r\n     1   6       5    1.0\r\n"));
  EXPECT_EQ(errors(), std::vector<int>{150});
}

TEST_F(ForecastDefinitionTest, InflowAndCatchmentForecastsReadInOrder) {
  struct Call {
    char kind;
    ForecastReadArgs args;
  };
  // Static, because the readers below are plain function pointers without captures and can reach
  // only static variables.
  static std::vector<Call> calls;
  static int32_t ein_rc = 1, ezg_rc = 1;
  calls.clear();
  // Inflow sections fail below 0, catchment sections below 1.
  static constexpr ForecastOps inflow_section{.READ =
                                                  [](const ForecastReadArgs& a) {
                                                    calls.push_back({'E', a});
                                                    return ein_rc;
                                                  },
                                              .lowest_good = 0};
  static constexpr ForecastOps catchment_section{.READ =
                                                     [](const ForecastReadArgs& a) {
                                                       calls.push_back({'A', a});
                                                       return ezg_rc;
                                                     },
                                                 .lowest_good = 1};
  element_kind_table().ein.forecast = &inflow_section;
  element_kind_table().of(KSYS_EZG).forecast = &catchment_section;
  // With a return of 0 the inflow section still passes (0 is not below 0) and the catchments
  // follow, but the same 0 from the catchment section is an error (0 is below 1). An inflow return
  // of -1 stops before the catchments are read, hence "E" alone. A kind with no elements is not
  // called.
  const struct {
    int32_t nein, nezg, ein_rc, ezg_rc;
    const char* order;
    bool error;
  } cases[] = {
      {1, 1, 1, 1, "EA", false}, {1, 1, 0, 1, "EA", false}, {1, 1, -1, 1, "E", true},
      {1, 1, 1, 0, "EA", true},  {0, 1, 1, 1, "A", false},  {0, 0, 1, 1, "", false},
  };
  for (const auto& c : cases) {
    calls.clear();
    sys().NEIN = c.nein;
    sys().NEZG = c.nezg;
    ein_rc = c.ein_rc;
    ezg_rc = c.ezg_rc;
    EXPECT_EQ(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n"), c.error) << c.order;
    std::string order;
    for (const Call& k : calls) order += k.kind;
    EXPECT_EQ(order, c.order);
    // Both readers get the same values, taken from the record of the chosen forecast.
    for (const Call& k : calls) {
      EXPECT_EQ(k.args.unit, UNIT_FORECAST_FILE);
      EXPECT_EQ(k.args.forecast_id, 1);
      EXPECT_EQ(k.args.wave, 7);
      EXPECT_EQ(k.args.dtA, 1);
      EXPECT_EQ(k.args.dtE, 96);
      EXPECT_FLOAT_EQ(k.args.P2, 120.0f);
      EXPECT_FLOAT_EQ(k.args.N, 42.5f);
      EXPECT_EQ(k.args.D, 60);
      EXPECT_EQ(k.args.NID, 2);
    }
  }
  // Inflow elements of a kind without a forecast reader cannot be read.
  element_kind_table().ein.forecast = nullptr;
  // The last case left the count at 0, with which the missing reader would not be noticed.
  sys().NEIN = 1;
  EXPECT_TRUE(read("[KPRO]\r\nN=1\r\n" + kpro(Def{}) + "\r\n"));
}

TEST_F(ForecastDefinitionTest, RecordLayout) {
  ForecastDefinition d;
  ASSERT_TRUE(forecast_read_record(kpro(Def{}), d));
  EXPECT_EQ(d.ID, 1);
  EXPECT_EQ(d.dtE, 96);
  EXPECT_EQ(d.year, 2001);
  EXPECT_EQ(d.hour, 6);
  EXPECT_FALSE(forecast_read_record("[HWPARAMETER]", d));
  // The same definition is used again, so the ID of 0 also shows that the 1 from the first record
  // is overwritten.
  EXPECT_TRUE(forecast_read_record("", d));  // blank fields read as 0
  EXPECT_EQ(d.ID, 0);
}

}  // namespace
