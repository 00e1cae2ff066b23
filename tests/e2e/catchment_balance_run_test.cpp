// The water balance of every catchment over a year, closed from what the
// program writes: the result series (precipitation, inflow, evapotranspiration,
// interception, depression loss, outflow, snow), the soil series and the
// storage series, for the example and for a generated project of ten
// catchments, hourly and in quarter hours.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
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

// A result series: the column keys of its head and one row of values per date.
struct ResultSeries {
  std::vector<std::string> keys;
  std::vector<std::vector<double>> rows;
  size_t column(const std::string& key) const {
    for (size_t i = 0; i < keys.size(); ++i)
      if (keys[i] == key) return i;
    ADD_FAILURE() << key << " is no column";
    return 0;
  }
};

ResultSeries read_result_series(const fs::path& file) {
  ResultSeries s;
  const std::vector<std::string> lines = lines_of(TempDir::read(file.string()));
  if (lines.size() < 3) return s;
  std::istringstream head(lines[1]);
  std::string w;
  head >> w;  // Datum_Zeit
  while (head >> w) s.keys.push_back(w);
  for (size_t i = 3; i < lines.size(); ++i) {
    if (lines[i].size() < 17) continue;
    std::istringstream in(lines[i].substr(17));
    std::vector<double> row;
    for (double v; in >> v;) row.push_back(v);
    s.rows.push_back(row);
  }
  return s;
}

// Area [ha], sealed share [-] and the storage constants of interflow and
// base flow [h] of each catchment of the .EZG file.
struct CatchmentData {
  double area = 0.0, sealed = 0.0, k_int = 0.0, k_bas = 0.0;
};
std::map<std::string, CatchmentData> read_catchments(const fs::path& file) {
  std::map<std::string, CatchmentData> out;
  for (const std::string& l : lines_of(TempDir::read(file.string())))
    if (l.size() > 175 && l[3] == 'A')
      out[l.substr(3, 4)] = {std::atof(l.substr(15, 6).c_str()), std::atof(l.substr(21, 6).c_str()) / 100.0,
                             std::atof(l.substr(161, 6).c_str()), std::atof(l.substr(168, 6).c_str())};
  return out;
}

bool run_generator(const fs::path& out, const std::vector<std::string>& args) {
  const std::string script = (fs::path(QX_SOURCE_DIR) / "scripts" / "make_catchment_project.py").string();
  const pid_t pid = fork();
  if (pid == 0) {
    std::vector<std::string> a = {"python3", script, out.string()};
    a.insert(a.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& s : a) argv.push_back(s.data());
    argv.push_back(nullptr);
    execvp("python3", argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) return false;
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  return true;
}

// Replaces one line of the simulation environment.
void set_environment(const fs::path& all, const std::string& from, const std::string& to) {
  std::string text = TempDir::read(all.string());
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(all, std::ios::binary) << text;
}

// One catchment's year in mm over its area. The first row of every series
// is the state after the first step; the balance runs over the steps after
// it, from that state to the last:
//   P + inflow = (1 - VG) (ETA + INC) + DEL + outflow + change of storage,
// the evapotranspiration and interception of the hydrotopes being depths
// over the unsealed part, the depression loss one over the whole area, the
// inflow and the outflow (m3/s) Q dt / (10 A) mm for A ha; the storages the
// snow water SNE, the soil water of the three layers B21..B23 over the
// unsealed part, and the subsurface cascades, whose storage series hold the
// outflows of their linear storages in mm per step: a storage of constant K
// [h] with outflow q holds K / dt q.
struct Year {
  double precipitation = 0, inflow = 0, et = 0, interception = 0, depression = 0, outflow = 0, storage = 0;
  double residue() const {
    return precipitation + inflow - (et + interception + depression + outflow + storage);
  }
};

Year catchment_year(const std::string& k, const CatchmentData& c, double dt_s, const ResultSeries& wel,
                    const ResultSeries& soil, const ResultSeries& casc) {
  Year y;
  const double q_to_mm = dt_s / (10.0 * c.area);
  const double unsealed = 1.0 - c.sealed;
  const size_t nie = wel.column(k + "_NIE"), zu = wel.column(k + "_1ZU"), eta = wel.column(k + "_ETA"),
               inc = wel.column(k + "_INC"), del = wel.column(k + "_DEL"), ab = wel.column(k + "_1AB"),
               sne = wel.column(k + "_SNE");
  for (size_t i = 1; i < wel.rows.size(); ++i) {
    const std::vector<double>& r = wel.rows[i];
    y.precipitation += r.at(nie);
    y.inflow += r.at(zu) * q_to_mm;
    y.et += unsealed * r.at(eta);
    y.interception += unsealed * r.at(inc);
    y.depression += r.at(del);
    y.outflow += r.at(ab) * q_to_mm;
  }
  const double steps_per_hour = 3600.0 / dt_s;
  const auto stored = [&](size_t i) {
    double s = wel.rows[i].at(sne);
    for (const char* b : {"_B21", "_B22", "_B23"}) s += unsealed * soil.rows[i].at(soil.column(k + b));
    s += unsealed * steps_per_hour *
         (c.k_int * casc.rows[i].at(casc.column(k + "_SIN")) + c.k_bas * casc.rows[i].at(casc.column(k + "_SBA")));
    return s;
  };
  y.storage = stored(wel.rows.size() - 1) - stored(0);
  return y;
}

// Runs the project in `dir` and closes every catchment's year; returns the
// outflow [mm] of catchment `outlet`.
double expect_balances_close(const fs::path& dir, const std::string& outlet = "") {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir);
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const std::map<std::string, CatchmentData> catchments = read_catchments(dir / "Demo.EZG");
  const ResultSeries wel = read_result_series(dir / "Demo.WEL");
  const ResultSeries soil = read_result_series(dir / "Demo.BOF.WEL");
  const ResultSeries casc = read_result_series(dir / "Demo.STR.WEL");
  EXPECT_GT(wel.rows.size(), 8000u);
  EXPECT_EQ(soil.rows.size(), wel.rows.size());
  EXPECT_EQ(casc.rows.size(), wel.rows.size());
  const std::string info = TempDir::read((dir / "Demo.WELINFO").string());
  const double dt_s = info.find("ZeitschrittMinute=   15") != std::string::npos ? 900.0 : 3600.0;
  double out = NAN;
  for (const auto& [k, c] : catchments) {
    const Year y = catchment_year(k, c, dt_s, wel, soil, casc);
    EXPECT_LT(std::fabs(y.residue()), 0.001 * y.precipitation)
        << dir.filename() << " " << k << ": precipitation " << y.precipitation << ", inflow " << y.inflow
        << ", evapotranspiration " << y.et << ", interception " << y.interception << ", depression loss "
        << y.depression << ", outflow " << y.outflow << ", storage change " << y.storage << ", residue "
        << y.residue();
    // Every term the balance needs is there to be lost: each is more than
    // the bound.
    for (double term : {y.et, y.interception, y.depression, y.outflow}) EXPECT_GT(term, 0.01 * y.precipitation) << k;
    if (k == outlet) out = y.outflow * c.area;
  }
  return out;
}

TEST(CatchmentBalanceRun, TheExampleClosesItsYearInEveryCatchment) {
  TempDir dir;
  const fs::path proj = dir.path() / "demo";
  fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "demo", proj, fs::copy_options::recursive);
  qx::test::drop_post_processing(proj);
  // Six decimals, so that the small flows of the step are not rounded away.
  set_environment(proj / "Demo.ALL", "Decimals=3", "Decimals=6");
  expect_balances_close(proj);

  // What the descriptions say of the columns the balance reads: item 2 the
  // catalogue's description, item 4 the unit.
  const std::vector<std::string> info = lines_of(TempDir::read((proj / "Demo.WELINFO").string()));
  const auto line_of = [&](const std::vector<std::string>& lines, const std::string& key) {
    for (const std::string& l : lines)
      if (l.rfind("       " + key + ";", 0) == 0) return l.substr(7);
    return std::string("missing");
  };
  EXPECT_EQ(line_of(info, "A001_SNA").substr(0, 47), "A001_SNA;Wasserabgabe der Schneedecke;Catchment");
  EXPECT_EQ(line_of(info, "A001_SNE").substr(0, 47), "A001_SNE;Wassergehalt der Schneedecke;Catchment");
  EXPECT_EQ(line_of(info, "A002_DEL"), "A002_DEL;Muldenverlust;Catchment 2;mm;    33");
  EXPECT_EQ(line_of(info, "A001_UIS").substr(0, 33), "A001_UIS;Interflow von oberhalb;C");
  // Three catchments of 27 columns (1ZU .. 1AB, SNA and SNE, with DEL), the
  // channel S001's seven (1ZU, 1AB, 2AB, WSP, VEL, OBF, VOL) and the
  // reservoir T001's nine (VOL, WSP, WSA, 1ZU, EPQ and its four functions
  // QAA, QAB, QUE, QAW): 94.
  const std::string all = TempDir::read((proj / "Demo.WELINFO").string());
  EXPECT_NE(all.find("\nAnzahlElemente=        94\n"), std::string::npos);
  // The steps between the start and the end of the year; the series holds
  // one row more, the end's.
  EXPECT_NE(all.find("\nAnzahlZeitSchritte=      8760\n"), std::string::npos);
  const std::vector<std::string> soil = lines_of(TempDir::read((proj / "Demo.BOF.WELINFO").string()));
  EXPECT_EQ(line_of(soil, "A003_B12"), "A003_B12;Bodenfeuchte Schicht 2;Catchment 3;mm/m;    13");
  EXPECT_EQ(line_of(soil, "A003_B13"), "A003_B13;Bodenfeuchte Schicht 3;Catchment 3;mm/m;    14");
  EXPECT_EQ(line_of(soil, "A003_B21"), "A003_B21;Bodenwasser Schicht 1;Catchment 3;mm;    15");
  // The storage description counts its 3 x 4 columns.
  const std::string str = TempDir::read((proj / "Demo.STR.WELINFO").string());
  EXPECT_NE(str.find("\nAnzahlElemente=        12\n"), std::string::npos) << str;
  EXPECT_EQ(lines_of(str).back().substr(0, 17), "       A003_SGW;S");
}

// Ten catchments as a tree (A001 .. A005 drain into A006 .. A009, those
// into A010): every catchment closes its year.
TEST(CatchmentBalanceRun, TenCatchmentsCloseTheirYear) {
  TempDir dir;
  const fs::path proj = dir.path() / "ten";
  if (!run_generator(proj, {"--catchments", "10"})) GTEST_SKIP() << "python3 is not available";
  set_environment(proj / "Demo.ALL", "Decimals=3", "Decimals=6");
  expect_balances_close(proj);
}

// Without reaches the reservoir below the outlet catchment drains straight
// into the gauge: its supply goes down the river with the releases, since
// a second outlet into the gauge would make the gauge's inflow twice and
// the flow network would be refused.
TEST(CatchmentBalanceRun, AReservoirWithoutReachesRuns) {
  TempDir dir;
  const fs::path proj = dir.path() / "reservoir";
  if (!run_generator(proj, {"--catchments", "3", "--hydrotopes", "2", "--no-reaches", "--steps", "48"}))
    GTEST_SKIP() << "python3 is not available";
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(TempDir::read((proj / "Demo.WELINFO").string()).find("T001_VOL"), std::string::npos);
}

// A generated catchment with one hydrotope, hourly and in quarter hours on
// the same hourly series: it closes its year in both, and its runoff is the
// same within 2 % (a loss of the depressions that grew as the step shrank
// made it 12 % less in quarter hours).
TEST(CatchmentBalanceRun, QuarterHoursGiveTheRunoffOfHours) {
  TempDir dir;
  const fs::path hourly = dir.path() / "hourly";
  if (!run_generator(hourly, {"--catchments", "1", "--hydrotopes", "1"})) GTEST_SKIP() << "python3 is not available";
  set_environment(hourly / "Demo.ALL", "Decimals=3", "Decimals=6");
  const fs::path quarter = dir.path() / "quarter";
  fs::copy(hourly, quarter, fs::copy_options::recursive);
  set_environment(quarter / "Demo.ALL", "TimeStep_min=60", "TimeStep_min=15");
  const double runoff_hourly = expect_balances_close(hourly, "A001");
  const double runoff_quarter = expect_balances_close(quarter, "A001");
  EXPECT_GT(runoff_hourly, 0.0);
  EXPECT_LT(std::fabs(runoff_quarter - runoff_hourly), 0.02 * runoff_hourly)
      << "hourly " << runoff_hourly << ", quarter-hourly " << runoff_quarter;
}

}  // namespace
