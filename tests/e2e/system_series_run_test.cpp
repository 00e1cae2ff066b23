// Whole jobs whose system has input time series.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/project_copy.h"
#include "support/test_paths.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "timeseries/bin_test_support.h"
#include "timeseries/sqlite_test_db.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// Runs the program in `cwd`; its exit code.
int run_series_job(const fs::path& cwd) { return qx::test::run_quelix_process(cwd).exit_code; }

// 2001-01-01 00:00 as hours since 1601-01-01: 146097 days per 400 years,
// 1601..2000 is exactly 400 years.
constexpr double T0 = 146097.0 * 24.0;

std::string series_bytes(const std::vector<std::pair<double, float>>& recs) { return qx::test::bin_bytes(recs); }

std::vector<std::pair<double, float>> records_of(const std::string& bytes) { return qx::test::bin_records(bytes); }

// Each test gets its own project copy with one binary and one SQLite series covering the same 26
// hours. Demo.EXT, which names the series, is left to the test, so write_ext has to come before
// run_series_job.
class SeriesRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::write_run_file(dir_, proj_, "en");
    // 26 hourly values from the period start.
    std::vector<std::pair<double, float>> flow;
    for (int i = 0; i < 26; ++i) flow.emplace_back(T0 + i, 1.0f + static_cast<float>(i));
    // The temporary stream closes at the end of the statement, so the bytes are on disk before the
    // program starts.
    std::ofstream((proj_ / "flow.bin").string(), std::ios::binary) << series_bytes(flow);
    std::string sql =
        "CREATE TABLE Metadata(TimeSeriesClass INTEGER, Name TEXT); INSERT INTO Metadata VALUES(1, 'g');"
        "CREATE TABLE TimeseriesValues(rDate TEXT, rValue REAL, attribFlag INTEGER);";
    // Value h * 0.5 at hour h: 03:00 gets 1.5 and 23:00 gets 11.5. The hour is padded to two
    // digits.
    for (int h = 0; h < 24; ++h) {
      const std::string hh = (h < 10 ? "0" : "") + std::to_string(h);
      sql += "INSERT INTO TimeseriesValues VALUES('2001-01-01 " + hh + ":00', " + std::to_string(h * 0.5) + ", 7);";
    }
    // The loop's hour cannot carry into the date, so hours 24 and 25 are written out: 24 * 0.5 =
    // 12.0 and 25 * 0.5 = 12.5, which makes 26 rows.
    sql += "INSERT INTO TimeseriesValues VALUES('2001-01-02 00:00', 12.0, 7);";
    sql += "INSERT INTO TimeseriesValues VALUES('2001-01-02 01:00', 12.5, 7);";
    // A fatal failure here keeps the test body from running.
    ASSERT_EQ(qx::test::make_db((proj_ / "gauge.db").string(), sql), "");
  }
  // Replaces Demo.EXT. Both paths name the project folder with a closing slash, and each
  // definition line must bring its own CRLF.
  void write_ext(const std::string& definitions) {
    const std::string folder = proj_.string() + "/";
    std::ofstream((proj_ / "Demo.EXT").string(), std::ios::binary)
        << "[SETTINGS]\r\nVERSION=1.5\r\nPATHLocal=" + folder + "\r\nPATHNet=" + folder + "\r\n" + definitions;
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(SeriesRun, BinaryAndDatabaseSeriesAreLoadedAndTheRunCompletes) {
  write_ext("1|1|2|m3/s|0|120|0|flow.bin|0|Flow\r\n1|2|2|m3/s|0|0|0|gauge.db|7|Gauge\r\n");
  EXPECT_EQ(run_series_job(dir_.path()), 0) << file("Demo.log") << file("Demo.err");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  const auto recs = records_of(file("converted/gauge.BIN"));
  // Fatal, because the checks below index up to record 25.
  ASSERT_EQ(recs.size(), 26u);
  // Exact comparison holds: whole hours fit a double and multiples of 0.5 fit a float without
  // rounding.
  EXPECT_EQ(recs[0], std::make_pair(T0, 0.0f));
  EXPECT_EQ(recs[3], std::make_pair(T0 + 3.0, 1.5f));
  EXPECT_EQ(recs[25], std::make_pair(T0 + 25.0, 12.5f));
  EXPECT_NE(file("Demo.log").find("PROGRESS; -Timeseries\n"), std::string::npos);
  EXPECT_EQ(file("Demo.log").find("ERROR;"), std::string::npos) << file("Demo.log");
}

TEST_F(SeriesRun, MissingSeriesFileFailsTheSetUp) {
  write_ext("1|1|2|m3/s|0|120|0|missing.bin|0|Lost\r\n");
  EXPECT_EQ(run_series_job(dir_.path()), 1);
  // substr from position 0 does not throw on an empty Demo.err, so a missing message shows as a
  // failed comparison.
  EXPECT_EQ(file("Demo.err").substr(0, 6), " 2803 ") << file("Demo.err");
  EXPECT_NE(file("Demo.err").find("cannot be opened! (*.EXT)"), std::string::npos) << file("Demo.err");
  EXPECT_NE(file("Demo.log").find("ERROR;Timeseries\n"), std::string::npos) << file("Demo.log");
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End with Error\n");
}

}  // namespace
