// Whole jobs of the program on small project folders.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "core/platform/file_lock.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

using Job = qx::test::QuelixJob;

// Runs the program in `cwd` with the arguments.
Job run_quelix(const fs::path& cwd, const std::vector<std::string>& args) {
  return qx::test::run_quelix_process(cwd, args);
}

size_t count_in_output(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// The texts of the log entries ("KIND;text"), without number and stamp.
std::vector<std::string> log_entries(const std::string& log) {
  std::vector<std::string> out;
  std::istringstream in(log);
  for (std::string l; std::getline(in, l);) out.push_back(l.size() > 26 ? l.substr(26) : l);
  return out;
}

class QuelixRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "proj";
    fs::create_directories(proj_);
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "minimal"))
      fs::copy_file(f.path(), proj_ / f.path().filename());
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n");
    // The job's working folder holds the repository's catalogue, so the run
    // does not depend on where the build folder lies.
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  void set_step(int minutes) {
    std::string all = file("Demo.ALL");
    const size_t p = all.find("TimeStep_min=60");
    all.replace(p, 15, "TimeStep_min=" + std::to_string(minutes));
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
  }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(QuelixRun, PlainRunStepsThePeriodAndEndsWithItsMarker) {
  const struct {
    int minutes;
    size_t steps;
  } cases[] = {{60, 25}, {15, 97}};
  for (const auto& c : cases) {
    set_step(c.minutes);
    const Job job = run_quelix(dir_.path(), {});
    EXPECT_EQ(job.exit_code, 0) << job.out;
    EXPECT_EQ(count_in_output(job.out, "Current Timestep: "), c.steps) << c.minutes;
    const std::string bar = std::string(18, ' ') + "===============================\n";
    EXPECT_NE(job.out.find("\n\n" + bar + std::string(31, ' ') + "E N D\n" + bar), std::string::npos)
        << job.out;
    EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
    EXPECT_FALSE(fs::exists(proj_ / "Demo.SIMRUN"));
    // The run's banner: its period in the German date form, no scenario lines.
    const std::string margin(18, ' ');
    EXPECT_NE(job.out.find("\n\n" + margin + "Simulation Start     : 01.01.2001 00:00\n" + margin +
                           "Simulation End       : 02.01.2001 00:00\n\n"),
              std::string::npos)
        << job.out;
    EXPECT_EQ(job.out.find("Scenario"), std::string::npos);
    const std::vector<std::string> log = log_entries(file("Demo.log"));
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "INFO;QUELIX 3.2.34");
    const std::vector<std::string> in_order = {
        "PROGRESS; -Start:", "PROGRESS; -Path: " + proj_.string() + "\\", "PROGRESS; -Dataset: Demo",
        "PROGRESS; - -Reading OrvelDomain.ini", "PROGRESS; -Validation Check", "PROGRESS; -Flow Network",
        "PROGRESS; -Update", "PROGRESS; -Timeseries", "PROGRESS; -Monthly-,Weekly-,Daily- Patterns",
        "PROGRESS; -Temperature", "PROGRESS; -Water quality", "PROGRESS; -System states",
        "PROGRESS; -Hydrologic objects", "PROGRESS; -Hydraulic objects", "PROGRESS; -Surface flow network",
        "PROGRESS; -Control clusters,Balance,Objectives", "PROGRESS; -Functions", "PROGRESS; -Design storms",
        "PROGRESS; -PreRun", "PROGRESS; -Start Conditions", "PROGRESS; - -Delete old result files",
        "PROGRESS; - -Starting patterns (daily, weekly, monthly) ...", "PROGRESS; - -Starting timeseries ...",
        "PROGRESS; - -Starting hydrological objects ...", "PROGRESS; - -Starting groundwater ...",
        "PROGRESS; - -Starting functions ...", "PROGRESS; - -Starting surface flow elements ...",
        "PROGRESS; -Simulation", "PROGRESS; -PostRun", "PROGRESS; -Terminate"};
    size_t at = 0;
    for (const std::string& want : in_order) {
      while (at < log.size() && log[at] != want) ++at;
      EXPECT_LT(at, log.size()) << "missing or out of order: " << want;
    }
    for (const std::string& entry : log) EXPECT_EQ(entry.find("ERROR;"), std::string::npos) << entry;
  }
}

// The set-up step "System states" shows its two lines between the flow
// network and the hydrological objects, and the job goes on as before.
TEST_F(QuelixRun, SystemStatesStepShowsItsLines) {
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::string blanks(15, ' ');
  const size_t at = job.out.find("\n" + blanks + "       Reading System State       \n" + blanks +
                                 "   -------------------------------\n");
  ASSERT_NE(at, std::string::npos) << job.out;
  EXPECT_LT(job.out.find("Reading Flow Network"), at);
  EXPECT_GT(job.out.find("Reading Hydrological Objects"), at);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
}

// The set-up computes the catchment sizes and lists the network under the
// key of its last element.
TEST_F(QuelixRun, SetUpWritesTheNetworkListing) {
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(file("Demo.ZPG1.sys"),
            "#    ID, Key,Downstream elements,Name of element\n"
            "#     -,   -,   1,     1,   2,     2,   3,     3, ,-\n"
            "      1,P001,P003,     3,    ,     0,    ,     0, ,Spring                 \n"
            "      2,P002,P003,     3,    ,     0,    ,     0, ,Brook                  \n"
            "      3,P003,ZPG1,     4,    ,     0,    ,     0, ,Junction               \n"
            "      4,ZPG1,    ,     0,    ,     0,    ,     0, ,Outlet                 \n");
  const std::vector<std::string> log = log_entries(file("Demo.log"));
  EXPECT_NE(std::find(log.begin(), log.end(), "PROGRESS; -Calculating catchment size"), log.end());
  EXPECT_NE(job.out.find("     Calculating catchment size\n"), std::string::npos) << job.out;
}

TEST_F(QuelixRun, ProgressLineEveryViewTimeStepSteps) {
  const struct {
    int view;
    size_t lines;
    const char* first;  // date of the first progress line
  } cases[] = {{0, 25, "01.01.2001 00:00"}, {-3, 25, "01.01.2001 00:00"}, {5, 5, "01.01.2001 04:00"},
               {24, 1, "01.01.2001 23:00"}, {30, 0, ""}};
  const std::string all = file("Demo.ALL");
  for (const auto& c : cases) {
    std::string text = all;
    text.replace(text.find("ViewTimeStep=1"), 14, "ViewTimeStep=" + std::to_string(c.view));
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << text;
    const Job job = run_quelix(dir_.path(), {});
    ASSERT_EQ(job.exit_code, 0) << job.out;
    EXPECT_EQ(count_in_output(job.out, "Current Timestep: "), c.lines) << c.view;
    if (c.lines > 0) {
      EXPECT_NE(job.out.find(std::string("Current Timestep: ") + c.first), std::string::npos) << c.view;
    }
  }
}

// Steps of a day or longer show the date alone; shorter steps also the
// processor time since the line before, in 15 columns.
TEST_F(QuelixRun, ProgressLineByStepLength) {
  const struct {
    const char* period;  // replaces the end and the step of the example
    size_t lines;
    bool with_time;
  } cases[] = {{"SimEnd=05.01.2001 00:00\r\nTimeStep_min=1440", 5, false},
               {"SimEnd=01.04.2001 00:00\r\nTimeStep_min=60\r\nTimeStep_month=J", 4, false},
               {"SimEnd=01.01.2001 01:00\r\nTimeStep_min=60", 2, true}};
  const std::string all = file("Demo.ALL");
  for (const auto& c : cases) {
    std::string text = all;
    const size_t from = text.find("SimEnd=");
    text.replace(from, text.find("TimeStep_min=60") + 15 - from, c.period);
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << text;
    const Job job = run_quelix(dir_.path(), {});
    ASSERT_EQ(job.exit_code, 0) << c.period << "\n" << job.out;
    EXPECT_EQ(count_in_output(job.out, "Current Timestep: "), c.lines) << c.period;
    const std::string head = "\n" + std::string(c.with_time ? 16 : 22, ' ') + "Current Timestep: 01.01.2001 00:00";
    const size_t at = job.out.find(head);
    ASSERT_NE(at, std::string::npos) << c.period << "\n" << job.out;
    const std::string rest = job.out.substr(at + head.size(), job.out.find('\n', at + 1) - at - head.size());
    if (c.with_time) {
      EXPECT_EQ(rest.size(), 15u) << rest;
      EXPECT_EQ(rest.find('.'), 6u) << rest;
    } else {
      EXPECT_EQ(rest, "") << c.period;
    }
  }
}

TEST_F(QuelixRun, TestOutputSwitchWritesTheStartAndStepLabels) {
  std::ofstream((proj_ / "Demo.KAL").string(), std::ios::binary) << "[RESULT]\r\nTSTOUT=1\r\n";
  const Job job = run_quelix(dir_.path(), {});
  ASSERT_EQ(job.exit_code, 0) << job.out;
  std::vector<std::string> lines;
  std::istringstream in(file("TSTOUT.TMP"));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  const auto a20 = [](const std::string& label) { return std::string(20 - label.size(), ' ') + label; };
  const std::string first = "01.01.2001 00:00", last = "02.01.2001 00:00";
  std::vector<std::string> in_order = {" Start", a20("Basis init"), " after State_INI", " before Initialising",
                                       a20("Basis init"), a20("START Elem init"), a20("START end"),
                                       a20("WEL Start")};
  // Every step: the element pass writes each element in stored order with
  // its three labels between the time loop's labels.
  for (const std::string& date : {first, last}) {
    for (const char* label : {"STEP Start", "STEP nachZRE", "STEP nachFKT"}) in_order.push_back(date + a20(label));
    for (const char* key : {"P001", "P002", "P003", "ZPG1"}) {
      in_order.push_back("SystemElement: " + a20(key));
      for (const char* label : {"STEP vorZIEL", "STEP vorBIL", "STEP vorKTR"}) in_order.push_back(date + a20(label));
    }
    in_order.push_back(date + a20("STEP vorWEL"));
  }
  size_t at = 0;
  for (const std::string& want : in_order) {
    while (at < lines.size() && lines[at] != want) ++at;
    EXPECT_LT(at, lines.size()) << "missing or out of order: \"" << want << "\"\n" << file("TSTOUT.TMP");
  }
  EXPECT_EQ(count_in_output(file("TSTOUT.TMP"), "STEP nachZRE\n"), 25u);
  EXPECT_EQ(count_in_output(file("TSTOUT.TMP"), "SystemElement: "), 25u * 4u);
  EXPECT_EQ(count_in_output(file("TSTOUT.TMP"), "STEP vorKTR\n"), 25u * 4u);
}

// The storage solver's iteration setting is read from the calibration file
// right after the functions and logged with its value in five columns; a
// value of 0 is ignored and logs nothing.
TEST_F(QuelixRun, SolverIterationSettingIsLoggedAfterTheFunctions) {
  const std::string label = "Calibration - Parameter for calculation NLESolverMaxLoops was set to:";
  for (const char* value : {"5", "0"}) {
    std::ofstream((proj_ / "Demo.KAL").string(), std::ios::binary)
        << "[RESULT]\r\nTSTOUT=0\r\n[CALC]\r\nNLESolverMaxLoops=" << value << "\r\n";
    const Job job = run_quelix(dir_.path(), {});
    ASSERT_EQ(job.exit_code, 0) << job.out;
    const std::vector<std::string> log = log_entries(file("Demo.log"));
    size_t at = 0;
    while (at < log.size() && log[at] != "PROGRESS; -Functions") ++at;
    ASSERT_LT(at + 1, log.size()) << file("Demo.log");
    if (std::string(value) == "5") {
      EXPECT_NE(log[at + 1].find(label + "     5"), std::string::npos) << log[at + 1];
      EXPECT_EQ(log[at + 1].rfind("PROGRESS;", 0), 0u) << log[at + 1];
    } else {
      EXPECT_EQ(file("Demo.log").find(label), std::string::npos) << file("Demo.log");
    }
  }
}

// With a post-processing file, post-processing follows every job that got
// past the start of its initialisation, also a failed one; a job whose
// initialisation failed ends at once.
TEST_F(QuelixRun, PostProcessingFollowsTheJobUnlessItsSetUpFailed) {
  const std::string all = file("Demo.ALL");
  const struct {
    const char* name;
    const char* from;  // replaced in the simulation environment
    const char* to;
    bool remove_network;
    int exit_code;
    bool post_processing;
  } cases[] = {{"plain", "", "", false, 0, true},
               {"failed step", "SimStart=01.01.2001 00:00\r\nSimEnd=02.01.2001 00:00",
                "SimStart=31.01.2001 00:00\r\nSimEnd=31.05.2001 00:00\r\nTimeStep_month=J", false, 1, true},
               {"overview only", "[FILES]", "[FILES]\r\nOverviewOnly=1", false, 1, true},
               {"no network", "", "", true, 1, false}};
  for (const auto& c : cases) {
    std::string text = all;
    if (*c.from != '\0') text.replace(text.find(c.from), std::string(c.from).size(), c.to);
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << text;
    std::ofstream((proj_ / "Demo.POP").string()) << "";
    if (c.remove_network) fs::remove(proj_ / "Demo.SYS");
    const Job job = run_quelix(dir_.path(), {});
    EXPECT_EQ(job.exit_code, c.exit_code) << c.name << "\n" << job.out;
    EXPECT_EQ(job.out.find("POST - PROCESSING  ") != std::string::npos, c.post_processing) << c.name;
    EXPECT_EQ(file("Demo.SIMEND"), c.exit_code == 0 ? "Simulation-End\n" : "Simulation-End with Error\n")
        << c.name;
  }
}

TEST_F(QuelixRun, MissingFlowNetworkFailsTheJob) {
  fs::remove(proj_ / "Demo.SYS");
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  // Error 11 names the missing file, and the initialisation names its failing step.
  EXPECT_EQ(file("Demo.err").substr(0, 6), "   11 ") << file("Demo.err");
  EXPECT_NE(file("Demo.err").find(".SYS"), std::string::npos) << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("ERROR;SYS_OPEN_FILES\n"), std::string::npos) << file("Demo.log");
  EXPECT_NE(job.out.find("\n Simulation ended with error!\n"), std::string::npos) << job.out;
  EXPECT_FALSE(fs::exists(proj_ / "Demo.SIMRUN"));
}

// A set-up step of a subsystem this build lacks fails, naming the file, only
// when the step would really read it; otherwise the step does nothing.
TEST_F(QuelixRun, SetUpStepOfAMissingSubsystemFailsOnlyWhenItWouldRead) {
  const struct {
    const char* name;
    const char* file;      // written into the project folder
    const char* mode;      // replaces "SimMode=SIMZRE" when set
    const char* appended;  // added to the simulation environment
    int variation;
    const char* failure;  // the logged error, empty for a regular job
  } cases[] = {
      {"pro, no forecast", "Demo.pro", nullptr, "", 0, ""},
      // A design-storm file without the run's definition fails its step.
      {"pro, forecast", "Demo.pro", "SimMode=SIMPROG", "[SIMPROG]\r\nKProgID=1\r\n", 0, "Design storms"},
      {"ZIE, objectives off", "Demo.ZIE", nullptr, "[CALC]\r\nObjectiveFunction=0\r\n", 0, ""},
      // An objectives file without records turns the objectives off.
      {"ZIE without records, objectives on", "Demo.ZIE", nullptr, "", 0, ""},
      {"KTR, controls off", "Demo.KTR", nullptr, "[CALC]\r\nCntrlFunction=0\r\n", 0, ""},
      // A control file without records turns the controls off.
      {"KTR without records, controls on", "Demo.KTR", nullptr, "", 0, ""},
      {"PEG without controls", "Demo.PEG", nullptr, "", 0, ""},
      {"upd, no variation", "Demo.upd", nullptr, "", 0, ""},
      {"variation, no upd", nullptr, nullptr, "", 2, ""},
      // An update file without settings switches the updates off.
      {"upd, variation", "Demo.upd", nullptr, "", 2, ""},
      {"EXT, forecast", "Demo.EXT", "SimMode=SIMPROG", "[SIMPROG]\r\nKProgID=1\r\n", 0, ""},
      {"EXT without definitions, plain run", "Demo.EXT", nullptr, "", 0, ""},
      {"FKT", "Demo.FKT", nullptr, "", 0, ""},
      // A temperature file without AKTIV leaves the temperature computation off.
      {"TEM", "Demo.TEM", nullptr, "", 0, ""},
      {"opf", "Demo.opf", nullptr, "", 0, ""},
  };
  const std::string all = file("Demo.ALL");
  const std::string run = TempDir::read((dir_.path() / "QUELIX.RUN").string());
  for (const auto& c : cases) {
    for (const char* f : {"Demo.pro", "Demo.ZIE", "Demo.KTR", "Demo.PEG", "Demo.upd", "Demo.EXT", "Demo.FKT",
                          "Demo.TEM", "Demo.opf"})
      fs::remove(proj_ / f);
    if (c.file != nullptr) std::ofstream((proj_ / c.file).string()) << "*\n";
    std::string text = all;
    if (c.mode != nullptr) text.replace(text.find("SimMode=SIMZRE"), 14, c.mode);
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << text + c.appended;
    dir_.write("QUELIX.RUN", run + "VariationId=" + std::to_string(c.variation) + "\r\n");
    const Job job = run_quelix(dir_.path(), {});
    const bool regular = *c.failure == '\0';
    EXPECT_EQ(job.exit_code, regular ? 0 : 1) << c.name << "\n" << job.out;
    EXPECT_EQ(file("Demo.SIMEND"), regular ? "Simulation-End\n" : "Simulation-End with Error\n") << c.name;
    const std::string log = file("Demo.log");
    if (regular) {
      EXPECT_EQ(log.find("ERROR;"), std::string::npos) << c.name << "\n" << log;
    } else {
      EXPECT_NE(log.find(std::string("ERROR;") + c.failure + "\n"), std::string::npos) << c.name << "\n" << log;
    }
  }
}

// A forecast run takes its period and step from the definition of its
// forecast number in the design-storm file.
TEST_F(QuelixRun, ForecastRunTakesItsPeriodFromTheDefinition) {
  std::string all = file("Demo.ALL");
  all.replace(all.find("SimMode=SIMZRE"), 14, "SimMode=SIMPROG");
  std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all + "[SIMPROG]\r\nKProgID=3\r\n";
  // ID 3: from step 1 to step 96 of 15 minutes from 1 June 2001 06:00, 25 mm in 60 minutes, type 2.
  const std::string head = "[KPRO]\r\nN=2\r\n*  ID              dtA  dtE   dt  start\r\n";
  const std::string other = "      1             1   24   60 01.01.2001 00:00     10.0   60   0\r\n";
  const struct {
    const char* record;
    int exit_code;
  } cases[] = {{"      3             1   96   15 01.06.2001 06:00     25.0   60   2\r\n", 0},
               {"      3             1 7201   15 01.06.2001 06:00     25.0   60   2\r\n", 1}};
  for (const auto& c : cases) {
    std::ofstream((proj_ / "Demo.pro").string(), std::ios::binary) << head + other + c.record;
    const Job job = run_quelix(dir_.path(), {});
    ASSERT_EQ(job.exit_code, c.exit_code) << job.out;
    const std::string log = file("Demo.log");
    if (c.exit_code == 0) {
      EXPECT_EQ(count_in_output(job.out, "Current Timestep: "), 97u) << job.out;
      EXPECT_NE(job.out.find("Current Timestep: 01.06.2001 06:00"), std::string::npos) << job.out;
      EXPECT_NE(job.out.find("Current Timestep: 01.06.2001 06:15"), std::string::npos) << job.out;
      EXPECT_NE(job.out.find("Current Timestep: 02.06.2001 06:00"), std::string::npos) << job.out;
      EXPECT_EQ(job.out.find("Current Timestep: 02.06.2001 06:15"), std::string::npos) << job.out;
      EXPECT_EQ(log.find("ERROR;"), std::string::npos) << log;
      EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
    } else {
      EXPECT_EQ(file("Demo.err").substr(0, 6), " 7003 ") << file("Demo.err");
      EXPECT_NE(file("Demo.err").find("TimeStep_Start: dtE"), std::string::npos) << file("Demo.err");
      EXPECT_NE(log.find("ERROR;Design storms\n"), std::string::npos) << log;
      EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
    }
  }
}

// A run marker that cannot be created: the console names the folder and the
// system's reason, and so does the log where it can be written. A folder in
// the marker's place fails for every user; a folder without write permission
// only for one who is not root.
TEST_F(QuelixRun, ARunMarkerThatCannotBeCreatedNamesTheFolderAndTheReason) {
  fs::create_directory(proj_ / "Demo.SIMRUN");
  const std::string why = "The run marker " + proj_.string() + "\\Demo.SIMRUN cannot be created in the folder " +
                          proj_.string() + ": Is a directory";
  Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_NE(job.out.find("Unable to Open *.SIMRUN ..."), std::string::npos) << job.out;
  EXPECT_NE(job.out.find(why + "\n"), std::string::npos) << job.out;
  const std::vector<std::string> entries = log_entries(file("Demo.log"));
  EXPECT_NE(std::find(entries.begin(), entries.end(), "ERROR;" + why), entries.end()) << file("Demo.log");
  fs::remove(proj_ / "Demo.SIMRUN");
  if (::geteuid() == 0) return;
  fs::remove(proj_ / "Demo.log");
  fs::permissions(proj_, fs::perms::owner_write, fs::perm_options::remove);
  job = run_quelix(dir_.path(), {});
  fs::permissions(proj_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_NE(job.out.find("The run marker " + proj_.string() + "\\Demo.SIMRUN cannot be created in the folder " +
                         proj_.string() + ": Permission denied\n"),
            std::string::npos)
      << job.out;
}

TEST_F(QuelixRun, SecondJobOnARunningSystemStopsAtTheRunMarker) {
  qx::FileLock first;
  ASSERT_EQ(qx::file_lock_acquire((proj_ / "Demo.SIMRUN").string(), first), qx::FileLockResult::Held);
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_NE(job.out.find("Unable to Open *.SIMRUN ..."), std::string::npos) << job.out;
  EXPECT_NE(job.out.find("Another job holds the run marker "), std::string::npos) << job.out;
  EXPECT_NE(job.out.find("Demo.SIMRUN\n"), std::string::npos) << job.out;
  EXPECT_FALSE(fs::exists(proj_ / "Demo.log"));
  EXPECT_FALSE(fs::exists(proj_ / "Demo.SIMEND"));
  EXPECT_TRUE(fs::exists(proj_ / "Demo.SIMRUN"));
  qx::file_lock_release(first, true);
}

TEST_F(QuelixRun, CommandLineChoosesTheRunControlFile) {
  const struct {
    std::vector<std::string> args;
    int exit_code;
  } cases[] = {{{"-sce=3"}, 0}, {{"-sce=x1"}, 0}, {{"-SCE=3"}, 1}, {{"-sce="}, 1}};
  for (const auto& c : cases) {
    fs::remove(dir_.path() / "quelix.simend");
    const Job job = run_quelix(dir_.path(), c.args);
    EXPECT_EQ(job.exit_code, c.exit_code) << c.args[0] << "\n" << job.out;
    if (c.exit_code == 0) {
      EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
    } else {
      EXPECT_EQ(TempDir::read((dir_.path() / "quelix.simend").string()), "Simulation-End with Error\n");
      EXPECT_NE(job.out.find("Run-control file \"" + c.args[0] + "\""), std::string::npos) << job.out;
    }
  }
}

TEST_F(QuelixRun, MissingRunControlFileIsAnError) {
  fs::remove(dir_.path() / "QUELIX.RUN");
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1);
  EXPECT_EQ(TempDir::read((dir_.path() / "quelix.simend").string()), "Simulation-End with Error\n");
  EXPECT_NE(job.out.find("Run-control file \"QUELIX.RUN\" cannot be opened."), std::string::npos) << job.out;
}

}  // namespace

namespace {

TEST_F(QuelixRun, MonthlyStepFromADayTheNextMonthLacksFailsTheRun) {
  std::string all = file("Demo.ALL");
  all.replace(all.find("SimStart=01.01.2001 00:00"), 25, "SimStart=31.01.2001 00:00");
  all.replace(all.find("SimEnd=02.01.2001 00:00"), 23, "SimEnd=31.05.2001 00:00");
  all.replace(all.find("TimeStep_min=60"), 15, "TimeStep_min=60\r\nTimeStep_month=J");
  std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  EXPECT_NE(file("Demo.log").find(
                ";ERROR;Time loop: monthly step from 31.01.2001 00:00: the month that follows has no day 31\n"),
            std::string::npos)
      << file("Demo.log");
}

}  // namespace

namespace {

// Result series, their descriptions and the reports of a run. The example's
// elements are of kinds without result values, so a run gives no result
// columns and no maxima-file columns: the series file itself is not opened,
// while the descriptions and reports are written.
class QuelixResults : public QuelixRun {
 protected:
  // Replaces the [FILES] section of the simulation environment.
  void set_files(const std::string& files) {
    std::string all = file("Demo.ALL");
    all.erase(all.find("[FILES]"));
    all += "[FILES]\r\n" + files;
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << all;
  }
  bool exists(const std::string& name) const { return fs::exists(proj_ / name); }
};

TEST_F(QuelixResults, DescriptionOfTheSeriesIsWrittenWithOrWithoutSeries) {
  const struct {
    const char* files;
    const char* series;
  } cases[] = {{"Wel=1\r\nMax=0\r\nBlz=0\r\n", "Demo.WEL"},
               {"Wel=1\r\nBin=1\r\nMax=0\r\nBlz=0\r\n", "Demo.WBL"},
               {"Wel=0\r\nMax=0\r\nBlz=0\r\n", "Demo.WEL"}};
  for (const auto& c : cases) {
    set_files(c.files);
    const Job job = run_quelix(dir_.path(), {});
    ASSERT_EQ(job.exit_code, 0) << job.out;
    EXPECT_EQ(job.out.find("WARNING"), std::string::npos);
    EXPECT_EQ(file("Demo.log").find("WARNING"), std::string::npos) << file("Demo.log");
    EXPECT_NE(job.out.find("   Initialize Result Output"), std::string::npos);
    const std::string info = file("Demo.WELINFO");
    for (const char* want : {"*WELINFO", "DatumVon=01.01.2001 00:00", "DatumBis=02.01.2001 00:00",
                             "ZeitschrittMinute=   60", "AnzahlElemente=         0", "Kennung=HYO"})
      EXPECT_NE(info.find(want), std::string::npos) << c.files << want << "\n" << info;
    // No column lines after the element heading.
    EXPECT_EQ(info.substr(info.find("[Elemente]")), "[Elemente]\n") << info;
    EXPECT_FALSE(exists(c.series)) << c.files;
  }
}

TEST_F(QuelixResults, ScenarioNumberNamesTheSeriesDescription) {
  set_files("Wel=1\r\nMax=0\r\nBlz=0\r\n");
  // Descriptions of an earlier job: the numbered one is not among the deleted files.
  std::ofstream((proj_ / "Demo.WELINFO").string()) << "old\n";
  const Job job = run_quelix(dir_.path(), {"-sce=3"});
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(file("Demo.3.WELINFO").find("AnzahlElemente=         0"), std::string::npos);
  EXPECT_FALSE(exists("Demo.WELINFO"));
  EXPECT_FALSE(exists("Demo.WEL.3"));
}

TEST_F(QuelixResults, ReportSwitchesWriteTheirReports) {
  const struct {
    const char* files;
    const char* report;
    const char* marker;
    const char* console;  // the line of the terminate step
  } cases[] = {
      {"Wel=0\r\nMax=1\r\nBlz=0\r\n", "Demo.MAX", "*MAX\n", "Max Events   .....: Demo.MAX"},
      {"Wel=1\r\nMax=0\r\nBlz=1\r\nProb=1\r\n", "Demo.PRB", "*PRB\n", "emp. Probabilities: Demo.PRB"},
  };
  // The balances, and with them the probability report, need an element
  // with its balance flag: the junction gets one.
  std::string net = file("Demo.SYS");
  const std::string junction = "P003                    ZPG1             J   N";
  net.replace(net.find(junction), junction.size(), "P003                    ZPG1             J   J");
  std::ofstream((proj_ / "Demo.SYS").string(), std::ios::binary) << net;
  for (const auto& c : cases) {
    set_files(c.files);
    const Job job = run_quelix(dir_.path(), {});
    ASSERT_EQ(job.exit_code, 0) << job.out;
    ASSERT_TRUE(exists(c.report)) << c.report << "\n" << job.out;
    EXPECT_EQ(file(c.report).substr(0, 5), c.marker);
    EXPECT_NE(job.out.find(c.console), std::string::npos) << job.out;
    // The objective report announces itself; without an objectives file the
    // objective switch is off and no .ZFK is written.
    EXPECT_NE(job.out.find("      Auswertung-Zielfunktion"), std::string::npos);
    // Reports of other switches are left out, and their files of an earlier
    // run are gone.
    for (const char* other : {"Demo.MAX", "Demo.ZFK", "Demo.PRB"}) {
      if (std::string(other) != c.report) {
        EXPECT_FALSE(exists(other)) << c.report << " " << other;
      }
    }
    // No element has maxima-file columns: the maxima file stays unwritten.
    EXPECT_FALSE(exists("Demo.WMX"));
  }
}

TEST_F(QuelixResults, OperationalOutputTakesStatesMaximaAndRunDates) {
  set_files("Wel=0\r\nMax=1\r\nBlz=0\r\n");
  std::ofstream((proj_ / "Demo.OPI").string(), std::ios::binary)
      << "[ITEMS]\r\nCount=3\r\nStart\r\nLast\r\nPeak\r\n"
      << "[Start]\r\nElement=SYS\r\nState=SIMSTART\r\n"
      << "[Last]\r\nElement=P003\r\nState=1ZU\r\nValueMode=LAST\r\n"
      << "[Peak]\r\nElement=ZPG1\r\nState=1AB\r\nValueMode=MAX\r\nDecimalOut=1\r\n";
  const Job job = run_quelix(dir_.path(), {});
  ASSERT_EQ(job.exit_code, 0) << job.out;
  const std::string out = file("Demo.OPINFO");
  EXPECT_NE(out.find("[Start]\nLabel=\nValue=01.01.2001 00:00:00\n"), std::string::npos) << out;
  // Kind-less elements have no state values and maxima of 0.
  EXPECT_NE(out.find("[Last]\nLabel=\nValue=           0.00\n"), std::string::npos) << out;
  EXPECT_NE(out.find("[Peak]\nLabel=\nValue=            0.0\n"), std::string::npos) << out;
}

TEST_F(QuelixResults, OverviewOnlyWritesTheMaximaReportAndFails) {
  set_files("Wel=0\r\nMax=1\r\nBlz=0\r\nOverviewOnly=1\r\n");
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
  EXPECT_EQ(file("Demo.MAX").substr(0, 5), "*MAX\n");
  EXPECT_EQ(count_in_output(job.out, "Current Timestep: "), 0u);
}

}  // namespace

namespace {

// 1,500 lines of one key: 1,124,250 pairs. At most 1,000 messages 99 go to
// the message file and the log notes the rest once; the job fails.
TEST_F(QuelixRun, DuplicateKeysWriteAtMostAThousandMessagesAndNoteTheRest) {
  std::string sys;
  for (int i = 0; i < 7; ++i) sys += "* Flow network header line\r\n";
  for (int i = 0; i < 1500; ++i)
    sys += "  Junction                  P003                                     J   N     10.0    20.0 1\r\n";
  std::ofstream((proj_ / "Demo.SYS").string(), std::ios::binary) << sys;
  const Job job = run_quelix(dir_.path(), {});
  EXPECT_EQ(job.exit_code, 1) << job.out;
  const std::string err = file("Demo.err");
  EXPECT_EQ(count_in_output(err, "\n   99 ") + (err.rfind("   99 ", 0) == 0 ? 1 : 0), 1000u);
  const std::vector<std::string> log = log_entries(file("Demo.log"));
  size_t notes = 0;
  for (const std::string& entry : log)
    if (entry == "INFO;Error file: 1123250 further messages 99 not written") ++notes;
  EXPECT_EQ(notes, 1u) << file("Demo.log");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

// Start texts that are no dates, and the error date itself: error 10, stop code 1.
TEST_F(QuelixRun, StartTextsThatAreNoDatesEndTheJobWithError10) {
  const std::string all = file("Demo.ALL");
  for (const char* start : {"1111111111111111", "01x01y2001z01:00", "01.01.0001 00:00"}) {
    std::string text = all;
    text.replace(text.find("01.01.2001 00:00"), 16, start);
    std::ofstream((proj_ / "Demo.ALL").string(), std::ios::binary) << text;
    const Job job = run_quelix(dir_.path(), {});
    EXPECT_EQ(job.exit_code, 1) << start << job.out;
    EXPECT_EQ(file("Demo.err").rfind("   10 ", 0), 0u) << start << file("Demo.err");
    EXPECT_NE(file("Demo.err").find("SimStart"), std::string::npos) << start;
  }
}

}  // namespace
