// The real program runs a task file with one CLASSMATRIX job over a hand-made
// hourly series and a binary event file; the listing, the result file and the
// per-class series are checked value by value.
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

void write_bin(const std::string& path, const std::vector<double>& dates, const std::vector<float>& values) {
  ASSERT_EQ(qx::BIN_WRITESERIES(91, path, false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(91);
}

std::vector<std::pair<double, float>> read_bin(const std::string& path) {
  int32_t first = 0;
  int32_t last = 0;
  const int32_t n = qx::BIN_OPEN(92, path, qx::DateParts{}, qx::DateParts{}, first, last);
  std::vector<std::pair<double, float>> out;
  if (n <= 0) return out;
  std::vector<double> d(static_cast<size_t>(n));
  std::vector<float> v(static_cast<size_t>(n));
  int32_t gaps = 0;
  const int32_t m = qx::BIN_READRANGE(92, path, first, last, 1, 0, -9999.999, -9999.999f, gaps, n, d, v);
  qx::FILE_CLOSE(92);
  for (int32_t i = 0; i < m; ++i) out.emplace_back(d[static_cast<size_t>(i)], v[static_cast<size_t>(i)]);
  return out;
}

// Hourly 0, 10, 10, 0, 0, 0, 0, 10, 10, 10, 0 from 01.01.2000 00:00, one event
// 00:00-10:00, "LOW", bounds 5 and 8, IndependentTime_min 60, 10 years,
// duration classes 90 and 180 minutes, return-period classes 5 and 10 years.
// Bound 8 (examined first): up at 00:48, down at 02:12 (84 min); up 06:48,
// down 09:12 (144 min); the gap of 276 min keeps them apart. Bound 5: 00:30 to
// 02:30 (120) and 06:30 to 09:30 (180). Four crossings per bound.
// Class 1 (<= 90): 8 (84). Class 2 (<= 180): 8 (144), 5 (120), 5 (180),
// sorted 5, 5, 8. Tn = (10/N) / (1 - r/(N + 1)), LOW ranks 1..N:
// class 1: 10 / (1/2) = 20 > 5 -> Tn class 1 takes 8.
// class 2: r 1: 3.333/0.75 = 4.444 (none), r 2: 3.333/0.5 = 6.667 > 5 ->
// class 1 takes 5, r 3: 3.333/0.25 = 13.333 > 10 -> class 2 takes 8.
TEST(ClassMatrixRun, OneJobOverAHandMadeSeries) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("class_matrix", proj);
  const double t0 = qx::DATE_JOIN(2000, 1, 1, 0, 0, 0);
  const std::vector<float> values = {0, 10, 10, 0, 0, 0, 0, 10, 10, 10, 0};
  std::vector<double> dates;
  for (size_t i = 0; i < values.size(); ++i) dates.push_back(t0 + static_cast<double>(i));
  write_bin((proj / "zre.bin").string(), dates, values);
  write_bin((proj / "ev.bin").string(), {t0, t0 + 10.0}, {1.0f, -1.0f});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;

  const std::vector<std::string> listing = qx::test::lines_of(TempDir::read((proj / "res").string()));
  EXPECT_EQ(listing, (std::vector<std::string>{
                         " Element: G1 QualKey: Q",
                         "    Ereignis              von              bis          Dauer [min]   Klasse Schnittpunkte",
                         "E          1 01.01.2000 00:00     01.01.2000 10:00          600",
                         "           1 01.01.2000 00:48 01.01.2000 02:12           84                8.000    4",
                         "           1 01.01.2000 06:48 01.01.2000 09:12          144                8.000    4",
                         "           1 01.01.2000 00:30 01.01.2000 02:30          120                5.000    4",
                         "           1 01.01.2000 06:30 01.01.2000 09:30          180                5.000    4",
                     }));

  const std::vector<std::string> result = qx::test::lines_of(TempDir::read((proj / "prob.txt").string()));
  ASSERT_GT(result.size(), 17u);
  EXPECT_EQ(result[3], "Job=CLASSMATRIX");
  EXPECT_EQ(result[4], "Key=G1");
  EXPECT_EQ(result[11], "Delimiter=|");
  EXPECT_EQ(std::vector<std::string>(result.begin() + 17, result.end()),
            (std::vector<std::string>{
                "       N [-]|1.5h                |3h                  ",
                "Number      |                   1|                   3",
                "Min         |               8.000|               5.000",
                "Max         |               8.000|               8.000",
                "5a          |               8.000|               5.000",
                "10a         |           -9999.999|               8.000",
                "",
                "[KLASSEN]",
                " Klasse       Wert",
                "      1                5.000",
                "      2                8.000",
                "",
                "[Input]",
                "Anzahl der Jahre fuer emp. Vertlg.:    10",
                "",
                "Key=1.5h, Werte:          1",
                "  Tn [a]                  Cls D [min] Datum",
                "  20.000                8.000     84 01.01.2000 00:48",
                "",
                "Key=3h, Werte:          3",
                "  Tn [a]                  Cls D [min] Datum",
                "   4.444                5.000    120 01.01.2000 00:30",
                "   6.667                5.000    180 01.01.2000 06:30",
                "  13.333                8.000    144 01.01.2000 06:48",
            }));

  const double day1 = qx::DATE_JOIN(1990, 1, 2, 0, 0, 0);
  EXPECT_EQ(read_bin((proj / "res.result1.bin").string()), (std::vector<std::pair<double, float>>{{day1, 8.0f}}));
  EXPECT_EQ(read_bin((proj / "res.result2.bin").string()),
            (std::vector<std::pair<double, float>>{{day1, 5.0f}, {day1 + 24.0, 5.0f}, {day1 + 48.0, 8.0f}}));
}

// The same series with hour 8 (a 10 between two 10s) missing: left out, the
// line from hour 7 to hour 9 is 10 throughout, so every crossing, class and
// per-class series stays that of the whole series.
TEST(ClassMatrixRun, AMissingValueIsLeftOut) {
  std::vector<std::vector<std::string>> listings;
  std::vector<std::string> probabilities;
  for (bool missing : {false, true}) {
    TempDir dir;
    const fs::path proj = qx::test::copy_minimal_project(dir);
    qx::test::copy_test_folder("class_matrix", proj);
    const double t0 = qx::DATE_JOIN(2000, 1, 1, 0, 0, 0);
    std::vector<float> values = {0, 10, 10, 0, 0, 0, 0, 10, 10, 10, 0};
    if (missing) values[8] = -9999.999f;
    std::vector<double> dates;
    for (size_t i = 0; i < values.size(); ++i) dates.push_back(t0 + static_cast<double>(i));
    write_bin((proj / "zre.bin").string(), dates, values);
    write_bin((proj / "ev.bin").string(), {t0, t0 + 10.0}, {1.0f, -1.0f});
    dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
    EXPECT_EQ(job.exit_code, 0) << job.out;
    std::vector<std::string> listing = qx::test::lines_of(TempDir::read((proj / "res").string()));
    for (std::string& l : listing)
      for (size_t p = l.find(proj.string()); p != std::string::npos; p = l.find(proj.string()))
        l.replace(p, proj.string().size(), "@DIR@");
    listings.push_back(listing);
    probabilities.push_back(TempDir::read((proj / "prob.txt").string()));
  }
  ASSERT_FALSE(listings[0].empty());
  EXPECT_EQ(listings[1], listings[0]);
  EXPECT_EQ(probabilities[1], probabilities[0]);
}

}  // namespace
