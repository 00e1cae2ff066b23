// Whole runs of the rainfall-runoff example examples/demo/: A001 and A002
// drain into A003, A003 through the reservoir T001 and the channel S001
// into the gauge P001 and the outlet ZPG1 (T001's supply withdrawal goes
// straight to P001); each
// catchment computes its runoff with two or three hydrotopes of three soil
// layers, over one year of hourly steps, with water temperatures.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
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

const std::vector<std::string> kCatchments = {"A001", "A002", "A003"};

// The cells between the delimiters of a report row, trimmed.
std::vector<std::string> cells(const std::string& row) {
  std::vector<std::string> out;
  size_t at = row.find('|');
  while (at != std::string::npos) {
    const size_t next = row.find('|', at + 1);
    if (next == std::string::npos) break;
    std::string c = row.substr(at + 1, next - at - 1);
    const size_t b = c.find_first_not_of(' ');
    const size_t e = c.find_last_not_of(' ');
    out.push_back(b == std::string::npos ? std::string() : c.substr(b, e - b + 1));
    at = next;
  }
  return out;
}

// One row of a catchment table of the water-balance report: its 21 values
// from "Upstream" to "Ae-share" (NaN where blank).
struct BalanceRow {
  std::vector<double> v;
  double at(size_t column) const { return column < v.size() ? v[column] : NAN; }
};
// Columns of the catchment tables after "Kng" and "type".
enum Column : size_t {
  UPSTREAM = 0,
  PREC_GROS,
  SNOW_ACCUM,
  SNOW_OUTFL,
  IRRIGATION,
  POT_ET,
  INTERCEPT,
  ACT_ET,
  PRECIP,
  PREC_NET,
  RUNOFF,
  EXCESS,
  INFILTRATION,
  INFLOW_UPSTR,
  INTERFLOW,
  EXXFILTR,
  SM_START,
  SM_END,
  DELTA_SM,
  ERROR,
  AE_SHARE
};

class CatchmentDemoRun : public ::testing::Test {
 protected:
  // The example runs once for all tests: a year of hourly steps.
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    proj_ = dir_->path() / "demo";
    fs::copy(fs::path(QX_SOURCE_DIR) / "examples" / "demo", proj_, fs::copy_options::recursive);
    qx::test::drop_post_processing(proj_);
    job_ = qx::test::run_quelix_process(proj_);
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string file(const std::string& name) { return TempDir::read((proj_ / name).string()); }

  // The rows of the first table of `section` ("*EZG": the totals), keyed
  // by catchment key and row type (-1 catchment, -2 sealed part, 1.. the
  // hydrotopes, 0 their summary).
  static std::map<std::pair<std::string, int>, BalanceRow> catchment_table() {
    std::map<std::pair<std::string, int>, BalanceRow> out;
    bool in = false;
    for (const std::string& l : lines_of(file("Demo.BLZ"))) {
      if (l.rfind("*EZG", 0) == 0) {
        if (in) break;
        in = true;
        continue;
      }
      if (!in || l.size() < 14 || (l[0] != ' ' && l[0] != '+') || l[1] != '|') continue;
      const std::vector<std::string> c = cells(l);
      if (c.size() < 3 || c[0].size() != 4 || c[0][0] != 'A') continue;
      BalanceRow r;
      for (size_t k = 2; k < c.size(); ++k) r.v.push_back(c[k].empty() ? NAN : std::atof(c[k].c_str()));
      out[{c[0], std::atoi(c[1].c_str())}] = r;
    }
    return out;
  }
  // The outflow sum [1000 m3] of outlet 1 of the element `key` from the
  // in- and outflow table.
  static double outlet_sum(const std::string& key) {
    bool after_key = false;
    for (const std::string& l : lines_of(file("Demo.BLZ"))) {
      if (l.rfind("+| " + key + " 1ZU", 0) == 0) after_key = true;
      if (after_key && l.rfind("+|      1QAB", 0) == 0) return std::atof(cells(l).at(1).c_str());
    }
    return NAN;
  }

  // A reach's outflow of both outlets over the run and its volume change
  // [1000 m3] from Demo.WEL: a row holds the values at the end of its
  // hour, m3/s times 3600 s is 3.6 thousand m3.
  struct ReachSums {
    double inflow = 0.0, outflow = 0.0, volume_change = NAN;
  };
  static ReachSums reach_sums(const std::string& key) {
    const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
    ReachSums r;
    if (wel.size() < 5) return r;
    std::vector<std::string> head;
    std::istringstream h(wel[1]);
    for (std::string w; h >> w;) head.push_back(w);
    std::vector<std::vector<double>> rows;
    for (size_t i = 3; i < wel.size(); ++i) {
      std::istringstream in(wel[i]);
      std::string date, time;
      in >> date >> time;
      std::vector<double> v;
      for (double x; in >> x;) v.push_back(x);
      rows.push_back(v);
    }
    const auto col = [&](const std::string& name) {
      for (size_t c = 1; c < head.size(); ++c)
        if (head[c] == key + "_" + name) return c - 1;
      return std::string::npos;
    };
    const size_t zu = col("1ZU"), ab1 = col("1AB"), ab2 = col("2AB"), vol = col("VOL");
    if (zu == std::string::npos || ab1 == std::string::npos || ab2 == std::string::npos || vol == std::string::npos)
      return r;
    for (size_t i = 1; i < rows.size(); ++i) {
      r.inflow += 3.6 * rows[i].at(zu);
      r.outflow += 3.6 * (rows[i].at(ab1) + rows[i].at(ab2));
    }
    r.volume_change = rows.back().at(vol) - rows.front().at(vol);
    return r;
  }

  // Columns of Demo.WEL by their heads, one value per row.
  static std::map<std::string, std::vector<double>> columns(const std::vector<std::string>& names) {
    const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
    std::map<std::string, std::vector<double>> out;
    if (wel.size() < 4) return out;
    std::vector<std::string> head;
    std::istringstream h(wel[1]);
    for (std::string w; h >> w;) head.push_back(w);
    for (size_t i = 3; i < wel.size(); ++i) {
      std::istringstream in(wel[i]);
      std::string date, time;
      in >> date >> time;
      for (size_t c = 1; c < head.size(); ++c) {
        double v = 0.0;
        in >> v;
        if (std::find(names.begin(), names.end(), head[c]) != names.end()) out[head[c]].push_back(v);
      }
    }
    return out;
  }

  static TempDir* dir_;
  static fs::path proj_;
  static qx::test::QuelixJob job_;
};

TempDir* CatchmentDemoRun::dir_ = nullptr;
fs::path CatchmentDemoRun::proj_;
qx::test::QuelixJob CatchmentDemoRun::job_;

TEST_F(CatchmentDemoRun, TheYearRunsWithoutErrorOrWarning) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  const std::string log = file("Demo.log");
  EXPECT_EQ(log.find("ERROR;"), std::string::npos) << log;
  EXPECT_EQ(log.find("WARNING;"), std::string::npos) << log;
  EXPECT_FALSE(fs::exists(proj_ / "Demo.err"));
}

// Demo.WEL holds one hourly row per date from 1.10.2000 00:00 to
// 1.10.2001 00:00 (365 * 24 + 1 = 8761) with the outflow of every
// catchment's outlet 1; water runs off in winter and spring and A003, which
// takes the two others, carries the most.
TEST_F(CatchmentDemoRun, TheSeriesHoldTheOutletHydrographs) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<std::string> info = lines_of(file("Demo.WELINFO"));
  for (const std::string& k : kCatchments) {
    bool found = false;
    for (const std::string& l : info) found = found || l.rfind("       " + k + "_1AB;", 0) == 0;
    EXPECT_TRUE(found) << k << "_1AB is no column of Demo.WELINFO";
  }
  const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
  ASSERT_GT(wel.size(), 3u);
  std::vector<std::string> head;
  {
    std::istringstream in(wel[1]);
    for (std::string w; in >> w;) head.push_back(w);
  }
  std::map<std::string, double> peak;
  size_t rows = 0;
  for (size_t i = 3; i < wel.size(); ++i) {
    std::istringstream in(wel[i]);
    std::string date, time;
    in >> date >> time;
    if (rows == 0) {
      EXPECT_EQ(date + " " + time, "01.10.2000 00:00");
    }
    if (i + 1 == wel.size()) {
      EXPECT_EQ(date + " " + time, "01.10.2001 00:00");
    }
    ++rows;
    for (size_t c = 1; c < head.size(); ++c) {
      double v = 0.0;
      in >> v;
      if (head[c].size() > 5 && head[c][0] == 'A' && head[c].substr(5) == "1AB") peak[head[c].substr(0, 4)] = std::max(peak[head[c].substr(0, 4)], v);
    }
  }
  EXPECT_EQ(rows, 8761u);
  ASSERT_EQ(peak.size(), 3u);
  for (const std::string& k : kCatchments) EXPECT_GT(peak[k], 0.01) << k;
  EXPECT_GT(peak["A003"], peak["A001"]);
  EXPECT_GT(peak["A003"], peak["A002"]);
}

// Soil output level 2: six soil columns per catchment in Demo.BOF.WEL
// (B11, B12, B13 and B21, B22, B23), 3 * 6 = 18 in all, one row per date.
TEST_F(CatchmentDemoRun, TheSoilSeriesHoldSixColumnsPerCatchment) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::string info = file("Demo.BOF.WELINFO");
  EXPECT_NE(info.find("AnzahlElemente=        18\n"), std::string::npos) << info;
  for (const std::string& k : kCatchments)
    for (const char* key : {"B11", "B12", "B13", "B21", "B22", "B23"})
      EXPECT_NE(info.find("\n       " + k + "_" + key + ";"), std::string::npos) << k << "_" << key;
  EXPECT_EQ(lines_of(file("Demo.BOF.WEL")).size(), 3u + 8761u);
}

// The water temperatures of Demo.TEM: three outlet columns per catchment,
// the inflow, outlets and stored water of the reservoir and the inflow and
// outlet of the channel, one row per date. The headwater A002 delivers its
// base temperature of 8.0 degC times the month's factor of cycle 6 in
// Demo.JGG (January 0.45, July 1.65); the reservoir's only feeder is A003,
// so its mixed inflow is A003's outflow temperature, and the channel's only
// feeder is the reservoir's first outlet.
TEST_F(CatchmentDemoRun, TheTemperatureSeriesHoldTheCatchmentsAndTheChannel) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::string info = file("Demo.TEMP.WELINFO");
  EXPECT_NE(info.find("AnzahlElemente=        16\n[THEMA]\nKennung=TEMP\nBeschreibung=Temperatur\n"),
            std::string::npos)
      << info;
  const std::vector<std::string> wel = lines_of(file("Demo.TEMP.WEL"));
  ASSERT_EQ(wel.size(), 3u + 8761u);
  std::vector<std::string> head;
  std::istringstream h(wel[1]);
  for (std::string w; h >> w;) head.push_back(w);
  EXPECT_EQ(head, (std::vector<std::string>{"Datum_Zeit", "A001_T1A", "A001_T2A", "A001_T3A", "A002_T1A",
                                            "A002_T2A", "A002_T3A", "A003_T1A", "A003_T2A", "A003_T3A",
                                            "T001_T1Z", "T001_T1A", "T001_T2A", "T001_T3A", "T001_TVM",
                                            "S001_T1Z", "S001_T1A"}));
  for (size_t i = 3; i < wel.size(); ++i) {
    std::istringstream in(wel[i]);
    std::string date, time;
    in >> date >> time;
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    ASSERT_EQ(v.size(), 16u) << wel[i];
    EXPECT_EQ(v[9], v[6]) << wel[i];
    EXPECT_EQ(v[14], v[10]) << wel[i];
    if (date == "15.01.2001" && time == "12:00") {
      EXPECT_NEAR(v[3], 3.60, 1e-9);
    }
    if (date == "15.07.2001" && time == "12:00") {
      EXPECT_NEAR(v[3], 13.20, 1e-9);
    }
  }
}

// The reservoir follows its water in ten layers of equal volume, started
// from 12 degC at the top to 4 degC at the bottom, linear over the layers:
// 10 degC lies 7.5 layers above the bed, so 0.75 of the start content of
// 250 thousand m3 is colder, 187.5 (the first step moves a few m3). On the
// storage curve (306 mNN at 0.35 of the 400 thousand m3, 309 mNN at 0.75)
// that content stands at 306 + 3 * (187.5 / 400 - 0.35) / 0.4 = 306.89 mNN.
// The level stays within the curve's 300..310 mNN all year, the volume
// within the content's 0..400, and the report names the object and its
// first mixing.
TEST_F(CatchmentDemoRun, TheReservoirsLayersGiveItsColdWater) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::vector<std::string> wel = lines_of(file("Demo.HYPO.WEL"));
  ASSERT_EQ(wel.size(), 3u + 8761u);
  std::vector<std::string> head;
  std::istringstream h(wel[1]);
  for (std::string w; h >> w;) head.push_back(w);
  EXPECT_EQ(head, (std::vector<std::string>{"Datum_Zeit", "T001_HT1", "T001_HV1"}));
  EXPECT_NE(file("Demo.HYPO.WELINFO").find("T001_HT1"), std::string::npos);
  for (size_t i = 3; i < wel.size(); ++i) {
    std::istringstream in(wel[i]);
    std::string date, time;
    double level = 0.0, volume = 0.0;
    ASSERT_TRUE(in >> date >> time >> level >> volume) << wel[i];
    if (i == 3) {
      EXPECT_NEAR(level, 306.89, 0.006);
      EXPECT_NEAR(volume, 187.5, 0.05);
    }
    EXPECT_GE(level, 300.0) << wel[i];
    EXPECT_LE(level, 310.0) << wel[i];
    EXPECT_GE(volume, 0.0) << wel[i];
    EXPECT_LE(volume, 400.0) << wel[i];
  }
  const std::string report = file("Demo.HYPO.RPT");
  EXPECT_NE(report.find("Hypolimnion-Objekt; T001; Init; 20001001 00:00:00"), std::string::npos) << report;
  EXPECT_NE(report.find("Hypolimnion-Objekt; T001; 20001001 00:00:00; Durchmischung fuer Lamelle   1"),
            std::string::npos);
}

// The maxima report names the three catchments with their areas: 187, 224
// and 261 ha of Demo.EZG are 1.87, 2.24 and 2.61 km2 of their own, and
// A003 drains 1.87 + 2.24 + 2.61 = 6.72 km2.
TEST_F(CatchmentDemoRun, TheMaximaReportListsTheCatchments) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const std::string max = file("Demo.MAX");
  EXPECT_NE(max.find(";A001;     1.870;     1.870;"), std::string::npos) << max;
  EXPECT_NE(max.find(";A002;     2.240;     2.240;"), std::string::npos) << max;
  EXPECT_NE(max.find(";A003;     2.610;     6.720;"), std::string::npos) << max;
}

// Demo.BLZ: every catchment has its two rows and one row per hydrotope of
// Demo.EFL (A001 3, A002 2, A003 3) and their summary, whose shares add up
// to 1.
TEST_F(CatchmentDemoRun, TheBalanceReportListsCatchmentsAndHydrotopes) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const auto t = catchment_table();
  const std::map<std::string, int> hydrotopes = {{"A001", 3}, {"A002", 2}, {"A003", 3}};
  for (const auto& [key, n] : hydrotopes) {
    ASSERT_TRUE(t.count({key, -1}) && t.count({key, -2}) && t.count({key, 0})) << key;
    double shares = 0.0;
    for (int i = 1; i <= n; ++i) {
      ASSERT_TRUE(t.count({key, i})) << key << " hydrotope " << i;
      shares += t.at({key, i}).at(AE_SHARE);
    }
    EXPECT_FALSE(t.count({key, n + 1})) << key;
    EXPECT_NEAR(shares, 1.0, 0.0015) << key;
    EXPECT_DOUBLE_EQ(t.at({key, 0}).at(AE_SHARE), 1.0);
    // The catchment row leaves the soil columns to the hydrotope rows.
    EXPECT_DOUBLE_EQ(t.at({key, -1}).at(SM_START), -777.0);
    // The snow of the winter has melted by the end of the dry, warm month.
    EXPECT_GT(t.at({key, -1}).at(SNOW_ACCUM), 50.0) << key;
    EXPECT_NEAR(t.at({key, -1}).at(SNOW_ACCUM), t.at({key, -1}).at(SNOW_OUTFL), 0.01) << key;
  }
}

// The basin's water balance over the year, in 1000 m3 (a depth of d mm over
// A ha is d * A / 100 thousand m3):
//   sum over the catchments of Prec-gros * A
//     = evapotranspiration + losses + outflow of A003 + storage change + residue.
// Per catchment with sealed share VG (row "-1" the catchment, "-2" its
// sealed part, "0" the summary of its hydrotopes, depths over the unsealed
// part for the hydrotope terms):
//   evapotranspiration: (1 - VG) * act.ET + VG * Intercept. of the sealed row;
//   interception: (1 - VG) * (Precip* - Prec-net) of the hydrotopes, the
//     water the interception storages withheld;
//   depression retention booked as a loss: (1 - VG) * (Prec-net + the
//     hydrotopes' upstream surface inflow - Infiltration - Excess Water -
//     Runoff);
//   storage change: (1 - VG) * delta-SM of the hydrotopes and Snow-Accum. -
//     Snow-Outfl. of the catchment;
//   and the contents of the subsurface cascades, last row less first: the
//   storage series Demo.STR.WEL holds the outflows q [mm per hour] of
//   their linear storages, a storage of constant K [h] (interflow 30 h and
//   base flow 400 h in Demo.EZG) holds K q mm over the unsealed part;
// the outflow is what leaves the channel S001 below A003 and the reservoir
// T001 (Demo.WEL) and T001's supply withdrawal; the volume changes of both
// are stored too, and T001's evaporation is lost.
// The surface cascades empty within hours, and the sealed depressions hold
// at most a few mm over 8..14 % of the area: the residue stays below 1 % of
// the precipitation, while the smallest term of those listed (the
// interception, about 4 % of the precipitation) doubled or lost would move
// it by more.
TEST_F(CatchmentDemoRun, TheBasinWaterBalanceCloses) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const auto t = catchment_table();
  // Area [ha] and sealed share [%] of each record of Demo.EZG (columns
  // 16-21 and 22-27).
  std::map<std::string, std::pair<double, double>> area;
  for (const std::string& l : lines_of(file("Demo.EZG")))
    if (l.size() > 27 && l[3] == 'A') area[l.substr(3, 4)] = {std::atof(l.substr(15, 6).c_str()), std::atof(l.substr(21, 6).c_str()) / 100.0};
  ASSERT_EQ(area.size(), 3u);
  double precipitation = 0.0, et = 0.0, interception = 0.0, retention = 0.0, storage = 0.0;
  for (const std::string& k : kCatchments) {
    ASSERT_TRUE(t.count({k, -1}) && t.count({k, -2}) && t.count({k, 0})) << k;
    const BalanceRow& c = t.at({k, -1});
    const BalanceRow& sealed = t.at({k, -2});
    const BalanceRow& h = t.at({k, 0});
    const auto [a, vg] = area.at(k);
    const double f = a / 100.0;  // [1000 m3 per mm]
    precipitation += c.at(PREC_GROS) * f;
    et += ((1.0 - vg) * c.at(ACT_ET) + vg * sealed.at(INTERCEPT)) * f;
    interception += (1.0 - vg) * (h.at(PRECIP) - h.at(PREC_NET)) * f;
    // The hydrotope rows give the upstream surface inflow in 1000 mm.
    retention += (1.0 - vg) *
                 (h.at(PREC_NET) + 1000.0 * h.at(UPSTREAM) - h.at(INFILTRATION) - h.at(EXCESS) - h.at(RUNOFF)) * f;
    storage += ((1.0 - vg) * h.at(DELTA_SM) + c.at(SNOW_ACCUM) - c.at(SNOW_OUTFL)) * f;
  }
  // The subsurface cascades: every column of the storage series.
  const std::vector<std::string> str = lines_of(file("Demo.STR.WEL"));
  ASSERT_GT(str.size(), 4u);
  std::vector<std::string> keys;
  {
    std::istringstream in(str[1]);
    for (std::string w; in >> w;) keys.push_back(w);
  }
  const std::map<std::string, double> constant = {{"SIN", 30.0}, {"SIT", 0.0}, {"SBA", 400.0}, {"SGW", 0.0}};
  const auto row_sum = [&](const std::string& row) {
    std::istringstream in(row);
    std::string date, time;
    in >> date >> time;
    double sum = 0.0;
    size_t c = 1;
    for (double v; in >> v; ++c) {
      const auto [a, vg] = area.at(keys.at(c).substr(0, 4));
      sum += constant.at(keys.at(c).substr(5)) * v * (1.0 - vg) * a / 100.0;
    }
    return sum;
  };
  storage += row_sum(str.back()) - row_sum(str[3]);
  // A003 drains through the channel S001: its outflow leaves the basin, its
  // volume is stored.
  ASSERT_FALSE(std::isnan(outlet_sum("A003")));
  const ReachSums s001 = reach_sums("S001");
  ASSERT_FALSE(std::isnan(s001.volume_change));
  storage += s001.volume_change;
  // The reservoir T001 between A003 and S001 stores water, evaporates
  // (EPQ) and delivers its supply withdrawal QAW past the channel to the
  // gauge, where it leaves the basin with the channel's outflow; its other
  // releases go into S001.
  const std::map<std::string, std::vector<double>> t001 = columns({"T001_VOL", "T001_EPQ", "T001_QAW"});
  ASSERT_EQ(t001.size(), 3u);
  double evaporation = 0.0, supply = 0.0;
  for (size_t i = 1; i < t001.at("T001_VOL").size(); ++i) {
    evaporation += 3.6 * t001.at("T001_EPQ")[i];
    supply += 3.6 * t001.at("T001_QAW")[i];
  }
  storage += t001.at("T001_VOL").back() - t001.at("T001_VOL").front();
  const double outflow = s001.outflow + supply;
  const double residue = precipitation - et - interception - retention - evaporation - outflow - storage;
  EXPECT_LT(std::fabs(residue), 0.01 * precipitation)
      << "precipitation " << precipitation << ", evapotranspiration " << et << ", interception " << interception
      << ", retention " << retention << ", reservoir evaporation " << evaporation << ", outflow " << outflow
      << ", storage change " << storage;
  // Each term is large enough that its loss or doubling breaks the bound;
  // the reservoir's supply is too.
  for (double term : {et, interception, retention, outflow, supply}) EXPECT_GT(term, 0.02 * precipitation);
}

// The reservoir's row of the balance report: its change of content is
// what came in, what its surface took and what it released, without error.
TEST_F(CatchmentDemoRun, TheReservoirBalanceCloses) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  std::vector<double> b;
  bool in = false;
  for (const std::string& l : lines_of(file("Demo.BLZ"))) {
    if (l.rfind("*", 0) == 0) in = l == "*VBZ";
    if (!in || l.rfind("+| T001 |", 0) != 0) continue;
    std::istringstream c(l.substr(9));
    for (std::string x; std::getline(c, x, '|');)
      if (x.find_first_not_of(' ') != std::string::npos) b.push_back(std::atof(x.c_str()));
  }
  ASSERT_EQ(b.size(), 6u) << file("Demo.BLZ");
  // Each sum is rounded to 0.1 thousand m3.
  EXPECT_NEAR(b[0], b[1] + b[2] + b[3], 0.2);
  EXPECT_LE(std::fabs(b[4]), 0.05);
  EXPECT_GT(b[2], 1000.0);  // the year's inflow from A003
}

// The channel S001 below A003 (Demo.TRS: a compound section 2159 m long,
// slope 1.1 per mille, no losses) takes T001's releases: its volume changes
// by what it takes less what it gives, it gives nothing at outlet 2, and
// its hydrograph's peak is lower than its inflow's and not earlier.
TEST_F(CatchmentDemoRun, TheChannelRoutesTheOutletCatchmentsOutflow) {
  ASSERT_EQ(job_.exit_code, 0) << job_.out;
  const ReachSums s = reach_sums("S001");
  ASSERT_FALSE(std::isnan(s.volume_change));
  EXPECT_GT(s.inflow, 100.0);
  // Each value is rounded to 3 decimals: at most 0.0005 m3/s per row.
  EXPECT_NEAR(s.inflow - s.outflow, s.volume_change, 8760 * 3.6 * 0.0005 * 0.1);
  const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
  std::vector<std::string> head;
  std::istringstream h(wel[1]);
  for (std::string w; h >> w;) head.push_back(w);
  size_t zu = 0, ab = 0, ab2 = 0;
  for (size_t c = 1; c < head.size(); ++c) {
    if (head[c] == "S001_1ZU") zu = c;
    if (head[c] == "S001_1AB") ab = c;
    if (head[c] == "S001_2AB") ab2 = c;
  }
  ASSERT_TRUE(zu > 0 && ab > 0 && ab2 > 0);
  double peak_in = 0.0, peak_out = 0.0, most_2 = 0.0;
  size_t at_in = 0, at_out = 0;
  for (size_t i = 3; i < wel.size(); ++i) {
    std::istringstream in(wel[i]);
    std::vector<std::string> w;
    for (std::string x; in >> x;) w.push_back(x);
    // The date and the time are two words: column c is word c + 1.
    const double qin = std::atof(w.at(zu + 1).c_str()), qout = std::atof(w.at(ab + 1).c_str());
    most_2 = std::max(most_2, std::fabs(std::atof(w.at(ab2 + 1).c_str())));
    if (qin > peak_in) peak_in = qin, at_in = i;
    if (qout > peak_out) peak_out = qout, at_out = i;
  }
  EXPECT_LT(peak_out, peak_in);
  EXPECT_GE(at_out, at_in);
  EXPECT_EQ(most_2, 0.0);
}

// The example is what the generator writes with water temperatures and
// post-processing: running it again gives the same bytes in every file but
// the two pictures made from a run: the report's page (scripts/report_picture)
// and the figure of the results (scripts/plot_results.py).
TEST(CatchmentDemoFiles, TheGeneratorWritesTheExample) {
  TempDir dir;
  const fs::path out = dir.path() / "demo";
  const std::string script = (fs::path(QX_SOURCE_DIR) / "scripts" / "make_catchment_project.py").string();
  const pid_t pid = fork();
  if (pid == 0) {
    execlp("python3", "python3", script.c_str(), out.c_str(), "--temperature", "--post-processing",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127) GTEST_SKIP() << "python3 is not available";
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const fs::path example = fs::path(QX_SOURCE_DIR) / "examples" / "demo";
  size_t n = 0;
  for (const auto& f : fs::directory_iterator(example)) {
    if (f.path().filename() == "Demo.Year.png" || f.path().filename() == "Demo.Results.png") continue;
    ++n;
    EXPECT_EQ(TempDir::read(f.path().string()), TempDir::read((out / f.path().filename()).string()))
        << f.path().filename();
  }
  size_t written = 0;
  for (const auto& f : fs::directory_iterator(out)) written += f.is_regular_file() ? 1 : 0;
  EXPECT_EQ(written, n);
}

}  // namespace
