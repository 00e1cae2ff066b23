// Whole jobs whose post-processing imports what the run wrote: the example
// over ten days takes a column of its .WEL and of its .WMX, a hand-written
// PI XML series with its header information and a PI XML parameter; the
// scenario series of tests/e2e/scenarios takes a column of its own .SCO.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/cp1252.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;
using Records = std::vector<std::pair<double, float>>;

Records result_records(const std::string& path) {
  const std::string bytes = TempDir::read(path);
  Records out;
  for (size_t p = 12; p + 12 <= bytes.size(); p += 12) {
    double d = 0.0;
    float v = 0.0f;
    std::memcpy(&d, bytes.data() + p, 8);
    std::memcpy(&v, bytes.data() + p + 8, 4);
    out.emplace_back(d, v);
  }
  return out;
}

// The DATE_VALUE of a German date text DD.MM.YYYY HH:MM.
double german_date(const std::string& t) {
  return qx::DATE_JOIN(std::atoi(t.substr(6, 4).c_str()), std::atoi(t.substr(3, 2).c_str()),
                       std::atoi(t.substr(0, 2).c_str()), std::atoi(t.substr(11, 2).c_str()),
                       std::atoi(t.substr(14, 2).c_str()), 0);
}

// The files of a folder of tests/e2e/ into the project, "@DIR@" replaced by
// the project's folder.
void copy_with_dir(const fs::path& from, const fs::path& proj) {
  for (const auto& f : fs::directory_iterator(from)) {
    if (!f.is_regular_file()) continue;
    std::string t = TempDir::read(f.path().string());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
    std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
  }
}

constexpr float kMissingValue = -9999.999f;

TEST(ImportResultsRun, TheRunsResultsAndPiFilesComeBack) {
  TempDir dir;
  const fs::path proj = qx::test::copy_demo_project(dir);
  std::string all = TempDir::read((proj / "Demo.ALL").string());
  qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=11.10.2000 00:00");
  qx::test::write_text_file(proj / "Demo.ALL", all);
  copy_with_dir(fs::path(QX_TEST_DIR) / "import_results", proj);
  const double before = qx::DATE_NOW();
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  const double after = qx::DATE_NOW();
  ASSERT_EQ(job.exit_code, 0) << job.out;
  const std::string log = TempDir::read((proj / "tasksrv.Results.tsk.log").string());
  EXPECT_NE(log.find("INPUT; - Input 1;SUCCESS"), std::string::npos) << log;
  const auto out = [&](const std::string& name) { return result_records((proj / name).string()); };

  // The .WEL's column A001_1AB, every row, its values as written.
  const qx::test::Series wel = qx::test::series_of(TempDir::read((proj / "Demo.WEL").string()));
  const std::vector<double>& column = wel["A001_1AB"];
  const Records w = out("wel.bin");
  ASSERT_EQ(w.size(), wel.dates.size()) << log;
  ASSERT_GT(w.size(), 200u);  // ten days of hours
  for (size_t i = 0; i < w.size(); ++i) {
    EXPECT_EQ(w[i].first, german_date(wel.dates[i])) << i;
    EXPECT_FLOAT_EQ(w[i].second, static_cast<float>(column[i])) << i;
  }

  // The .WMX: its heading is line 4, its rows follow the unit line.
  const std::vector<std::string> wmx = lines_of(TempDir::read((proj / "Demo.WMX").string()));
  ASSERT_GT(wmx.size(), 5u);
  std::istringstream heading(wmx[3]);
  std::vector<std::string> heads;
  for (std::string h; heading >> h;) heads.push_back(h);
  size_t at = 0;
  while (at < heads.size() && heads[at] != "A001_1AB") ++at;
  ASSERT_LT(at, heads.size()) << wmx[3];
  const Records m = out("wmx.bin");
  ASSERT_EQ(m.size(), wmx.size() - 5);
  for (size_t i = 0; i < m.size(); ++i) {
    std::istringstream row(wmx[5 + i]);
    std::string day, time, cell;
    row >> day >> time;
    for (size_t k = 1; k <= at; ++k) row >> cell;
    EXPECT_EQ(m[i].first, german_date(day + " " + time)) << wmx[5 + i];
    EXPECT_FLOAT_EQ(m[i].second, static_cast<float>(std::atof(cell.c_str()))) << wmx[5 + i];
  }

  // The PI series of location B: -999 is missing, also as the first event.
  const auto half_hour = [](int k) { return qx::DATE_JOIN(2000, 10, 1, k / 2, (k % 2) * 30, 0); };
  EXPECT_EQ(out("pi.bin"), (Records{{half_hour(0), kMissingValue},
                                    {half_hour(1), 3.25f},
                                    {half_hour(2), kMissingValue},
                                    {half_hour(3), 4.75f}}))
      << log;
  const std::vector<std::string> info = lines_of(TempDir::read((proj / "pi.info").string()));
  const std::string station = qx::utf8_to_cp1252("Mühle & Wehr");
  for (const std::string& want :
       {std::string("ExchangeId=B|Q"), std::string("Key=B|Q"), std::string("Origin=IMP"),
        std::string("Interpretation=SUMDT"), std::string("Unit=m3/s"), std::string("Station=") + station,
        std::string("Description=B, Q, ") + station, std::string("StartDate=01.10.2000 00:00:00"),
        std::string("EndDate=01.10.2000 01:30:00")}) {
    EXPECT_NE(std::find(info.begin(), info.end(), want), info.end()) << want;
  }
  bool step = false;
  for (const std::string& l : info) step |= l.starts_with("TimeStepMin=") && std::atoi(l.c_str() + 12) == 30;
  EXPECT_TRUE(step);

  // The parameter pumpOn is true: one value 1.0, dated at the import.
  const Records p = out("para.bin");
  ASSERT_EQ(p.size(), 1u) << log;
  EXPECT_EQ(p[0].second, 1.0f);
  EXPECT_GE(p[0].first, before);
  EXPECT_LE(p[0].first, after);
}

TEST(ImportResultsRun, TheScenarioSeriesImportsItsOwnScoColumn) {
  TempDir dir;
  const fs::path proj = dir.path() / "series";
  fs::copy(fs::path(QX_TEST_DIR) / "scenarios", proj, fs::copy_options::recursive);
  std::ofstream(proj / "QUELIX.RUN", std::ios::binary)
      << "[QUELIX]\r\nPath=" << proj.string() << "/\r\nSystem=Demo\r\nLanguage=en\r\n";
  copy_with_dir(fs::path(QX_TEST_DIR) / "import_results" / "scenario", proj);
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj);
  ASSERT_EQ(job.exit_code, 0) << job.out;
  // E001's peak per scenario: QMAX * 1.5 * 0.5 of QMAX 20, 30 and 24 m3/s,
  // dated daily from the job's AutoStartDate.
  EXPECT_EQ(result_records((proj / "sco.bin").string()),
            (Records{{qx::DATE_JOIN(2000, 10, 1, 0, 0), 15.0f},
                     {qx::DATE_JOIN(2000, 10, 2, 0, 0), 22.5f},
                     {qx::DATE_JOIN(2000, 10, 3, 0, 0), 18.0f}}))
      << TempDir::read((proj / "Demo.SCO").string()) << TempDir::read((proj / "tasksrv.Sco.tsk.log").string());
}

}  // namespace
