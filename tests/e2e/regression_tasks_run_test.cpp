// A whole job whose post-processing runs a task file over two input elements:
// a REGRESSION job between an X and a Y series, and two TRANSFORMATION jobs
// mapping a third series through a yearly and through monthly functions.
#include <gtest/gtest.h>

#include <algorithm>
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

// Daily from 2001-01-01 00:00.
void write_daily(const std::string& path, const std::vector<float>& v) {
  std::vector<double> d;
  const double t0 = qx::DATE_JOIN(2001, 1, 1, 0, 0);
  for (size_t i = 0; i < v.size(); ++i) d.push_back(t0 + 24.0 * static_cast<double>(i));
  ASSERT_EQ(qx::BIN_WRITESERIES(kUnit, path, false, static_cast<int32_t>(v.size()), d, v),
            static_cast<int32_t>(v.size()));
  qx::FILE_CLOSE(kUnit);
}

void write_at(const std::string& path, const std::vector<double>& d, const std::vector<float>& v) {
  ASSERT_EQ(qx::BIN_WRITESERIES(kUnit, path, false, static_cast<int32_t>(v.size()), d, v),
            static_cast<int32_t>(v.size()));
  qx::FILE_CLOSE(kUnit);
}

struct MappedSeries {
  std::vector<double> dates;
  std::vector<float> values;
};

MappedSeries read_mapped_series(const std::string& path) {
  MappedSeries r;
  int32_t first = 0;
  int32_t last = 0;
  const int32_t n = qx::BIN_OPEN(kUnit, path, qx::DateParts{}, qx::DateParts{}, first, last);
  if (n > 0) {
    r.dates.assign(static_cast<size_t>(n), 0.0);
    r.values.assign(static_cast<size_t>(n), 0.0f);
    int32_t gaps = 0;
    const int32_t got =
        qx::BIN_READRANGE(kUnit, path, first, last, 1, 0, -9999.999, -9999.999f, gaps, n, r.dates, r.values);
    r.dates.resize(static_cast<size_t>(std::max(got, 0)));
    r.values.resize(static_cast<size_t>(std::max(got, 0)));
  }
  qx::FILE_CLOSE(kUnit);
  return r;
}

std::vector<std::string> regression_file_lines(const std::string& path) {
  std::vector<std::string> r;
  std::ifstream in(path, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

TEST(RegressionTasksRun, TwoElementsGiveTheirLinesAndTransformedSeries) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("regression_tasks", proj);
  // Element 1 on y = 2x + 1, element 2 on y = 3x - 2.
  write_daily((proj / "x1.bin").string(), {1, 2, 3, 4});
  write_daily((proj / "y1.bin").string(), {3, 5, 7, 9});
  write_daily((proj / "x2.bin").string(), {1, 2, 3});
  write_daily((proj / "y2.bin").string(), {1, 4, 7});
  using qx::DATE_JOIN;
  const std::vector<double> q1_dates = {DATE_JOIN(2001, 1, 15, 0, 0), DATE_JOIN(2001, 2, 15, 0, 0),
                                        DATE_JOIN(2001, 7, 15, 0, 0)};
  const std::vector<double> q2_dates = {DATE_JOIN(2001, 12, 31, 0, 0), DATE_JOIN(2002, 3, 1, 0, 0)};
  write_at((proj / "q1.bin").string(), q1_dates, {5, 15, 30});
  write_at((proj / "q2.bin").string(), q2_dates, {-5, 10});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;

  auto f15 = [](const std::string& v) { return std::string(15 - v.size(), ' ') + v; };
  struct Element {
    std::string file, intercept, slope;
    std::vector<std::string> pairs;
  };
  const Element elements[] = {
      {"r1.txt", "1.000", "2.000",
       {" 01.01.2001 00:00        1.000        3.000", " 02.01.2001 00:00        2.000        5.000",
        " 03.01.2001 00:00        3.000        7.000", " 04.01.2001 00:00        4.000        9.000"}},
      {"r2.txt", "-2.000", "3.000",
       {" 01.01.2001 00:00        1.000        1.000", " 02.01.2001 00:00        2.000        4.000",
        " 03.01.2001 00:00        3.000        7.000"}},
  };
  for (const Element& e : elements) {
    const std::vector<std::string> r = regression_file_lines((proj / e.file).string());
    auto start = std::find_if(r.begin(), r.end(), [](const std::string& l) { return l.rfind("Start=", 0) == 0; });
    ASSERT_NE(start, r.end()) << e.file << "\n" << TempDir::read(dir.file("tasksrv.Reg.tsk.log"));
    EXPECT_NE(std::find(r.begin(), r.end(), "Job=REGRESSION"), r.end());
    std::vector<std::string> body(start + 1, r.end());
    std::vector<std::string> expected = {
        " Funktion\tX-von\tX-bis\tAchsenAb\tSteigung\tKorrelation\t",
        " " + f15("Linear") + "\t" + f15("-100.000") + "\t" + f15("100.000") + "\t" + f15(e.intercept) + "\t" +
            f15(e.slope) + "\t" + f15("1.000"),
        "", "[Input]"};
    expected.insert(expected.end(), e.pairs.begin(), e.pairs.end());
    EXPECT_EQ(body, expected) << e.file;
  }

  // The yearly function through (0, 0), (10, 100), (20, 150), extended past
  // both ends, its value bounded by 180: 5 -> 50, 15 -> 125, 30 -> 200 bounded
  // to 180, -5 -> -50, 10 -> 100. Month m maps x to m * x: 15 January 5 -> 5,
  // 15 February 15 -> 30, 15 July 30 -> 210, 31 December -5 -> -60, 1 March
  // 10 -> 30. Each result keeps the dates of its input.
  struct Mapped {
    std::string file;
    std::vector<double> dates;
    std::vector<float> values;
  };
  const Mapped mapped[] = {
      {"t1.bin", q1_dates, {50, 125, 180}},
      {"t2.bin", q2_dates, {-50, 100}},
      {"m1.bin", q1_dates, {5, 30, 210}},
      {"m2.bin", q2_dates, {-60, 30}},
  };
  for (const Mapped& m : mapped) {
    const MappedSeries r = read_mapped_series((proj / m.file).string());
    EXPECT_EQ(r.values, m.values) << m.file;
    EXPECT_EQ(r.dates, m.dates) << m.file;
  }
}

}  // namespace
