// Whole jobs with a groundwater storage, tests/e2e/groundwater/: the
// catchment A001 (the reach project's, 97 hourly steps from 1 October 2000)
// sends its base flow (component 5) to G001 and its other runoff to the
// translation S001 without delay (NTRANS 0); G001 (1 ha, Width 50 m, kf
// 0.1 m/d, the water column of 0.5 m right at the spill height) drains
// through outlet 1 and spills into S001 too. One pass per step. The job
// saves its state at 03.10.2000 00:00; a second job continues from it. A
// variant adds an urban area that draws from G001 until it is empty and
// returns part of that water to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
using qx::test::TempDir;

// The columns of a result series by key, and its value lines.
struct Series {
  std::map<std::string, std::vector<double>> columns;
  std::vector<std::string> rows;  // the value lines, date first
};

Series read_series(const fs::path& file) {
  Series s;
  const std::vector<std::string> lines = lines_of(TempDir::read(file.string()));
  if (lines.size() < 4) return s;
  std::vector<std::string> head;
  std::istringstream h(lines[1]);
  for (std::string w; h >> w;) head.push_back(w);
  for (size_t i = 3; i < lines.size(); ++i) {
    s.rows.push_back(lines[i]);
    std::istringstream in(lines[i]);
    std::string date, time;
    in >> date >> time;
    size_t c = 1;
    for (double v; in >> v; ++c)
      if (c < head.size()) s.columns[head[c]].push_back(v);
  }
  return s;
}

class GroundwaterRun : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    base_ = copy("base");
    fs::create_directories(base_ / "States");
    qx::test::write_text_file(base_ / "Demo.abz",
                              "[SETTINGS]\r\nName=Groundwater\r\nOption=1\r\nFilenameWrite=States\\Base\r\n"
                              "[WRITE]\r\nNDate=1\r\n03.10.2000 00:00\r\n");
    job_ = qx::test::run_quelix_process(base_);
    wel_ = read_series(base_ / "Demo.WEL");
    grw_ = read_series(base_ / "Demo.GRW.WEL");
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static fs::path copy(const std::string& name) {
    const fs::path p = dir_->path() / name;
    fs::copy(fs::path(QX_TEST_DIR) / "groundwater", p, fs::copy_options::recursive);
    return p;
  }
  static std::string file(const fs::path& proj, const std::string& name) {
    return TempDir::read((proj / name).string());
  }
  static const std::vector<double>& g(const std::string& key) { return grw_.columns["G001_" + key]; }

  static TempDir* dir_;
  static fs::path base_;
  static qx::test::QuelixJob job_;
  static Series wel_, grw_;
};

TempDir* GroundwaterRun::dir_ = nullptr;
fs::path GroundwaterRun::base_;
qx::test::QuelixJob GroundwaterRun::job_;
Series GroundwaterRun::wel_, GroundwaterRun::grw_;

TEST_F(GroundwaterRun, TheJobWritesTheSixGroundwaterSeries) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out << file(base_, "Demo.err");
  EXPECT_EQ(file(base_, "Demo.log").find("ERROR;"), std::string::npos) << file(base_, "Demo.log");
  const std::string info = file(base_, "Demo.GRW.WELINFO");
  EXPECT_NE(info.find("Kennung=GRW"), std::string::npos) << info;
  for (const char* r : {"VOL", "WSP", "1ZU", "ABS", "QGW", "QOB"}) EXPECT_EQ(g(r).size(), 97u) << r;
}

// The base flow is G001's inflow, and leaves A001's outflow.
TEST_F(GroundwaterRun, TheBaseFlowRechargesTheStorage) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<double>& qba = wel_.columns["A001_QBA"];
  ASSERT_EQ(qba.size(), 97u);
  ASSERT_GT(qba[0], 0.0);
  for (size_t t = 0; t < qba.size(); ++t) {
    EXPECT_NEAR(g("1ZU")[t], qba[t], 1e-6) << t;
    EXPECT_EQ(g("ABS")[t], 0.0) << t;
    const double rest = wel_.columns["A001_QUO"][t] + wel_.columns["A001_QNO"][t] + wel_.columns["A001_QIN"][t] +
                        wel_.columns["A001_QIT"][t] + wel_.columns["A001_QGW"][t];
    EXPECT_NEAR(wel_.columns["A001_1AB"][t], rest, 5e-6) << t;
  }
}

// The storage balance step by step, with the Darcy discharge and the weir
// computed here from the volume before the step (1 ha: h = VOL / 10):
//   VOL(t) = VOL(t-1) + (1ZU(t) - qd(t) - QOB(t)) 3600 / 1000,
//   qd(t) = kf Width / 86400 h(t-1),  QOB(t) = 2/3 0.01 Width sqrt(2 g) max(0, h(t-1) - 0.5)^1.5,
// from VOL = 0.5 m x 10000 m2 = 5 thousand m3.
TEST_F(GroundwaterRun, TheStorageBalanceCloses) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  double before = 5.0;
  for (size_t t = 0; t < g("VOL").size(); ++t) {
    const double h = before * 1000.0 / (0.01 * 1e6);
    const double qd = 0.1 * 50.0 / 86400.0 * h;
    const double qob = 2.0 / 3.0 * 0.01 * 50.0 * std::sqrt(2.0 * 9.81) * std::pow(std::max(0.0, h - 0.5), 1.5);
    // The series hold six digits: h to 1e-6 m, which moves QOB by up to
    // 1.5 x 1.48 sqrt(hover) 1e-6 < 3e-7 m3/s.
    EXPECT_NEAR(g("QOB")[t], qob, 3e-7) << t;
    EXPECT_NEAR(g("VOL")[t], before + (g("1ZU")[t] - qd - g("QOB")[t]) * 3.6, 2e-5) << t;
    EXPECT_NEAR(g("WSP")[t], g("VOL")[t] / 10.0, 1e-6) << t;
    before = g("VOL")[t];
  }
  // The storage overflows as the recharge lifts it above the spill height.
  EXPECT_GT(g("QOB").back(), 5e-4);
  EXPECT_GT(g("QGW").back(), 0.0);
}

// The outlet starts steady at the Darcy discharge of the start level:
// kf Width / 86400 h = 0.1 x 50 / 86400 x 0.5 = 2.893519e-5 m3/s leaves G001
// in its first step, as the water column of the first step gives it.
TEST_F(GroundwaterRun, TheOutletGivesTheStartDischargeFromItsFirstStep) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  ASSERT_FALSE(g("QGW").empty());
  EXPECT_NEAR(g("QGW")[0], 0.1 * 50.0 / 86400.0 * 0.5, 2e-10);
}

// S001 receives A001's outflow of the step and what G001 gave at the end of
// the step before (its outflow through outlet 1 and its overflow).
TEST_F(GroundwaterRun, TheTranslationReceivesOutflowAndOverflow) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<double>& in = wel_.columns["S001_1ZU"];
  const std::vector<double>& a = wel_.columns["A001_1AB"];
  ASSERT_EQ(in.size(), 97u);
  EXPECT_NEAR(in[0], a[0], 1e-6);
  for (size_t t = 1; t < in.size(); ++t)
    EXPECT_NEAR(in[t], a[t] + g("QGW")[t - 1] + g("QOB")[t - 1], 2e-6) << t;
  EXPECT_EQ(wel_.columns["S001_1AB"], in);
}

// A job from the state of 03.10.2000 00:00 gives the same rest of the run.
TEST_F(GroundwaterRun, AJobFromAMidRunStateContinuesExactly) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::string state = file(base_, "States/Base.20001003");
  ASSERT_NE(state.find("\n[G001]\n"), std::string::npos) << state;
  const fs::path warm = copy("warm");
  fs::create_directories(warm / "States");
  fs::copy_file(base_ / "States" / "Base.20001003", warm / "States" / "Base.20001003");
  std::string all = file(warm, "Demo.ALL");
  qx::test::replace_first(all, "SimStart=01.10.2000 00:00", "SimStart=03.10.2000 01:00");
  qx::test::write_text_file(warm / "Demo.ALL", all);
  qx::test::write_text_file(warm / "Demo.abz", "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001003\r\n");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(warm);
  ASSERT_EQ(job.exit_code, 0) << job.out << file(warm, "Demo.err");
  const Series grw = read_series(warm / "Demo.GRW.WEL");
  const Series wel = read_series(warm / "Demo.WEL");
  ASSERT_EQ(grw.rows.size(), 48u);
  // The whole job's rows from 03.10.2000 01:00 on.
  EXPECT_EQ(grw.rows, std::vector<std::string>(grw_.rows.end() - 48, grw_.rows.end()));
  const std::vector<double>& in = wel_.columns["S001_1ZU"];
  EXPECT_EQ(wel.columns.at("S001_1ZU"), std::vector<double>(in.end() - 48, in.end()));
}

// The urban area U001 (loss type, a leaf: no inflow) has a mean demand of
// 0.05 m3/s of which it consumes half, so its net demand is D = 0.05 / 0.5 =
// 0.1 m3/s; 40 % of it, 0.04 m3/s, it asks of G001 (outlet 2), and of what
// it uses (Y = ZGW) the unconsumed half returns, 75 % of it through outlet 2
// into G001. The storage (5 thousand m3) gives the 0.04 m3/s while it holds
// 0.04 x 3.6 = 0.144 thousand m3 at the start of the step, and then all it
// holds, VOL / 3.6. Step by step, with the water column after the
// withdrawal, h = (VOL(t-1) - 3.6 ABS) / 10:
//   ABS(t) = ZGW(t) = min(0.04, VOL(t-1) / 3.6),
//   1ZU(t) = QBA of A001 + 2AB of U001,
//   VOL(t) = VOL(t-1) - 3.6 ABS(t) + 3.6 (1ZU(t) - qd(t) - QOB(t)).
TEST_F(GroundwaterRun, AnUrbanAreaDrawsFromTheStorageAsFarAsItHolds) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const fs::path proj = copy("urban");
  std::string sys = file(proj, "Demo.SYS");
  const std::string a001 = "  Catchment 1               A001                    S001             J   J     10.0    20.0 1\r\n";
  ASSERT_NE(sys.find(a001), std::string::npos);
  qx::test::replace_first(
      sys, a001, a001 + "  Urban area                U001                    S001 G001        J   J     10.0    20.0 1\r\n");
  qx::test::write_text_file(proj / "Demo.SYS", sys);
  // Loss type, supply share 0.5, retention 2 h, 25 % to outlet 1,
  // groundwater mode 4, mean demand 0.05, use share 0.5, groundwater share 0.4.
  qx::test::write_text_file(proj / "Demo.URB",
                            "[SETTINGS]\r\nVERSION=2.1\r\n"
                            "  1U001     1     0.5                    2     2                  25               4  1"
                            "   0.05                  0.5                 1   0.4\r\n");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out << file(proj, "Demo.err");
  Series wel = read_series(proj / "Demo.WEL");
  Series grw = read_series(proj / "Demo.GRW.WEL");
  const std::vector<double>& vol = grw.columns["G001_VOL"];
  const std::vector<double>& abs = grw.columns["G001_ABS"];
  const std::vector<double>& zu = grw.columns["G001_1ZU"];
  const std::vector<double>& zgw = wel.columns["U001_ZGW"];
  ASSERT_EQ(vol.size(), 97u);
  ASSERT_EQ(zgw.size(), 97u);
  double before = 5.0;
  size_t limited = 0;
  for (size_t t = 0; t < vol.size(); ++t) {
    SCOPED_TRACE(t);
    const double asked = 0.04;
    const double given = std::min(asked, before / 3.6);
    if (given < asked) ++limited;
    // The storage's series hold six digits (a relative error of up to
    // 5e-6 for a value beginning with 1, in VOL and in ABS), the elements'
    // six decimals (an error of at most 5e-7 m3/s).
    EXPECT_NEAR(abs[t], given, 1e-5 * given + 1e-12);
    EXPECT_NEAR(zgw[t], abs[t], 5.1e-7);
    EXPECT_NEAR(zu[t], wel.columns["A001_QBA"][t] + wel.columns["U001_2AB"][t], 1.1e-6);
    const double after = before - 3.6 * abs[t];
    const double h = after * 1000.0 / (0.01 * 1e6);
    const double qd = 0.1 * 50.0 / 86400.0 * h;
    const double qob = 2.0 / 3.0 * 0.01 * 50.0 * std::sqrt(2.0 * 9.81) * std::pow(std::max(0.0, h - 0.5), 1.5);
    EXPECT_NEAR(vol[t], after + (zu[t] - qd - qob) * 3.6, 2e-5 + 1e-5 * before);
    EXPECT_GE(vol[t], 0.0);
    before = vol[t];
  }
  // The storage empties about two days in; from then on it gives only what
  // it received in the step before.
  EXPECT_GT(limited, 30u);
  EXPECT_LT(limited, 60u);
}

// A system whose groundwater file names no storage of the network has no
// groundwater series.
TEST_F(GroundwaterRun, WithoutGroundwaterElementsThereAreNoSeries) {
  const fs::path proj = copy("none");
  std::string sys;
  for (const std::string& l : lines_of(file(proj, "Demo.SYS")))
    if (l.find("G001") == std::string::npos) sys += l + "\r\n";
  qx::test::write_text_file(proj / "Demo.SYS", sys);
  std::string ezg = file(proj, "Demo.EZG");
  qx::test::replace_first(ezg, "S001 G001 S001", "S001 S001 S001");
  qx::test::write_text_file(proj / "Demo.EZG", ezg);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out << file(proj, "Demo.err");
  EXPECT_FALSE(fs::exists(proj / "Demo.GRW.WEL"));
  EXPECT_FALSE(fs::exists(proj / "Demo.GRW.WELINFO"));
}

}  // namespace
