// A whole job whose post-processing runs a task file with a CALCULATE job
// (daily means) and a SERIE job (annual maxima) over two hourly series.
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
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

constexpr int32_t kUnit = 41;

// Hourly from 2001-01-01 00:00 to 2001-01-03 00:00: `day1` through the first
// day, `day2` through the second, `last` at the end.
void write_hourly(const std::string& path, float day1, float day2, float last) {
  std::vector<double> d;
  std::vector<float> v;
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (int h = 0; h <= 48; ++h) {
    d.push_back(t0 + h);
    v.push_back(h < 24 ? day1 : h < 48 ? day2 : last);
  }
  ASSERT_EQ(qx::BIN_WRITESERIES(kUnit, path, false, static_cast<int32_t>(v.size()), d, v), 49);
  qx::FILE_CLOSE(kUnit);
}

struct Records {
  std::vector<double> dates;
  std::vector<float> values;
};
Records read_records(const std::string& path) {
  Records r;
  int32_t first = 0, last = 0;
  const int32_t n = qx::BIN_OPEN(kUnit, path, qx::DateParts{}, qx::DateParts{}, first, last);
  if (n > 0) {
    r.dates.assign(static_cast<size_t>(n), 0.0);
    r.values.assign(static_cast<size_t>(n), 0.0f);
    int32_t gaps = 0;
    const int32_t got = qx::BIN_READRANGE(kUnit, path, first, last, 1, 0, -9999.999, -9999.999f, gaps, n, r.dates,
                                          r.values);
    r.dates.resize(static_cast<size_t>(got > 0 ? got : 0));
    r.values.resize(static_cast<size_t>(got > 0 ? got : 0));
  }
  qx::FILE_CLOSE(kUnit);
  return r;
}

TEST(CalcTasksRun, DailyMeansAndAnnualMaximaOfTwoSeries) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("calc_tasks", proj);
  write_hourly((proj / "g1.bin").string(), 1.0f, 3.0f, 5.0f);
  write_hourly((proj / "g2.bin").string(), 2.0f, 4.0f, 6.0f);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;

  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  struct Gauge {
    std::string name;
    float day1, day2, last;
  };
  for (const Gauge& g : {Gauge{"g1", 1, 3, 5}, Gauge{"g2", 2, 4, 6}}) {
    // Each value holds for the hour after its stamp: the two days hold day1
    // and day2 throughout; the means are dated at the middle of each day.
    const Records means = read_records((proj / (g.name + "_mean.bin")).string());
    ASSERT_GE(means.values.size(), 2u) << g.name << "\n" << TempDir::read(dir.file("tasksrv.Calc.tsk.log"));
    EXPECT_EQ(means.values[0], g.day1);
    EXPECT_EQ(means.dates[0], t0 + 12.0);
    EXPECT_EQ(means.values[1], g.day2);
    EXPECT_EQ(means.dates[1], t0 + 36.0);
    // One hydrological year: its highest hourly value, at its own date.
    const Records maxima = read_records((proj / (g.name + "_max.bin")).string());
    EXPECT_EQ(maxima.values, std::vector<float>{g.last}) << g.name;
    EXPECT_EQ(maxima.dates, std::vector<double>{t0 + 48.0}) << g.name;
  }
}

// Gauge 1 with 10:00 of the first day and 06:00 of the second missing: the
// jobs read with interpolation, so each gap takes its day's value between
// equal neighbours and the means stay 1 and 3, the maximum 5.
TEST(CalcTasksRun, AMissingValueDoesNotEnterTheMeansOrTheMaxima) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("calc_tasks", proj);
  write_hourly((proj / "g1.bin").string(), 1.0f, 3.0f, 5.0f);
  write_hourly((proj / "g2.bin").string(), 2.0f, 4.0f, 6.0f);
  {
    Records g1 = read_records((proj / "g1.bin").string());
    g1.values[10] = -9999.999f;
    g1.values[30] = -9999.999f;
    ASSERT_EQ(qx::BIN_WRITESERIES(kUnit, (proj / "g1.bin").string(), false, 49, g1.dates, g1.values), 49);
    qx::FILE_CLOSE(kUnit);
  }
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  const Records means = read_records((proj / "g1_mean.bin").string());
  ASSERT_GE(means.values.size(), 2u) << TempDir::read(dir.file("tasksrv.Calc.tsk.log"));
  EXPECT_EQ(means.values[0], 1.0f);
  EXPECT_EQ(means.values[1], 3.0f);
  EXPECT_EQ(read_records((proj / "g1_max.bin").string()).values, std::vector<float>{5.0f});
}

}  // namespace
