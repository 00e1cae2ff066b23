// A Monte-Carlo job, tests/e2e/montecarlo/: eleven runs of twelve monthly
// steps from January 2001 (E001 -> T001 -> B001 -> P001 -> ZPG1).
//   E001: 10 m3/s times the step cycle 1, whose twelve monthly values the
//         loop's input element replaces in every run r with
//         v(r, m) = 0.1 r + 0.01 m (record r of cycle_values.txt);
//   T001: start 10,000 thousand m3, releases 0.5 m3/s to B001 at every
//         content above 0.1 % of its capacity (never reached from above);
//   B001: start 2 thousand m3, releases by a linear table to P001.
// The loop's output element records E001's discharge, so its run line r
// holds 10 v(r, m); the water-balance report is that of the last run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

constexpr int kLoopRuns = 11;
constexpr int kMonthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
constexpr double kT001Release = 0.5;  // [m3/s] T001's release

double mc_cycle_value(int run, int month) { return 0.1 * run + 0.01 * month; }
double mc_inflow(int run, int month) { return 10.0 * mc_cycle_value(run, month); }

std::string mc_fixed(double v, int w, int d) {
  char b[64];
  std::snprintf(b, sizeof b, "%*.*f", w, d, v);
  return b;
}

// The record of run r in the input file, numbered `number`.
std::string mc_record(int r, int number) {
  std::string l = std::to_string(number);
  for (int m = 1; m <= 12; ++m) l += " " + mc_fixed(mc_cycle_value(r, m), 0, 2);
  return l;
}

// The cells between '|' of a report row.
std::vector<std::string> mc_cells(const std::string& row) {
  std::vector<std::string> out;
  for (size_t at = row.find('|'); at != std::string::npos;) {
    const size_t next = row.find('|', at + 1);
    if (next == std::string::npos) break;
    out.push_back(row.substr(at + 1, next - at - 1));
    at = next;
  }
  return out;
}

double mc_number(const std::string& cell) { return std::strtod(cell.c_str(), nullptr); }

// The write times in the heads of the result series and the reports.
std::string mc_masked(std::string text) {
  const std::pair<std::string, size_t> stamps[] = {{"*WEL;", 19}, {"created at:  ", 16}};
  for (const auto& [after, length] : stamps)
    for (size_t at = text.find(after); at != std::string::npos; at = text.find(after, at + 1))
      text.replace(at + after.size(), length, std::string(length, '#'));
  return text;
}

struct LoopJob {
  fs::path dir;
  qx::test::QuelixJob result;
  std::string file(const std::string& name) const { return TempDir::read((dir / name).string()); }
  // The rows of report page `code` ("*VOL" ...) that begin with "+".
  std::vector<std::string> page_rows(const std::string& code) const {
    const std::vector<std::string> lines = lines_of(file("Demo.BLZ"));
    std::vector<std::string> rows;
    bool in = false;
    for (const std::string& l : lines) {
      if (!l.empty() && l[0] == '*') in = l == code;
      if (in && l.rfind("+|", 0) == 0) rows.push_back(l);
    }
    return rows;
  }
  std::vector<std::string> row_of(const std::string& code, const std::string& key) const {
    for (const std::string& r : page_rows(code))
      if (r.rfind("+| " + key, 0) == 0) return mc_cells(r);
    return {};
  }
};

class MonteCarloRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    loop_ = new LoopJob{lay_out("loop", kLoopRuns, 0), {}};
    loop_->result = qx::test::run_quelix_process(loop_->dir);
    for (const int r : {2, kLoopRuns}) {
      single_.push_back(new LoopJob{lay_out("run" + std::to_string(r), 1, r), {}});
      single_.back()->result = qx::test::run_quelix_process(single_.back()->dir);
    }
  }
  static void TearDownTestSuite() {
    for (LoopJob* j : single_) delete j;
    single_.clear();
    delete loop_;
    delete dir_;
  }
  // A copy of the project; with `only` above 0 a job of `runs` runs whose
  // input file holds run `only`'s record alone, numbered 1.
  static fs::path lay_out(const std::string& name, int runs, int only) {
    const fs::path p = dir_->path() / name;
    fs::copy(fs::path(QX_TEST_DIR) / "montecarlo", p, fs::copy_options::recursive);
    if (only > 0) {
      std::string all = TempDir::read((p / "Demo.ALL").string());
      const size_t at = all.find("LoopCount=11");
      all.replace(at, 12, "LoopCount=" + std::to_string(runs));
      qx::test::write_text_file(p / "Demo.ALL", all);
      qx::test::write_text_file(p / "cycle_values.txt", "Startmonat 1\r\n" + mc_record(only, 1) + "\r\n");
    }
    return p;
  }
  static TempDir* dir_;
  static LoopJob* loop_;
  static std::vector<LoopJob*> single_;
};

TempDir* MonteCarloRun::dir_ = nullptr;
LoopJob* MonteCarloRun::loop_ = nullptr;
std::vector<LoopJob*> MonteCarloRun::single_;

TEST_F(MonteCarloRun, TheInputFileHoldsTheRecordsTheJobUses) {
  const std::vector<std::string> in = lines_of(loop_->file("cycle_values.txt"));
  ASSERT_EQ(in.size(), 2u + kLoopRuns);
  for (int r = 1; r <= kLoopRuns; ++r) EXPECT_EQ(in[static_cast<size_t>(r + 1)], mc_record(r, r));
}

TEST_F(MonteCarloRun, EveryRunWritesTenTimesItsCycleValues) {
  ASSERT_EQ(loop_->result.exit_code, 0) << loop_->result.out << loop_->file("Demo.err");
  const std::vector<std::string> out = lines_of(loop_->file("E001_1AB.txt"));
  ASSERT_EQ(out.size(), 2u + kLoopRuns);
  // E001 is element 1 and inflow object 1.
  EXPECT_EQ(out[0], "*E001_1AB " + std::string(11, ' ') + "1" + std::string(11, ' ') + "1");
  EXPECT_EQ(out[1], "Startmonat:     1");
  for (int r = 1; r <= kLoopRuns; ++r) {
    std::string l = " " + mc_fixed(r, 5, 0);
    for (int m = 1; m <= 12; ++m) l += " " + mc_fixed(mc_inflow(r, m), 15, 3);
    EXPECT_EQ(out[static_cast<size_t>(r + 1)], l) << r;
  }
}

TEST_F(MonteCarloRun, ElevenRunsFillTheElevenLevelsOfTheStatistics) {
  const std::vector<std::string> sta = lines_of(loop_->file("E001_1AB.sta"));
  // The values of month m ascend with the run: level i/12 holds run i's.
  for (int i = 1; i <= kLoopRuns; ++i) {
    std::string l = " " + mc_fixed(i / 12.0, 5, 2);
    for (int m = 1; m <= 12; ++m) l += " " + mc_fixed(mc_inflow(i, m), 15, 3);
    EXPECT_NE(std::find(sta.begin(), sta.end(), l), sta.end()) << l;
  }
  // Moments of month m: mean 10 (0.6 + 0.01 m); standard deviation
  // sqrt(sum (i - 6)^2 / 10) = sqrt(11) of 1, 2, ..., 11 (plus a constant);
  // skew 0 for values symmetric about their mean.
  const auto at = std::find(sta.begin(), sta.end(), " Momente:");
  ASSERT_NE(at, sta.end());
  std::vector<std::vector<double>> moments;
  for (auto it = at + 1; it != sta.end(); ++it) {
    std::istringstream in(*it);
    int k = 0;
    if (!(in >> k)) continue;
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    moments.push_back(v);
  }
  ASSERT_EQ(moments.size(), 3u);
  for (size_t m = 1; m <= 12; ++m) {
    ASSERT_EQ(moments[0].size(), 12u);
    EXPECT_NEAR(moments[0][m - 1], 6.0 + 0.1 * static_cast<double>(m), 0.0005);
    EXPECT_NEAR(moments[1][m - 1], std::sqrt(11.0), 0.0005);
    EXPECT_NEAR(moments[2][m - 1], 0.0, 0.0005);
  }
}

TEST_F(MonteCarloRun, TheLoopLogCountsTheRuns) {
  const std::vector<std::string> log = lines_of(loop_->file("loop.log"));
  ASSERT_EQ(log.size(), 3u + kLoopRuns);
  EXPECT_EQ(log[0].substr(0, 20), "Logfile erstellt am ");
  EXPECT_EQ(log[1], "SYSTEMCHECK=");
  EXPECT_EQ(log[2], "LOOP= ");
  for (int r = 1; r <= kLoopRuns; ++r) EXPECT_EQ(log[static_cast<size_t>(r + 2)], mc_fixed(r, 10, 0));
}

// The water balance of the last run: T001 gains its inflow less its
// release, B001 takes T001's release; the storage balance of both closes.
TEST_F(MonteCarloRun, TheBalanceRowsOfReservoirAndBasinClose) {
  double in_t001 = 0.0, seconds = 0.0;
  for (int m = 1; m <= 12; ++m) {
    in_t001 += mc_inflow(kLoopRuns, m) * kMonthDays[m - 1] * 86400.0 / 1000.0;
    seconds += kMonthDays[m - 1] * 86400.0;
  }
  const double out_t001 = kT001Release * seconds / 1000.0;  // 15768.0 thousand m3
  const double end_t001 = 10000.0 + in_t001 - out_t001;
  // Float contents near 3.6e8 m3 hold about 0.03 thousand m3.
  const double tol = 0.25;

  const std::vector<std::string> t1 = loop_->row_of("*VOL", "T001");
  ASSERT_EQ(t1.size(), 7u) << loop_->file("Demo.BLZ");
  EXPECT_NEAR(mc_number(t1[1]), 10000.0, 0.05);
  EXPECT_NEAR(mc_number(t1[2]), end_t001, tol);
  // The lowest content is the one after January.
  EXPECT_NEAR(mc_number(t1[3]), 10000.0 + (mc_inflow(kLoopRuns, 1) - kT001Release) * 31 * 86.4, tol);
  EXPECT_EQ(t1[4], "01.01.2001 00:00");
  EXPECT_NEAR(mc_number(t1[5]), end_t001, tol);
  EXPECT_EQ(t1[6], "01.12.2001 00:00");

  const std::vector<std::string> t2 = loop_->row_of("*VBZ", "T001");
  ASSERT_EQ(t2.size(), 7u);
  EXPECT_NEAR(mc_number(t2[1]), end_t001 - 10000.0, tol);
  EXPECT_EQ(mc_number(t2[2]), 0.0);
  EXPECT_NEAR(mc_number(t2[3]), in_t001, tol);
  EXPECT_NEAR(mc_number(t2[4]), -out_t001, 0.05);
  EXPECT_EQ(mc_number(t2[5]), 0.0);
  EXPECT_EQ(mc_number(t2[6]), 0.0);

  const std::vector<std::string> b1 = loop_->row_of("*VOL", "B001");
  const std::vector<std::string> b2 = loop_->row_of("*VBZ", "B001");
  ASSERT_EQ(b1.size(), 7u);
  ASSERT_EQ(b2.size(), 7u);
  EXPECT_NEAR(mc_number(b1[1]), 2.0, 0.05);
  EXPECT_NEAR(mc_number(b2[1]), mc_number(b1[2]) - mc_number(b1[1]), 0.1);
  EXPECT_NEAR(mc_number(b2[3]), out_t001, 0.05);
  EXPECT_LT(mc_number(b2[4]), 0.0);
  EXPECT_NEAR(mc_number(b2[1]), mc_number(b2[3]) + mc_number(b2[4]), 0.1);
  EXPECT_EQ(mc_number(b2[5]), 0.0);
  EXPECT_EQ(mc_number(b2[6]), 0.0);

  // Page 5: T001's release function, 0.5 m3/s at every step.
  const std::vector<std::string> f = loop_->row_of("*FKT", "T001");
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[0], " T001 QAA (1) ");
  EXPECT_NEAR(mc_number(f[1]), out_t001, 0.05);
  EXPECT_EQ(f[2], "   0.500");
  EXPECT_EQ(f[3], "   0.500");
  EXPECT_EQ(f[5], "   0.500");
}

// A run of the loop computes what a job of that one run computes.
TEST_F(MonteCarloRun, RunsTwoAndElevenEqualJobsOfTheirRunAlone) {
  const std::vector<std::string> loop = lines_of(loop_->file("E001_1AB.txt"));
  ASSERT_EQ(loop.size(), 2u + kLoopRuns);
  const int runs[] = {2, kLoopRuns};
  for (size_t k = 0; k < 2; ++k) {
    const LoopJob& j = *single_[k];
    SCOPED_TRACE(runs[k]);
    ASSERT_EQ(j.result.exit_code, 0) << j.result.out << j.file("Demo.err");
    const std::vector<std::string> one = lines_of(j.file("E001_1AB.txt"));
    ASSERT_EQ(one.size(), 3u);
    EXPECT_EQ(one[2].substr(0, 6), "     1");
    EXPECT_EQ(one[2].substr(6), loop[static_cast<size_t>(runs[k] + 1)].substr(6));
  }
  const LoopJob& last = *single_[1];
  EXPECT_EQ(mc_masked(last.file("Demo.WEL")), mc_masked(loop_->file("Demo.WEL")));
  EXPECT_EQ(mc_masked(last.file("Demo.BLZ")), mc_masked(loop_->file("Demo.BLZ")));
}

// A loop that cannot be read, cannot open its files or runs out of records
// ends the job at the step that failed.
TEST(MonteCarloFailures, TheJobEndsAtTheStepThatFailed) {
  struct Case {
    const char* name;
    std::string from, to;  // a replacement in the loop file or (to empty) the input file's last record dropped
    std::string step;
    std::string log_line;
  };
  const Case cases[] = {
      {"no loop log", "LogDatei=loop.log", "LogDatei=", "Monte-Carlo-Simulation - Reading ...", ""},
      {"no input file", "InputDatei=cycle_values.txt", "InputDatei=none.txt", "Monte-Carlo-Simulation - Start",
       " Bei Element  1 kann none.txt"},
      {"ten records for eleven runs", "", "", "Monte-Carlo-Simulation - PREWEL", " das Dateiende erreicht!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const fs::path p = dir.path() / "montecarlo";
    fs::copy(fs::path(QX_TEST_DIR) / "montecarlo", p, fs::copy_options::recursive);
    if (c.from.empty()) {
      std::vector<std::string> in = lines_of(TempDir::read((p / "cycle_values.txt").string()));
      in.pop_back();
      std::string t;
      for (const std::string& l : in) t += l + "\r\n";
      qx::test::write_text_file(p / "cycle_values.txt", t);
    } else {
      std::string lop = TempDir::read((p / "Demo.lop").string());
      lop.replace(lop.find(c.from), c.from.size(), c.to);
      qx::test::write_text_file(p / "Demo.lop", lop);
    }
    const qx::test::QuelixJob job = qx::test::run_quelix_process(p);
    EXPECT_EQ(job.exit_code, 1);
    EXPECT_NE(job.out.find("   " + c.step), std::string::npos) << job.out;
    if (!c.log_line.empty()) {
      const std::vector<std::string> log = lines_of(TempDir::read((p / "loop.log").string()));
      EXPECT_NE(std::find(log.begin(), log.end(), c.log_line), log.end());
    }
  }
}

// The example as a loop of five runs of twelve monthly steps from October,
// every run with the same twelve values of the annual cycle 5: the runs
// compute the same year, so the loop's output elements (A003's outflow,
// T001's content) hold five equal run lines. Every run starts from the
// step length of the first, not from the last month of the run before.
TEST(MonteCarloExample, FiveIdenticalRunsGiveFiveIdenticalRunLines) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimMode=SIMZRE", "SimMode=SIMLOOP");
  qx::test::replace_first(all, "[CALC]",
                          "[SIMLOOP]\r\nTimeStepCount=12\r\nLoopCount=5\r\nUseSimStart=TRUE\r\n"
                          "QGeneration=FALSE\r\n[CALC]");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  qx::test::write_text_file(proj / "Demo.lop",
                            "[SETTINGS]\r\nLogDatei=loop.log\r\nNElemente=3\r\n"
                            "[ELEMENT1]\r\nName=Cycle 5\r\nModus=1\r\nElement=JGG\r\nKng=GGL\r\nObjID=5\r\n"
                            "InputDatei=cycle_values.txt\r\n"
                            "[ELEMENT2]\r\nName=A003\r\nModus=0\r\nElement=A003\r\nKng=1AB\r\n"
                            "OutputDatei=A003_1AB.txt\r\n"
                            "[ELEMENT3]\r\nName=T001\r\nModus=0\r\nElement=T001\r\nKng=VOL\r\n"
                            "OutputDatei=T001_VOL.txt\r\n");
  std::string cycle = "Startmonat 10\n";
  for (int r = 1; r <= 5; ++r) cycle += std::to_string(r) + " 0.0 0.0 0.0 0.0 0.0 0.0 0.5 1.0 1.0 1.0 2.0 1.0\n";
  qx::test::write_text_file(proj / "cycle_values.txt", cycle);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out << TempDir::read((proj / "Demo.err").string());
  for (const char* name : {"A003_1AB.txt", "T001_VOL.txt"}) {
    SCOPED_TRACE(name);
    const std::vector<std::string> l = lines_of(TempDir::read((proj / name).string()));
    ASSERT_EQ(l.size(), 7u);
    for (int r = 1; r <= 5; ++r) {
      const std::string& line = l[static_cast<size_t>(r + 1)];
      ASSERT_GT(line.size(), 6u);
      EXPECT_EQ(std::atoi(line.substr(0, 6).c_str()), r);
      EXPECT_EQ(line.substr(6), l[2].substr(6)) << r;
    }
  }
}

}  // namespace
