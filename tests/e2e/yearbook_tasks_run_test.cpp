// A whole job whose post-processing runs a task file with the three yearbook
// job types: the duration curves of a daily discharge series of three
// hydrological years, the hypolimnion boundary of five temperature profiles
// and the Penman evapotranspiration of ten days of climate series.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

class YearbookTasksRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");

    // Discharge: in hydrological year y (1 to 3, from 1 November 2000) the
    // 364 days to 30 October hold y * ((5 i) mod 364 + 1), i the day of the
    // year from 0, a permutation of y * (1..364), and 31 October holds the
    // year's largest value y * 365.
    std::vector<float> q;
    for (int32_t y = 1; y <= 3; ++y) {
      for (int32_t i = 0; i < 364; ++i) q.push_back(static_cast<float>(y * ((5 * i) % 364 + 1)));
      q.push_back(static_cast<float>(y * 365));
    }
    write_daily("discharge.bin", q, qx::DATE_JOIN(2000, 11, 1, 0, 0, 0));

    // Climate of 1 to 10 July 2002, day i from 0: T = 14 + i, U = 60 + 3 i,
    // S = 2 + i, v = 1 + 0.5 i (at 10 m).
    std::vector<float> t, u, s, v;
    for (int32_t i = 0; i < 10; ++i) {
      t.push_back(14.0f + static_cast<float>(i));
      u.push_back(60.0f + 3.0f * static_cast<float>(i));
      s.push_back(2.0f + static_cast<float>(i));
      v.push_back(1.0f + 0.5f * static_cast<float>(i));
    }
    const qx::DATE_VALUE july = qx::DATE_JOIN(2002, 7, 1, 0, 0, 0);
    write_daily("t.bin", t, july);
    write_daily("u.bin", u, july);
    write_daily("s.bin", s, july);
    write_daily("v.bin", v, july);

    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "yearbook")) {
      std::string text = TempDir::read(f.path().string());
      for (size_t p = text.find("@DIR@"); p != std::string::npos; p = text.find("@DIR@", p + proj_.string().size()))
        text.replace(p, 5, proj_.string());
      std::ofstream((proj_ / f.path().filename()).string(), std::ios::binary) << text;
    }
  }

  void write_daily(const std::string& name, const std::vector<float>& values, qx::DATE_VALUE first) {
    std::vector<double> dates;
    for (size_t i = 0; i < values.size(); ++i) dates.push_back(first + 24.0 * static_cast<double>(i));
    ASSERT_EQ(qx::BIN_WRITESERIES(91, (proj_ / name).string(), false, static_cast<int32_t>(values.size()), dates,
                                  values),
              static_cast<int32_t>(values.size()));
    qx::FILE_CLOSE(91);
  }

  struct Series {
    std::vector<double> dates;
    std::vector<float> values;
  };
  Series read_series(const std::string& name) {
    Series r;
    int32_t first = 0;
    int32_t last = 0;
    const std::string path = (proj_ / name).string();
    const int32_t n = qx::BIN_OPEN(91, path, qx::DateParts{}, qx::DateParts{}, first, last);
    if (n > 0) {
      r.dates.assign(static_cast<size_t>(n), 0.0);
      r.values.assign(static_cast<size_t>(n), 0.0f);
      int32_t gaps = 0;
      const int32_t got =
          qx::BIN_READRANGE(91, path, first, last, 1, 0, -9999.999, -9999.999f, gaps, n, r.dates, r.values);
      r.dates.resize(static_cast<size_t>(std::max(got, 0)));
      r.values.resize(static_cast<size_t>(std::max(got, 0)));
    }
    qx::FILE_CLOSE(91);
    return r;
  }

  TempDir dir_;
  fs::path proj_;
};

TEST_F(YearbookTasksRun, ThreeJobTypesOfOneTask) {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  ASSERT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;

  // The duration curve with the default interpretation (block to the
  // right): every day weighs 24 h but the year's last, 31 October, which
  // weighs 0. The k-th smallest value has the share k / 364 for k <= 364,
  // and day count d takes the smallest k with round(365 k / 364) >= d:
  // k = d up to d = 182, k = d - 1 from d = 183 (182 / 364 * 365 = 182.5
  // rounds to 183). Year y gives y * k: the mean 2 k, the minimum k and the
  // maximum 3 k.
  const std::vector<std::string> report = qx::test::lines_of(TempDir::read((proj_ / "yearbook_Report.txt").string()));
  ASSERT_EQ(report.size(), 13u + 365u);
  EXPECT_EQ(report[5], "Identifikation     =Gauge 1");
  EXPECT_EQ(report[6], "Zeireihe(Quelle)   =" + (proj_ / "discharge.bin").string());
  EXPECT_EQ(report[7], "Anzahl Hyo-Jahre  =      3");
  EXPECT_EQ(report[8], "Erstes Hyo-Jahr   =01.11.2000 00:00");
  EXPECT_EQ(report[9], "Letztes Hyo-Jahr  =31.10.2003 00:00");
  EXPECT_EQ(report[10], "Anzahl Werte      =    365");
  EXPECT_EQ(report[13], "               1;        2.00000;        1.00000;        3.00000;");
  EXPECT_EQ(report[13 + 181], "             182;      364.00000;      182.00000;      546.00000;");
  EXPECT_EQ(report[13 + 182], "             183;      364.00000;      182.00000;      546.00000;");
  EXPECT_EQ(report[13 + 364], "             365;      728.00000;      364.00000;     1092.00000;");

  const std::vector<std::string> matrix = qx::test::lines_of(TempDir::read((proj_ / "yearbook.txt").string()));
  ASSERT_EQ(matrix.size(), 17u + 1u + 365u);
  EXPECT_EQ(matrix[3], "Job=HYOJAHRBUCH");
  EXPECT_EQ(matrix[4], "Key=Gauge 1");
  EXPECT_EQ(matrix[7], "CountRow=       365");
  EXPECT_EQ(matrix[8], "CountCol=         3");
  EXPECT_EQ(matrix[16], "Start=  2");
  EXPECT_EQ(matrix[18], "         1.00000\t        2.00000\t        1.00000\t        3.00000");
  EXPECT_EQ(matrix[18 + 364], "       365.00000\t      728.00000\t      364.00000\t     1092.00000");

  // Boundary at 10 degC over the depths 0, 2, 5, 10 m:
  //   6  8 11 14: 2 + (5 - 2) / (11 - 8) * (10 - 8) = 4
  //  12 13 14 15: the first point, 0
  //   5  6  7  8: none warmer, the last point, 10
  //   7 10 12 16: 2 + 3 / 2 * 0 = 2 (10 itself is not warmer)
  //   4  6  9 13: 5 + (10 - 5) / (13 - 9) * (10 - 9) = 6.25
  const Series boundary = read_series("boundary.bin");
  EXPECT_EQ(boundary.values, (std::vector<float>{4.0f, 0.0f, 10.0f, 2.0f, 6.25f}));
  ASSERT_EQ(boundary.dates.size(), 5u);
  EXPECT_EQ(boundary.dates[3], qx::DATE_JOIN(2002, 6, 22, 0, 0, 0));

  // Penman at latitude 52 from 1 July (day 182) on, worked out step by step
  // in single precision (o = sin(0.0172 J - 1.39), R0, S0, Rg = (S / S0 *
  // 0.55 + 0.19) R0, es = 6.11 exp(17.62 T / (T + 243.12)), D = es - U / 100
  // es, s = es (4284 / (T + 243.12)^2), L = 0.242 T + 249.8, v2m = 4.2 /
  // (ln 10 + 3.5) v, E = s / (s + 0.65) * 0.6 Rg / L + 0.65 / (s + 0.65) *
  // (0.105 v2m + 0.136) D), one day per step.
  const std::vector<float> penman = {2.06113f, 2.35785f, 2.64919f, 2.93350f, 3.20909f,
                                     3.47431f, 3.72754f, 3.96715f, 4.19156f, 4.39922f};
  const Series etp = read_series("etp.bin");
  ASSERT_EQ(etp.values.size(), 11u);
  EXPECT_EQ(etp.values[0], 0.0f);
  EXPECT_EQ(etp.dates[0], qx::DATE_JOIN(2002, 7, 1, 0, 0, 0));
  EXPECT_EQ(etp.dates[10], qx::DATE_JOIN(2002, 7, 11, 0, 0, 0));
  for (size_t i = 0; i < penman.size(); ++i) EXPECT_NEAR(etp.values[i + 1], penman[i], 1e-4f) << i;
}

// The air temperature of 4 July missing: ETPCALC gives that day the
// missing value and the other days their Penman values (as above), and
// warns of the missing climate value.
TEST_F(YearbookTasksRun, AMissingClimateValueGivesAMissingEvapotranspiration) {
  std::vector<float> t;
  for (int32_t i = 0; i < 10; ++i) t.push_back(i == 3 ? -9999.999f : 14.0f + static_cast<float>(i));
  write_daily("t.bin", t, qx::DATE_JOIN(2002, 7, 1, 0, 0, 0));
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
  ASSERT_EQ(job.exit_code, 0) << job.out;
  const std::vector<float> penman = {2.06113f, 2.35785f, 2.64919f, 2.93350f, 3.20909f,
                                     3.47431f, 3.72754f, 3.96715f, 4.19156f, 4.39922f};
  const Series etp = read_series("etp.bin");
  ASSERT_EQ(etp.values.size(), 11u);
  for (size_t i = 0; i < penman.size(); ++i) {
    if (i == 3) EXPECT_EQ(etp.values[i + 1], -9999.999f);
    else EXPECT_NEAR(etp.values[i + 1], penman[i], 1e-4f) << i;
  }
  bool warned = false;
  for (const auto& f : fs::directory_iterator(dir_.path()))
    if (f.path().filename().string().starts_with("tasksrv.") &&
        TempDir::read(f.path().string()).find("Fehlende Klimawerte") != std::string::npos)
      warned = true;
  EXPECT_TRUE(warned);
}

}  // namespace
