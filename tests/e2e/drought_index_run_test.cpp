// A whole job whose post-processing runs a task file with one
// DROUGHTINDEX_SPI job on a monthly binary series of 1950 to 2009: first
// fitting the distributions, then again with the fitted statistics given in
// the task file.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "stats/stat_functions.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "tasks/drought/normal_reference.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

constexpr int32_t kFirst = 841;  // January 1950
constexpr int32_t kLast = 1560;  // December 2009

double rain(int32_t i) {
  const double v = 60.0 + 45.0 * std::sin(0.7 * i) + 20.0 * std::cos(0.23 * i);
  return v < 0.0 ? 0.0 : static_cast<double>(static_cast<float>(v));
}

// The SPI of period m at month index i in double precision: the sums, the
// fit of each calendar month (ln(mean) - mean(ln x), the closed forms of
// shape and scale), the mixed gamma probability and the exact normal quantile.
std::vector<double> reference_spi(int32_t m) {
  std::vector<double> sum(kLast + 1, NAN);
  for (int32_t i = kFirst + m - 1; i <= kLast; ++i) {
    sum[static_cast<size_t>(i)] = 0.0;
    for (int32_t j = i - m + 1; j <= i; ++j) sum[static_cast<size_t>(i)] += rain(j);
  }
  std::vector<double> spi(kLast + 1, NAN);
  for (int32_t c = 0; c < 12; ++c) {
    double total = 0.0, logs = 0.0;
    int32_t n = 0, pos = 0;
    for (int32_t i = 1; i <= kLast; ++i) {
      const double x = sum[static_cast<size_t>(i)];
      if ((i - 1) % 12 != c || std::isnan(x)) continue;
      ++n;
      if (x > 0.0) {
        ++pos;
        total += x;
        logs += std::log(x);
      }
    }
    const double q = static_cast<double>(n - pos) / n;
    const double mean = total / pos;
    const double a = std::log(mean) - logs / pos;
    const double shape = (1.0 + std::sqrt(1.0 + 4.0 * a / 3.0)) / (4.0 * a);
    for (int32_t i = 1; i <= kLast; ++i) {
      const double x = sum[static_cast<size_t>(i)];
      if ((i - 1) % 12 != c || std::isnan(x)) continue;
      int32_t status = 0;
      spi[static_cast<size_t>(i)] =
          qx::test::normal_ppf(x <= 0.0 ? q : q + (1.0 - q) * qx::STAT_GAMMA_P(x * shape / mean, shape, status));
    }
  }
  return spi;
}

class DroughtIndexRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
    std::vector<double> dates;
    std::vector<float> values;
    for (int32_t i = kFirst; i <= kLast; ++i) {
      dates.push_back(qx::DATE_JOIN((i - 1) / 12 + 1880, (i - 1) % 12 + 1, 1, 0, 0, 0));
      values.push_back(static_cast<float>(rain(i)));
    }
    ASSERT_EQ(qx::BIN_WRITESERIES(91, (proj_ / "rain.bin").string(), false, static_cast<int32_t>(values.size()),
                                  dates, values),
              static_cast<int32_t>(values.size()));
    qx::FILE_CLOSE(91);
  }

  // The project's task files with their place-holders filled; quelix run.
  std::vector<std::string> run(const std::string& out, const std::string& calibration, const std::string& stat) {
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "drought")) {
      std::string t = TempDir::read(f.path().string());
      const auto fill = [&](const std::string& mark, const std::string& value) {
        for (size_t p = t.find(mark); p != std::string::npos; p = t.find(mark, p + value.size()))
          t.replace(p, mark.size(), value);
      };
      fill("@DIR@", proj_.string());
      fill("@OUT@", out);
      fill("@CALIBRATION@", calibration);
      fill("@STAT@", stat);
      std::ofstream((proj_ / f.path().filename()).string(), std::ios::binary) << t;
    }
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
    EXPECT_EQ(job.exit_code, 0) << job.out;
    EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
    return qx::test::lines_of(TempDir::read((proj_ / out).string()));
  }

  static double spi_field(const std::string& row, int k) { return std::stod(row.substr(11 + 11 * k, 10)); }

  TempDir dir_;
  fs::path proj_;
};

TEST_F(DroughtIndexRun, FittedAndGivenStatisticsGiveTheSameIndex) {
  const std::vector<std::string> lines = run("spi.txt", "1", "");
  ASSERT_EQ(lines.size(), 15u + 2 * 15 + 1 + 3 + 718);
  EXPECT_EQ(lines[3], "Job=DROUGHTINDEX_SPI");
  EXPECT_EQ(lines[4], "Key=Gauge 1");
  EXPECT_EQ(lines[7], "CountRow=       718");
  EXPECT_EQ(lines[8], "CountCol=         4");
  EXPECT_EQ(lines[13], "CountMatrix=    3");
  EXPECT_EQ(lines[14], "");
  EXPECT_EQ(lines[15], "[MATRIX1]");
  EXPECT_EQ(lines[16], "Count= 12");
  EXPECT_EQ(lines[17], "#month\talpha\tbeta\tgamma\tpzero");
  EXPECT_EQ(lines[29].substr(0, 6), "   12\t");
  EXPECT_EQ(lines[30], "[MATRIX2]");
  EXPECT_EQ(lines[46], "[MATRIX3]");
  EXPECT_EQ(lines[47], "Start=  2");
  EXPECT_EQ(lines[48], "#year\tmonth\t  3m\t 12m");
  EXPECT_EQ(lines[49].substr(0, 11), " 1950\t   3\t");
  EXPECT_EQ(lines[49].substr(21), "\t   -99.000");
  EXPECT_EQ(lines[57].substr(0, 11), " 1950\t  11\t");
  EXPECT_EQ(lines[57].substr(21), "\t   -99.000");
  EXPECT_EQ(lines.back().substr(0, 11), " 2009\t  12\t");

  // The quantile's rational approximation errs by up to 4.5e-4, the printed
  // three decimals by 5e-4, the single-precision fit by about 1e-4.
  const std::vector<double> ref3 = reference_spi(3);
  const std::vector<double> ref12 = reference_spi(12);
  for (int32_t i = 843; i <= kLast; ++i) {
    const std::string& row = lines[static_cast<size_t>(49 + i - 843)];
    ASSERT_NEAR(spi_field(row, 0), ref3[static_cast<size_t>(i)], 1.1e-3) << row;
    if (i >= 852) {
      ASSERT_NEAR(spi_field(row, 1), ref12[static_cast<size_t>(i)], 1.1e-3) << row;
    }
  }

  // The statistics matrices as [Stat1] and [Stat2] of the same job, not fitting.
  std::string stat;
  for (int k = 1; k <= 2; ++k) {
    stat += "[Stat" + std::to_string(k) + "]\r\n";
    for (size_t l = 16 + 15 * (k - 1); l < 30u + 15 * (k - 1); ++l) stat += lines[l] + "\r\n";
  }
  const std::vector<std::string> given = run("spi2.txt", "0", stat);
  ASSERT_EQ(given.size(), lines.size());
  for (size_t r = 49; r < lines.size(); ++r) {
    ASSERT_EQ(given[r].substr(0, 11), lines[r].substr(0, 11));
    ASSERT_NEAR(spi_field(given[r], 0), spi_field(lines[r], 0), 2e-3) << r;
    ASSERT_NEAR(spi_field(given[r], 1), spi_field(lines[r], 1), 2e-3) << r;
  }
}

}  // namespace
