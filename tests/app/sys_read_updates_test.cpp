// The set-up step "Update": the simulation settings of a variation.
#include "support/test_paths.h"
#include "app/sys_read_updates.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/app_fixture.h"
#include "app/forecast_definition.h"
#include "core/domain_catalogue.h"
#include "network/parameter_updates.h"

namespace qx {
namespace {

// The state every case starts from: one day in steps of 60 min, so 1440 / 60 + 1 = 25 steps and
// 3600 s. Expected values that differ from these come from the update.
const std::string kAll =
    "[SETTINGS]\r\nVERSION=1.3\r\n[NAME]\r\nCaption=Test\r\n[SIMULATION]\r\nSimMode=SIMZRE\r\n"
    "SimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n";

// One "SIM" update: its setting, value type and block body.
struct Sim {
  // The body starts with "Values=n"; each line after it holds a variation number and its n values.
  std::string name, type, body;
};

// The accessors are public because the checks are lambdas that receive the fixture as
// SysReadUpdates&. A test body belongs to a derived class, and C++ does not let it reach protected
// members through a reference to the base.
class SysReadUpdates : public test::SetupTest {
 public:
  SYSCONT& record() { return sys(); }
  RunSettings& run_settings() { return settings(); }
  bool failed() const { return error_; }

 protected:
  // The settings are read before any update, since an update changes settings that already exist.
  void SetUp() override {
    test::SetupTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_EQ(read_all(kAll), 1);
  }
  // Writes the list of updates and one input file shared by all of them, selects the variation and
  // runs the step.
  void run(const std::vector<Sim>& sims, int32_t variation = 2) {
    std::string upd = "[SETTINGS]\nVERSION=1.2\nIsActive=1\n[ATTRIBUTES]\nCountAttributes=" +
                      std::to_string(sims.size()) + "\n";
    std::string input;
    for (size_t i = 0; i < sims.size(); ++i) {
      // The same id appears in the update row and in the section name; "S2" in the second row is
      // what leads to the second body.
      const std::string id = std::to_string(i + 1);
      // The path is given with a backslash although the file is written with a slash, so the
      // reader has to accept this form on every platform.
      upd += id + ";1;S" + id + ";SYS;;0;0;SIM;" + sims[i].name + ";" + sims[i].type + ";upd\\sim.txt;PRE;0;\n";
      input += "<section name=\"S" + id + "\">\n" + sims[i].body + "</section>\n";
    }
    std::filesystem::create_directories(dir_.path() / "upd");
    dir_.write("upd/sim.txt", input);
    dir_.write("Sys.upd", upd);
    // Has to come before the read, which takes from each body the line that starts with this
    // number.
    UPD_SETVARIATION(variation);
    SYS_READUPD(1, UPD_INPUT_UNIT_BASE, error_, warning_);
  }
};

TEST_F(SysReadUpdates, SettingsOfTheVariation) {
  const struct {
    const char* what;
    std::vector<Sim> sims;
    std::function<void(SysReadUpdates&)> check;
    std::vector<int> errors, warnings;
  } cases[] = {
      {"end at noon: 720 min / 60 + 1 = 13 steps",
       {{"SIMEND", "DATE", "Values=1\n1\t03.01.2001 00:00\n2\t01.01.2001 12:00\n"}},
       [](SysReadUpdates& t) {
         // Variation 2 applies; the line of variation 1 would have moved the end to 3 January.
         EXPECT_EQ(t.record().SIMENDE.view(), "20010101 12:00:00");
         EXPECT_EQ(t.record().SIMMINUTES, 720);
         EXPECT_EQ(t.run_settings().n_steps, 13);
         // The run settings hold their own copy of the period, which has to follow the system
         // record.
         EXPECT_EQ(t.run_settings().window_end.view(), "20010101 12:00:00");
       },
       {},
       {}},
      {"15 min: 900 s, 1440 / 15 + 1 = 97 steps",
       {{"TIMESTEP_MIN", "INT", "Values=1\n2 15\n"}},
       [](SysReadUpdates& t) {
         EXPECT_EQ(t.record().DTSEC, 900);
         EXPECT_EQ(t.record().DTMIN, 15);
         EXPECT_EQ(t.run_settings().n_steps, 97);
         // The value is also kept among the forecast updates, apart from the record.
         EXPECT_EQ(forecast_updates().TIMESTEP_MIN, 15);
       },
       {},
       {}},
      {"a step of 0 min changes nothing",
       {{"TIMESTEP_MIN", "INT", "Values=1\n2 0\n"}},
       [](SysReadUpdates& t) {
         // The rejected value leaves the hourly step in place, and warning 6001 is given instead
         // of an error.
         EXPECT_EQ(t.record().DTSEC, 3600);
         EXPECT_EQ(t.run_settings().n_steps, 25);
       },
       {},
       {6001}},
      {"two values for one setting",
       {{"SIMEND", "DATE", "Values=2\n2\t01.01.2001 12:00\t01.01.2001 13:00\n"}},
       [](SysReadUpdates& t) { EXPECT_EQ(t.record().SIMENDE.view(), "20010102 00:00:00"); },
       {},
       {6001}},
      {"start after the end",
       {{"SIMSTART", "DATE", "Values=1\n2\t03.01.2001 00:00\n"}},
       [](SysReadUpdates& t) { EXPECT_TRUE(t.failed()); },
       {10},
       {}},
      {"start at 06:00 moves the series start: 1080 / 60 + 1 = 19 steps",
       {{"SIMSTART", "DATE", "Values=1\n2\t01.01.2001 06:00\n"}, {"KPROG_N", "SNGL", "Values=1\n2 12.5\n"}, {"TIMESTEPMONTH", "BOOL", "Values=1\n2 J\n"}},
       [](SysReadUpdates& t) {
         EXPECT_FALSE(t.failed());
         EXPECT_EQ(t.run_settings().window_start.view(), "20010101 06:00:00");
         EXPECT_EQ(t.run_settings().n_steps, 19);
         // The new start is stored in three places: the record, the window and the forecast
         // updates.
         EXPECT_EQ(forecast_updates().SIMSTART.view(), "20010101 06:00:00");
         EXPECT_FLOAT_EQ(forecast_updates().KPROG_N, 12.5f);
         // "J" counts as true for a BOOL setting, as does the "1" in the last case.
         EXPECT_TRUE(t.record().MONTHSTEP);
       },
       {},
       {}},
      {"the integer forecast settings take their values (NId 0 replaces the unset -1)",
       {{"KPROG_ID", "INT", "Values=1\n2 3\n"}, {"KPROG_D", "INT", "Values=1\n2 4\n"}, {"KPROG_NID", "INT", "Values=1\n2 0\n"}},
       [](SysReadUpdates& t) {
         EXPECT_EQ(t.run_settings().forecast_id, 3);
         EXPECT_EQ(forecast_updates().KPROG_D, 4);
         EXPECT_EQ(forecast_updates().KPROG_NID, 0);
       },
       {},
       {}},
      {"results at the current hour keep the length of the period",
       {{"CURDATE_RESULT", "BOOL", "Values=1\n2 1\n"}},
       [](SysReadUpdates& t) {
         EXPECT_TRUE(t.run_settings().use_current_date);
         // The run stamp 04:31:10 is cut to the full hour, and the end follows 24 hours later, as
         // in the original settings.
         EXPECT_EQ(t.record().SIMBEGINN.view(), "20261217 04:00:00");
         EXPECT_EQ(t.record().SIMENDE.view(), "20261218 04:00:00");
       },
       {},
       {}},
  };
  for (const auto& c : cases) {
    // Each case needs fresh settings, because the updates of the case before have changed them.
    reset();
    SetUp();
    error_ = warning_ = false;
    // A fixed stamp makes the current-hour case independent of the clock. It is set after SetUp,
    // once the new state is in place, and before run() uses it.
    sys().RUNSTAMP = "17.12.2026 04:31:10";
    run(c.sims);
    c.check(*this);
    EXPECT_EQ(errors(), c.errors) << c.what;
    EXPECT_EQ(warnings(), c.warnings) << c.what;
  }
}

TEST_F(SysReadUpdates, WithoutAVariationNothingIsRead) {
  // The body does hold a line for variation 0, which must still not be applied: the end at noon
  // would give 13 steps, not 25.
  run({{"SIMEND", "DATE", "Values=1\n0\t01.01.2001 12:00\n"}}, 0);
  EXPECT_FALSE(error_);
  EXPECT_EQ(settings().n_steps, 25);
  EXPECT_EQ(UPD_COUNT(), 0);
  // The heading of the step appears on the console even when there is nothing to read.
  EXPECT_NE(console_.str().find("Reading Updates of Parameters"), std::string::npos)
      << console_.str();
}

}  // namespace
}  // namespace qx
