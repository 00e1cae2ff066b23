// A whole job whose post-processing runs two NMATRIX jobs through the task
// server on three years of 5-minute rainfall written here: one with its
// defaults, then one with Skip<DAY.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

namespace nmatrix_run {

namespace fs = std::filesystem;
using qx::test::TempDir;

int find(const std::vector<std::string>& lines, const std::string& text, int from = 0) {
  for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
    if (lines[i] == text) return static_cast<int>(i);
  return -1;
}

TEST(NmatrixRun, DefaultsThenSkipDayOnThreeYearsOfFiveMinuteRain) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("nmatrix", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  // 1991 to 1993 every 5 minutes, zero but for one 5-minute burst of 10 + y mm
  // on 1 July 12:00 of year y (1, 2, 3).
  const double step = 5.0 / 60.0;
  const double a = qx::DATE_JOIN(1991, 1, 1, 0, 0);
  const double z = qx::DATE_JOIN(1993, 12, 31, 23, 55);
  const size_t n = static_cast<size_t>(std::llround((z - a) / step)) + 1;
  std::vector<double> dates(n);
  std::vector<float> values(n, 0.0f);
  for (size_t i = 0; i < n; ++i) dates[i] = a + step * static_cast<double>(i);
  for (int y = 1; y <= 3; ++y)
    values[static_cast<size_t>(std::llround((qx::DATE_JOIN(1990 + y, 7, 1, 12, 0) - a) / step))] =
        static_cast<float>(10 + y);
  ASSERT_EQ(qx::BIN_WRITESERIES(77, (proj / "rain.bin").string(), false, static_cast<int32_t>(n), dates, values),
            static_cast<int32_t>(n));
  qx::FILE_CLOSE(77);

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Nmatrix.tsk.log"));
  EXPECT_NE(log.find(";INPUT; - Input 1;SUCCESS"), std::string::npos) << log;

  const std::vector<std::string> r = qx::test::lines_of(TempDir::read((proj / "nmx_Report.txt").string()));
  ASSERT_GT(r.size(), 10u) << log;
  EXPECT_EQ(r[5], "Identification     =K");
  EXPECT_EQ(r[7], "Evaluation type    =DVWK 124");
  EXPECT_EQ(r[8], "Evaluation         =Annual series");
  // The annual maxima, largest first, each the year's burst times the
  // duration's factor, dated at the window's first step:
  //   5 minutes (factor 1.14, the 5-minute series, windows of 1):
  //     13 * 1.14 = 14.82, 12 * 1.14 = 13.68, 11 * 1.14 = 12.54 at 12:00;
  //   1 day = 1440 minutes (factor 1.14, the daily re-read, a window of 1):
  //     the same depths, the day's sum stamped at its end, 02.07. 00:00.
  struct Block {
    const char* head;
    const char* basis;
    const char* rows[3];
  };
  const Block blocks[] = {
      {" Duration   [min] :     5", " Evaluation basis : 5 Min",
       {" 01.07.1993 12:00    14.8200 1.140", " 01.07.1992 12:00    13.6800 1.140", " 01.07.1991 12:00    12.5400 1.140"}},
      {" Duration   [min] :  1440", " Evaluation basis : 1 Day",
       {" 02.07.1993 00:00    14.8200 1.140", " 02.07.1992 00:00    13.6800 1.140", " 02.07.1991 00:00    12.5400 1.140"}},
  };
  for (const Block& b : blocks) {
    const int at = find(r, b.head);
    ASSERT_GE(at, 0) << b.head;
    EXPECT_EQ(r[at + 1], b.basis);
    EXPECT_EQ(r[at + 2], " Intervall        :     1");
    for (int j = 0; j < 3; ++j) EXPECT_EQ(r[at + 3 + j], b.rows[j]) << b.head;
    EXPECT_EQ(r[at + 6], "") << b.head;
  }

  // The matrix file: 21 durations by the 8 return periods.
  const std::vector<std::string> m = qx::test::lines_of(TempDir::read((proj / "nmx.txt").string()));
  ASSERT_EQ(m.size(), 40u);
  EXPECT_EQ(m[3], "Job=NMATRIX");
  EXPECT_EQ(m[7], "CountRow=        21");
  EXPECT_EQ(m[18], "     0    0.5    1.0    2.0    5.0   10.0   20.0   50.0  100.0");
  EXPECT_EQ(m[19].substr(0, 6), "     5");
  EXPECT_EQ(m[39].substr(0, 6), "  8640");
  // Rows from 15 minutes on equal hN(T, D) = exp(a + b ln D) + exp(c + d ln D)
  // ln T of the report's final formula of D's range (up to 180, 2880 and
  // 8640 minutes); the F9.3 coefficients and F6.1 allow 0.06 + 0.5 %. E.g.
  // 1440 minutes, range 2 (2.352, 0.020, -0.145, 0.020): exp(2.4974) = 12.15
  // at T = 1, 12.15 - 1.0004 * 0.6931 = 11.46 at T = 0.5.
  double fin[3][4];
  const char* ranges[] = {"BEREICH 1    [ 5 min  <  D  <   3 h ]  - dd", "BEREICH 2    [ 3 h    <  D  <  48 h ]  - dd",
                          "BEREICH 3    [ 48 h   <  D  <   6 d ]  - dd"};
  for (int k = 0; k < 3; ++k) {
    const int h = find(r, ranges[k]);
    ASSERT_GE(h, 0) << ranges[k];
    const std::string& f = r[h + 1];
    ASSERT_EQ(f.substr(0, 15), " N(Tn,D) = exp[");
    const size_t at[4] = {15, 27, 51, 63};
    for (int c = 0; c < 4; ++c) fin[k][c] = std::atof(f.substr(at[c], 9).c_str());
  }
  const double periods[] = {0.5, 1, 2, 5, 10, 20, 50, 100};
  for (int i = 2; i < 21; ++i) {
    const std::string& row = m[19 + i];
    const double D = std::atof(row.substr(0, 6).c_str());
    const int k = D <= 180 ? 0 : D <= 2880 ? 1 : 2;
    for (int t = 0; t < 8; ++t) {
      const double h = std::exp(fin[k][0] + fin[k][1] * std::log(D)) +
                       std::exp(fin[k][2] + fin[k][3] * std::log(D)) * std::log(periods[t]);
      EXPECT_NEAR(std::atof(row.substr(6 + 7 * t, 7).c_str()), h, 0.06 + 0.005 * h) << D << " T=" << periods[t];
    }
  }

  // The second job, Skip<DAY, after the first: no duration under a day, and
  // the one-day block as above (nothing carried over from the first job).
  const std::vector<std::string> d = qx::test::lines_of(TempDir::read((proj / "days_Report.txt").string()));
  ASSERT_GT(d.size(), 10u) << log;
  EXPECT_EQ(find(d, blocks[0].head), -1);
  const int at = find(d, blocks[1].head);
  ASSERT_GE(at, 0);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(d[at + 3 + j], blocks[1].rows[j]);
  // Its matrix holds the six durations it evaluated, 1440 to 8640 minutes.
  const std::vector<std::string> dm = qx::test::lines_of(TempDir::read((proj / "days.txt").string()));
  ASSERT_EQ(dm.size(), 25u);
  EXPECT_EQ(dm[7], "CountRow=         6");
  EXPECT_EQ(dm[19].substr(0, 6), "  1440");
  EXPECT_EQ(dm[24].substr(0, 6), "  8640");
}

}  // namespace nmatrix_run
