// Whole jobs on bad input to the kinds of the river network: a negative
// release sequence, a groundwater bottom above its levels, a pipe started
// above its capacity, a translation reach with a negative mean discharge, a
// basin started above its capacity, an inflow file of an unknown layout and
// a flow too large for any result column. Each either ends with a message
// that says what is wrong, or runs with its water balance kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/message_numbers.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::replace_first;
using qx::test::TempDir;

std::string read_file(const fs::path& p) { return TempDir::read(p.string()); }

// The cells between '|' of the first report row that starts with `start`.
std::vector<std::string> report_cells(const std::string& report, const std::string& start) {
  for (const std::string& l : qx::test::lines_of(report)) {
    if (l.rfind(start, 0) != 0) continue;
    std::vector<std::string> out;
    for (size_t at = l.find('|'); at != std::string::npos;) {
      const size_t next = l.find('|', at + 1);
      if (next == std::string::npos) break;
      out.push_back(l.substr(at + 1, next - at - 1));
      at = next;
    }
    return out;
  }
  return {};
}

// The example for 24 days from 1 October 2000.
fs::path short_demo(const TempDir& dir) {
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = read_file(proj / "Demo.ALL");
  replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=25.10.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  return proj;
}

// A test project of tests/e2e/<name> copied over the minimal project, with
// its run file, text results of six decimals and the domain catalogue.
fs::path minimal_with(const TempDir& dir, const std::string& name) {
  const fs::path proj = qx::test::copy_minimal_project(dir);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / name))
    fs::copy_file(f.path(), proj / f.path().filename(), fs::copy_options::overwrite_existing);
  std::string all = read_file(proj / "Demo.ALL");
  replace_first(all, "Wel=0", "Wel=1");
  qx::test::write_text_file(proj / "Demo.ALL", all + "Decimals=6\r\n");
  qx::test::write_run_file(dir, proj, "en");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  return proj;
}

// Every value of the release sequence of T001 set to -1 m3/s: the sequence
// is warned about and releases nothing, the other releases empty the
// reservoir at most, and its balance closes.
TEST(BadNetworkInputRun, ANegativeReleaseSequenceCreatesNoWater) {
  TempDir dir;
  const fs::path proj = short_demo(dir);
  std::string qab = read_file(proj / "Demo.QAB");
  for (size_t p = qab.find("  0.005"); p != std::string::npos; p = qab.find("  0.005", p)) qab.replace(p, 7, "     -1");
  qx::test::write_text_file(proj / "Demo.QAB", qab);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  const std::string wrn = read_file(proj / "Demo.wrn");
  EXPECT_NE(wrn.find(" 2200 At element .............................. T001"), std::string::npos) << wrn;
  // Contents: start, end, least, its date, largest, its date [1000 m3].
  const std::vector<std::string> content = report_cells(read_file(proj / "Demo.BLZ"), "+| T001 |");
  ASSERT_GE(content.size(), 5u) << read_file(proj / "Demo.BLZ");
  EXPECT_GE(std::atof(content[3].c_str()), -0.05);  // never below empty
  // Balance: change, surface, inflow, outflow, error [1000 m3]. Nothing
  // leaves that did not come in or was not there at the start.
  const std::string blz = read_file(proj / "Demo.BLZ");
  std::vector<std::string> balance;
  for (const std::string& l : qx::test::lines_of(blz))
    if (l.rfind("+| T001 |", 0) == 0) balance = report_cells(l, "+| T001 |");
  ASSERT_GE(balance.size(), 6u) << blz;
  const double start = std::atof(content[1].c_str());
  const double inflow = std::atof(balance[3].c_str()), outflow = -std::atof(balance[4].c_str());
  EXPECT_LE(outflow, start + inflow + 0.1) << blz;
  EXPECT_LE(std::fabs(std::atof(balance[5].c_str())), 0.1) << blz;
}

// The release sequence of T001 passes through the example's rule between
// releases. A sequence of -1 m3/s releases nothing there, as it does
// without rules: every result series and the balance report come out as
// with a sequence of 0.
TEST(BadNetworkInputRun, ANegativeReleaseSequenceReleasesWhatASequenceOfZeroReleases) {
  std::vector<std::string> wel, blz;
  for (const char* value : {"     -1", "      0"}) {
    SCOPED_TRACE(value);
    TempDir dir;
    const fs::path proj = short_demo(dir);
    std::string qab = read_file(proj / "Demo.QAB");
    for (size_t p = qab.find("  0.005"); p != std::string::npos; p = qab.find("  0.005", p)) qab.replace(p, 7, value);
    qx::test::write_text_file(proj / "Demo.QAB", qab);
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    ASSERT_EQ(job.exit_code, 0) << job.out;
    // The first line of the series carries the run's stamp.
    const std::vector<std::string> rows = qx::test::lines_of(read_file(proj / "Demo.WEL"));
    ASSERT_GT(rows.size(), 3u);
    wel.push_back("");
    for (size_t k = 1; k < rows.size(); ++k) wel.back() += rows[k] + "\n";
    blz.push_back("");
    for (const std::string& l : qx::test::lines_of(read_file(proj / "Demo.BLZ")))
      if (l.rfind("+| T001", 0) == 0) blz.back() += l + "\n";
  }
  ASSERT_EQ(wel.size(), 2u);
  EXPECT_FALSE(blz[1].empty());
  EXPECT_EQ(wel[0], wel[1]);
  EXPECT_EQ(blz[0], blz[1]);
}

// An inflow record that is there but whose mean discharge does not read
// ("0.x") is reported as unreadable in the log (file, line, field,
// element), and not as a missing record (message 150).
TEST(BadNetworkInputRun, AnUnreadableInflowRecordIsNoMissingOne) {
  TempDir dir;
  const fs::path proj = minimal_with(dir, "pipe");
  std::string ein = read_file(proj / "Demo.EIN");
  replace_first(ein, "E001|1|0.5|", "E001|1|0.x|");
  qx::test::write_text_file(proj / "Demo.EIN", ein);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj / "Demo.err").string()), std::vector<int>{});
  EXPECT_NE(read_file(proj / "Demo.log").find("Demo.EIN: inflow E001: line 7: the value of QM cannot be read: \"0.x\""),
            std::string::npos)
      << read_file(proj / "Demo.log");
}

// A groundwater storage whose bottom lies above its initial level, or
// above the initial level that warning 300 makes of a spill level below it,
// is refused with error 300.
TEST(BadNetworkInputRun, AGroundwaterBottomAboveItsLevelsIsRefused) {
  for (const std::string levels : {"     19   19.5   19.5", "   19.6   19.0   19.5"}) {
    SCOPED_TRACE(levels);
    TempDir dir;
    const fs::path proj = dir.path() / "groundwater";
    fs::copy(fs::path(QX_TEST_DIR) / "groundwater", proj, fs::copy_options::recursive);
    std::string grw = read_file(proj / "Demo.GRW");
    replace_first(grw, "     20   19.5   19.5", levels);
    qx::test::write_text_file(proj / "Demo.GRW", grw);
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    EXPECT_EQ(job.exit_code, 1) << job.out;
    EXPECT_EQ(qx::test::message_numbers((proj / "Demo.err").string()), std::vector<int>{300});
    EXPECT_NE(read_file(proj / "Demo.err").find("Bottom level"), std::string::npos) << read_file(proj / "Demo.err");
  }
}

// The pipe of tests/e2e/pipe (1.2 m, 1000 m, 5 per mille, 1 mm: a full-flow
// discharge of about 2.8 m3/s) with a mean discharge of 99999 m3/s starts
// full and gives no more than it holds: over the day its outflow exceeds
// its inflow by at most its full volume, pi / 4 * 1.2^2 * 1000 = 1131.0 m3.
TEST(BadNetworkInputRun, APipeStartedAboveItsCapacityReleasesNoMoreThanItHolds) {
  TempDir dir;
  const fs::path proj = minimal_with(dir, "pipe");
  std::string trs = read_file(proj / "Demo.TRS");
  replace_first(trs, "                                                                             0.5",
                "                                                                           99999");
  qx::test::write_text_file(proj / "Demo.TRS", trs);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(read_file(proj / "Demo.log").find("WARNING;Reach S001: the start discharge 99999 m3/s is above"),
            std::string::npos);
  const qx::test::Series s = qx::test::series_of(read_file(proj / "Demo.WEL"));
  double surplus = 0.0;  // [m3]
  for (size_t k = 1; k < s["S001_1AB"].size(); ++k) surplus += (s["S001_1AB"][k] - s["S001_1ZU"][k]) * 3600.0;
  EXPECT_LE(surplus, 1131.0);
  EXPECT_GT(s["S001_VOL"][0], 0.0);
}

// A translation reach with a mean discharge of -1 gets warning 1302 and
// starts at 0: none of its outflows is negative.
TEST(BadNetworkInputRun, ATranslationReachKeepsItsMeanDischargeAtZeroOrAbove) {
  TempDir dir;
  const fs::path proj = dir.path() / "reaches";
  fs::copy(fs::path(QX_TEST_DIR) / "reaches", proj, fs::copy_options::recursive);
  std::string trs = read_file(proj / "Demo.TRS");
  const size_t line = trs.find("   S001     1");
  ASSERT_NE(line, std::string::npos);
  const size_t mq = trs.find("    0.5", line);
  trs.replace(mq, 7, "     -1");
  qx::test::write_text_file(proj / "Demo.TRS", trs);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(qx::test::message_numbers((proj / "Demo.wrn").string()), std::vector<int>{1302});
  const qx::test::Series s = qx::test::series_of(read_file(proj / "Demo.WEL"));
  const auto& out = s["S001_1AB"];
  EXPECT_GE(*std::min_element(out.begin(), out.end()), 0.0);
}

// A basin started above its capacity starts full, says so, and its balance
// report shows the start it computed with.
TEST(BadNetworkInputRun, ABasinStartedAboveItsCapacityStartsFullAndReportsIt) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "basins"))
    fs::copy_file(f.path(), proj / f.path().filename(), fs::copy_options::overwrite_existing);
  std::string bek = read_file(proj / "Demo.BEK");
  replace_first(bek, "   2                   2.0", "   2          2147483647.0");
  qx::test::write_text_file(proj / "Demo.BEK", bek);
  std::string all = read_file(proj / "Demo.ALL");
  replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=05.10.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(read_file(proj / "Demo.log").find("WARNING;Basin B001: the start content"), std::string::npos);
  const std::vector<std::string> content = report_cells(read_file(proj / "Demo.BLZ"), "+| B001 |");
  ASSERT_GE(content.size(), 2u) << read_file(proj / "Demo.BLZ");
  EXPECT_EQ(std::atof(content[1].c_str()), 20.0) << read_file(proj / "Demo.BLZ");  // the capacity
  for (const std::string& l : qx::test::lines_of(read_file(proj / "Demo.BLZ")))
    if (l.find("B001") != std::string::npos) {
      EXPECT_EQ(l.find("****"), std::string::npos) << l;
    }
}

// An inflow file of a layout the reader does not know names itself, the
// version found and the versions read.
TEST(BadNetworkInputRun, AnInflowFileOfAnUnknownVersionSaysWhy) {
  TempDir dir;
  const fs::path proj = minimal_with(dir, "pipe");
  std::string ein = read_file(proj / "Demo.EIN");
  replace_first(ein, "VERSION=1.2", "VERSION=1.7");
  qx::test::write_text_file(proj / "Demo.EIN", ein);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_NE(read_file(proj / "Demo.log")
                .find("ERROR;Demo.EIN: VERSION 1.7 has no layout (the versions read are 1.1, 1.2 and 1.3)"),
            std::string::npos)
      << read_file(proj / "Demo.log");
}

// An inflow of 1e20 m3/s is a finite number, and so is what the pipe below
// it carries, but no result column holds it: the run stops at its first
// step, naming the element, the value and the date.
TEST(BadNetworkInputRun, AFlowTooLargeForTheResultsStopsTheRun) {
  TempDir dir;
  const fs::path proj = minimal_with(dir, "pipe");
  std::string ein = read_file(proj / "Demo.EIN");
  replace_first(ein, "E001|1|0.5|", "E001|1|1E20|");
  qx::test::write_text_file(proj / "Demo.EIN", ein);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 1) << job.out;
  EXPECT_EQ(read_file(proj / "Demo.SIMEND"), "Simulation-End with Error\n");
  const std::string log = read_file(proj / "Demo.log");
  EXPECT_NE(
      log.find("ERROR;Element E001: outflow 1 is too large for any result column (1.000000E+20) at 01.01.2001 00:00"),
      std::string::npos)
      << log;
}

// Scenario numbers that the scenario result file cannot hold end the job
// at once, naming them, instead of counting two billion runs or past the
// largest integer.
TEST(BadNetworkInputRun, ScenarioNumbersBeyondTheirColumnsEndTheJob) {
  struct Case {
    std::string first, last;
  };
  for (const Case& c : {Case{"-2147483648", "3"}, Case{"2147483647", "3"}, Case{"1", "2147483647"}}) {
    SCOPED_TRACE(c.first + " " + c.last);
    TempDir dir;
    const fs::path proj = dir.path() / "scenarios";
    fs::copy(fs::path(QX_TEST_DIR) / "scenarios", proj, fs::copy_options::recursive);
    std::string sce = read_file(proj / "Demo.SCE");
    replace_first(sce, "SCESTART=1", "SCESTART=" + c.first);
    replace_first(sce, "SCELAST=3", "SCELAST=" + c.last);
    qx::test::write_text_file(proj / "Demo.SCE", sce);
    qx::test::write_text_file(proj / "QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "/\r\nSystem=Demo\r\n");
    const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
    EXPECT_EQ(job.exit_code, 1) << job.out;
    const std::string log = read_file(proj / "Demo.log");
    EXPECT_NE(log.find("Demo.SCE: the scenario numbers SCESTART=" + c.first + " to SCELAST=" + c.last +
                       " must lie within 1 and 99999"),
              std::string::npos)
        << log;
    EXPECT_FALSE(fs::exists(proj / "Demo.SCO"));
  }
}

// A loop file announcing 40,000 elements but giving two sections: the
// missing ones take their defaults without a search of the file each, the
// two given elements run as they do with a count of 2, and the job ends
// with success.
TEST(BadNetworkInputRun, ALoopCountFarAboveItsSectionsKeepsTheGivenElements) {
  TempDir dir;
  const fs::path proj = dir.path() / "montecarlo";
  fs::copy(fs::path(QX_TEST_DIR) / "montecarlo", proj, fs::copy_options::recursive);
  std::string lop = read_file(proj / "Demo.lop");
  replace_first(lop, "NElemente=2", "NElemente=40000");
  qx::test::write_text_file(proj / "Demo.lop", lop);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  const std::string announced = read_file(proj / "E001_1AB.txt");
  fs::remove(proj / "E001_1AB.txt");
  replace_first(lop, "NElemente=40000", "NElemente=2");
  qx::test::write_text_file(proj / "Demo.lop", lop);
  ASSERT_EQ(qx::test::run_quelix_process(proj).exit_code, 0);
  EXPECT_FALSE(announced.empty());
  EXPECT_EQ(announced, read_file(proj / "E001_1AB.txt"));
}

}  // namespace
