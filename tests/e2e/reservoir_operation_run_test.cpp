// Whole jobs through the reservoir project tests/e2e/reservoir/ (A001 ->
// T001 -> A003 -> P001 -> ZPG1, hourly steps from 1 to 31 October 2000):
// T001's series against its balance, a limit-mode rule between two
// releases, a start content set by a parameter update, and a warm start
// from a state saved in the middle of the month. The project:
//   T001: start 10,000, capacity 20,000 thousand m3, 50 ha of surface;
//         EPQ 0.05 m3/s of evaporation (8.64 mm/d on 50 ha), QAA 2.0 m3/s
//         and the sequence QAB 0.5, 0.4, 0.3, 0.6, 0.2, 0.1 (its last value
//         holding), both to A003, both at their value above 0.1 % of the
//         capacity.
// A001 gives about 0.001 m3/s, so the content falls by about 9.2 thousand
// m3 a step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "elements/reservoir/reservoir_fixture.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::Series;
using qx::test::TempDir;

constexpr double kSeq[] = {0.5, 0.4, 0.3, 0.6, 0.2, 0.1};
double seq(size_t step) { return kSeq[std::min<size_t>(step, 5)]; }

// The numbers of a report row "+| T001 |  a|  b| ...|" after its key.
std::vector<double> report_row(const std::string& text, const std::string& section) {
  bool in = false;
  for (const std::string& l : lines_of(text)) {
    if (l.rfind("*", 0) == 0) in = l == section;
    if (!in || l.rfind("+| T001 |", 0) != 0) continue;
    std::vector<double> v;
    std::istringstream s(l.substr(9));
    for (std::string c; std::getline(s, c, '|');)
      if (c.find_first_not_of(' ') != std::string::npos) v.push_back(std::atof(c.c_str()));
    return v;
  }
  return {};
}

class ReservoirOperationRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "reservoir";
    fs::copy(fs::path(QX_TEST_DIR) / "reservoir", proj_, fs::copy_options::recursive);
    edit("Demo.ALL", "Blz=0", "Blz=1");
  }
  void write(const std::string& name, const std::string& text) const {
    std::ofstream((proj_ / name).string(), std::ios::binary) << text;
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  void edit(const std::string& name, const std::string& what, const std::string& by) const {
    std::string t = file(name);
    const size_t p = t.find(what);
    ASSERT_NE(p, std::string::npos) << name << ": " << what;
    t.replace(p, what.size(), by);
    write(name, t);
  }
  qx::test::QuelixJob run() const {
    fs::remove(proj_ / "Demo.err");
    return qx::test::run_quelix_process(proj_);
  }
  Series series() const { return qx::test::series_of(file("Demo.WEL")); }
  // The reservoir's balance in the report: its change is what came in,
  // what the surface took and what went out, without error.
  void expect_balance_closes() const {
    const std::vector<double> b = report_row(file("Demo.BLZ"), "*VBZ");
    ASSERT_EQ(b.size(), 6u) << file("Demo.BLZ");
    EXPECT_NEAR(b[0], b[1] + b[2] + b[3], 0.2);  // each rounded to 0.1
    EXPECT_LE(std::fabs(b[4]), 0.05);
  }
  TempDir dir_;
  fs::path proj_;
};

// VOL [1000 m3] changes by 3.6 (1ZU - EPQ - QAA - QAB) at every step, from
// the start content; the report's start and end contents are the series'.
TEST_F(ReservoirOperationRun, TheContentFollowsItsBalanceAtEveryStep) {
  const qx::test::QuelixJob job = run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  const Series s = series();
  const std::vector<double>& vol = s["T001_VOL"];
  ASSERT_EQ(vol.size(), 721u);
  double before = 10000.0;
  for (size_t k = 0; k < vol.size(); ++k) {
    const double d = 3.6 * (s["T001_1ZU"][k] - s["T001_EPQ"][k] - s["T001_QAA"][k] - s["T001_QAB"][k]);
    // The series holds single values: a content near 10,000 thousand m3
    // to 0.0005 each (the discharges to 6 decimals add 1e-5).
    EXPECT_NEAR(vol[k] - before, d, 1.1e-3) << s.dates[k];
    EXPECT_NEAR(s["T001_QAB"][k], seq(k), 1e-6) << s.dates[k];
    before = vol[k];
  }
  const std::vector<double> v = report_row(file("Demo.BLZ"), "*VOL");
  ASSERT_GE(v.size(), 2u);
  EXPECT_DOUBLE_EQ(v[0], 10000.0);
  EXPECT_NEAR(v[1], vol.back(), 0.05);
  expect_balance_closes();
}

// A supply withdrawal QAC of 1.0 m3/s to P001 controls the river release
// QAA: while the content after the step's solve lies below 6,000 thousand
// m3 and QAC releases more than 0.6 m3/s, QAA gives up the excess 0.4 and
// releases 1.6 instead of 2.0. By hand: the content before the rule is
// V + 3600 (1ZU - 2.0 - QAB - 0.05 - 1.0).
TEST_F(ReservoirOperationRun, ALimitModeRuleCutsTheRiverReleaseWhileTheReservoirIsLow) {
  using namespace qx::test;
  edit("Demo.TAL", "   T001                                    1    2    0    0",
       "   T001                                    1    3    0    1");
  const std::string qab = "J  0                     0\r\n";
  edit("Demo.TAL", qab,
       qab + std::string(tal_release({.target = "P001", .code = "QAC", .source = "1", .amount = "1.0"})) + "\r\n" +
           tal_dependent("QAC", "0.6", "6000", {"QAA"}) + "\r\n");
  write("Demo.FKT", file("Demo.FKT") +
                        "   T001                         QAC   1                 0.0      0.0       1. 1 00:00\r\n"
                        "                                                      0.001      1.0\r\n"
                        "                                                        1.0      1.0\r\n");
  edit("Demo.SYS", "T001                    A003     ", "T001                    A003 P001");
  write("QUELIX.RUN", file("QUELIX.RUN") + "Debug=1\r\n");
  const qx::test::QuelixJob job = run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
  const Series s = series();
  const std::vector<double>& in = s["T001_1ZU"];
  ASSERT_EQ(in.size(), 721u);
  double V = 1e7;
  size_t cut = 0, full = 0;
  for (size_t k = 0; k < in.size(); ++k) {
    const double before = V + 3600.0 * (in[k] - 2.0 - seq(k) - 0.05 - 1.0);
    const bool low = before < 6e6;
    const double qaa = low ? 1.6 : 2.0;
    V += 3600.0 * (in[k] - qaa - seq(k) - 0.05 - 1.0);
    EXPECT_NEAR(s["T001_QAC"][k], 1.0, 1e-6) << s.dates[k];
    // The inflow is rounded to 6 decimals in the series: 2 m3 over the month.
    EXPECT_NEAR(s["T001_VOL"][k], V / 1000.0, 2e-3) << s.dates[k];
    if (std::fabs(before - 6e6) < 10.0) continue;
    EXPECT_NEAR(s["T001_QAA"][k], qaa, 1e-6) << s.dates[k];
    EXPECT_NEAR(s["A003_1ZU"][k], qaa + seq(k), 1e-6) << s.dates[k];
    ++(low ? cut : full);
  }
  // The rule acts in the second half of the month only.
  EXPECT_GT(cut, 100u);
  EXPECT_GT(full, 100u);
  EXPECT_LT(s["T001_VOL"].back(), 6000.0);
  const std::string log = file("Demo.log");
  size_t entries = 0;
  for (const std::string& l : lines_of(log))
    if (l.find(";DEBUG;Timestep ") != std::string::npos &&
        l.find(": dependent release T001_QAA was reduced to    1.600") != std::string::npos)
      ++entries;
  EXPECT_GE(entries, cut);
  EXPECT_LE(entries, cut + 1);
  expect_balance_closes();
}

// The update "VOL" 2500 of T001 before the start: the content starts at
// 2,500 thousand m3, as the series and the balance report say.
TEST_F(ReservoirOperationRun, AStartContentUpdateStartsTheReservoir) {
  // The shipped catalogue admits the reservoir's start content as an update.
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", proj_ / "OrvelDomain.ini",
                fs::copy_options::overwrite_existing);
  fs::create_directories(proj_ / "upd");
  write("Demo.upd",
        "[SETTINGS]\r\nVERSION=1.2\r\nIsActive=1\r\n[ATTRIBUTES]\r\nCountAttributes=1\r\n"
        "1;1;Vol;TAL;T001;0;0;VOL;;DBLE;upd\\vol.txt;PRES;0;start content\r\n");
  write("upd/vol.txt", "<section name=\"Vol\">\r\nValues=1\r\n2\t2500\r\n</section>\r\n");
  write("QUELIX.RUN", file("QUELIX.RUN") + "VariationId=2\r\n");
  const qx::test::QuelixJob job = run();
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  const Series s = series();
  ASSERT_EQ(s["T001_VOL"].size(), 721u);
  EXPECT_NEAR(s["T001_VOL"][0],
              2500.0 + 3.6 * (s["T001_1ZU"][0] - s["T001_EPQ"][0] - s["T001_QAA"][0] - s["T001_QAB"][0]), 3e-4);
  const std::vector<double> v = report_row(file("Demo.BLZ"), "*VOL");
  ASSERT_GE(v.size(), 2u) << file("Demo.BLZ");
  EXPECT_DOUBLE_EQ(v[0], 2500.0);
  EXPECT_NEAR(v[1], s["T001_VOL"].back(), 0.05);
  expect_balance_closes();
}

// A job saves the state at the end of the step of 16 October 00:00; a job
// from 16 October 01:00 started from it gives T001's series of the whole
// job from there on, value for value, and its balance counts from the
// content read. QAB runs over its cycles here (0.3
// m3/s), since a release sequence counts its steps from each job's start.
TEST_F(ReservoirOperationRun, AWarmStartFromMidMonthContinuesTheSeries) {
  edit("Demo.TAL", "J  0                     0", "J  1                   0.3");
  std::string fkt = file("Demo.FKT");
  fkt.replace(fkt.find("QAB   6"), 7, "QAB   1");
  write("Demo.FKT", fkt);
  fs::create_directories(proj_ / "States");
  write("Demo.abz",
        "[SETTINGS]\r\nOption=1\r\nFilenameWrite=States\\Base\r\n[WRITE]\r\nNDate=1\r\n16.10.2000 00:00\r\n");
  const qx::test::QuelixJob whole = run();
  ASSERT_EQ(whole.exit_code, 0) << whole.out << file("Demo.err");
  const Series a = series();
  ASSERT_TRUE(fs::exists(proj_ / "States" / "Base.20001016"));
  edit("Demo.ALL", "SimStart=01.10.2000 00:00", "SimStart=16.10.2000 01:00");
  write("Demo.abz", "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20001016\r\n");
  const qx::test::QuelixJob warm = run();
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  const Series b = series();
  ASSERT_EQ(b.dates.size(), 360u);
  const size_t off = a.dates.size() - b.dates.size();
  ASSERT_EQ(a.dates[off], "16.10.2000 01:00");
  for (const char* c : {"T001_VOL", "T001_WSP", "T001_1ZU", "T001_EPQ", "T001_QAA", "T001_QAB", "A003_1ZU"})
    for (size_t k = 0; k < b.dates.size(); ++k) ASSERT_EQ(b[c][k], a[c][off + k]) << c << " " << b.dates[k];
  expect_balance_closes();
}

}  // namespace
