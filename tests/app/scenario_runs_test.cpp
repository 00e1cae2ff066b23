// The runs of a scenario series: the scenario result file, the start-date
// file and the period of the runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/run_driver.h"
#include "app/run_state.h"
#include "app/scenario_runs.h"
#include "app/sys_release.h"
#include "app/sim_maxima.h"
#include "app_fixture.h"
#include "core/file_units.h"
#include "core/log_file.h"
#include "core/unit_table.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "runs/scenarios/scenario_objects.h"
#include "runs/scenarios/scenario_list.h"
#include "runs/scenarios/scenario_steps.h"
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
  // A scenario object of element `element` (its index in the network).
  static void scenario_object(int32_t element, const char* key, const char* state, int32_t option) {
    const int32_t i = SCE_CREATE();
    ASSERT_GT(i, 0);
    SCE_LINE d;
    d.number = i;
    d.KENSYS = key;
    d.ZUSTAND = state;
    d.element_index = element;
    d.object_index = element;
    d.option = option;
    d.nlines = 1;
    ASSERT_TRUE(SCE_SETDATA(i, d));
  }
  // The scenario numbers of a series' runs: each run's line, then the
  // advance, until the series is done.
  std::vector<int32_t> series_runs() {
    std::vector<int32_t> runs;
    for (int guard = 0; guard < 10; ++guard) {
      runs.push_back(sys().SCENR);
      EXPECT_EQ(SYS_SCE_RESULTS(1), 1);
      if (SYS_SCE_DONE(1)) break;
    }
    return runs;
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

// The runs of a series: consecutive numbers from the first to the last; a
// list takes its numbers in order, each skipped that equals the number of
// the run just finished, and ends at 999999.
TEST_F(ScenarioRuns, SeriesRunsItsNumbersInOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> list;  // empty: no list
    std::vector<int32_t> runs;
  };
  const std::vector<Case> cases = {
      {"SCESTART 2, SCELAST 4", {}, {2, 3, 4}},
      {"3, 3, 5", {"3", "3", "5", "999999"}, {3, 5}},
      {"3, 5, 3", {"3", "5", "3", "999999"}, {3, 5, 3}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    reset();
    sys().HAS_SCE = sys().IsSCE = true;
    elements({{"A001", KSYS_EZG, true, false}});
    ASSERT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), 2);
    if (c.list.empty()) {
      sys().SCENR = 2;
      sim_job_state().scenario_last = 4;
    } else {
      std::string text = "SCELIST=\r\n";
      for (const std::string& n : c.list) text += n + "\r\n";
      ScenarioState& s = scenario_state();
      s.scenario_file = dir_.write("Sys.SCE", text);
      s.list_mode = true;
      sys().SCENR = SCE_LIST_NEXT(0);
      sim_job_state().scenario_last = 0;
    }
    EXPECT_EQ(series_runs(), c.runs);
    EXPECT_EQ(sco_lines().size(), 2 + c.runs.size());
  }
}

// A run of 24 hours in hourly steps has 25 per-step values: the start, and
// one after every step.
TEST_F(ScenarioRuns, StartStepPreparesOneValuePerDateOfTheRun) {
  sys().SIMBEGINN = "20010101 00:00:00";
  sys().SIMENDE = "20010102 00:00:00";
  ASSERT_TRUE(SCE_INI(1));
  scenario_object(0, "E001", "1AB", 1);
  ASSERT_TRUE(SYS_SCESTART(1));
  EXPECT_EQ(scenario_state().steps_rows, 25);
  EXPECT_EQ(scenario_state().steps_cols, 1);
}

// A line that cannot be written fails the post-run and asks for no further
// run; a written one asks for the next scenario while the series lasts.
TEST_F(ScenarioRuns, PostRunFailsWhenTheLineCannotBeWritten) {
  sim_job_state().system_index = 1;
  elements({{"A001", KSYS_EZG, true, false}});
  ASSERT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), 2);
  sys().SCENR = 1;
  sim_job_state().scenario_last = 2;
  int32_t run_state = 0, next_run = -1;
  EXPECT_EQ(SIM_POSTRUN(run_state, next_run), 1);
  EXPECT_EQ(next_run, NEXTRUN_SCENARIO);
  EXPECT_EQ(sys().SCENR, 2);
  sys().SCOUNIT = 0;
  EXPECT_LT(SIM_POSTRUN(run_state, next_run), 0);
  EXPECT_EQ(next_run, NEXTRUN_NONE);
  EXPECT_EQ(sys().SCENR, 2);
  EXPECT_EQ(sco_lines().size(), 3u);
}

// The result file by scenario objects: a "1AB" object gives two columns, a
// "VOL" object seven, a "NIE" object none; an existing file keeps its lines
// and gets no second head.
TEST_F(ScenarioRuns, ResultFileByScenarioObjects) {
  elements({{"E001", KSYS_EIN, true, false}, {"A001", KSYS_EZG, true, false}, {"T001", KSYS_TAL, true, false}});
  ASSERT_TRUE(SCE_INI(3));
  scenario_object(1, "E001", "1AB", 3);
  scenario_object(2, "A001", "NIE", 4);
  scenario_object(3, "T001", "VOL", 3);
  sys().SCOFILE = path_ + "Sys.SCO";
  ASSERT_TRUE(SYS_OUTSCO_BYSCE(sys()));
  EXPECT_EQ(sys().SCOCOUNT, 9);
  MAXRECORD* e = MAX_GET(1);
  e->MAXDAT[0] = "20001001 03:00:00";
  e->QAB[0][0] = 15.0f;
  MAXRECORD* r = MAX_GET(3);
  r->MAXDAT[0] = "20001002 12:00:00";
  r->VOL[0] = 1620250.0f;
  r->QZU[0] = 45.3f;
  r->QAB[0][0] = 20.0f;
  r->QAB[1][0] = 1.0e11f;  // does not fit F15.3
  sys().SCENR = 3;
  ASSERT_TRUE(SYS_SCE_RESULTS_BYSCE(1));
  EXPECT_EQ(sys().SCENR, 4);
  // Six blanks, then per column a blank and 15 characters.
  const std::string head = std::string(6, ' ') + " E001_Zeitpunkt " + " E001_1AB       " + " T001_Zeitpunkt " +
                           " T001_ANF       " + " T001_MAX       " + " T001_1ZU       " + " T001_1AB       " +
                           " T001_2AB       " + " T001_3AB       ";
  const std::string line = std::string("    3 ") + " 20001001 03:00 " + "          15.000" + " 20001002 12:00 " +
                           "           0.000" + "        1620.250" + "          45.300" + "          20.000" + " " +
                           std::string(15, '*') + "           0.000";
  std::vector<std::string> l = sco_lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[0], " *SCO 14.12.2026 10:05:33");
  EXPECT_EQ(l[1], head);
  EXPECT_EQ(l[2], line);
  FILE_CLOSE(19);
  ASSERT_TRUE(SYS_OUTSCO_BYSCE(sys()));
  ASSERT_TRUE(SYS_SCE_RESULTS_BYSCE(1));
  l = sco_lines();
  ASSERT_EQ(l.size(), 4u);
  EXPECT_EQ(l[3].substr(0, 5), "    4");
  // Outside scenario mode there is no file, and no line.
  sys().IsSCE = false;
  EXPECT_FALSE(SYS_OUTSCO_BYSCE(sys()));
}

// The column accessors walk the elements as the file does, but a reach has
// its outflow only; column 0 is the file's column count.
TEST_F(ScenarioRuns, ColumnNamesAndValues) {
  elements({{"A001", KSYS_EZG, true, false},
            {"S001", KSYS_TRS, false, true},
            {"P001", KSYS_P, true, false},
            {"T001", KSYS_TAL, true, false}});
  ASSERT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), 2 + 3 + 7);
  std::string name, unit;
  EXPECT_EQ(SYS_SCE_COLNAME(1, 0, name, unit), 12);
  struct Want {
    int32_t column;
    const char* name;
    const char* unit;
  };
  for (const Want w : {Want{1, "Datum", "-"}, Want{2, "A001_1AB", "[m3/s]"}, Want{4, "S001_1AB", "[m3/s]"},
                       Want{5, "Datum", "-"}, Want{6, "T001_VOLANF", "[Tsd.m3]"}, Want{7, "T001_VOL", "[Tsd.m3]"},
                       Want{8, "T001_1ZU", "[m3/s]"}, Want{11, "T001_3AB", "[m3/s]"}}) {
    EXPECT_EQ(SYS_SCE_COLNAME(1, w.column, name, unit), w.column);
    EXPECT_EQ(name, w.name) << w.column;
    EXPECT_EQ(unit, w.unit) << w.column;
  }
  EXPECT_EQ(SYS_SCE_COLNAME(1, 12, name, unit), 0);
  MAXRECORD* a = MAX_GET(1);
  a->MAXDAT[0] = "20010102 06:00:00";
  a->QAB[0][0] = 12.5f;
  MAXRECORD* t = MAX_GET(4);
  t->VOL[0] = 1620250.0f;
  t->QZU[0] = 45.3f;
  std::vector<std::string> texts(12);
  std::vector<float> values(12, -1.0f);
  EXPECT_EQ(SYS_SCE_COLVALUES(1, 12, texts, values), 12);
  EXPECT_EQ(texts[0], "02.01.2001 06:00");
  EXPECT_EQ(values[0], 0.0f);
  EXPECT_EQ(texts[1], "A001_1AB");
  EXPECT_FLOAT_EQ(values[1], 12.5f);
  EXPECT_EQ(texts[3], "S001_1AB");
  EXPECT_EQ(texts[5], "T001_VOLANF");
  EXPECT_EQ(values[5], 0.0f);  // the start volume, 0 without the reservoir
  EXPECT_EQ(texts[6], "T001_VOL");
  EXPECT_FLOAT_EQ(values[6], 1620.25f);
  EXPECT_FLOAT_EQ(values[7], 45.3f);
  // Another count fills nothing; outside scenario mode both give 0.
  std::vector<std::string> few(5);
  std::vector<float> few_values(5, -1.0f);
  EXPECT_EQ(SYS_SCE_COLVALUES(1, 5, few, few_values), 12);
  EXPECT_EQ(few_values[0], -1.0f);
  sys().IsSCE = false;
  EXPECT_EQ(SYS_SCE_COLNAME(1, 0, name, unit), 0);
  EXPECT_EQ(SYS_SCE_COLVALUES(1, 12, texts, values), 0);
}

// A basin gives its largest volume [1000 m3] and its largest inflow.
TEST_F(ScenarioRuns, BasinColumnsCarryItsVolumeAndInflow) {
  elements({{"B001", KSYS_BEK, true, false}});
  ASSERT_EQ(SYS_OUTSCO(1, 19, path_ + "Sys.SCO"), 3);
  MAXRECORD* b = MAX_GET(1);
  b->MAXDAT[0] = "20010102 06:00:00";
  b->VOL[0] = 5000000.0f;
  b->QZU[0] = 7.5f;
  b->QAB[0][0] = 3.0f;
  sys().SCENR = 1;
  ASSERT_EQ(SYS_SCE_RESULTS(1), 1);
  const std::vector<std::string> l = sco_lines();
  ASSERT_EQ(l.size(), 3u);
  EXPECT_EQ(l[1], "  SceNr|B001_Zeitpunkt  |B001_VOL        |B001_1ZU        ");
  EXPECT_EQ(l[2], "      1|02.01.2001 06:00|        5000.000|           7.500");
}

// "VOL" objects set the start volume through their element's kind: the
// value of the run's scenario number, then the current volume from it. A
// kind without a start volume sets nothing and says so in the log.
TEST_F(ScenarioRuns, VolumeObjectsSetTheStartVolumeByKind) {
  int32_t log_unit = 46;
  ASSERT_TRUE(LOG_OPEN(log_unit, path_ + "Sys.log", "QUELIX"));
  sys().SIMBEGINN = "20010101 00:00:00";
  sys().SIMENDE = "20010102 00:00:00";
  ElementKindOps* basin = element_kind_own_ops(KSYS_BEK);
  ASSERT_NE(basin, nullptr);
  const ElementKindOps saved = *basin;
  // The kind's slots are plain function pointers: the recording stand-ins
  // keep what they were given in statics of this test.
  static std::vector<std::pair<int32_t, double>> set;
  static std::vector<int32_t> reset_at;
  set.clear();
  reset_at.clear();
  basin->SETSTARTVOL = [](int32_t i, double v) { set.emplace_back(i, v); };
  basin->RESETVOL = [](int32_t i) { reset_at.push_back(i); };
  ASSERT_TRUE(SCE_INI(2));
  const std::string factors = dir_.write("vol.txt", "*SCEVOL\r\n*A\r\n1 250.0\r\n2 300.0\r\n");
  struct Object {
    const char* key;
    int32_t kind, object_index;
  };
  for (const Object o : {Object{"B001", KSYS_BEK, 7}, Object{"A001", KSYS_EZG, 3}}) {
    const int32_t i = SCE_CREATE();
    SCE_LINE d;
    d.number = i;
    d.unit = SCE_UNIT_BASE() + i;
    d.KENSYS = o.key;
    d.ZUSTAND = "VOL";
    d.kind = o.kind;
    d.object_index = o.object_index;
    d.element_index = i;
    d.option = 3;
    d.nlines = 1;
    ASSERT_TRUE(SCE_SETDATA(i, d));
    ASSERT_EQ(FILE_OPEN_TEXT(d.unit, factors, 1), 1);
  }
  sys().SCENR = 2;
  const bool ok = SYS_SCESTART(1);
  *basin = saved;
  ASSERT_TRUE(ok);
  EXPECT_EQ(set, (std::vector<std::pair<int32_t, double>>{{7, 300.0}}));
  EXPECT_EQ(reset_at, std::vector<int32_t>{7});
  unit_flush(log_unit);
  const std::string log = test::TempDir::read(path_ + "Sys.log");
  EXPECT_NE(log.find("WARNING;Scenario object of A001: the element has no start volume to set"), std::string::npos)
      << log;
}

}  // namespace
}  // namespace qx
