#include <string>

#include "app/result_states.h"
#include "app/run_info.h"
#include "app/sim_maxima.h"
#include "app_fixture.h"
#include "core/log_file.h"
#include "elements/catchment/catchment.h"
#include "elements/catchment/catchment_kind.h"
#include "elements/reach/reach.h"
#include "elements/reach/reach_kind.h"
#include "elements/soil/soil_options.h"
#include "network/module_objects.h"

namespace qx {
namespace {

class SimEnvironment : public test::SetupTest {};

std::string ini(const std::string& version, const std::string& simulation, const std::string& rest = "") {
  return "[SETTINGS]\r\nVERSION=" + version + "\r\n[NAME]\r\nCaption=Test basin\r\nText1=First\r\n[SIMULATION]\r\n" +
         simulation + rest;
}

const std::string kPlain = "SimMode=SIMZRE\r\nSimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\nTimeStep_min=60\r\n";

TEST_F(SimEnvironment, Layout13FillsTheRecord) {
  const std::string text = ini("1.3", kPlain + "StartKey=T001\r\n",
                               "[STARTCONDITION]\r\nChannelFlow=0\r\nStartLoss=150\r\nReservoirFill=150\r\n"
                               "[CALC]\r\nMaxIteration=30\r\nErrObjective=0\r\nPsiEndScs=-1\r\nCntrlFunction=N\r\n"
                               "[FILES]\r\nWel=N\r\nCsv=J\r\nBin=J\r\nDecimals=3\r\nSoil=2\r\n");
  // The reaches keep ChannelFlow, the catchments StartLoss.
  register_catchment_kind(element_kind_table(), module_update_ops());
  register_reach_kind(element_kind_table());
  ASSERT_EQ(read_all(text), 1);
  EXPECT_FALSE(error_);
  EXPECT_EQ(sys().SIMBEGINN.view(), "20010101 00:00:00");
  EXPECT_EQ(sys().SIMENDE.view(), "20010102 00:00:00");
  EXPECT_EQ(sys().DTSEC, 3600);
  EXPECT_EQ(sys().SIMMINUTES, 1440);
  EXPECT_EQ(settings().n_steps, 25);
  EXPECT_EQ(settings().sim_mode, 1);
  EXPECT_EQ(settings().start_key.view(), "T001");
  EXPECT_TRUE(settings().start_element_mode);
  EXPECT_EQ(settings().max_iteration, 25);
  EXPECT_FLOAT_EQ(reach_options().channel_flow, 0.01f);
  EXPECT_FLOAT_EQ(catchment_options().start_loss, 1.0f);
  EXPECT_FLOAT_EQ(sys().RESERVOIRFILL, 1.5f);
  EXPECT_FLOAT_EQ(sys().ERROBJECTIVE, 0.001f);
  EXPECT_TRUE(sys().DO_CONTROL);  // a negative PsiEndScs switches controls on
  EXPECT_FALSE(sys().IsWEL);
  EXPECT_FALSE(sys().OUT_CSV);
  EXPECT_FALSE(sys().OUT_BIN);
  EXPECT_EQ(settings().decimals, 3);
  EXPECT_TRUE(sys().OUT_SOIL);
  EXPECT_EQ(sys().TEXT1.view(), "First");
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(warnings().empty());
  ASSERT_GE(log_.size(), 3u);
  EXPECT_EQ(log_[0], " --- Simulation-Start: 01.01.2001 00:00");
  EXPECT_EQ(log_.back(), " --- Simulationsmodus: Zeitreihen (SIMZRE)");
}

TEST_F(SimEnvironment, MaxIterationIsClampedBelow) {
  ASSERT_EQ(read_all(ini("1.2", kPlain, "[CALC]\r\nMaxIteration=0\r\n")), 1);
  EXPECT_EQ(settings().max_iteration, 1);
}

struct ErrorCase {
  const char* what;
  std::string simulation;
  std::vector<int> errors;
};

TEST_F(SimEnvironment, FaultsOfTheIniLayouts) {
  const std::string period = "SimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\n";
  const std::vector<ErrorCase> cases = {
      {"lower-case mode", "SimMode=simzre\r\n" + period + "TimeStep_min=60\r\n", {10}},
      {"invalid start", "SimMode=1\r\nSimStart=31.02.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\n", {10}},
      {"end equal to start", "SimMode=1\r\nSimStart=01.01.2001 00:00\r\nSimEnd=01.01.2001 00:00\r\n", {10}},
      {"step 0", "SimMode=1\r\n" + period + "TimeStep_min=0\r\n", {8, 7}},
      {"step too long", "SimMode=1\r\n" + period + "TimeStep_min=43201\r\n", {8}},
      {"loop count", "SimMode=SIMLOOP\r\n" + period + "TimeStep_month=J\r\n[SIMLOOP]\r\nTimeStepCount=13\r\n", {10}},
      {"real-time prestart", "SimMode=3\r\n" + period + "TimeStep_min=60\r\n[SIMREALTIME]\r\nPreStartCount=0\r\n", {10}},
  };
  for (const auto& c : cases) {
    reset();
    EXPECT_EQ(read_all(ini("1.3", c.simulation)), 0) << c.what;
    EXPECT_TRUE(error_) << c.what;
    EXPECT_EQ(errors(), c.errors) << c.what;
    EXPECT_EQ(system_state().SYS_KNG[0], 0) << c.what;
    error_ = false;
  }
}

TEST_F(SimEnvironment, StepBoundsAndMonthlyWithoutStep) {
  ASSERT_EQ(read_all(ini("1.3", "SimMode=1\r\nSimStart=01.01.2001 00:00\r\nSimEnd=01.03.2001 00:00\r\n"
                                "TimeStep_min=0\r\nTimeStep_month=J\r\n")),
            1);
  EXPECT_TRUE(errors().empty());
  EXPECT_TRUE(sys().MONTHSTEP);
  // Monthly steps without a step length count the months of the period.
  EXPECT_EQ(settings().n_steps, 3);
  reset();
  ASSERT_EQ(read_all(ini("1.3", "SimMode=1\r\nSimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00\r\n"
                                "TimeStep_min=43200\r\n")),
            1);
}

TEST_F(SimEnvironment, MonteCarloModePeriod) {
  // The generator is switched off; the period is 12 monthly steps from the
  // first of the start month.
  ASSERT_EQ(read_all(ini("1.3", "SimMode=SIMLOOP\r\nSimStart=15.03.2001 06:00\r\nSimEnd=16.03.2001 06:00\r\nTimeStep_month=J\r\n",
                         "[SIMLOOP]\r\nTimeStepCount=12\r\nUseSimStart=J\r\nQGeneration=N\r\nLoopCount=7\r\n")),
            1);
  EXPECT_EQ(sys().SIMBEGINN.view(), "20010301 00:00:00");
  EXPECT_EQ(sys().SIMENDE.view(), "20020201 00:00:00");
  EXPECT_TRUE(sys().MONTHSTEP);
  EXPECT_EQ(settings().loop_count, 7);
  EXPECT_EQ(settings().n_steps, 12);
}

TEST_F(SimEnvironment, MonteCarloWithoutGeneratorFails) {
  EXPECT_EQ(read_all(ini("1.3", "SimMode=4\r\nSimStart=15.03.2001 06:00\r\nSimEnd=16.03.2001 06:00\r\nTimeStep_month=J\r\n",
                         "[SIMLOOP]\r\nUseSimStart=J\r\n")),
            0);
  EXPECT_EQ(errors(), std::vector<int>{14});
}

TEST_F(SimEnvironment, WarningsOfTheOutputSwitches) {
  ASSERT_EQ(read_all(ini("1.3", kPlain, "[CALC]\r\nExpo=-1\r\nErrGauge=-5\r\n[FILES]\r\nWel=N\r\nProb=J\r\n")), 1);
  EXPECT_EQ(warnings(), (std::vector<int>{9, 8, 1}));  // Expo, ErrGauge, Prob
  EXPECT_TRUE(warning_);
  EXPECT_FALSE(sys().OUT_PRB);
  EXPECT_FLOAT_EQ(sys().ERRGAUGE, 0.0f);
  EXPECT_FLOAT_EQ(sys().EXPO, -1.0f);
}

TEST_F(SimEnvironment, Layout11ReadsFewerKeysAndLogsInEnglish) {
  ASSERT_EQ(read_all(ini("1.1", kPlain + "StartKey=T001\r\n", "[FILES]\r\nSoil=3\r\nDecimals=2\r\n")), 1);
  EXPECT_EQ(settings().start_key.view(), "");
  EXPECT_EQ(settings().out_soil, 0);
  EXPECT_EQ(settings().decimals, 5);
  EXPECT_EQ(log_.back(), " --- Simulationsmode:  TimeSeries (SIMZRE)");
}

TEST_F(SimEnvironment, OtherVersionsReadNothingAndTheLogSaysWhy) {
  for (const char* version : {"2.0", "1.7", "x"}) {
    reset();
    LOG_INIT();
    int32_t unit = 46;
    ASSERT_TRUE(LOG_OPEN(unit, path_ + "Sys.log", "QUELIX"));
    EXPECT_EQ(read_all(ini(version, kPlain)), 0) << version;
    EXPECT_FALSE(error_);
    EXPECT_TRUE(errors().empty());
    LOG_CLOSE();
    const std::string log = test::TempDir::read(path_ + "Sys.log");
    EXPECT_NE(log.find(";ERROR;SYS_ALL - " + path_ + "Sys.ALL: [SETTINGS] VERSION \"" + version +
                       "\" is no layout this program reads (1.0, 1.1, 1.2, 1.3)\n"),
              std::string::npos)
        << log;
    log_reset();
  }
  reset();
  EXPECT_EQ(read_all(ini("1.25", kPlain)), 1);
}

// Texts that are no dates, the error date itself and a period whose steps
// do not fit the 32-bit step counter are refused with error 10.
TEST_F(SimEnvironment, DatesThatAreNoDatesAndPeriodsBeyondTheCounters) {
  const struct {
    const char* start;
    const char* end;
    const char* step;
    const char* name;  // the key error 10 names
  } cases[] = {
      {"1111111111111111", "02.01.2001 00:00", "60", "SimStart"},
      {"0101200100000000", "02.01.2001 00:00", "60", "SimStart"},
      {"01x01y2001z01:00", "02.01.2001 00:00", "60", "SimStart"},
      {"01.01.0001 00:00", "02.01.2001 00:00", "60", "SimStart"},
      {"01.01.2001 00:00", "01.01.0001 00:00", "60", "SimEnd"},
      {"32.01.2001 00:00", "02.01.2001 00:00", "60", "SimStart"},
      // 01.01.2000 to 31.12.9999 23:59 in minutes: 8000 years of 525,949.5
      // minutes on average, about 4.2 billion steps (more than 2^31 - 1).
      {"01.01.2000 00:00", "31.12.9999 23:59", "1", "SimStart SimEnd"},
  };
  for (const auto& c : cases) {
    reset();
    error_ = false;
    const std::string sim = std::string("SimMode=SIMZRE\r\nSimStart=") + c.start + "\r\nSimEnd=" + c.end +
                            "\r\nTimeStep_min=" + c.step + "\r\n";
    EXPECT_EQ(read_all(ini("1.3", sim)), 0) << c.start << " " << c.end;
    EXPECT_TRUE(error_);
    EXPECT_EQ(errors(), std::vector<int>{10}) << c.start << " " << c.end;
    unit_flush(7);
    EXPECT_NE(test::TempDir::read(path_ + "Sys.err").find(c.name), std::string::npos) << c.name;
  }
  // The same period in steps of a day fits (2,922,000-odd steps).
  reset();
  error_ = false;
  EXPECT_EQ(read_all(ini("1.3", "SimMode=SIMZRE\r\nSimStart=01.01.2000 00:00\r\nSimEnd=31.12.9999 00:00\r\n"
                                "TimeStep_min=1440\r\n")),
            1);
  EXPECT_FALSE(error_);
}

TEST_F(SimEnvironment, MissingFileGivesMessage6AndTheConsoleBlock) {
  EXPECT_EQ(SYS_ALL(1, ALL_FILE_UNIT, path_, "Sys", error_, warning_), 0);
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>{6});
  const std::string out = console_.str();
  EXPECT_NE(out.find("        No *.ALL file found!"), std::string::npos);
  EXPECT_NE(out.find("     ******  C A N C E L   ******"), std::string::npos);
}

// Layout 1.0: value lines carry their value from column 36.
std::string v10_line(const std::string& value) { return std::string(35, '.') + value; }

std::string v10_file(const std::string& dates, const std::string& step, const std::string& outputs,
                     const std::string& calc = "") {
  std::string t;
  auto block = [&t](const std::string& head, std::initializer_list<std::string> values) {
    t += head + "\r\n caption\r\n";
    for (const auto& v : values) t += v10_line(v) + "\r\n";
  };
  block("*Hauptueberschrift", {"Text one", "Text two", "Text three"});
  block("*Simulations-Zeitraum", {dates});
  block("*Zeitschritt:", {step, "h"});
  block("*Anfangsbedingungen", {"4.0", "100", "0", "150", "100"});
  block("*Simulationsoptionen", {"J", "j"});
  block("*Berechnungsparameter", {calc.empty() ? "0" : calc, "0", "5", "1", "1.0", "0"});
  block("*Ausgabeoptionen", {outputs.substr(0, 1), outputs.substr(1, 1), outputs.substr(2, 1),
                             outputs.substr(3, 1), outputs.substr(4, 1), outputs.substr(5, 1),
                             outputs.substr(6, 1), outputs.substr(7, 1)});
  return t;
}

TEST_F(SimEnvironment, Layout10BlockFile) {
  register_reach_kind(element_kind_table());  // the reaches keep ChannelFlow
  ASSERT_EQ(read_all(v10_file("01.01.2001 00:00   02.01.2001 00:00", "60", "JJNJJNNN")), 1)
      << test::TempDir::read(path_ + "Sys.err") << console_.str();
  EXPECT_FALSE(error_);
  EXPECT_EQ(sys().TEXT2.view(), "Text two");
  EXPECT_EQ(sys().SIMBEGINN.view(), "20010101 00:00");
  EXPECT_EQ(settings().n_steps, 25);
  EXPECT_EQ(settings().max_iteration, 1);
  EXPECT_EQ(settings().out_soil, 1);
  EXPECT_EQ(settings().sim_mode, 0);
  EXPECT_TRUE(sys().DO_CONTROL);
  EXPECT_TRUE(sys().DO_OBJECTIVE);
  EXPECT_FLOAT_EQ(reach_options().channel_flow, 0.01f);
  EXPECT_FLOAT_EQ(sys().RESERVOIRFILL, 1.5f);
  EXPECT_FLOAT_EQ(sys().ERROBJECTIVE, 0.05f);
  EXPECT_TRUE(sys().IsWEL);
  EXPECT_TRUE(sys().OUT_CSV);
  EXPECT_EQ(settings().window_start.view(), "20010101 00:00");
  EXPECT_TRUE(log_.empty());
}

// Layout 1.0: the values of the blocks reach the kinds' options by key,
// and a negative PsiEndScs switches the controls on even where the block
// "*Simulationsoptionen" switches them off.
TEST_F(SimEnvironment, Layout10FillsTheKindsOptionsAndANegativePsiSwitchesControlsOn) {
  auto block = [](const std::string& head, std::initializer_list<std::string> values) {
    std::string t = head + "\r\n caption\r\n";
    for (const auto& v : values) t += v10_line(v) + "\r\n";
    return t;
  };
  auto replaced = [](std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
  };
  const struct {
    const char* control;  // CntrlFunction of the block
    const char* psi;      // PsiEndScs as written
    bool do_control;
    float psi_value;
  } cases[] = {
      {"J", "1.0", true, 1.0f},
      {"N", "1.0", false, 1.0f},
      {"N", "-0.5", true, -0.5f},
      {"N", "0", false, 0.0f},  // zero is not negative
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.control) + " " + c.psi);
    reset();
    register_catchment_kind(element_kind_table(), module_update_ops());
    register_reach_kind(element_kind_table());
    soil_options().evaporation_mode = 1;
    std::string text = v10_file("01.01.2001 00:00   02.01.2001 00:00", "60", "JJNJJNNN");
    text = replaced(text, block("*Simulationsoptionen", {"J", "j"}), block("*Simulationsoptionen", {c.control, "j"}));
    // The fourth value (0) is read and not used; EflThreshold 12.5 %.
    text = replaced(text, block("*Berechnungsparameter", {"0", "0", "5", "1", "1.0", "0"}),
                    block("*Berechnungsparameter", {"0", "0", "5", "0", c.psi, "12.5"}));
    // StartLoss 40 %, ChannelFlow 0 % (raised to 1 %), SoilMoisture 250 % (no upper limit).
    text = replaced(text, block("*Anfangsbedingungen", {"4.0", "100", "0", "150", "100"}),
                    block("*Anfangsbedingungen", {"4.0", "40", "0", "150", "250"}));
    ASSERT_EQ(read_all(text), 1) << test::TempDir::read(path_ + "Sys.err");
    EXPECT_EQ(sys().DO_CONTROL, c.do_control);
    const CatchmentOptions& o = catchment_options();
    EXPECT_FLOAT_EQ(o.psi_end_scs, c.psi_value);
    EXPECT_EQ(o.scs_loss_option, 1);
    EXPECT_FLOAT_EQ(o.efl_threshold, 0.125f);
    EXPECT_FLOAT_EQ(o.start_loss, 0.4f);
    EXPECT_NEAR(o.soil_moisture, 2.5, 1e-6);
    EXPECT_FLOAT_EQ(reach_options().channel_flow, 0.01f);
    EXPECT_EQ(soil_options().evaporation_mode, 3);  // not in the layout: its fallback
    EXPECT_FLOAT_EQ(sys().URBANLOSS, 4.0f);
  }
}

// SoilEvaporationMode is a key of layouts 1.2 and 1.3 only: layout 1.1
// leaves the option at its fallback 3 whatever the file says.
TEST_F(SimEnvironment, Layout11LeavesTheKindsOptionsItHasNotAtTheirFallback) {
  for (const auto& [version, mode] : {std::pair{"1.3", 2}, std::pair{"1.2", 2}, std::pair{"1.1", 3}}) {
    SCOPED_TRACE(version);
    reset();
    register_catchment_kind(element_kind_table(), module_update_ops());
    ASSERT_EQ(read_all(ini(version, kPlain, "[CALC]\r\nSoilEvaporationMode=2\r\nOptionEzgScsLoss=0\r\n")), 1);
    EXPECT_EQ(soil_options().evaporation_mode, mode);
    EXPECT_EQ(catchment_options().scs_loss_option, 0);  // a key of every INI layout
  }
}

TEST_F(SimEnvironment, Layout10Faults) {
  const std::vector<std::pair<std::string, std::vector<int>>> cases = {
      // 4 minutes are too short for this layout (errors go on, the read succeeds).
      {v10_file("01.01.2001 00:00   02.01.2001 00:00", "4", "JJNJNNNN"), {8}},
      // A start of 23:58 is out of the layout's minute range.
      {v10_file("01.01.2001 23:58   03.01.2001 00:00", "60", "JJNJNNNN"), {10}},
      // An impossible date and a reversed period end the reading.
      {v10_file("31.02.1999 00:00   02.01.2001 00:00", "60", "JJNJNNNN"), {10}},
      {v10_file("02.01.2001 00:00   01.01.2001 00:00", "60", "JJNJNNNN"), {10}},
      {v10_file("0x.01.2001 00:00   02.01.2001 00:00", "60", "JJNJNNNN"), {10, 5}},
      {v10_file("01.01.2001 00:00   02.01.2001 00:00", "six", "JJNJNNNN"), {5}},
      {v10_file("01.01.1899 00:00   02.01.2001 00:00", "60", "JJNJNNNN"), {9}},
  };
  for (const auto& [text, expected] : cases) {
    reset();
    read_all(text);
    EXPECT_EQ(errors(), expected) << text;
    EXPECT_TRUE(error_);
    error_ = false;
  }
  // The reversed period fails the reader.
  reset();
  EXPECT_EQ(read_all(v10_file("02.01.2001 00:00   01.01.2001 00:00", "60", "JJNJNNNN")), 0);
}

TEST_F(SimEnvironment, IniWithoutVersionIsReadAsBlockLayout) {
  EXPECT_EQ(read_all("[SIMULATION]\r\n" + kPlain), 0);
  EXPECT_EQ(errors(), std::vector<int>{5});
  EXPECT_NE(console_.str().find("Error in *.ALL file !"), std::string::npos);
}

TEST_F(SimEnvironment, RunInformationAndTestFiles) {
  dir_.write("Sys.SIMINFO", "[SETTINGS]\r\nSimId=7\r\nSystemName=Basin\r\n");
  dir_.write("Sys.err", "old");
  system_state().switches.TALOUT = true;
  ASSERT_EQ(read_all(ini("1.3", kPlain)), 1);
  const SYSINFO* info = sysinfo_record();
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->SimId, 7);
  EXPECT_EQ(info->SysVarId, 0);
  EXPECT_EQ(info->SystemName.view(), "Basin");
  EXPECT_EQ(info->caption.view(), "Test basin");
  EXPECT_EQ(info->module_code.view(), "HYO");
  EXPECT_FALSE(std::filesystem::exists(path_ + "Sys.err"));
  unit_flush(TSTTAL_UNIT);
  EXPECT_EQ(test::TempDir::read(path_ + "TSTTAL.TMP"), "Speicher-Ausgabe\n");
  EXPECT_FALSE(std::filesystem::exists(path_ + "TSTOUT.TMP"));
}

TEST_F(SimEnvironment, TestSwitchesFromTheCalibrationFile) {
  dir_.write("Sys.KAL", "[RESULT]\r\nTSTOUT=1\r\nKTROUT=0\r\nBFOUT=\r\ntalout=1\r\nEFLOUT=x\r\n");
  SYS_TESTSWITCHES();
  const TestSwitches& t = system_state().switches;
  EXPECT_TRUE(t.TSTOUT);
  EXPECT_FALSE(t.KTROUT);
  EXPECT_FALSE(t.BFOUT);
  EXPECT_FALSE(t.TALOUT);
  EXPECT_FALSE(t.EFLOUT);
  EXPECT_FALSE(unit_is_connected(3001));
}

TEST_F(SimEnvironment, SystemContainer) {
  EXPECT_EQ(SYS_CREATE(), 0);
  EXPECT_EQ(errors(), std::vector<int>{152});
  EXPECT_EQ(SYS_GETPTR(0), nullptr);
  EXPECT_EQ(SYS_GETPTR(2), nullptr);
}

}  // namespace
}  // namespace qx

namespace qx {
namespace {

TEST_F(SimEnvironment, BlockSettingAndResultStatesReachTheirModules) {
  ASSERT_EQ(read_all(ini("1.3", kPlain + "SimBlock=14\r\n", "[FILES]\r\nResultForStates=QQQ,WSP\r\n")), 1);
  EXPECT_EQ(maxima_state().SIMBLOCK, 14);
  ASSERT_EQ(result_states_state().M_CARRSYSTEMSTATES.size(), 2u);
  EXPECT_EQ(result_states_state().M_CARRSYSTEMSTATES[1].view(), "WSP");
}

}  // namespace
}  // namespace qx
