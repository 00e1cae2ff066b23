/*
 * Drives the result output from set-up to the finished text files and compares those files with
 * expected text. The fixture swaps the result functions of three element kinds for small lambdas
 * with known values, so a number in a file can be traced to the element and position it came from.
 * A test sets its options in the shared system state, builds a network, calls SYS_OUTINIT, writes
 * time steps and then reads the files back. That order matters, because the columns are fixed at
 * set-up and the steps only fill them. Several tests replace a kind's functions again, before
 * set-up to change the columns or after it to make a step fail.
 */
#include "app/result_output.h"

#include <gtest/gtest.h>

#include "app/run_state.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <vector>

#include "app/extra_outputs.h"
#include "app/maxima_report.h"
#include "timeseries/result_files.h"
#include "network/result_output_hooks.h"
#include "app/sim_maxima.h"
#include "core/messages.h"
#include "network/element_kinds.h"
#include "report_fixture.h"
#include "timeseries/result_layout.h"

namespace qx {
namespace {

// One row of a test network. A ksys of 2 is served by the KSYS_EZG entry of the kind table, 3 by
// trs and 10 by tal; wel flags the element for the series.
struct OutElem {
  const char* key;
  int32_t ksys;
  bool wel;
  const char* name = "Element";
};

class ResultOutput : public test::ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    msg_set_file_names(path_ + "Sys.err", path_ + "Sys.wrn");
    MSG_SET_UNITS(7, 8);
    SYSCONT& s = sys();
    s.IsWEL = true;
    s.OUT_CSV = true;
    // Both fields give the same step of one hour. With the period below, the leap year 2020, this
    // makes 366 * 24 = 8784 steps, the number the description file is expected to state.
    s.DTMIN = 60;
    s.DTSEC = 3600;
    s.RUNSTAMP = "14.12.2026 20:30:15";
    s.SIMBEGINN = "20200101 00:00:00";
    s.SIMENDE = "20210101 00:00:00";
    system_state().settings.window_start = "20200101 00:00:00";
    system_state().settings.window_end = "20210101 00:00:00";
    system_state().settings.decimals = 3;
    system_state().settings.out_soil = 1;
    // Every kind with results: two values 1ZU and 1AB per element; the
    // values are the object index and a tenth of it.
    auto two = [](ElementKindOps& ops) {
      // The three functions must agree on the count of 2: this one announces it, OUTPUT names the
      // columns and OUTVALUES fills them at each step.
      ops.NOUTVALUES = [](int32_t) { return 2; };
      ops.OUTPUT = [](int32_t, std::string_view key, int32_t, std::span<ResultName> n, std::span<ResultName> u) {
        // Seven blanks, four key characters and the four of the code make 15, the width of a value
        // column, so heads and numbers line up.
        n[0] = "       " + std::string(key.substr(0, 4)) + "_1ZU";
        n[1] = "       " + std::string(key.substr(0, 4)) + "_1AB";
        u[0] = "    m3/s";
        u[1] = "";
        return 2;
      };
      // The first value tells which object wrote it and the second is always 0.5, so values that
      // land in the wrong column show up in the row.
      ops.OUTVALUES = [](int32_t idobj, std::span<float> v) {
        v[0] = static_cast<float>(idobj);
        v[1] = 0.5f;
        return 2;
      };
    };
    two(element_kind_table().of(KSYS_EZG));
    two(element_kind_table().trs);
    two(element_kind_table().tal);
  }
  // Creates the elements in list order. A failed ASSERT in here leaves only this helper, not the
  // calling test, which then runs on with an incomplete network.
  void out_network(std::initializer_list<OutElem> elems) {
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(elems.size())));
    const std::array<int32_t, 8> izu{};
    const std::array<int32_t, 3> iab{};
    const std::array<ElementKey, 3> absys{};
    int32_t obj = 0;
    for (const OutElem& e : elems) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, e.name, e.key, e.ksys, 0, 0, 0, false, e.wel, izu, iab, absys));
      // Object indices run from 1 across all kinds, not per kind. A reach listed third therefore
      // gets 3 and writes 3.000 as its first value.
      ELEM_GET(slot)->IDOBJ = ++obj;
    }
    sys().NELEM = static_cast<int32_t>(elems.size());
  }
  // Resets the unit table before reading, so steps whose rows are to be checked have to be written
  // before the first read.
  std::string read(const std::string& name) {
    unit_table_reset();
    return test::TempDir::read(path_ + name);
  }
  // The date text goes unchanged into the first column of the row; the return value tells whether
  // the step was accepted.
  bool step(const char* date_text) { return SYS_OUTSTEP(1, date_text, 0.0); }
};

TEST_F(ResultOutput, MainSeriesAndDescription) {
  out_network({{"A001", 2, true, "Quelle"}, {"P001", 9, true}, {"G001", 11, true}, {"T001", 10, false}});
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  // Only A001 counts: P001 and G001 are flagged but add no columns, and T001 has result functions
  // but no flag.
  EXPECT_EQ(result_output_state().NCOL, 2);
  ASSERT_TRUE(step("01.01.2020 00:00"));
  EXPECT_EQ(read("Sys.WEL"),
            "*WEL;14.12.2026 20:30:15\n"
            ";      Datum_Zeit;       A001_1ZU;       A001_1AB\n"
            ";               -;           m3/s;               \n"
            ";01.01.2020 00:00;          1.000;          0.500\n");
  const std::string info = read("Sys.WELINFO");
  // AnzahlElemente counts value columns, not network elements, so the single source gives 2. The
  // last number of each entry is the column's position counted from 0.
  EXPECT_NE(info.find("AnzahlZeitSchritte=      8784\nDatentyp=    2\nAnzahlElemente=         2\n"
                      "[THEMA]\nKennung=HYO\nBeschreibung=Hydrology,Hydraulics\n[Elemente]\n"
                      "       A001_1ZU;1ZU;Quelle;m3/s;     0\n"
                      "       A001_1AB;1AB;Quelle;;     1\n"),
            std::string::npos)
      << info;
}

TEST_F(ResultOutput, ScenarioNumberNamesSeriesAndDescription) {
  sys().OUT_BIN = true;
  out_network({{"A001", 2, true}});
  ASSERT_TRUE(SYS_OUTINIT(1, 12));
  ASSERT_TRUE(step("01.01.2020 00:00"));
  unit_table_reset();
  EXPECT_EQ(test::TempDir::read(path_ + "Sys.WBL.12").size(), 32u);  // header and one record of 16 bytes
  // The number follows the ending in the series' name but precedes it in the description's:
  // Sys.WBL.12 beside Sys.12.WELINFO.
  EXPECT_TRUE(exists("Sys.12.WELINFO"));
  EXPECT_FALSE(exists("Sys.WELINFO"));
}

TEST_F(ResultOutput, WelOffWritesTheDescriptionOnly) {
  sys().IsWEL = false;
  out_network({{"A001", 2, true}});
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  EXPECT_FALSE(exists("Sys.WEL"));
  // The columns are still collected and described although no series file is opened.
  EXPECT_NE(read("Sys.WELINFO").find("[Elemente]\n       A001_1ZU;"), std::string::npos);
}

TEST_F(ResultOutput, NoFlaggedElementNoSeries) {
  out_network({{"A001", 2, false}, {"R001", 4, true}});
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  EXPECT_FALSE(exists("Sys.WEL"));
  const std::string info = read("Sys.WELINFO");
  // The section head with its line end is 11 characters long, so finding it as the tail proves
  // that no entry follows.
  EXPECT_EQ(info.substr(info.size() - 11), "[Elemente]\n");
  // A step without any series is a success, not an error.
  EXPECT_TRUE(SYS_OUTSTEP(1, "01.01.2020 00:00", 0.0));
}

TEST_F(ResultOutput, MoreValuesThanColumnsFailTheStep) {
  out_network({{"A001", 2, true}});
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  // Replaced after SYS_OUTINIT on purpose: the series already has its two columns when the element
  // suddenly reports three values.
  element_kind_table().of(KSYS_EZG).OUTVALUES = [](int32_t, std::span<float> v) {
    v[0] = v[1] = v[2] = 1.0f;
    return 3;
  };
  EXPECT_FALSE(step("01.01.2020 00:00"));
  // A negative count has to fail the step just as one that is too large does.
  element_kind_table().of(KSYS_EZG).OUTVALUES = [](int32_t, std::span<float>) { return -1; };
  EXPECT_FALSE(step("01.01.2020 00:00"));
  EXPECT_TRUE(exists("Sys.err"));
}

// As many result names as any element gives, numbered after the key:
// "       K001_000" and on, without units.
int32_t numbered_names(int32_t, std::string_view key, int32_t, std::span<ResultName> n, std::span<ResultName> u) {
  for (int32_t k = 0; k < RESULT_NAMES_LIMIT; ++k) {
    // Room for three digits and the terminating zero, which is enough for the numbers 000 to 149.
    char code[4];
    std::snprintf(code, sizeof code, "%03d", k);
    n[static_cast<size_t>(k)] = "       " + std::string(key.substr(0, 4)) + "_" + code;
    u[static_cast<size_t>(k)] = "";
  }
  return RESULT_NAMES_LIMIT;
}

// An element of as many values as any element gives (150) between two of
// two values: every value reaches its column whether the kind writes into
// the series' values or into the work list, and a value that is not finite
// fails the step with its position in the log, either way.
float g_wide_bad = 0.0f;     // the value at `g_wide_at` (0: none)
// The lambdas of the wide element capture nothing, so the test steers them through these two
// globals and sets the position back to 0 after each bad value.
int32_t g_wide_at = 0;       // 1-based position in the wide element
TEST_F(ResultOutput, EveryValueReachesItsColumnAndIsChecked) {
  // Works on a copy, because SetUp puts the two-value functions back into the table for each case;
  // the copy is installed again afterwards.
  ElementKindOps tal = element_kind_table().tal;
  tal.NOUTVALUES = [](int32_t) { return RESULT_NAMES_LIMIT; };
  tal.OUTPUT = numbered_names;
  tal.OUTVALUES = [](int32_t, std::span<float> v) {
    for (int32_t k = 0; k < RESULT_NAMES_LIMIT; ++k) v[static_cast<size_t>(k)] = static_cast<float>(k) + 0.25f;
    if (g_wide_at > 0) v[static_cast<size_t>(g_wide_at - 1)] = g_wide_bad;
    return RESULT_NAMES_LIMIT;
  };
  const struct {
    std::vector<OutElem> elems;
    int32_t wide_first;  // 0-based column of the wide element's first value
  } cases[] = {
      {{{"A001", 2, true}, {"T001", 10, true}, {"S001", 3, true}}, 2},  // two, 150, two
      {{{"S001", 3, true}, {"A001", 2, true}, {"T001", 10, true}}, 4},  // the wide element last
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wide_first);
    // Each case starts from a fresh fixture. The framework's own SetUp before the test and
    // TearDown after it complete the pairs, so the calls have to stay in this order.
    TearDown();
    SetUp();
    element_kind_table().tal = tal;
    out_network({c.elems[0], c.elems[1], c.elems[2]});
    ASSERT_TRUE(SYS_OUTINIT(1, 0));
    // 150 values of the wide element and two from each of the others make 154 columns.
    ASSERT_EQ(result_output_state().NCOL, RESULT_NAMES_LIMIT + 4);
    g_wide_at = 0;
    ASSERT_TRUE(step("01.01.2020 00:00"));
    // The element of object index i gives i and 0.5, the wide one k + 0.25.
    std::string want = ";01.01.2020 00:00";
    auto cell = [&want](double v) {
      char text[32];
      // Has to match the series' format: 15 characters wide, with the three decimals chosen in
      // SetUp. The values k + 0.25 differ from column to column, so a shift by even one column is
      // noticed.
      std::snprintf(text, sizeof text, ";%15.3f", v);
      want += text;
    };
    int32_t obj = 0;
    for (const OutElem& e : c.elems) {
      // Counts the wide element too, although its values do not use the index; in the first case
      // S001 is therefore object 3.
      ++obj;
      if (e.ksys == 10) {
        for (int32_t k = 0; k < RESULT_NAMES_LIMIT; ++k) cell(k + 0.25);
      } else {
        cell(obj);
        cell(0.5);
      }
    }
    // Values are tested two at a time: a bad value in either half of a
    // pair, the first and the last, fails the step.
    const struct {
      // Counted within the element, not the row: position 150 is column 152 when two values of
      // A001 come before it. Positions 7, 1 and 149 test the first half of a pair, 8 and 150 the
      // second. The sign is reported for infinity but not for NaN.
      int32_t at;
      float bad;
      const char* log;
    } bad_values[] = {
        {8, std::numeric_limits<float>::quiet_NaN(), "result value 8 is not a number (NaN)"},
        {7, std::numeric_limits<float>::infinity(), "result value 7 is infinite (+Inf)"},
        {1, -std::numeric_limits<float>::infinity(), "result value 1 is infinite (-Inf)"},
        {149, std::numeric_limits<float>::infinity(), "result value 149 is infinite (+Inf)"},
        {150, -std::numeric_limits<float>::quiet_NaN(), "result value 150 is not a number (NaN)"},
    };
    open_log();
    for (const auto& b : bad_values) {
      SCOPED_TRACE(b.at);
      g_wide_at = b.at;
      g_wide_bad = b.bad;
      // Uses another time than the good step, so the log entry can be tied to the failed one.
      EXPECT_FALSE(step("01.01.2020 01:00"));
      g_wide_at = 0;
      EXPECT_NE(log_text().find(std::string("ERROR;Element T001: ") + b.log + " at 01.01.2020 01:00"),
                std::string::npos)
          << log_text();
    }
    const std::string text = read("Sys.WEL");
    ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 4);  // the failed steps are not written
    // The text ends with a line end, so the search starts one character before it and finds the
    // end of the line above; what follows is the last row.
    EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), want + "\n");
  }
}

// Four elements of 2, 150, 2 and 2 values (156 columns): the last two lie
// beyond the room the series' values keep for a whole element, so their
// values are written apart and copied after the walk. They reach their
// columns, and of several elements with a value that is not finite the
// first in the network's order is named, wherever their values lie; a later
// element's failure does not hide it.
float g_row_bad[5] = {};     // by object index: the value put first (0: none)
// Objects count from 1, so entry 0 stays unused and five entries serve four elements.
int32_t g_row_count[5] = {};  // by object index: the count given (0: 2)
TEST_F(ResultOutput, ValuesBeyondTheRoomReachTheirColumnsAndTheFirstBadElementIsNamed) {
  ElementKindOps& tal = element_kind_table().tal;
  // Changed in place through the reference, since this test does not run SetUp again. It must
  // happen before SYS_OUTINIT, which takes the column count from here.
  tal.NOUTVALUES = [](int32_t) { return RESULT_NAMES_LIMIT; };
  tal.OUTPUT = numbered_names;
  // The wide element gives k + 0.25 at position k + 1, the bad value at 150.
  tal.OUTVALUES = [](int32_t idobj, std::span<float> v) {
    for (int32_t k = 0; k < RESULT_NAMES_LIMIT; ++k) v[static_cast<size_t>(k)] = static_cast<float>(k) + 0.25f;
    // NaN compares unequal to everything, so this test also lets a NaN through and only a plain 0
    // means no bad value.
    if (g_row_bad[idobj] != 0.0f) v[RESULT_NAMES_LIMIT - 1] = g_row_bad[idobj];
    return RESULT_NAMES_LIMIT;
  };
  // The reaches give their object index and 0.5, the bad value second.
  element_kind_table().trs.OUTVALUES = [](int32_t idobj, std::span<float> v) {
    v[0] = static_cast<float>(idobj);
    v[1] = g_row_bad[idobj] != 0.0f ? g_row_bad[idobj] : 0.5f;
    // Claims a count without writing that many values, which is enough to provoke the failure for
    // too many values.
    return g_row_count[idobj] != 0 ? g_row_count[idobj] : 2;
  };
  out_network({{"A001", 2, true}, {"T001", 10, true}, {"S001", 3, true}, {"S002", 3, true}});
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  // 2 + 150 + 2 + 2 = 156. After A001 and T001, 152 columns are taken and 4 remain, too few for a
  // whole element of 150, which is what puts S001 and S002 apart.
  ASSERT_EQ(result_output_state().NCOL, RESULT_NAMES_LIMIT + 6);
  open_log();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  const struct {
    // The last entry belongs to S002, object 4. In the last case T001 holds an infinite value and
    // S002 claims 151 values; only T001 may be named, as it comes first in the network.
    std::array<float, 5> bad;    // by object index
    std::array<int32_t, 5> count;
    const char* named;           // the entry expected
    const char* not_named;       // an entry that must not be there
  } cases[] = {
      {{0, 0, 0, 0, inf}, {}, "Element S002: result value 2 is infinite (+Inf)", "Element S001"},
      {{0, 0, 0, nan, -inf}, {}, "Element S001: result value 2 is not a number (NaN)", "Element S002"},
      {{0, 0, -inf, nan, 0}, {}, "Element T001: result value 150 is infinite (-Inf)", "Element S001"},
      {{0, 0, inf, 0, 0}, {0, 0, 0, 0, 151}, "Element T001: result value 150 is infinite (+Inf)",
       "More result values"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::copy(c.bad.begin(), c.bad.end(), g_row_bad);
    std::copy(c.count.begin(), c.count.end(), g_row_count);
    // Only entries added by this case are examined. Without the cut, the S001 entry of the second
    // case would break the third, which demands that S001 is not named.
    const size_t before = log_text().size();
    EXPECT_FALSE(step("01.01.2020 01:00"));
    const std::string entries = log_text().substr(before);
    EXPECT_NE(entries.find(std::string("ERROR;") + c.named + " at 01.01.2020 01:00"), std::string::npos) << entries;
    EXPECT_EQ(entries.find(c.not_named), std::string::npos) << entries;
  }
  std::fill(std::begin(g_row_bad), std::end(g_row_bad), 0.0f);
  std::fill(std::begin(g_row_count), std::end(g_row_count), 0);
  // A good step after four failed ones shows that a failure neither blocks the series nor leaves
  // part of a row behind.
  ASSERT_TRUE(step("01.01.2020 02:00"));
  std::string want = ";01.01.2020 02:00";
  auto cell = [&want](double v) {
    char text[32];
    std::snprintf(text, sizeof text, ";%15.3f", v);
    want += text;
  };
  cell(1);
  cell(0.5);
  for (int32_t k = 0; k < RESULT_NAMES_LIMIT; ++k) cell(k + 0.25);
  cell(3);
  cell(0.5);
  cell(4);
  cell(0.5);
  const std::string text = read("Sys.WEL");
  ASSERT_EQ(std::count(text.begin(), text.end(), '\n'), 4);  // header, units, heads and the one step written
  EXPECT_EQ(text.substr(text.rfind('\n', text.size() - 2) + 1), want + "\n");
}

TEST_F(ResultOutput, SeriesThatCannotBeOpenedFailsTheSetUp) {
  // A directory that already bears the series' name keeps a file of that name from being opened.
  std::filesystem::create_directory(path_ + "Sys.WEL");
  out_network({{"A001", 2, true}});
  EXPECT_FALSE(SYS_OUTINIT(1, 0));
  unit_table_reset();
  EXPECT_NE(test::TempDir::read(path_ + "Sys.err").find(".WEL"), std::string::npos);
}

TEST_F(ResultOutput, ScenarioRunsAfterTheFirstKeepTheFiles) {
  out_network({{"A001", 2, true}});
  sys().IsSCE = true;
  sys().SCENR = 3;
  sys().SCEFIRST = 3;
  sim_job_state().SIM_RUNCOUNT = 1;
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  ASSERT_TRUE(step("01.01.2020 00:00"));
  sys().SCENR = 4;
  sim_job_state().SIM_RUNCOUNT = 2;
  // Set-up runs again while the series is in use. It must keep the one entry in RESULTCONT and
  // must not start the file anew, or the first run's row would be lost.
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  EXPECT_EQ(result_state().RESULTCONT.size(), 1u);
  ASSERT_TRUE(step("01.01.2020 00:00"));
  // The list 3, 4, 3: its third run is no first run, though its number is
  // the first one.
  sys().SCENR = 3;
  sim_job_state().SIM_RUNCOUNT = 3;
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  EXPECT_EQ(result_state().RESULTCONT.size(), 1u);
  ASSERT_TRUE(step("01.01.2020 00:00"));
  const std::string text = read("Sys.WEL");
  // Three head lines written once and one row from each of the three runs.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 6);
}

TEST_F(ResultOutput, SoilAndStorageOutputs) {
  sys().OUT_SOIL = true;
  system_state().settings.out_soil = 7;  // clamped to 3: nine columns per catchment
  system_state().settings.out_storage = 1;
  // The catchments' soil and storage outputs.
  static constexpr ExtraOutputOps soil_and_storage{
      .soil = {.COUNT = [](int32_t) { return 21; },
               .NAMES = [](int32_t, std::string_view key, int32_t, std::span<ResultName15> n,
                           std::span<ResultName15> u) {
                 const char* codes[] = {"B11", "B12", "B13", "B21", "B22", "B23", "B31", "B32", "B33"};
                 for (int j = 0; j < 9; ++j) {
                   // Seven blanks, the key, an underscore and a three-character code fill the 15
                   // characters of the name.
                   n[j] = "       " + std::string(key.substr(0, 4)) + "_" + codes[j];
                   u[j] = "    mm/m";
                 }
                 return 9;
               },
               .VALUES = [](int32_t, std::span<float> v) {
                 for (int j = 0; j < 9; ++j) v[j] = static_cast<float>(j);
                 return 9;
               }},
      .crop = {},
      .hydrotopes = {},
      .storage = {.COUNT = [](int32_t) { return 4; },
                  .NAMES = [](int32_t, std::string_view key, int32_t, std::span<ResultName15> n,
                              std::span<ResultName15> u) {
                    const char* codes[] = {"SIN", "SIT", "SBA", "SGW"};
                    for (int j = 0; j < 4; ++j) {
                      n[j] = "       " + std::string(key.substr(0, 4)) + "_" + codes[j];
                      u[j] = "  Tsd.m3";
                    }
                    return 4;
                  },
                  .VALUES = [](int32_t, std::span<float> v) {
                    for (int j = 0; j < 4; ++j) v[j] = 10.0f + j;
                    return 4;
                  }}};
  // The table keeps only the address, so the functions are held in a static object that outlives
  // this test's body.
  element_kind_table().of(KSYS_EZG).extra_outputs = &soil_and_storage;
  // Only A001 contributes: S001 belongs to a kind without these outputs and A002 is not flagged.
  // That leaves nine soil columns and four storage columns.
  out_network({{"A001", 2, true}, {"S001", 3, true}, {"A002", 2, false}});
  ASSERT_TRUE(SYS_OUTINIT(1, 3));
  ASSERT_TRUE(step("01.01.2020 00:00"));
  const std::string bof = read("Sys.BOF.WEL.3");
  EXPECT_NE(bof.find(";      Datum_Zeit;       A001_B11;"), std::string::npos);
  EXPECT_NE(bof.find(";01.01.2020 00:00;          0.000;"), std::string::npos);
  // The row is as long as nine columns need, plus the line end, although COUNT answers 21: the
  // names given decide the width, not that count.
  EXPECT_EQ(bof.substr(bof.rfind('\n', bof.size() - 2) + 1).size(), wel_row_length(9) + 1);
  const std::string info = read("Sys.BOF.3.WELINFO");
  EXPECT_NE(info.find("AnzahlElemente=         9\n[THEMA]\nKennung=BOF\nBeschreibung=Bodenfeuchte/Soil Moisture\n"),
            std::string::npos);
  const std::string str = read("Sys.STR.WEL.3");
  EXPECT_NE(str.find(";01.01.2020 00:00;         10.000;         11.000;         12.000;         13.000\n"),
            std::string::npos)
      << str;
}

TEST_F(ResultOutput, SubmodelOutputThatIsNotBuiltFails) {
  sys().DO_CONTROL = true;
  out_network({{"A001", 2, true}});
  // Controls are switched on but no set-up function is registered for them, so the whole set-up
  // reports failure instead of leaving the output out silently.
  EXPECT_FALSE(SYS_OUTINIT(1, 0));
  int32_t unit = 0;
  // Once a function is registered the same call succeeds, and the captured variable shows which
  // unit it was handed.
  result_output_hooks()[SubmodelOutput::controls].setup = [&](const SubmodelOutputArgs& a) {
    unit = a.unit;
    return true;
  };
  EXPECT_TRUE(SYS_OUTINIT(1, 0));
  EXPECT_EQ(unit, 141);
}

TEST_F(ResultOutput, MaximaReportRow) {
  sys().OUT_MAX = true;
  out_network({{"T001", 10, true, "Talsperre Aue"}, {"A001", 2, true, "Quelle"}, {"P001", 9, true}});
  ELEM_GET(1)->AE = 12.5f;
  ELEM_GET(1)->AET = 40.25f;
  ASSERT_TRUE(MAX_ALLOCATE(3));
  // Every element gets a maxima entry, P001 included, yet the report has rows for T001 and A001
  // only.
  for (int i = 1; i <= 3; ++i) ASSERT_TRUE(MAX_CREATE(MAX_NEWID(), ELEM_KEY(i).full(), ELEM_GETKSYS(i)));
  maxima_state().SIMBLOCK = 13;
  MAX_START(1, 1, "20200101 00:00:00", "20200101 00:00:00", path_ + "Sys.WMX", "S", true);
  // Only the first entry is updated. A001 keeps zeros and the start time given to MAX_START, which
  // is what its row shows.
  MAX_UPDATE(MAX_GET(1), 3600, "20200305 13:00:00", 7.5f, 3, {1.0f, 2.0f, 0.0f}, 1, 2500000.0, 301.0f);
  MAX_COMMIT();
  static constexpr CapacityOps reservoir_capacity{.VOLMAX = [](int32_t) { return 2000000.0; }};
  // The volume of 2500000 recorded above exceeds this limit of 2000000, and the report closes with
  // the extrapolation note for T001.
  element_kind_table().tal.capacity = &reservoir_capacity;
  SYS_OUTMAX(1, 10);
  const auto lines = file_lines("Sys.MAX");
  ASSERT_GE(lines.size(), 18u);
  EXPECT_EQ(lines[13], " No; Key; Area  ; Area(total) ; Reserv. ; Inflow ; Outflow1; Outflow2; Outflow3; Baseflow;"
                       " RunoffCo; DateTime ; Name        ");
  // The volume appears in thousands, 2500000 as 2500.000, and the time 20200305 13:00:00 is turned
  // into 05.03.2020 13:00.
  EXPECT_EQ(lines[16], "    1;T001;    12.500;    40.250;  2500.000;     7.500;     1.000;     2.000;     0.000; ; ;"
                       "05.03.2020 13:00;Talsperre Aue          ");
  // The reservoir and inflow columns stay blank for a kind other than a reservoir, while a
  // reservoir leaves the last two value columns blank.
  EXPECT_EQ(lines[17], "    2;A001;     0.000;     0.000; ; ;     0.000;     0.000;     0.000;     0.000;     0.000;"
                       "01.01.2020 00:00;Quelle                 ");
  EXPECT_EQ(lines[18], "");
  EXPECT_EQ(lines[19], "     lineare Extrapolation der Kennlinie(n) wegen zu hoher Wasserstaende bei ... T001");
  EXPECT_EQ(lines.size(), 20u);
}

// OUT_MAX is not switched on here, so the call must not create a report.
TEST_F(ResultOutput, MaximaReportOffOnlyClosesTheUnit) {
  out_network({{"T001", 10, true}});
  SYS_OUTMAX(1, 10);
  EXPECT_FALSE(exists("Sys.MAX"));
}

}  // namespace
}  // namespace qx
