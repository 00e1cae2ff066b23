// The temperature result series: the columns of each kind and their
// description lines, the files and their units, the values of a step, and
// the result output that calls them while the computation is on.
#include "elements/temperature/temperature_results.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "timeseries/result_files.h"
#include "app/result_output.h"
#include "network/result_output_hooks.h"
#include "core/domain_catalogue.h"
#include "core/messages.h"
#include "elements/temperature/temperature.h"
#include "elements/temperature/temperature_register.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "report_fixture.h"
#include "support/test_paths.h"

namespace qx {
namespace {

// One entry of the list given to temperatures(). The defaults describe an element that writes
// results, so a test names only what it varies.
struct TSys {
  const char* key;
  int32_t kind;
  bool lout = true;
  const char* name = "Element";
};

// Fixture that fills the output arguments once. A test adjusts args, builds its systems with
// temperatures(), opens the series with TEMP_OUTPUT, starts the results and then hands over steps
// with TEMP_OUTVALUES.
class TemperatureResults : public test::ReportTest {
 protected:
  void SetUp() override {
    // The base fixture runs first because path_, used for every file name below, is inherited.
    ReportTest::SetUp();
    // The output asks the module's row whether temperatures are computed.
    register_temperature(temperature_quality_ops(), module_object_ops(ModuleObject::TEMP),
                         module_setup_ops(ModuleObject::TEMP), module_update_ops(),
                         result_output_hooks());
    msg_set_file_names(path_ + "Sys.err", path_ + "Sys.wrn");
    MSG_SET_UNITS(7, 8);
    RESULT_SETPROJECTPATH(path_);
    RESULT_SETPROJECTNAME("Sys");
    args.unit = TEMP_RESULT_UNIT;
    args.run_stamp = "14.12.2026 20:30:15";
    args.sim_start = "20200101 00:00:00";
    args.sim_end = "20200102 00:00:00";
    args.zre_start = "20200101 00:00:00";
    args.zre_end = "20200102 00:00:00";
    args.step_minutes = 60;
    // The expected rows show two decimals although three are asked for here, so a change of this
    // number should leave the series' text as it is.
    args.decimals = 3;
  }
  // Kept out of SetUp on purpose: one test relies on the catalogue not being read and expects
  // blank descriptions.
  void catalogue() { ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini")); }
  // One temperature object with a system per entry, every key with a slot
  // and selected for every kind, the computation on.
  void temperatures(std::initializer_list<TSys> systems) {
    // Runs once per case in tests that loop. TEMP_CREATE must return 1 each time, so the
    // allocation has to start over instead of adding a second object. A failed ASSERT leaves only
    // this helper, not the calling test.
    ASSERT_TRUE(TEMP_ALLOCATE(1));
    ASSERT_EQ(TEMP_CREATE(), 1);
    ASSERT_TRUE(TEMP_SYS_ALLOCATE(1, static_cast<int32_t>(systems.size())));
    // All links are zero, so no system has a neighbour. The tests set the temperatures themselves
    // and never compute them, so no network is needed.
    const std::array<int32_t, 8> up{};
    const std::array<int32_t, 3> down{};
    int32_t i = 0;
    for (const TSys& s : systems) {
      ++i;
      // The position in the list, counted from 1, is both the system's index and the number handed
      // over with it, so system(2) is the second entry of the list.
      TEMP_BUILDSYS(1, i, i, s.key, s.name, s.lout, 0, s.kind, up, down);
    }
    TemperatureState& st = temperature_state();
    // Slots count from 1: key 0 gets slot 1, key 1 gets slot 2, and so on.
    for (int32_t k = 0; k < TEMP_NKEYS; ++k) st.slot[static_cast<size_t>(k)] = k + 1;
    // Set to true on every call, so a case that deselects the keys does not affect the next one. A
    // test that wants them off must clear them after this call.
    for (auto& row : st.out_flag) row.fill(true);
    temp_set_switch(true);
  }
  // The index counts from 1 and is dereferenced unchecked, so temperatures() must have built that
  // system before.
  TEMP_SYSTEM& system(int32_t i) { return *TEMP_GETSYS(i); }
  // Reads a result file once writing is over. The reset of the unit table comes first, so what the
  // units still hold is not missed, but it also ends the open series. A test that goes on writing
  // uses unit_flush and TempDir::read instead.
  std::string read(const std::string& name) {
    unit_table_reset();
    return test::TempDir::read(path_ + name);
  }
  // The [Elemente] part of the description.
  std::string column_lines() {
    const std::string info = read("Sys.TEMP.WELINFO");
    const size_t at = info.find("[Elemente]\n");
    // The heading and its line break take 11 characters, so the text starts at the first column
    // line. Without the heading the whole file is returned, which makes the failed comparison show
    // what was written.
    return at == std::string::npos ? std::string("no [Elemente] in:\n") + info : info.substr(at + 11);
  }
  SubmodelOutputArgs args;
};

TEST_F(TemperatureResults, ColumnsOfEachKindInTheirOrder) {
  catalogue();
  temperatures({{"B001", KSYS_BEK, true, "Becken"},
                {"P001", KSYS_P},
                {"A001", KSYS_EZG, true, "Quelle"},
                {"E001", KSYS_EIN, true, "Zufluss Nord"}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  EXPECT_EQ(TEMP_GET(1)->NUNITWEL, TEMP_RESULT_UNIT);
  // 4 columns of the basin, 0 of P001, 3 of the catchment and 1 of the inflow make 8. P001 leaves
  // no gap: the numbers in the last field run on from 3 to 4.
  EXPECT_EQ(TEMP_GET(1)->NWEL, 8);
  // A basin: T1Z, T1A, T2A, TVM; a catchment no T1Z; an inflow T1A only.
  // Head and unit keep their leading blanks, the description is whole.
  EXPECT_EQ(column_lines(),
            "       B001_T1Z;Wassertemperatur Zufluss;Becken;             oC;     0\n"
            "       B001_T1A;Wassertemperatur Auslass 1;Becken;             oC;     1\n"
            "       B001_T2A;Wassertemperatur Auslass 2;Becken;             oC;     2\n"
            "       B001_TVM;Wassertemperatur Speicher Mitte;Becken;             oC;     3\n"
            "       A001_T1A;Wassertemperatur Auslass 1;Quelle;             oC;     4\n"
            "       A001_T2A;Wassertemperatur Auslass 2;Quelle;             oC;     5\n"
            "       A001_T3A;Wassertemperatur Auslass 3;Quelle;             oC;     6\n"
            "       E001_T1A;Wassertemperatur Auslass 1;Zufluss Nord;             oC;     7\n");
  const std::string info = read("Sys.TEMP.WELINFO");
  EXPECT_NE(info.find("Datentyp=    2\nAnzahlElemente=         8\n[THEMA]\nKennung=TEMP\nBeschreibung=Temperatur\n"
                      "[Elemente]\n"),
            std::string::npos)
      << info;
  const std::string wel = read("Sys.TEMP.WEL");
  // The heads are lined up with the rows: 17 characters for the date and time, then 16 for each
  // column.
  EXPECT_NE(wel.find("\n       Datum_Zeit        B001_T1Z        B001_T1A        B001_T2A        B001_TVM"
                     "        A001_T1A        A001_T2A        A001_T3A        E001_T1A\n"),
            std::string::npos)
      << wel;
}

// Three different reasons for having no column must end alike: the set-up succeeds, takes no unit
// and leaves neither the description nor the series on disk.
TEST_F(TemperatureResults, NoColumnNoFile) {
  const struct {
    const char* name;
    bool lout;
    bool selected;
    int32_t kind;
  } cases[] = {{"no element writes results", false, true, KSYS_BEK},
               {"every key deselected", true, false, KSYS_BEK},
               {"a kind without temperature keys", true, true, KSYS_P}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temperatures({{"B001", c.kind, c.lout}, {"B002", c.kind, c.lout}});
    // Only after temperatures(), which selects every key again.
    if (!c.selected)
      for (auto& row : temperature_state().out_flag) row.fill(false);
    ASSERT_TRUE(TEMP_OUTPUT(args));
    EXPECT_EQ(TEMP_GET(1)->NUNITWEL, 0);
    EXPECT_FALSE(unit_is_connected(TEMP_RESULT_UNIT));
    EXPECT_FALSE(exists("Sys.TEMP.WELINFO"));
    EXPECT_FALSE(exists("Sys.TEMP.WEL"));
    // A step without a series has to succeed as well, otherwise a run without temperature columns
    // would stop at its first step.
    EXPECT_TRUE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  }
}

TEST_F(TemperatureResults, BlankCatalogueDescriptionLeavesAnEmptyField) {
  // No catalogue read: every description is blank.
  temperatures({{"E001", KSYS_EIN, true, "Quelle"}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  EXPECT_EQ(column_lines(), "       E001_T1A;;Quelle;             oC;     0\n");
}

TEST_F(TemperatureResults, SwitchOffSetsNothingUp) {
  temperatures({{"E001", KSYS_EIN}});
  // Switched off after building, because temperatures() turns the computation on. The system does
  // have a column, so only the switch can keep the files away.
  temp_set_switch(false);
  ASSERT_TRUE(TEMP_OUTPUT(args));
  EXPECT_FALSE(exists("Sys.TEMP.WELINFO"));
  // No entry among the open result series either, so nothing is left that a later step could write
  // to.
  EXPECT_TRUE(result_state().RESULTCONT.empty());
}

// Values of two steps: the system without results contributes nothing and
// shifts no column; a missing value is handed over as it is.
TEST_F(TemperatureResults, ValuesOfEveryStep) {
  // Columns: three of A001, none of X001, then T1Z and T1A of S001, five in all. X001 stands in
  // the middle so that a wrongly counted column would move the values of S001.
  temperatures({{"A001", KSYS_EZG}, {"X001", KSYS_EZG, false}, {"S001", KSYS_TRS}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  system(1).TAB[0] = {1.0f, 2.0f, 3.0f};
  // The value 7 must appear nowhere in the output, as X001 writes no results.
  system(2).TAB[0] = {7.0f, 7.0f, 7.0f};
  system(3).TZU[0] = 5.25f;
  system(3).TAB[0][0] = 6.0f;
  ASSERT_TRUE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  EXPECT_EQ(TEMP_GET(1)->PTRWEL, (std::vector<double>{1.0, 2.0, 3.0, 5.25, 6.0}));
  system(3).TZU[0] = -9999.999f;
  // Time counts in days, so one step of 60 minutes is 1/24.
  ASSERT_TRUE(TEMP_OUTVALUES(1.0 / 24.0, "01.01.2020 01:00"));
  // Index 3 is T1Z of S001, after the three columns of A001. The cast from float is needed because
  // the nearest float differs from the double -9999.999.
  EXPECT_EQ(TEMP_GET(1)->PTRWEL[3], static_cast<double>(-9999.999f));
  // Two decimals; the missing value as it comes.
  const std::string wel = read("Sys.TEMP.WEL");
  EXPECT_NE(wel.find(" 01.01.2020 00:00            1.00            2.00            3.00            5.25"
                     "            6.00\n"),
            std::string::npos)
      << wel;
  // Rounded to two decimals, -9999.999 reads -10000.00.
  EXPECT_NE(wel.find(" 01.01.2020 01:00            1.00            2.00            3.00       -10000.00"
                     "            6.00\n"),
            std::string::npos)
      << wel;
}

// Two steps to an output value: the mean of the steps, and a missing value
// among them makes the value missing, as in every result series.
TEST_F(TemperatureResults, OutputIntervalOfSeveralStepsWritesTheirMean) {
  // Must be set before TEMP_OUTPUT, which receives the interval with the other arguments.
  args.per_record = 2;
  temperatures({{"E001", KSYS_EIN}, {"E002", KSYS_EIN}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  system(1).TAB[0][0] = 10.0f;
  system(2).TAB[0][0] = -9999.999f;
  ASSERT_TRUE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  // Flushed, not read through read(), because the series has to stay open for the second step. The
  // file must hold no row yet, since the first of two steps only adds to the mean.
  unit_flush(TEMP_RESULT_UNIT);
  EXPECT_EQ(test::TempDir::read(path_ + "Sys.TEMP.WEL").find("01.01.2020"), std::string::npos);
  system(1).TAB[0][0] = 12.5f;
  system(2).TAB[0][0] = 4.0f;
  ASSERT_TRUE(TEMP_OUTVALUES(1.0 / 24.0, "01.01.2020 01:00"));
  // (10 + 12.5) / 2 = 11.25.
  EXPECT_NE(read("Sys.TEMP.WEL").find(" 01.01.2020 00:00           11.25       -10000.00\n"), std::string::npos)
      << read("Sys.TEMP.WEL");
}

TEST_F(TemperatureResults, NonFiniteValueFailsTheStep) {
  // The messages are checked in the log, so it has to be open before the failing steps.
  open_log();
  temperatures({{"E001", KSYS_EIN}, {"S001", KSYS_TRS}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  // Set on the second system, so the message must find the element and key that belong to a later
  // column, not just the first one.
  system(2).TAB[0][0] = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  EXPECT_NE(log_text().find("Element S001: temperature result T1A is not a number (NaN) at 01.01.2020 00:00"),
            std::string::npos)
      << log_text();
  // Made finite again, so that the second failure can come from T1Z alone.
  system(2).TAB[0][0] = 1.0f;
  system(2).TZU[0] = -std::numeric_limits<float>::infinity();
  // The time value stays 0.0 while the text says 01:00. The message has to quote the text.
  EXPECT_FALSE(TEMP_OUTVALUES(0.0, "01.01.2020 01:00"));
  EXPECT_NE(log_text().find("Element S001: temperature result T1Z is infinite (-Inf) at 01.01.2020 01:00"),
            std::string::npos)
      << log_text();
  // Nothing of the failed steps reached the file.
  EXPECT_EQ(read("Sys.TEMP.WEL").find("01.01.2020"), std::string::npos);
}

TEST_F(TemperatureResults, BinarySeriesBesideTheDescription) {
  args.binary = true;
  temperatures({{"E001", KSYS_EIN}, {"E002", KSYS_EIN}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  ASSERT_TRUE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  EXPECT_TRUE(exists("Sys.TEMP.WELINFO"));
  // The binary file replaces the text series only; the description is written in both forms.
  EXPECT_FALSE(exists("Sys.TEMP.WEL"));
  // The header record and one record of a date and two 4-byte values.
  EXPECT_EQ(read("Sys.TEMP.WBL").size(), 2u * (8u + 2u * 4u));
}

// A further run of the job finds the series open: nothing is set up again,
// and the values go on into the first run's file.
TEST_F(TemperatureResults, FurtherRunKeepsTheOpenSeries) {
  temperatures({{"E001", KSYS_EIN}});
  ASSERT_TRUE(TEMP_OUTPUT(args));
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  ASSERT_TRUE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  // read() would reset the unit table and take away the open series this test is about, so the
  // description is fetched after a flush.
  unit_flush(TEMP_RESULT_UNIT);
  const std::string info = test::TempDir::read(path_ + "Sys.TEMP.WELINFO");
  system(1).LOUT = false;  // would change the columns if they were built again
  ASSERT_TRUE(TEMP_OUTPUT(args));
  // Still one entry: the second call succeeded without adding a series.
  EXPECT_EQ(result_state().RESULTCONT.size(), 1u);
  ASSERT_TRUE(RESULT_START(0.0, "01.01.2020 00:00"));
  ASSERT_TRUE(TEMP_OUTVALUES(0.0, "01.01.2020 00:00"));
  const std::string wel = read("Sys.TEMP.WEL");
  EXPECT_EQ(read("Sys.TEMP.WELINFO"), info);
  // The test sets no temperature, so 4.00 is what the system holds after it is built.
  const std::string row = " 01.01.2020 00:00            4.00\n";
  const size_t first = wel.find(row);
  ASSERT_NE(first, std::string::npos) << wel;
  // Compared up to the end of the file: two equal rows and no second header between or after them.
  EXPECT_EQ(wel.substr(first), row + row) << wel;
}

TEST_F(TemperatureResults, SeriesThatCannotBeOpenedReports8002) {
  // A directory that bears the file's name makes opening the series fail without any change of
  // access rights.
  std::filesystem::create_directory(path_ + "Sys.TEMP.WEL");
  temperatures({{"E001", KSYS_EIN}});
  EXPECT_FALSE(TEMP_OUTPUT(args));
  const std::string err = read("Sys.err");
  EXPECT_NE(err.find("8002"), std::string::npos) << err;
  EXPECT_NE(err.find("TEMP"), std::string::npos) << err;
  EXPECT_NE(err.find(path_ + "Sys.TEMP.WEL"), std::string::npos) << err;
}

// The result output: the soil series on its units and the temperature
// series on its own, both written; the values only while the computation
// is on.
TEST_F(TemperatureResults, ResultOutputWritesItBesideTheSoilSeries) {
  // Here the settings take the place of args, as the series is set up by SYS_OUTINIT. The window
  // is given in both the system record and the settings, and the step as 60 minutes and as 3600
  // seconds.
  SYSCONT& s = sys();
  s.IsWEL = true;
  s.OUT_SOIL = true;
  s.DTMIN = 60;
  s.DTSEC = 3600;
  s.SIMBEGINN = "20200101 00:00:00";
  s.SIMENDE = "20200102 00:00:00";
  system_state().settings.window_start = "20200101 00:00:00";
  system_state().settings.window_end = "20200102 00:00:00";
  system_state().settings.out_soil = 2;
  system_state().settings.out_crop = 1;
  system_state().settings.has_tem = true;
  static constexpr ExtraOutputOps soil{
      .soil = {.COUNT = [](int32_t) { return 1; },
               .NAMES = [](int32_t, std::string_view key, int32_t, std::span<ResultName15> n,
                           std::span<ResultName15> u) {
                 // 7 blanks, 4 characters of the key and 4 of the suffix fill the 15 characters of
                 // a name.
                 n[0] = "       " + std::string(key.substr(0, 4)) + "_B11";
                 u[0] = "    mm/m";
                 return 1;
               },
               .VALUES = [](int32_t, std::span<float> v) {
                 v[0] = 1.0f;
                 return 1;
               }},
      .crop = {.COUNT = [](int32_t) { return 1; },
               .NAMES = [](int32_t, std::string_view key, int32_t, std::span<ResultName15> n,
                           std::span<ResultName15> u) {
                 n[0] = "       " + std::string(key.substr(0, 4)) + "_CWR";
                 u[0] = "      mm";
                 return 1;
               },
               .VALUES = [](int32_t, std::span<float> v) {
                 v[0] = 2.0f;
                 return 1;
               }},
      .hydrotopes = {},
      .storage = {}};
  element_kind_table().of(KSYS_EZG).extra_outputs = &soil;
  network({{"A001", false, true}});
  // The kind leads to the row filled above, so it must be set before SYS_OUTINIT asks for the
  // columns.
  ELEM_GET(1)->KSYS = KSYS_EZG;
  register_temperature_results(result_output_hooks());
  temperatures({{"A001", KSYS_EZG}});
  ASSERT_TRUE(SYS_OUTINIT(1, 0));
  ASSERT_TRUE(SYS_OUTSTEP(1, "01.01.2020 00:00", 0.0));
  // Switched off between two steps, with the series already open: the next step must still succeed
  // but add no temperature row, which the last check confirms.
  temp_set_switch(false);
  ASSERT_TRUE(SYS_OUTSTEP(1, "01.01.2020 01:00", 1.0 / 24.0));
  EXPECT_TRUE(exists("Sys.BOF.WEL"));
  EXPECT_TRUE(exists("Sys.CWR.WEL"));
  const std::string wel = read("Sys.TEMP.WEL");
  EXPECT_NE(wel.find("A001_T1A"), std::string::npos) << wel;
  EXPECT_NE(wel.find(" 01.01.2020 00:00            4.00            4.00            4.00\n"), std::string::npos)
      << wel;
  EXPECT_EQ(wel.find("01.01.2020 01:00"), std::string::npos) << wel;
}

}  // namespace
}  // namespace qx
