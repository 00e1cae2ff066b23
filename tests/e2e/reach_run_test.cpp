// A whole job through a chain of routing reaches, tests/e2e/reaches/: three
// catchments (from the project generator, 96 hourly steps from 1 October
// 2000, with a storm of 30 mm/h in hours 6 to 8 and 10 mm/h in hours 30 and
// 31) drain through A003 into
//   S001 a translation of 150 min (2 whole steps), into
//   S002 a characteristic curve (A, Q) = (0, 0), (10, 5) m2, m3/s of
//        L 1800 m, into
//   S003 the rectangular channel 5 + 5 m, Strickler 30, 2 m deep, slope 1
//        per mille, L 5000 m, into the outlet ZPG1;
// every reach with MQ 0.5 m3/s and no losses. The results carry 6 decimals.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::replace_first;
using qx::test::TempDir;

class ReachRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    proj_ = dir_->path() / "reaches";
    fs::copy(fs::path(QX_TEST_DIR) / "reaches", proj_, fs::copy_options::recursive);
    job_ = qx::test::run_quelix_process(proj_);
    const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
    if (wel.size() < 4) return;
    std::vector<std::string> head;
    std::istringstream h(wel[1]);
    for (std::string w; h >> w;) head.push_back(w);
    for (size_t i = 3; i < wel.size(); ++i) {
      std::istringstream in(wel[i]);
      std::string date, time;
      in >> date >> time;
      size_t c = 1;
      for (double v; in >> v; ++c)
        if (c < head.size()) series_[head[c]].push_back(v);
    }
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string file(const std::string& name) { return TempDir::read((proj_ / name).string()); }
  static const std::vector<double>& s(const std::string& column) { return series_[column]; }

  static TempDir* dir_;
  static fs::path proj_;
  static qx::test::QuelixJob job_;
  static std::map<std::string, std::vector<double>> series_;
};

TempDir* ReachRun::dir_ = nullptr;
fs::path ReachRun::proj_;
qx::test::QuelixJob ReachRun::job_;
std::map<std::string, std::vector<double>> ReachRun::series_;

TEST_F(ReachRun, TheJobRunsAndEveryReachHasItsSevenColumns) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out << file("Demo.err");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos);
  const std::string info = file("Demo.WELINFO");
  for (const char* key : {"S001", "S002", "S003"})
    for (const char* r : {"1ZU", "1AB", "2AB", "WSP", "VEL", "OBF", "VOL"}) {
      EXPECT_NE(info.find("       " + std::string(key) + "_" + r + ";"), std::string::npos) << key << r;
      EXPECT_EQ(s(std::string(key) + "_" + r).size(), 97u) << key << r;  // 4 days of 24 steps and the start
    }
}

// The translation gives what it took two steps before; its buffer starts
// with MQ, which leaves in the first two steps.
TEST_F(ReachRun, TheTranslationDelaysByTwoSteps) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<double>& in = s("S001_1ZU");
  const std::vector<double>& out = s("S001_1AB");
  ASSERT_EQ(in.size(), 97u);
  EXPECT_EQ(out[0], 0.5);
  EXPECT_EQ(out[1], 0.5);
  for (size_t t = 2; t < in.size(); ++t) EXPECT_EQ(out[t], in[t - 2]) << "step " << t;
  EXPECT_GT(*std::max_element(in.begin(), in.end()), 5.0);  // the storm arrives
}

// The curve is a linear storage: V = 1800 A, Q = A / 2, so Q = V / K with
// K = 3600 s, one step. It starts with V0 = K MQ = 1800 m3, and under the
// step's inflow I (constant over the step)
//   V(t) = I K + (V(t-1) - I K) e^-1,  1AB = I - (V(t) - V(t-1)) / 3600,
// in thousand m3 VOL = V / 1000.
TEST_F(ReachRun, TheCurveIsALinearStorageOfOneHour) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<double>& in = s("S002_1ZU");
  const std::vector<double>& out = s("S002_1AB");
  const std::vector<double>& vol = s("S002_VOL");
  ASSERT_EQ(in.size(), 97u);
  EXPECT_EQ(s("S001_1AB"), in);
  EXPECT_NEAR(1000.0 * vol[0], 3600.0 * in[0] + (1800.0 - 3600.0 * in[0]) * std::exp(-1.0), 0.01);
  EXPECT_NEAR(out[0], in[0] - (1000.0 * vol[0] - 1800.0) / 3600.0, 1e-5);
  for (size_t t = 1; t < in.size(); ++t) {
    const double v = 3600.0 * in[t] + (1000.0 * vol[t - 1] - 3600.0 * in[t]) * std::exp(-1.0);
    EXPECT_NEAR(1000.0 * vol[t], v, 0.01) << "step " << t;
    EXPECT_NEAR(out[t], in[t] - 1000.0 * (vol[t] - vol[t - 1]) / 3600.0, 1e-5) << "step " << t;
  }
}

// The channel keeps its balance step by step, and its peak comes later and
// lower than its inflow's.
TEST_F(ReachRun, TheChannelKeepsItsBalanceAndAttenuates) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<double>& in = s("S003_1ZU");
  const std::vector<double>& out = s("S003_1AB");
  const std::vector<double>& vol = s("S003_VOL");
  ASSERT_EQ(in.size(), 97u);
  EXPECT_EQ(s("S002_1AB"), in);
  for (size_t t = 1; t < in.size(); ++t)
    EXPECT_NEAR(1000.0 * (vol[t] - vol[t - 1]), (in[t] - out[t]) * 3600.0, 0.01) << "step " << t;
  const auto peak_in = std::max_element(in.begin(), in.end());
  const auto peak_out = std::max_element(out.begin(), out.end());
  EXPECT_LT(*peak_out, *peak_in);
  EXPECT_GT(peak_out - out.begin(), peak_in - in.begin());
  for (double v : s("S003_2AB")) EXPECT_EQ(v, 0.0);
  // The level of the rectangle: the last section's volume over 10 m width.
  EXPECT_GT(*std::max_element(s("S003_WSP").begin(), s("S003_WSP").end()), 0.1);
}

// S002's peak passes the curve's top discharge of 5 m3/s, and the maxima
// report notes that its curve was extrapolated; the others stay within.
TEST_F(ReachRun, TheMaximaReportNotesTheCurvesExtrapolation) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  EXPECT_GT(*std::max_element(s("S002_1AB").begin(), s("S002_1AB").end()), 5.0);
  bool noted = false;
  for (const std::string& l : lines_of(file("Demo.MAX"))) {
    if (l.find("Extrapolation") == std::string::npos) continue;
    noted = noted || l.find("S002") != std::string::npos;
    EXPECT_EQ(l.find("S001"), std::string::npos) << l;
    EXPECT_EQ(l.find("S003"), std::string::npos) << l;
  }
  EXPECT_TRUE(noted) << file("Demo.MAX");
}

// The columns of a text result series by key.
std::map<std::string, std::vector<double>> pipe_columns(const std::string& text) {
  std::map<std::string, std::vector<double>> columns;
  const std::vector<std::string> l = lines_of(text);
  if (l.size() < 4) return columns;
  std::vector<std::string> head;
  std::istringstream h(l[1]);
  for (std::string w; h >> w;) head.push_back(w);
  for (size_t i = 3; i < l.size(); ++i) {
    std::istringstream in(l[i]);
    std::string date, time, w;
    in >> date >> time;
    for (size_t c = 1; c < head.size() && in >> w; ++c) columns[head[c]].push_back(std::atof(w.c_str()));
  }
  return columns;
}

// A pipe reach S001 (circular, 1.2 m, 1000 m long, tests/e2e/pipe/) fed
// by the inflow E001 over one day of the minimal project at a step of
// `minutes`, its results with 6 decimals; `inflow` and `mq` replace the
// inflow's 0.5 m3/s and the pipe's reference discharge 0.5 m3/s when given.
struct PipeJob {
  qx::test::QuelixJob job;
  std::map<std::string, std::vector<double>> columns;
};

PipeJob run_pipe(int minutes, const std::string& inflow = "", const std::string& mq = "") {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  for (const char* name : {"Demo.SYS", "Demo.EIN", "Demo.TRS"})
    fs::copy_file(fs::path(QX_TEST_DIR) / "pipe" / name, proj / name, fs::copy_options::overwrite_existing);
  if (!inflow.empty()) {
    std::string ein = TempDir::read((proj / "Demo.EIN").string());
    replace_first(ein, "E001|1|0.5|", "E001|1|" + inflow + "|");
    qx::test::write_text_file(proj / "Demo.EIN", ein);
  }
  if (!mq.empty()) {
    // The reference discharge is the last field of the reach's line.
    std::string trs = TempDir::read((proj / "Demo.TRS").string());
    const size_t at = trs.rfind("0.5");
    trs.replace(at, 3, mq);
    qx::test::write_text_file(proj / "Demo.TRS", trs);
  }
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  replace_first(all, "TimeStep_min=60", "TimeStep_min=" + std::to_string(minutes));
  replace_first(all, "Wel=0", "Wel=1");
  all += "Decimals=6\r\n";
  qx::test::write_text_file(proj / "Demo.ALL", all);
  qx::test::write_run_file(dir, proj, "en");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  PipeJob r;
  r.job = qx::test::run_quelix_process(dir.path());
  r.job.out += TempDir::read((proj / "Demo.err").string());
  r.columns = pipe_columns(TempDir::read((proj / "Demo.WEL").string()));
  return r;
}

// Fed a constant 0.5 m3/s, its reference discharge, the pipe starts steady
// at that discharge, so it gives 0.5 m3/s from its first step on and its
// volume stays what it started with: what enters leaves, at hourly and at
// quarter-hourly steps alike.
TEST(PipeRun, APipeFedItsReferenceDischargeStartsSteady) {
  for (const int minutes : {60, 15}) {
    SCOPED_TRACE(minutes);
    PipeJob r = run_pipe(minutes);
    ASSERT_EQ(r.job.exit_code, 0) << r.job.out;
    auto& c = r.columns;
    const size_t rows = 24 * 60 / static_cast<size_t>(minutes) + 1;
    ASSERT_EQ(c["S001_1ZU"].size(), rows);
    ASSERT_EQ(c["S001_1AB"].size(), rows);
    ASSERT_EQ(c["S001_VOL"].size(), rows);
    const double volume = c["S001_VOL"][0];
    EXPECT_GT(volume, 0.0);
    for (size_t k = 0; k < rows; ++k) {
      SCOPED_TRACE(k);
      EXPECT_DOUBLE_EQ(c["S001_1ZU"][k], 0.5);
      EXPECT_DOUBLE_EQ(c["S001_1AB"][k], 0.5);
      EXPECT_DOUBLE_EQ(c["S001_VOL"][k], volume);
    }
  }
}

// The same pipe empty (reference discharge 0: every section outflow and
// volume 0) fed 0.3 m3/s. Before the start nothing flowed in, so over the
// first step the inflow rises linearly from 0 to 0.3 m3/s.
// By hand: full-flow discharge (Prandtl-Colebrook, D 1.2, I 0.005, ks
// 0.001) 2.81930 m3/s; characteristic length 0.4 D / I = 96 m, so 10
// sections of 100 m; storage constant 100 x 0.64 x 1.44 / 2.81930 / 60 =
// 0.544817 min. Both steps are at least 15 storage constants, so c1 = 1 and
// c2 = 1 - 0.544817 / dtm, and every section k passes on its inflow's end
// value times c2: out = 0.3 c2^10. What stays is what came in less what
// went out, each the mean of its start and end value times the step:
//   60 min: c2 0.990920, out 0.273846, in 0.15 x 3600 = 540 m3,
//           out 492.922 m3, stored 47.078 m3;
//   15 min: c2 0.963679, out 0.207226, in 0.15 x 900 = 135 m3,
//           out 93.252 m3, stored 41.748 m3.
TEST(PipeRun, AnEmptyPipeStoresWhatCameInLessWhatWentOutInItsFirstStep) {
  struct Case {
    int minutes;
    double out;     // [m3/s]
    double stored;  // [1000 m3]
  };
  for (const Case& k : {Case{60, 0.273846, 0.047078}, Case{15, 0.207226, 0.041748}}) {
    SCOPED_TRACE(k.minutes);
    PipeJob r = run_pipe(k.minutes, "0.3", "0.0");
    ASSERT_EQ(r.job.exit_code, 0) << r.job.out;
    auto& c = r.columns;
    // The first row is the end of the first step.
    ASSERT_FALSE(c["S001_VOL"].empty());
    ASSERT_FALSE(c["S001_1AB"].empty());
    ASSERT_FALSE(c["S001_1ZU"].empty());
    EXPECT_NEAR(c["S001_1ZU"][0], 0.3, 1e-6);
    EXPECT_NEAR(c["S001_1AB"][0], k.out, 2e-6);
    EXPECT_NEAR(c["S001_VOL"][0], k.stored, 2e-6);
    // The balance of the step in the reported values themselves.
    const double dt = 60.0 * k.minutes;
    EXPECT_NEAR(c["S001_VOL"][0] * 1000.0, (0.0 + c["S001_1ZU"][0]) / 2 * dt - (0.0 + c["S001_1AB"][0]) / 2 * dt,
                0.01);
  }
}

}  // namespace
