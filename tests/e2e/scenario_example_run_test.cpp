// The shipped scenario system examples/scenarios/: the example's year with a
// scenario file of three scenarios (period fixed), whose one object sets the
// start content of the reservoir T001 from T001.VOL: 250, 150 and 350
// thousand m3. Run as a series, as a plain run of the same folder without
// its scenario file, and by the README's recipes (GNU parallel, or xargs
// where it is not installed, and the Slurm array script) one job per
// scenario. Also: the generator writes the shipped scenario and Monte-Carlo
// folders byte for byte.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

constexpr size_t kYearRows = 8761;  // hourly from 01.10.2000 00:00 to 01.10.2001 00:00, both ends

// Starts `argv` in `cwd` with its console in console.out there and the
// variables `env` ("NAME=value") set; the process id.
pid_t scex_start(const fs::path& cwd, std::vector<std::string> argv, const std::vector<std::string>& env = {}) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(127);
    if (freopen("console.out", "w", stdout) == nullptr) _exit(127);
    dup2(fileno(stdout), 2);
    for (const std::string& e : env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> a;
    for (std::string& s : argv) a.push_back(s.data());
    a.push_back(nullptr);
    execvp(a[0], a.data());
    _exit(127);
  }
  return pid;
}

int scex_wait(pid_t pid) {
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string scex_read(const fs::path& p) { return TempDir::read(p.string()); }

// A copy of the shipped folder.
fs::path scex_copy(const std::string& example, const fs::path& to) {
  fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / example, to, fs::copy_options::recursive);
  return to;
}

// The indented block of README.md that begins with the line `first`, up to
// and with the line that contains `last`, without its four blanks.
std::string scex_readme_block(const std::string& first, const std::string& last) {
  const std::vector<std::string> readme = lines_of(scex_read(fs::path(QX_SOURCE_DIR) / "README.md"));
  std::string out;
  bool in = false;
  for (const std::string& l : readme) {
    if (l == "    " + first) in = true;
    if (!in) continue;
    out += (l.rfind("    ", 0) == 0 ? l.substr(4) : l) + "\n";
    if (l.find(last) != std::string::npos) return out;
  }
  return "";
}

// The cells between '|' of a .SCO line (the first is the scenario number).
std::vector<std::string> scex_cells(const std::string& line) {
  std::vector<std::string> out;
  size_t from = 0;
  for (size_t at = line.find('|'); at != std::string::npos; at = line.find('|', from)) {
    out.push_back(line.substr(from, at - from));
    from = at + 1;
  }
  out.push_back(line.substr(from));
  return out;
}

double scex_number(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

class ShippedScenarios : public ::testing::Test {
 protected:
  // The series and the plain run at once.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    series_ = scex_copy("scenarios", dir_->path() / "series");
    plain_ = scex_copy("scenarios", dir_->path() / "plain");
    fs::remove(plain_ / "Demo.SCE");
    const pid_t s = scex_start(series_, {QX_QUELIX_BIN});
    const pid_t p = scex_start(plain_, {QX_QUELIX_BIN});
    series_code_ = scex_wait(s);
    plain_code_ = scex_wait(p);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::vector<std::string> sco() { return lines_of(scex_read(series_ / "Demo.SCO")); }
  static TempDir* dir_;
  static fs::path series_, plain_;
  static int series_code_, plain_code_;
};
TempDir* ShippedScenarios::dir_ = nullptr;
fs::path ShippedScenarios::series_;
fs::path ShippedScenarios::plain_;
int ShippedScenarios::series_code_ = -1;
int ShippedScenarios::plain_code_ = -1;

// One line of maxima per scenario. The catchments above the reservoir do
// not see its start content, so their cells are the same in every line.
// T001 spills over its weir (crest 309 mNN, 0.75 of its 400 thousand m3,
// i.e. 300) at once when it starts with 350: its largest outflow is at the
// start in scenario 3.
TEST_F(ShippedScenarios, TheSeriesWritesALineOfMaximaPerScenario) {
  ASSERT_EQ(series_code_, 0) << scex_read(series_ / "console.out");
  const std::vector<std::string> l = sco();
  ASSERT_EQ(l.size(), 5u) << scex_read(series_ / "Demo.SCO");
  const std::vector<std::string> head = scex_cells(l[1]);
  size_t volanf = 0, t001_date = 0, a003_max = 0;
  for (size_t c = 0; c < head.size(); ++c) {
    if (head[c].rfind("T001_VOLANF", 0) == 0) volanf = c;
    if (head[c].rfind("T001_Zeitpunkt", 0) == 0) t001_date = c;
    if (head[c].rfind("A003_1AB", 0) == 0) a003_max = c;
  }
  ASSERT_TRUE(volanf > 0 && t001_date > 0 && a003_max > 0) << l[1];
  const double start[] = {250.0, 150.0, 350.0};
  for (size_t k = 0; k < 3; ++k) {
    SCOPED_TRACE(l[2 + k]);
    const std::vector<std::string> c = scex_cells(l[2 + k]);
    ASSERT_EQ(c.size(), head.size());
    EXPECT_EQ(scex_number(c[0]), static_cast<double>(k + 1));
    EXPECT_DOUBLE_EQ(scex_number(c[volanf]), start[k]);
    const std::vector<std::string> first = scex_cells(l[2]);
    for (size_t i = 1; i <= a003_max; ++i) EXPECT_EQ(c[i], first[i]) << head[i];
  }
  EXPECT_EQ(scex_cells(l[4])[t001_date], "01.10.2000 00:00");
}

// Scenario 1 starts T001 with the content of its own file: the series'
// first run gives the plain run's rows, and the second (another start
// content) does not.
TEST_F(ShippedScenarios, ScenarioOneIsThePlainRun) {
  ASSERT_EQ(series_code_, 0);
  ASSERT_EQ(plain_code_, 0) << scex_read(plain_ / "console.out");
  EXPECT_FALSE(fs::exists(plain_ / "Demo.SCO"));
  const std::vector<std::string> series = lines_of(scex_read(series_ / "Demo.WEL"));
  const std::vector<std::string> plain = lines_of(scex_read(plain_ / "Demo.WEL"));
  ASSERT_EQ(plain.size(), 3 + kYearRows);
  ASSERT_EQ(series.size(), 3 + 3 * kYearRows);
  EXPECT_EQ(series[1], plain[1]);
  size_t same = 0, same_second = 0;
  for (size_t r = 0; r < kYearRows; ++r) {
    same += series[3 + r] == plain[3 + r] ? 1 : 0;
    same_second += series[3 + kYearRows + r] == plain[3 + r] ? 1 : 0;
  }
  EXPECT_EQ(same, kYearRows);
  EXPECT_LT(same_second, kYearRows);
}

// The README's recipes on copies of the shipped folder: run_one for the
// scenarios 1 to 3, two at a time (GNU parallel, or the README's xargs line
// where it is not installed), and the Slurm array script for scenario 2;
// each job's line is the series' line of its scenario.
TEST_F(ShippedScenarios, TheReadmeRecipesRunEveryScenarioAlone) {
  ASSERT_EQ(series_code_, 0);
  std::string recipe = scex_readme_block("run_one() {", "scenario_lines.txt");
  std::string slurm = scex_readme_block("#!/bin/bash", "quelix -sce=$n");
  ASSERT_NE(recipe.find("seq 1 3 | parallel -j 2 run_one"), std::string::npos) << recipe;
  ASSERT_NE(slurm.find("n=$SLURM_ARRAY_TASK_ID"), std::string::npos) << slurm;
  if (std::system("command -v parallel > /dev/null 2>&1") != 0)
    qx::test::replace_first(recipe, "parallel -j 2 run_one", "xargs -P 2 -I{} bash -c 'run_one {}'");
  const std::string path = "PATH=" + fs::path(QX_QUELIX_BIN).parent_path().string() + ":" +
                           (std::getenv("PATH") ? std::getenv("PATH") : "/usr/bin:/bin");
  const fs::path by_parallel = dir_->path() / "recipe", by_slurm = dir_->path() / "slurm";
  for (const fs::path& d : {by_parallel, by_slurm}) {
    fs::create_directories(d);
    scex_copy("scenarios", d / "project");
  }
  qx::test::write_text_file(by_parallel / "recipe.sh", recipe);
  qx::test::write_text_file(by_slurm / "scenario.sh", slurm);
  const pid_t p = scex_start(by_parallel, {"bash", "recipe.sh"}, {path});
  const pid_t s = scex_start(by_slurm, {"bash", "scenario.sh"}, {path, "SLURM_ARRAY_TASK_ID=2"});
  ASSERT_EQ(scex_wait(p), 0) << scex_read(by_parallel / "console.out");
  ASSERT_EQ(scex_wait(s), 0) << scex_read(by_slurm / "console.out");

  const std::vector<std::string> want = sco();
  ASSERT_EQ(want.size(), 5u);
  const std::vector<std::string> got = lines_of(scex_read(by_parallel / "scenario_lines.txt"));
  ASSERT_EQ(got.size(), 3u);
  for (size_t n = 1; n <= 3; ++n) {
    EXPECT_EQ(got[n - 1], want[1 + n]) << n;
    const fs::path run = by_parallel / "run" / std::to_string(n);
    EXPECT_EQ(lines_of(scex_read(run / ("Demo.WEL." + std::to_string(n)))).size(), 3 + kYearRows);
    EXPECT_EQ(scex_read(run / "Demo.SIMEND"), "Simulation-End\n");
  }
  const std::vector<std::string> second = lines_of(scex_read(by_slurm / "run" / "2" / "Demo.SCO"));
  ASSERT_EQ(second.size(), 3u);
  EXPECT_EQ(second[2], want[3]);
}

// The shipped scenario and Monte-Carlo folders are what the generator
// writes with their arguments.
TEST(ExampleFolders, TheGeneratorWritesTheShippedFolders) {
  struct Case {
    const char* folder;
    std::vector<std::string> args;
  };
  const Case cases[] = {
      {"scenarios", {"--temperature", "--scenarios", "3"}},
      {"montecarlo", {"--montecarlo", "11"}},
  };
  TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    const fs::path out = dir.path() / c.folder;
    std::vector<std::string> argv = {"python3",
                                     (fs::path(QX_SOURCE_DIR) / "scripts" / "make_catchment_project.py").string(),
                                     out.string()};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const int code = scex_wait(scex_start(dir.path(), argv));
    if (code == 127) GTEST_SKIP() << "python3 is not available";
    ASSERT_EQ(code, 0) << scex_read(dir.path() / "console.out");
    const fs::path shipped = fs::path(QX_SOURCE_DIR) / "examples" / c.folder;
    size_t n = 0, written = 0;
    for (const auto& f : fs::directory_iterator(shipped)) {
      ++n;
      EXPECT_EQ(scex_read(f.path()), scex_read(out / f.path().filename())) << f.path().filename();
    }
    for (const auto& f : fs::directory_iterator(out)) written += f.is_regular_file() ? 1 : 0;
    EXPECT_EQ(written, n);
  }
}

}  // namespace
