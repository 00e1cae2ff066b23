// Whole scenario jobs on tests/e2e/scenarios/: the catchment A001 and the
// inflows E001 and E002 feed the reservoir T001 (outlet ZPG1), hourly from
// 01.10.2000 00:00 to 03.10.2000 00:00 (49 steps), scenarios 1 to 3 with
// the period fixed ("ISSIMSTARTFIX=1").
//   A001 "NIE", option 4: the precipitation of A001.QIF, 49 hourly values
//        from the start, scenario k giving k * 0.25 * (h mod 7) at hour h.
//        Read as blocks to the right, step h + 1 (h = 0..47) takes value h;
//        the last step, at the end date itself, closes the last block and
//        repeats value 47.
//   E001 "1AB", option 3: a type-1 wave of E001.SCE1ZU, value factor 0.5 and
//        peak factor 1.5; QMAX 20, 30, 24 m3/s and TP 3, 5, 8 h. The wave
//        peaks at QMAX * 1.5 in its row NTP = TP; it starts in step 1 and
//        step t reads row t - 1, so the peak QMAX * 1.5 * 0.5 (15.0, 22.5,
//        18.0) falls on step NTP + 1, TP hours after the start.
//   E002 "1AB", option 1 on E001's object (QS 0: value factor 1 and peak
//        factor 2 on the wave): peak E001's QMAX * 1.5 * 2 (60, 90, 72) at
//        E001's peak time.
//   T001 "VOL": start volumes 250, 300, 350 thousand m3 from T001.VOL.
// The same project as separate jobs "-sce=1" to "-sce=3", each in its own
// copy and two at a time, writes the series' lines and rows, as the recipe
// of the README runs them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/message_numbers.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

constexpr int kScenarioSteps = 49;

// The program started in `cwd` with `args`, its console into console.out;
// the process id.
pid_t start_quelix(const fs::path& cwd, const std::vector<std::string>& args) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (freopen("console.out", "w", stdout) == nullptr) _exit(127);
    dup2(fileno(stdout), 2);
    std::vector<std::string> a = {QX_QUELIX_BIN};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

int wait_for(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A copy of the project whose run-control file names the copy itself.
fs::path copy_project(const fs::path& to) {
  fs::copy(fs::path(QX_TEST_DIR) / "scenarios", to, fs::copy_options::recursive);
  std::ofstream(to / "QUELIX.RUN", std::ios::binary)
      << "[QUELIX]\r\nPath=" << to.string() << "/\r\nSystem=Demo\r\nLanguage=en\r\n";
  return to;
}

// The 16 characters of column `c` (0: the scenario number's 6) of a .SCO line.
std::string sco_field(const std::string& line, size_t c) {
  if (c == 0) return line.size() >= 7 ? line.substr(1, 6) : "";
  const size_t at = 7 + 17 * (c - 1) + 1;
  return line.size() >= at + 16 ? line.substr(at, 16) : "";
}

class ScenarioRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    series_ = copy_project(dir_->path() / "series");
    series_code_ = wait_for(start_quelix(series_, {}));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string file(const fs::path& proj, const std::string& name) {
    return TempDir::read((proj / name).string());
  }
  static TempDir* dir_;
  static fs::path series_;
  static int series_code_;
};
TempDir* ScenarioRun::dir_ = nullptr;
fs::path ScenarioRun::series_;
int ScenarioRun::series_code_ = -1;

TEST_F(ScenarioRun, SeriesWritesOneLineOfMaximaPerScenario) {
  ASSERT_EQ(series_code_, 0) << file(series_, "console.out") << file(series_, "Demo.log");
  const std::vector<std::string> sco = lines_of(file(series_, "Demo.SCO"));
  ASSERT_EQ(sco.size(), 5u) << file(series_, "Demo.SCO");
  EXPECT_EQ(sco[0].rfind(" *SCO ", 0), 0u);
  EXPECT_EQ(sco[1],
            "  SceNr|A001_Zeitpunkt  |A001_1AB        |E001_Zeitpunkt  |E001_1AB        |E002_Zeitpunkt  |"
            "E002_1AB        |T001_Zeitpunkt  |T001_VOLANF     |T001_VOL        |T001_1ZU        |T001_1AB        |"
            "T001_2AB        |T001_3AB        ");
  struct Want {
    const char* number;
    const char* peak_date;
    const char* e001, *e002, *start_volume;
  };
  const Want want[] = {
      {"     1", "01.10.2000 03:00", "          15.000", "          60.000", "         250.000"},
      {"     2", "01.10.2000 05:00", "          22.500", "          90.000", "         300.000"},
      {"     3", "01.10.2000 08:00", "          18.000", "          72.000", "         350.000"},
  };
  for (size_t k = 0; k < 3; ++k) {
    const std::string& l = sco[2 + k];
    SCOPED_TRACE(l);
    EXPECT_EQ(l.size(), sco[1].size());
    EXPECT_EQ(sco_field(l, 0), want[k].number);
    EXPECT_EQ(sco_field(l, 3), want[k].peak_date);
    EXPECT_EQ(sco_field(l, 4), want[k].e001);
    EXPECT_EQ(sco_field(l, 5), want[k].peak_date);
    EXPECT_EQ(sco_field(l, 6), want[k].e002);
    EXPECT_EQ(sco_field(l, 8), want[k].start_volume);
  }
}

// The series' result file holds the three runs one after the other, each
// over the same 49 dates; A001's precipitation is its scenario's series.
TEST_F(ScenarioRun, CatchmentTakesThePrecipitationOfItsScenario) {
  ASSERT_EQ(series_code_, 0);
  const qx::test::Series wel = qx::test::series_of(file(series_, "Demo.WEL"));
  const std::vector<double>& nie = wel["A001_NIE"];
  ASSERT_EQ(nie.size(), 3u * kScenarioSteps);
  for (int k = 1; k <= 3; ++k) {
    for (int t = 1; t <= kScenarioSteps; ++t) {
      const int h = t < kScenarioSteps ? t - 1 : kScenarioSteps - 2;
      const size_t row = static_cast<size_t>((k - 1) * kScenarioSteps + t - 1);
      EXPECT_NEAR(nie[row], k * 0.25 * (h % 7), 1e-6) << "scenario " << k << " step " << t;
    }
    EXPECT_EQ(wel.dates[static_cast<size_t>((k - 1) * kScenarioSteps)], "01.10.2000 00:00");
    EXPECT_EQ(wel.dates[static_cast<size_t>(k * kScenarioSteps - 1)], "03.10.2000 00:00");
  }
}

// Jobs "-sce=N", each in its own copy, two of them at once: the line of
// scenario N and the rows of run N of the series, and nothing written
// outside the copies.
TEST_F(ScenarioRun, SeparateJobsPerScenarioEqualTheSeries) {
  ASSERT_EQ(series_code_, 0);
  const std::vector<std::string> sco = lines_of(file(series_, "Demo.SCO"));
  ASSERT_EQ(sco.size(), 5u);
  const std::vector<std::string> wel = lines_of(file(series_, "Demo.WEL"));
  ASSERT_EQ(wel.size(), 3u + 3u * kScenarioSteps);
  const fs::path jobs = dir_->path() / "jobs";
  fs::create_directories(jobs);
  std::vector<fs::path> copies;
  for (int n = 1; n <= 3; ++n) copies.push_back(copy_project(jobs / std::to_string(n)));
  const pid_t first = start_quelix(copies[0], {"-sce=1"});
  const pid_t second = start_quelix(copies[1], {"-sce=2"});
  const int code1 = wait_for(first);
  const int code2 = wait_for(second);
  const int code3 = wait_for(start_quelix(copies[2], {"-sce=3"}));
  EXPECT_EQ(code1, 0) << file(copies[0], "console.out");
  EXPECT_EQ(code2, 0) << file(copies[1], "console.out");
  EXPECT_EQ(code3, 0) << file(copies[2], "console.out");
  for (int n = 1; n <= 3; ++n) {
    SCOPED_TRACE(n);
    const fs::path& c = copies[static_cast<size_t>(n - 1)];
    const std::vector<std::string> own = lines_of(file(c, "Demo.SCO"));
    ASSERT_EQ(own.size(), 3u) << file(c, "Demo.SCO");
    EXPECT_EQ(own[1], sco[1]);
    EXPECT_EQ(own[2], sco[static_cast<size_t>(1 + n)]);
    const std::vector<std::string> rows = lines_of(file(c, "Demo.WEL." + std::to_string(n)));
    ASSERT_EQ(rows.size(), 3u + kScenarioSteps);
    EXPECT_EQ(rows[1], wel[1]);
    for (int t = 0; t < kScenarioSteps; ++t)
      EXPECT_EQ(rows[static_cast<size_t>(3 + t)], wel[static_cast<size_t>(3 + (n - 1) * kScenarioSteps + t)]) << t;
    EXPECT_FALSE(fs::exists(c / "Demo.WEL"));
  }
  std::vector<std::string> in_jobs;
  for (const auto& f : fs::directory_iterator(jobs)) in_jobs.push_back(f.path().filename().string());
  std::sort(in_jobs.begin(), in_jobs.end());
  EXPECT_EQ(in_jobs, (std::vector<std::string>{"1", "2", "3"}));
}

// A scenario file without objects still runs every scenario over its whole
// period: no object is "ready", and none ends a run early. Without a fixed
// period the second run starts one step after the first one's end and lasts
// as long, its inputs read on from the system's series.
TEST_F(ScenarioRun, SeriesWithoutObjectsRunsEveryStep) {
  const fs::path proj = copy_project(dir_->path() / "no-objects");
  std::ofstream(proj / "Demo.SCE", std::ios::binary) << "SCESTART=1\r\nSCELAST=2\r\n";
  ASSERT_EQ(wait_for(start_quelix(proj, {})), 0) << file(proj, "console.out");
  const qx::test::Series wel = qx::test::series_of(file(proj, "Demo.WEL"));
  ASSERT_EQ(wel.dates.size(), 2u * kScenarioSteps);
  EXPECT_EQ(wel.dates[kScenarioSteps - 1], "03.10.2000 00:00");
  EXPECT_EQ(wel.dates[kScenarioSteps], "03.10.2000 01:00");
  EXPECT_EQ(wel.dates[2 * kScenarioSteps - 1], "05.10.2000 01:00");
  EXPECT_EQ(lines_of(file(proj, "Demo.SCO")).size(), 4u);
}

// E002 passes through a curve diversion V001 ((0, 0) to (80, 80) m3/s, both
// outlets on to T001) before T001. Scenario 2 brings E002 to its peak of
// 90 m3/s, above the curve's last point, scenario 3 to 72 m3/s, within it.
// The maxima report of the series' last run, scenario 3, notes no
// extrapolation of V001: the flag of scenario 2 does not outlive its run.
// Scenario 2 alone notes it.
TEST_F(ScenarioRun, AnExtrapolationIsReportedOnlyByTheRunThatMadeIt) {
  const struct {
    const char* name;
    const char* range;
    bool noted;
  } cases[] = {{"two-then-three", "SCESTART=2\r\nSCELAST=3", false}, {"two", "SCESTART=2\r\nSCELAST=2", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path proj = copy_project(dir_->path() / c.name);
    std::string sys = file(proj, "Demo.SYS");
    const std::string e002 = "  Inflow 2                  E002                    T001             J   J     10.0    20.0 1";
    const size_t at = sys.find(e002);
    ASSERT_NE(at, std::string::npos);
    sys.replace(at, e002.size(),
                "  Inflow 2                  E002                    V001             J   J     10.0    20.0 1\r\n"
                "  Curve split               V001                    T001 P001        J   J     10.0    20.0 1\r\n"
                "  Gauge                     P001                    T001             J   N     10.0    20.0 1");
    std::ofstream(proj / "Demo.SYS", std::ios::binary) << sys;
    std::ofstream(proj / "Demo.VER", std::ios::binary)
        << "* V001: a curve to 80 m3/s\r\n"
           "   V001     3                                      0.0   0.0\r\n"
           "                                                  80.0  80.0\r\n";
    std::string sce = file(proj, "Demo.SCE");
    const size_t range = sce.find("SCESTART=1\r\nSCELAST=3");
    ASSERT_NE(range, std::string::npos);
    sce.replace(range, std::string("SCESTART=1\r\nSCELAST=3").size(), c.range);
    std::ofstream(proj / "Demo.SCE", std::ios::binary) << sce;
    ASSERT_EQ(wait_for(start_quelix(proj, {})), 0) << file(proj, "console.out") << file(proj, "Demo.err");
    const std::string max = file(proj, "Demo.MAX");
    EXPECT_EQ(max.find("Extrapolation der Kennlinie(n) wegen zu hoher Wasserstaende bei ... V001") != std::string::npos,
              c.noted)
        << max;
  }
}

// A scenario number the scenario file does not hold (7 of 1 to 3) fails
// the job with message 3114, instead of running the scenario with the
// start volume factor of 1 and ending with success.
TEST_F(ScenarioRun, AScenarioNumberBeyondTheFileFailsTheJob) {
  const fs::path proj = copy_project(dir_->path() / "beyond");
  std::string sce = file(proj, "Demo.SCE");
  std::string kept;
  for (const std::string& l : lines_of(sce))
    if (l.find(" A001 ") == std::string::npos && l.find(" E001 ") == std::string::npos &&
        l.find(" E002 ") == std::string::npos)
      kept += l + "\r\n";
  ASSERT_NE(kept.find(" T001 "), std::string::npos);
  std::ofstream(proj / "Demo.SCE", std::ios::binary) << kept;
  EXPECT_EQ(wait_for(start_quelix(proj, {"-sce=7"})), 1) << file(proj, "console.out");
  EXPECT_EQ(qx::test::message_numbers((proj / "Demo.err").string()), std::vector<int>{3114});
  EXPECT_EQ(file(proj, "Demo.SIMEND"), "Simulation-End with Error\n");
  EXPECT_FALSE(fs::exists(proj / "Demo.WEL.7"));
  // The scenario results hold their heads and no line of scenario 7.
  EXPECT_LE(lines_of(file(proj, "Demo.SCO")).size(), 2u);
}

}  // namespace
