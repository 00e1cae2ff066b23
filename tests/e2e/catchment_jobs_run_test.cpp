// Whole jobs of the rainfall-runoff example with an objective or a control
// on the catchment A001 (both judge its outflow at outlet 1, 1AB), and a
// job that starts from a system state the example saved, one whose steps
// take many passes, and a forecast job with a design storm.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "support/project_copy.h"
#include "support/test_paths.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

// The values of the column `name` of a text result series, one per row.
std::vector<std::string> column(const std::string& text, const std::string& name) {
  const std::vector<std::string> l = lines_of(text);
  std::vector<std::string> out;
  if (l.size() < 3) return out;
  std::vector<std::string> head;
  std::istringstream h(l[1]);
  for (std::string w; h >> w;) head.push_back(w);
  size_t c = 0;
  while (c < head.size() && head[c] != name) ++c;
  if (c == head.size()) return out;
  for (size_t i = 3; i < l.size(); ++i) {
    std::istringstream in(l[i]);
    std::string w;
    for (size_t k = 0; k <= c + 1 && in >> w; ++k) {
    }
    out.push_back(w);
  }
  return out;
}

// An objective record on the outflow 1AB of `key`: no lower bound, upper
// bound 0.05 m3/s (function 2), weights and exponents 1; `iterate` asks for
// another pass of a step whose value violates it.
std::string objective(const std::string& key, bool iterate) {
  std::string rec(116, ' ');
  rec.replace(3, 4, key);
  rec[8] = 'J';
  rec.replace(12, 3, "1AB");
  rec.replace(17, 4, "   1");
  rec.replace(22, 8, "     0.0");
  rec.replace(60, 4, "   2");
  rec.replace(65, 8, "    0.05");
  for (size_t col : {43, 47, 51, 86, 90, 94}) rec.replace(col, 3, "  1");
  rec.replace(51, 8, "       1");
  rec.replace(94, 8, "       1");
  if (iterate) rec[104] = 'J';
  return rec;
}

class CatchmentJobsRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = dir_.path() / "demo";
    fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "demo", proj_, fs::copy_options::recursive);
    qx::test::drop_post_processing(proj_);
  }
  // Switches a [CALC] key of Demo.ALL from 0 to 1.
  void switch_on(const std::string& key) {
    std::string all = file("Demo.ALL");
    const size_t p = all.find(key + "=0");
    ASSERT_NE(p, std::string::npos);
    all[p + key.size() + 1] = '1';
    write("Demo.ALL", all);
  }
  void write(const std::string& name, const std::string& text) {
    std::ofstream((proj_ / name).string(), std::ios::binary) << text;
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  // The whole year, saving the state at the end of the step of 01.04.2001
  // 00:00 into States/Base.20010401.
  void save_spring_state() {
    fs::create_directories(proj_ / "States");
    write("Demo.abz",
          "[SETTINGS]\r\nName=Spring\r\nOption=1\r\nFilenameWrite=States\\Base\r\n[WRITE]\r\nNDate=1\r\n"
          "01.04.2001 00:00\r\n");
    const qx::test::QuelixJob whole = qx::test::run_quelix_process(proj_);
    ASSERT_EQ(whole.exit_code, 0) << whole.out << file("Demo.err");
    ASSERT_TRUE(fs::exists(proj_ / "States" / "Base.20010401"));
  }
  // The rest of the year from 01.04.2001 01:00, started from that state;
  // `more` is added to the state definition.
  qx::test::QuelixJob run_from_spring_state(const std::string& more = "") {
    std::string all = file("Demo.ALL");
    const size_t p = all.find("SimStart=01.10.2000 00:00");
    if (p != std::string::npos) all.replace(p, 25, "SimStart=01.04.2001 01:00");
    EXPECT_NE(all.find("SimStart=01.04.2001 01:00"), std::string::npos);
    write("Demo.ALL", all);
    write("Demo.abz", "[SETTINGS]\r\nOption=2\r\nFilenameRead=States\\Base.20010401\r\n" + more);
    return qx::test::run_quelix_process(proj_);
  }
  TempDir dir_;
  fs::path proj_;
};

// An upper bound of 0.05 m3/s on A001's outflow: the penalty report has
// its row with no points below, points above, and as the largest deviation
// the peak outflow less 0.05 at the date of the peak, both as the balance
// report's in- and outflow table gives them for A001's outlet.
TEST_F(CatchmentJobsRun, AnObjectiveOnTheCatchmentsOutflowIsEvaluated) {
  write("Demo.ZIE", "[SETTINGS]\r\nVERSION=1.1\r\n" + objective("A001", false) + "\r\n");
  switch_on("ObjectiveFunction");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_);
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  // The peak of A001's outlet: "+|      1QAB    |  sum|  mean|  min|min date|  max|max date|".
  std::string peak_row;
  bool after = false;
  for (const std::string& l : lines_of(file("Demo.BLZ"))) {
    if (l.rfind("+| A001 1ZU", 0) == 0) after = true;
    if (after && l.rfind("+|      1QAB", 0) == 0) {
      peak_row = l;
      break;
    }
  }
  ASSERT_FALSE(peak_row.empty()) << file("Demo.BLZ");
  std::vector<std::string> cells;
  for (size_t at = peak_row.find('|'); at != std::string::npos;) {
    const size_t next = peak_row.find('|', at + 1);
    if (next == std::string::npos) break;
    cells.push_back(peak_row.substr(at + 1, next - at - 1));
    at = next;
  }
  ASSERT_GE(cells.size(), 7u);
  const double peak = std::atof(cells[5].c_str());
  ASSERT_GT(peak, 0.05);
  const std::string zfk = file("Demo.ZFK");
  std::string row;
  for (const std::string& l : lines_of(zfk))
    if (l.rfind("+| A001 1AB |", 0) == 0) row = l;
  ASSERT_FALSE(row.empty()) << zfk;
  // "+| A001 1AB |  below|  weight|  above|  weight|  deviation|  date|"
  std::vector<std::string> z;
  for (size_t at = row.find('|'); at != std::string::npos;) {
    const size_t next = row.find('|', at + 1);
    if (next == std::string::npos) break;
    z.push_back(row.substr(at + 1, next - at - 1));
    at = next;
  }
  ASSERT_GE(z.size(), 7u);
  EXPECT_DOUBLE_EQ(std::atof(z[1].c_str()), 0.0);
  EXPECT_GT(std::atof(z[3].c_str()), 0.0);
  EXPECT_NEAR(std::atof(z[5].c_str()), peak - 0.05, 0.0015);
  EXPECT_EQ(z[6], cells[6]);
}

// A control of type A observing A001's 1AB writes its actual value of
// every step: the same series as A001's 1AB column of the main results.
TEST_F(CatchmentJobsRun, AControlOnTheCatchmentsOutflowRuns) {
  const std::string fields =
      "KEY|AKTIV|ID|FKTSTZ|FKTZEIT|FKTART|TYP|SYSZUST|WEL|STOFFKEY|SOLL|SOLLJGG|ISTCALCMODE|ISTNZSCHR|"
      "ISTFIXSTART|ISTFIXEND|ISTZSCHR|KOORDX|KOORDY|BEZXACHSE|BEZYACHSE|CALCINTMODE|CALCINTTYP|CALCINTFAKTOR|"
      "CALCINTDATUM|CALCINTJGG|CALCINTWGG|CALCINTTGG|BESCHREIBUNG";
  write("Demo.KTR", "[SETTINGS]\r\nVERSION=1.3\r\n[KTR]\r\nFields=" + fields +
                        "\r\nStart=\r\nA001|J|1|J| |1|A|1AB|J| |0|0|1|1|01.01|31.12|1|0|0| |m3/s|0|4|1|"
                        "01.10.2000 00:00|0|0|0|outflow\r\n");
  switch_on("CntrlFunction");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_);
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
  const std::vector<std::string> control = column(file("Demo.KTR.WEL"), "A001_1");
  const std::vector<std::string> outflow = column(file("Demo.WEL"), "A001_1AB");
  ASSERT_EQ(control.size(), 8761u);
  EXPECT_EQ(control, outflow);
}

// The example saves its state at 01.04.2001 00:00, the end of the step of
// that date; a second job from 01.04.2001 01:00 that reads it computes the
// rest of the year as the first did: every column of Demo.WEL (results of
// the catchments with their hydrotopes, snow and cascades) in every row.
TEST_F(CatchmentJobsRun, AJobFromASavedStateContinuesTheYear) {
  save_spring_state();
  if (HasFatalFailure()) return;
  EXPECT_NE(file("States/Base.20010401").find("\n[A003]\n"), std::string::npos);
  EXPECT_NE(file("States/Base.20010401").find("\n[S001]\n[S001Gerinne]\n"), std::string::npos);
  const std::vector<std::string> first = lines_of(file("Demo.WEL"));

  const qx::test::QuelixJob warm = run_from_spring_state();
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("Systemstate file: States\\Base.20010401"), std::string::npos);
  const std::vector<std::string> second = lines_of(file("Demo.WEL"));
  // 01.04.2001 01:00 .. 01.10.2001 00:00: 183 days of 24 steps.
  ASSERT_EQ(second.size(), 3u + 183u * 24u);
  ASSERT_EQ(second[1], first[1]);
  const size_t offset = first.size() - (second.size() - 3);
  for (size_t i = 3; i < second.size(); ++i) ASSERT_EQ(second[i], first[offset + i - 3]) << "row " << i;

  // The marks of [READ] select nothing: with every kind unmarked the whole
  // state is read all the same, and the year goes on as before.
  const qx::test::QuelixJob unmarked = run_from_spring_state(
      "[READ]\r\nRunoff=0\r\nTimeofConcentration=0\r\nTransport=0\r\nRainHistory=0\r\nSnow=0\r\n"
      "InitVolume=0\r\nCntrl=0\r\nOrdinarySysState=0\r\n");
  ASSERT_EQ(unmarked.exit_code, 0) << unmarked.out << file("Demo.err");
  const std::vector<std::string> third = lines_of(file("Demo.WEL"));
  ASSERT_EQ(third.size(), second.size());
  for (size_t i = 1; i < third.size(); ++i) ASSERT_EQ(third[i], second[i]) << "row " << i;
}

// A state file written before the blocks held the liquid water of the step
// (WIN) and the water reaching a hydrotope's depressions (DEPIN) still
// reads: the warm job ends cleanly, and with the depressions fed for one
// step as they were before, the rest of the year's outflow of A003 stays
// within 0.1 % of the job that computed the whole year.
TEST_F(CatchmentJobsRun, AStateFileWithoutTheDepressionInflowsStillReads) {
  save_spring_state();
  if (HasFatalFailure()) return;
  const std::vector<std::string> first = column(file("Demo.WEL"), "A003_1AB");
  std::string old_form;
  size_t dropped = 0;
  for (const std::string& l : lines_of(file("States/Base.20010401"))) {
    if (l.rfind("WIN ", 0) == 0 || l.rfind("DEPIN ", 0) == 0) {
      ++dropped;
      continue;
    }
    old_form += l + "\n";
  }
  ASSERT_GT(dropped, 3u);
  write("States/Base.20010401", old_form);

  const qx::test::QuelixJob warm = run_from_spring_state();
  ASSERT_EQ(warm.exit_code, 0) << warm.out << file("Demo.err");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
  const std::vector<std::string> second = column(file("Demo.WEL"), "A003_1AB");
  ASSERT_EQ(second.size(), 183u * 24u);
  double tail = 0.0, warm_sum = 0.0;
  for (size_t i = 0; i < second.size(); ++i) {
    tail += std::atof(first[first.size() - second.size() + i].c_str());
    warm_sum += std::atof(second[i].c_str());
  }
  ASSERT_GT(tail, 0.0);
  EXPECT_NEAR(warm_sum, tail, 0.001 * tail);
}

// An objective that asks for further passes while A003's outflow is above
// 0.05 m3/s makes the steps of the wet months take up to 25 passes (the
// step messages show them); every pass computes from the committed values,
// so the results and the water-balance rows are those of the job without
// it.
TEST_F(CatchmentJobsRun, RepeatedPassesChangeNoResult) {
  const qx::test::QuelixJob plain = qx::test::run_quelix_process(proj_);
  ASSERT_EQ(plain.exit_code, 0) << plain.out;
  const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
  const auto catchment_rows = [](const std::string& blz) {
    std::vector<std::string> rows;
    for (const std::string& l : lines_of(blz))
      if (l.size() > 8 && l[1] == '|' && l[3] == 'A' && l[7] == '|') rows.push_back(l);
    return rows;
  };
  const std::vector<std::string> blz = catchment_rows(file("Demo.BLZ"));
  ASSERT_FALSE(blz.empty());

  write("Demo.ZIE", "[SETTINGS]\r\nVERSION=1.1\r\n" + objective("A003", true) + "\r\n");
  switch_on("ObjectiveFunction");
  std::string all = file("Demo.ALL");
  all.replace(all.find("[CALC]\r\n"), 8, "[CALC]\r\nMaxIteration=25\r\n");
  write("Demo.ALL", all);
  write("Demo.KAL", file("Demo.KAL") + "[RESULT]\r\nSIMSTEPMSG=1\r\n");
  const qx::test::QuelixJob passes = qx::test::run_quelix_process(proj_);
  ASSERT_EQ(passes.exit_code, 0) << passes.out << file("Demo.err");
  // Every pass writes one line, every step ends with "WEL/UPDATE": a step
  // of one pass leaves three lines from one step's end to the next.
  size_t last = 0, repeated = 0, steps = 0, n = 0;
  for (const std::string& l : lines_of(passes.out)) {
    ++n;
    if (l.find("WEL/UPDATE") == std::string::npos) continue;
    if (steps > 0 && n - last > 3) ++repeated;
    last = n;
    ++steps;
  }
  EXPECT_EQ(steps, 8761u);
  EXPECT_GT(repeated, 500u);
  const std::vector<std::string> wel2 = lines_of(file("Demo.WEL"));
  ASSERT_EQ(wel2.size(), wel.size());
  for (size_t i = 1; i < wel.size(); ++i) ASSERT_EQ(wel2[i], wel[i]) << "row " << i;
  EXPECT_EQ(catchment_rows(file("Demo.BLZ")), blz);
}

// A forecast job: 48 hourly steps from 01.06.2001 06:00 with a storm of
// 25 mm lasting 90 minutes (distribution type 3), which the catchments take
// with their factors (A002 half of it), 12 degC and 0.1 mm of potential
// evapotranspiration per step. 90 minutes cover two hourly steps
// (ceil(90 / 60) = 2): the storm's depth falls in the first two steps, its
// tail in the second, and nothing after.
TEST_F(CatchmentJobsRun, AForecastJobTakesTheDesignStorm) {
  std::string all = file("Demo.ALL");
  all.replace(all.find("SimMode=SIMZRE"), 14, "SimMode=SIMPROG");
  write("Demo.ALL", all + "[SIMPROG]\r\nKProgID=4\r\n");
  write("Demo.pro",
        "[KPRO]\r\nN=1\r\n      4             1   48   60 01.06.2001 06:00     25.0   90   3      0    0.0    0.0\r\n"
        "[EZG]\r\nN=3\r\n      4 A001      0   1.00      1  12.00   0.10\r\n"
        "      4 A002      0   0.50      1  12.00   0.10\r\n      4 A003      0   1.00      1  12.00   0.10\r\n");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_);
  ASSERT_EQ(job.exit_code, 0) << job.out << file("Demo.err");
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
  const std::string wel = file("Demo.WEL");
  const std::vector<std::pair<std::string, double>> storms = {{"A001", 25.0}, {"A002", 12.5}, {"A003", 25.0}};
  for (const auto& [key, depth] : storms) {
    const std::vector<std::string> nie = column(wel, key + "_NIE");
    ASSERT_EQ(nie.size(), 49u) << key;
    const double first = std::atof(nie[0].c_str()), second = std::atof(nie[1].c_str());
    EXPECT_GT(first, 0.0) << key;
    EXPECT_GT(second, 0.0) << key;
    EXPECT_NEAR(first + second, depth, 0.002) << key;
    for (size_t i = 2; i < nie.size(); ++i) EXPECT_EQ(nie[i], "0.000") << key << " step " << i + 1;
    for (const std::string& t : column(wel, key + "_TEM")) EXPECT_EQ(t, "12.000") << key;
    for (const std::string& e : column(wel, key + "_ETP")) EXPECT_EQ(e, "0.100") << key;
    EXPECT_GT(std::atof(column(wel, key + "_1AB")[0].c_str()), 0.0) << key;
  }
}

}  // namespace
