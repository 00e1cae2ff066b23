// The queries of the system as a whole: run kinds, named switches, element
// look-ups, the state values of one element, and the deletion of the result
// files of an earlier run.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/run_kinds.h"
#include "app/run_state.h"
#include "app/start_conditions.h"
#include "app/step_results.h"
#include "core/file_units.h"
#include "network/element_kinds.h"
#include "report_fixture.h"

namespace qx {
namespace {

class SystemFacade : public test::ReportTest {};

TEST_F(SystemFacade, RunKindsFollowTheForecastAndTheScenarioMode) {
  const struct {
    int32_t forecast;
    bool scenario_mode;
    const char* kind;
    bool expected;
  } cases[] = {
      {0, false, "ZRESIM", true},       {0, false, "MONTECARLO", true},  {0, false, "SCENARIO", true},
      {0, false, "ZRESIM   ", true},    {0, false, "zresim", false},     {0, false, " ZRESIM", false},
      {0, false, "PLAIN", false},       {0, true, "ZRESIM", false},      {0, true, "MONTECARLO", false},
      {0, true, "SCENARIO", true},      {7, false, "ZRESIM", false},     {7, false, "MONTECARLO", false},
      {7, true, "SCENARIO", false},     {-1, false, "ZRESIM", true},
  };
  for (const auto& c : cases) {
    system_state().settings.forecast_id = c.forecast;
    sys().HAS_SCE = c.scenario_mode;
    EXPECT_EQ(SIM_RUNKIND(c.kind), c.expected) << c.forecast << " " << c.scenario_mode << " " << c.kind;
  }
  EXPECT_EQ(SIM_FORECASTID(), -1);
}

TEST_F(SystemFacade, NamedSwitchesAndScenarioNumber) {
  bool value = false;
  sys().IsWEL = false;
  EXPECT_EQ(SYS_SETFLAG(1, "IsWel", true), -1);  // the name counts case
  EXPECT_FALSE(sys().IsWEL);
  EXPECT_EQ(SYS_SETFLAG(2, "IsWEL", true), -1);  // no such system
  EXPECT_EQ(SYS_SETFLAG(0, "IsWEL", true), -1);
  EXPECT_FALSE(sys().IsWEL);
  for (const char* name : {"IsSCE", "IsWEL", "IsBIL", "IsKEEPWEL"}) {
    EXPECT_EQ(SYS_SETFLAG(1, name, true), 1) << name;
    EXPECT_EQ(SYS_GETFLAG(1, name, value), 1) << name;
    EXPECT_TRUE(value) << name;
  }
  EXPECT_TRUE(sys().IsSCE && sys().IsWEL && sys().IsBIL && sys().IsKEEPWEL);
  EXPECT_EQ(SYS_GETFLAG(1, "IsMAX", value), -1);

  int32_t number = 0;
  EXPECT_EQ(SYS_SETSCENR(1, "SCENR", 4), 1);
  EXPECT_EQ(SYS_GETSCENR(1, "SCENR", number), 1);
  EXPECT_EQ(number, 4);
  EXPECT_EQ(SYS_SETSCENR(1, "Scenr", 9), -1);
  EXPECT_EQ(SYS_GETSCENR(2, "SCENR", number), -1);
  EXPECT_EQ(sys().SCENR, 4);
}

TEST_F(SystemFacade, ElementsByKeyAndTheirKeys) {
  network({{"A001"}, {"S002"}, {"A001"}});
  EXPECT_EQ(SYS_FINDELEM(1, "A001"), 1);  // the first of two
  EXPECT_EQ(SYS_FINDELEM(1, "S002"), 2);
  EXPECT_EQ(SYS_FINDELEM(1, "X999"), 0);
  std::array<FixedText<4>, 3> keys{};
  SYS_ELEMKEYS(1, 3, keys);
  EXPECT_EQ(keys[0].view(), "A001");
  EXPECT_EQ(keys[1].view(), "S002");
  std::array<FixedText<4>, 2> short_list{};
  SYS_ELEMKEYS(1, 2, short_list);  // too small for the network: nothing written
  EXPECT_EQ(short_list[0].view(), "");
  ELEM_GET(2)->IDOBJ = 7;
  EXPECT_EQ(SYS_ELEMOBJ(2), 7);
  EXPECT_EQ(SYS_ELEMOBJ(0), 0);
  EXPECT_EQ(SYS_ELEMOBJ(4), 0);
}

// A reservoir with three named state slots and two release functions, and
// an element of a kind without state values.
TEST_F(SystemFacade, StateValuesOfOneElementWithTheirNames) {
  network({{"T001"}, {"P002"}});
  ELEM_GET(1)->KSYS = KSYS_TAL;
  ELEM_GET(1)->IDOBJ = 1;
  ELEM_GET(2)->KSYS = 4;
  ElementKindOps& tal = *element_kind_ops(KSYS_TAL);
  tal.NSTATE = [](int32_t) { return 3; };
  tal.STATEVALUES = [](int32_t, std::span<float> v) {
    v[0] = 1.0f;
    v[4] = 4.0f;
    v[9] = 9.0f;
    return 3;
  };
  tal.STATENAMES = [](int32_t, std::span<StateName> n) {
    n[0] = "1ZU";
    n[4] = "1AB";
    n[9] = "2AB";
    return 3;
  };
  static constexpr StorageOps facade_reservoir{
      .NFUN = [](int32_t) { return 2; },
      .GETFUNQ = [](int32_t, int32_t& count, std::span<StateName> keys, std::span<double> q) {
    keys[0] = "Q01";
    keys[1] = "Q02";
    q[0] = 1.5;
    q[1] = 2.5;
    count = 2;
    return 2;
  }};
  tal.storage = &facade_reservoir;

  int32_t index = 0;
  EXPECT_EQ(SYS_NSTATE(1, 99, index), 0);  // no element has object ID 99
  EXPECT_EQ(index, 0);
  EXPECT_EQ(SYS_NSTATE(1, 1, index), 3);  // found by its object ID
  EXPECT_EQ(index, 1);
  index = 2;
  EXPECT_EQ(SYS_NSTATE(1, 0, index), 0);  // kind without a count
  index = 3;
  EXPECT_EQ(SYS_NSTATE(1, 0, index), 0);  // beyond the network

  std::array<float, 170> values{};
  int32_t width = 0;
  Text512 names;
  int32_t count = 5;
  SYS_ELEMSTATES(1, 1, count, values, width, names, "|");
  EXPECT_EQ(width, 4);
  EXPECT_EQ(names.view(), "1ZU|1AB|2AB|Q01|Q02");
  EXPECT_EQ(count, 3);  // the count of the state values alone
  EXPECT_EQ((std::array<float, 6>{values[0], values[1], values[2], values[3], values[4], values[5]}),
            (std::array<float, 6>{1.0f, 4.0f, 9.0f, 1.5f, 2.5f, 0.0f}));

  count = 3;
  SYS_ELEMSTATES(1, 1, count, values, width, names);
  EXPECT_EQ(width, 3);
  EXPECT_EQ(names.view(), "1ZU1AB2AB");

  // Out of range: blank names, values and count as they were.
  values.fill(7.0f);
  count = 3;
  SYS_ELEMSTATES(1, 3, count, values, width, names, "|");
  EXPECT_EQ(names.view(), "");
  EXPECT_EQ(count, 3);
  EXPECT_EQ(values[0], 7.0f);
}

TEST_F(SystemFacade, OldResultFilesAreDeletedUnlessKeptOrOpen) {
  SimJobState& job = sim_job_state();
  job.Path = path_;
  job.System = "Sys";
  const std::vector<std::string> kept = {"Sys.WEL",         "Sys.WEL7",        "Sys.WEL42",      "Sys.OPINFO",
                                         "Sys.WELINFO",     "Sys.KTR.WELINFO", "Sys.GRW.WELINFO", "Sys.STR.WELINFO",
                                         "Sys.WEL.3",       "Sys.3.WELINFO",   "Sys.BOF.12.WELINFO"};
  const std::vector<std::string> deleted = {"Sys.WBL",     "Sys.KTR.WEL", "Sys.BOF.WBL", "Sys.GRW.WEL",  "Sys.SIMEND",
                                            "Sys.MAX",     "Sys.WMX",     "Sys.err",     "EZG.BIL",      "$ANI.TMP",
                                            "Sys.ZFK",     "Sys.STR.WEL", "Sys.STR.WBL", "Sys.GRW.WBL",  "Sys.KTR.WEL.12",
                                            "Sys.WBL.3",   "Sys.STR.WEL.2", "Sys.HYPO.RPT"};
  // Deleted only at the start of a job, before the set-up writes it anew.
  const std::vector<std::string> listings = {"Sys.A001.sys", "Sys.Z9.sys"};
  // Not among the result files of a run: the system's own files, the log,
  // copies the user made.
  const std::vector<std::string> others = {"Sys.log", "Sys.WEL100", "Sys.SYS", "Sys.WEL.bak", "Sys.WEL.",
                                           "Sys.A0001.sys", "Sys.a.b.sys", "Other.WEL.3", "Sys.X.3.WELINFO",
                                           "Sys.3a.WELINFO"};
  auto write_all = [&] {
    for (const auto* list : {&kept, &deleted, &listings, &others})
      for (const std::string& f : *list) dir_.write(f, "x\n");
  };
  write_all();
  ASSERT_EQ(FILE_OPEN_UNIT(10, path_ + "Sys.MAX", 1, 1, 2), 1);  // open: left alone
  SYS_DELRESULTS(false, true);
  for (const std::string& f : kept) EXPECT_TRUE(exists(f)) << f;
  for (const std::string& f : deleted) EXPECT_EQ(exists(f), f == "Sys.MAX") << f;
  for (const auto* list : {&listings, &others})
    for (const std::string& f : *list) EXPECT_TRUE(exists(f)) << f;
  FILE_CLOSE(10);

  // Forced (the start of a job), the kept files and the listings go as well.
  write_all();
  SYS_DELRESULTS(true, true);
  for (const auto* list : {&kept, &deleted, &listings}) {
    for (const std::string& f : *list) EXPECT_FALSE(exists(f)) << f;
  }
  for (const std::string& f : others) EXPECT_TRUE(exists(f)) << f;
}

}  // namespace
}  // namespace qx
