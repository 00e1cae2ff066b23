// The runs of a scenario series: the scenario result file, the start-date
// file and the period of the runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_state.h"
#include "app/scenario_runs.h"
#include "app/sim_maxima.h"
#include "app_fixture.h"
#include "core/file_units.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/kind_traits.h"
#include "runs/scenarios/scenario_objects.h"
#include "support/message_numbers.h"

namespace qx {
namespace {

class ScenarioRuns : public test::SetupTest {
 protected:
  void SetUp() override {
    SetupTest::SetUp();
    sys().HAS_SCE = sys().IsSCE = true;
    sys().RUNSTAMP = "14.12.2026 10:05:33";
    sys().DTMIN = 60;
  }
  struct El {
    const char* key;
    int32_t ksys;
    bool wel, bil;
  };
  void elements(const std::vector<El>& els) {
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(els.size())));
    ASSERT_TRUE(MAX_ALLOCATE(static_cast<int32_t>(els.size())));
    const int32_t izu[8] = {};
    const int32_t iab[3] = {};
    const ElementKey absys[3] = {};
    for (const El& e : els) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "Element", e.key, e.ksys, 0, 0, 0, e.bil, e.wel, izu, iab, absys));
      ELEM_GET(slot)->LKNGWEL = e.wel;
      ELEM_GET(slot)->LKNGBIL = e.bil;
      ASSERT_TRUE(MAX_CREATE(MAX_NEWID(), e.key, e.ksys));
    }
    sys().NELEM = static_cast<int32_t>(els.size());
  }
  std::vector<std::string> sco_lines() {
    unit_flush(19);
    std::vector<std::string> out;
    std::string t = test::TempDir::read(path_ + "Sys.SCO"), l;
    for (char c : t) {
      if (c == '\n') {
        out.push_back(l);
        l.clear();
      } else if (c != '\r') {
        l += c;
      }
    }
    return out;
  }
  std::string write_dates(const std::vector<std::string>& ls) {
    std::string t;
    for (const std::string& l : ls) t += l + "\r\n";
    const std::string name = dir_.write("dates.txt", t);
    EXPECT_EQ(FILE_OPEN_TEXT(62, name, 1), 1);
    return name;
  }
};

// Heads and a line as the catchment-and-reservoir example shows them; kinds
// 9, 11 and 99 give no column, a reach three with its flood volume, a
// value too wide for F16.3 sixteen asterisks.
TEST_F(ScenarioRuns, ResultFileHasHeadsAndOneLinePerRun) {
  elements({{"A001", KSYS_EZG, true, false},
            {"P001", KSYS_P, true, false},
            {"G001", KSYS_GRW, true, true},
            {"Z001", KSYS_ZPG, true, false},
            {"T001", KSYS_TAL, true, false},
            {"S001", KSYS_TRS, false, true}});
  ASSERT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), 2 + 7 + 3);
  MAXRECORD* a = MAX_GET(1);
  a->MAXDAT[0] = "20010102 06:00:00";
  a->QAB[0][0] = 12.5f;
  MAXRECORD* t = MAX_GET(5);
  t->MAXDAT[0] = "20010103 12:00:00";
  t->VOL[0] = 1620250.0f;
  t->QZU[0] = 45.3f;
  t->QAB[0][0] = 20.0f;
  MAXRECORD* s = MAX_GET(6);
  s->MAXDAT[0] = "20010103 12:00:00";
  s->QAB[0][0] = 1.0e12f;
  s->FLOODVOL[0] = -1.0e11f;
  sys().SCENR = 3;
  sim_job_state().scenario_last = 3;
  ASSERT_EQ(SYS_SCE_RESULTS(1), 1);
  EXPECT_EQ(sys().SCENR, 4);
  const std::vector<std::string> l = sco_lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], " *SCO 14.12.2026 10:05:33");
  EXPECT_EQ(l[1],
            "  SceNr|A001_Zeitpunkt  |A001_1AB        |T001_Zeitpunkt  |T001_VOLANF     |T001_VOL        |"
            "T001_1ZU        |T001_1AB        |T001_2AB        |T001_3AB        |S001_Zeitpunkt  |S001_1AB        |"
            "S001_VOL        ");
  // The reservoir's start volume comes from its kind; without the operation it is 0.
  EXPECT_EQ(l[2],
            "      3|02.01.2001 06:00|          12.500|03.01.2001 12:00|           0.000|        1620.250|"
            "          45.300|          20.000|           0.000|           0.000|03.01.2001 12:00|****************|"
            "****************");
}

// Failures: no contributing element is -2; the results then refuse with -8
// and keep the number; outside scenario mode nothing is written and the
// number moves on.
TEST_F(ScenarioRuns, ResultFileWithoutColumnsRefusesTheLine) {
  elements({{"P001", KSYS_P, true, false}, {"A001", KSYS_EZG, false, false}});
  EXPECT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), -2);
  sys().SCENR = 2;
  EXPECT_EQ(SYS_SCE_RESULTS(1), -8);
  EXPECT_EQ(sys().SCENR, 2);
  sys().SCOUNIT = 0;
  EXPECT_EQ(SYS_SCE_RESULTS(1), -126);
  sys().IsSCE = false;
  EXPECT_EQ(SYS_SCE_RESULTS(1), 1);
  EXPECT_EQ(sys().SCENR, 3);
  EXPECT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), 0);
}

// Scenario 3 starts at 01.05.2001 06:00 with the period's length kept; a
// time with seconds starts on the full minute; a number on several lines
// takes the first from the current position.
TEST_F(ScenarioRuns, StartDateFileSetsTheRunsStart) {
  sys().SIMBEGINN = "20010101 00:00:00";
  sys().SIMENDE = "20010102 00:00:00";  // 1440 minutes
  sim_job_state().SIM_RUNCOUNT = 1;
  write_dates({"* scenario start", "1 01.03.2001 00:00", "3 01.05.2001 06:00:30", "3 01.06.2001 00:00",
               "2 01.04.2001 12:00"});
  sys().SCENR = 3;
  ASSERT_TRUE(SYS_SCE_PERIOD(1));
  EXPECT_EQ(sys().SIMBEGINN.view(), "20010501 06:00:00");
  EXPECT_EQ(sys().SIMENDE.view(), "20010502 06:00:00");
  EXPECT_EQ(sys().SIMMINUTES, 1440);
  // The next search goes on after the line used: the later 3 comes first.
  sim_job_state().SIM_RUNCOUNT = 2;
  scenario_state().fixed_period = true;
  ASSERT_TRUE(SYS_SCE_PERIOD(1));
  EXPECT_EQ(sys().SIMBEGINN.view(), "20010601 00:00:00");
  // Scenario 1 lies before the position: found after the rewind.
  sys().SCENR = 1;
  ASSERT_TRUE(SYS_SCE_PERIOD(1));
  EXPECT_EQ(sys().SIMBEGINN.view(), "20010301 00:00:00");
  EXPECT_EQ(sys().SIMENDE.view(), "20010302 00:00:00");
}

TEST_F(ScenarioRuns, StartDateFileFaults) {
  struct Case {
    std::vector<std::string> lines;
    int32_t message;
  };
  const std::vector<Case> cases = {
      {{"", "3 01.05.2001 06:00"}, 3107},          // an empty line ends the search
      {{"3 01.05.2001"}, 3107},                    // two items
      {{"1 01.03.2001 00:00"}, 3107},              // no line for the number
      {{"x 01.05.2001 06:00"}, 3106},              // a number that cannot be read
      {{"3 31.04.2001 06:00"}, 3106},              // a date that does not exist
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lines.front());
    reset();
    sys().HAS_SCE = sys().IsSCE = true;
    sys().SIMBEGINN = "20010101 00:00:00";
    sys().SIMENDE = "20010102 00:00:00";
    sim_job_state().SIM_RUNCOUNT = 1;
    sys().SCENR = 3;
    write_dates(c.lines);
    EXPECT_FALSE(SYS_SCE_PERIOD(1));
    EXPECT_EQ(sys().SIMBEGINN.view(), "20010101 00:00:00");
    unit_flush(7);
    EXPECT_EQ(test::message_numbers(path_ + "Sys.err"), std::vector<int>{c.message});
    FILE_CLOSE(62);
  }
}

// A continuous series: the second run of the hourly 1 to 31 January 2021
// starts one step after the first run's end and lasts as long.
TEST_F(ScenarioRuns, ContinuousSeriesRunsOnAfterThePreviousEnd) {
  sys().SIMBEGINN = "20210101 00:00:00";
  sys().SIMENDE = "20210131 00:00:00";
  sim_job_state().SIM_RUNCOUNT = 1;
  ASSERT_TRUE(SYS_SCE_PERIOD(1));
  sim_job_state().SIM_RUNCOUNT = 2;
  ASSERT_TRUE(SYS_SCE_PERIOD(1));
  EXPECT_EQ(sys().SIMBEGINN.view(), "20210131 01:00:00");
  EXPECT_EQ(sys().SIMENDE.view(), "20210302 01:00:00");
  // With the period fixed it stays.
  scenario_state().fixed_period = true;
  sim_job_state().SIM_RUNCOUNT = 3;
  ASSERT_TRUE(SYS_SCE_PERIOD(1));
  EXPECT_EQ(sys().SIMBEGINN.view(), "20210131 01:00:00");
}

}  // namespace
}  // namespace qx
