// A whole job whose post-processing runs a task file over two input elements
// with the evaluations of a series: SEARCH (window maxima from a date source,
// with its report), FLT_PEAKLOW (the peak-trough series, the peaks, rise and
// fall times and its report) and FLT_THRESHOLD (crossings of a threshold with
// the durations above it).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace series_filters_run {

namespace fs = std::filesystem;
using qx::test::TempDir;

constexpr int32_t kUnit = 43;

void write_at(const fs::path& file, const std::vector<double>& dates, const std::vector<float>& values) {
  ASSERT_EQ(qx::BIN_WRITESERIES(kUnit, file.string(), false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(kUnit);
}

struct FilterSeries {
  std::vector<double> hours;  // from the element's day at 00:00
  std::vector<float> values;
};

FilterSeries read_at(const fs::path& file, double day0) {
  FilterSeries s;
  int32_t first = 0, last = 0;
  const int32_t n = qx::BIN_OPEN(kUnit, file.string(), qx::DateParts{}, qx::DateParts{}, first, last);
  if (n > 0) {
    std::vector<double> d(static_cast<size_t>(n));
    std::vector<float> v(static_cast<size_t>(n));
    int32_t gaps = 0;
    const int32_t m = qx::BIN_READRANGE(kUnit, file.string(), first, last, 1, 0, qx::MISSING_VALUE_WIDE,
                                        qx::MISSING_VALUE, gaps, n, d, v);
    for (int32_t i = 0; i < m; ++i) {
      s.hours.push_back(d[static_cast<size_t>(i)] - day0);
      s.values.push_back(v[static_cast<size_t>(i)]);
    }
  }
  qx::FILE_CLOSE(kUnit);
  return s;
}

std::vector<std::string> text_lines(const fs::path& file) {
  std::vector<std::string> r;
  std::ifstream in(file, std::ios::binary);
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    r.push_back(l);
  }
  return r;
}

void expect_series(const FilterSeries& s, const std::vector<double>& hours, const std::vector<float>& values,
                   const std::string& what) {
  ASSERT_EQ(s.hours.size(), hours.size()) << what;
  ASSERT_EQ(s.values.size(), values.size()) << what;
  for (size_t i = 0; i < hours.size(); ++i) {
    EXPECT_NEAR(s.hours[i], hours[i], 1e-5) << what << " " << i;
    EXPECT_NEAR(s.values[i], values[i], 1e-4) << what << " " << i;
  }
}

TEST(SeriesFiltersRun, WindowsEventsAndCrossingsOfTwoElements) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("series_filters", proj);
  // Element 1 hourly from 1 January 2000 01:00, element 2 the same shape
  // doubled from 2 January 01:00; the window starts at hours 1 and 6, and
  // at hours 2 and 7.
  const std::vector<float> q1 = {1, 2, 5, 3, 1, 1, 2, 6, 4, 2, 1};
  std::vector<float> q2;
  for (float v : q1) q2.push_back(2 * v);
  const double day1 = qx::DATE_JOIN(2000, 1, 1, 0, 0);
  const double day2 = qx::DATE_JOIN(2000, 1, 2, 0, 0);
  auto hourly = [](double day0, size_t n) {
    std::vector<double> d;
    for (size_t i = 0; i < n; ++i) d.push_back(day0 + 1.0 + static_cast<double>(i));
    return d;
  };
  write_at(proj / "q1.bin", hourly(day1, q1.size()), q1);
  write_at(proj / "q2.bin", hourly(day2, q2.size()), q2);
  write_at(proj / "s1.bin", {day1 + 1, day1 + 6}, {0.5f, 1.5f});
  write_at(proj / "s2.bin", {day2 + 2, day2 + 7}, {0.25f, 0.75f});
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Filters.tsk.log"));

  // SEARCH: the maximum of each two-hour window from its start, dated where
  // it lies: element 1 [1, 3] 5 at hour 3 and [6, 8] 6 at hour 8; element 2
  // [2, 4] 10 at hour 3 and [7, 9] 12 at hour 8.
  expect_series(read_at(proj / "max1.bin", day1), {3, 8}, {5, 6}, "max1\n" + log);
  expect_series(read_at(proj / "max2.bin", day2), {3, 8}, {10, 12}, "max2");
  const std::string head =
      "      von(Quelle);     bis(Quelle);    Wert(Quelle);     Datum(Ziel);      Wert(Ziel); FehlerNr.";
  auto search_report = [&](const std::string& q, const std::string& s, const std::vector<std::string>& rows) {
    std::vector<std::string> r = {"[TASK-SERVER]",
                                  "Version=2.1.0  ",
                                  "REPORT= Filtern von Zeitreihenwerten nach gegebenen Kriterien",
                                  "",
                                  "",
                                  "Identifikation     =Pegel",
                                  "Zeireihe(Ziel)     =" + (proj / q).string(),
                                  "Zeitfenster [h]    =      2",
                                  "Ausgabe Wert(Ziel) =MAX",
                                  "Zeitreihe(Quelle)  =" + (proj / s).string(),
                                  "",
                                  head};
    r.insert(r.end(), rows.begin(), rows.end());
    return r;
  };
  EXPECT_EQ(text_lines(proj / "max1_Report.txt"),
            search_report("q1.bin", "s1.bin",
                          {" 01.01.2000 01:00;01.01.2000 03:00;           0.500;01.01.2000 03:00;           5.000;         0",
                           " 01.01.2000 06:00;01.01.2000 08:00;           1.500;01.01.2000 08:00;           6.000;         0"}));
  EXPECT_EQ(text_lines(proj / "max2_Report.txt"),
            search_report("q2.bin", "s2.bin",
                          {" 02.01.2000 02:00;02.01.2000 04:00;           0.250;02.01.2000 03:00;          10.000;         0",
                           " 02.01.2000 07:00;02.01.2000 09:00;           0.750;02.01.2000 08:00;          12.000;         0"}));

  // FLT_PEAKLOW: events (left trough, peak, right trough) at hours (1, 3, 5)
  // and (6, 8, 10), every rise and fall time 2 hours; the rise times are
  // dated at the left trough, the peaks and fall times at the peak.
  expect_series(read_at(proj / "ev1.bin", day1), {1, 3, 5, 6, 8, 10}, {1, 5, 1, 1, 6, 2}, "ev1");
  expect_series(read_at(proj / "ev2.bin", day2), {1, 3, 5, 6, 8, 10}, {2, 10, 2, 2, 12, 4}, "ev2");
  expect_series(read_at(proj / "peak1.bin", day1), {3, 8}, {5, 6}, "peak1");
  expect_series(read_at(proj / "peak2.bin", day2), {3, 8}, {10, 12}, "peak2");
  expect_series(read_at(proj / "rise2.bin", day2), {1, 6}, {2, 2}, "rise2");
  expect_series(read_at(proj / "fall2.bin", day2), {3, 8}, {2, 2}, "fall2");
  auto peak_report = [](const std::vector<std::string>& rows) {
    std::vector<std::string> r = {
        "[TASK-SERVER]",
        "Version=2.1.0  ",
        "REPORT= Zeitreihen-Scheitel-Tal-Auswertung",
        "",
        "",
        "             Scheitel [m\xB3/s]              Anlaufzeit [h]              Ablaufzeit [h]",
        " --------------------------- --------------------------- ---------------------------"};
    r.insert(r.end(), rows.begin(), rows.end());
    return r;
  };
  EXPECT_EQ(text_lines(proj / "ev1_Report.txt"),
            peak_report({" 01.01.2000 03:00       5.00 01.01.2000 01:00       2.00 01.01.2000 05:00       2.00",
                         " 01.01.2000 08:00       6.00 01.01.2000 06:00       2.00 01.01.2000 10:00       2.00"}));
  EXPECT_EQ(text_lines(proj / "ev2_Report.txt"),
            peak_report({" 02.01.2000 03:00      10.00 02.01.2000 01:00       2.00 02.01.2000 05:00       2.00",
                         " 02.01.2000 08:00      12.00 02.01.2000 06:00       2.00 02.01.2000 10:00       2.00"}));

  // FLT_THRESHOLD ">" 4.5, interpolated: the first value (below), then each
  // crossing at x0 + (4.5 - y0) / (y1 - y0) of its step, a downward one
  // carrying the hours since the upward one. Element 1: up at 2 + 2.5/3,
  // down at 3 + 0.5/2 = 3.25 (0.41667 h above), up at 7 + 2.5/4 = 7.625, down
  // at 8 + 1.5/2 = 8.75 (1.125 h). Element 2: up at 2 + 0.5/6, down at
  // 4 + 1.5/4 = 4.375 (2.29167 h), up at 7 + 0.5/8 = 7.0625, down at
  // 9 + 3.5/4 = 9.875 (2.8125 h).
  expect_series(read_at(proj / "thr1.bin", day1), {1, 2 + 2.5 / 3, 3.25, 7.625, 8.75},
                {0, 0, static_cast<float>(3.25 - (2 + 2.5 / 3)), 0, 1.125f}, "thr1");
  expect_series(read_at(proj / "thr2.bin", day2), {1, 2 + 0.5 / 6, 4.375, 7.0625, 9.875},
                {0, 0, static_cast<float>(4.375 - (2 + 0.5 / 6)), 0, 2.8125f}, "thr2");
}

// SEARCH over element 1 whose first record (hour 1) is missing: every
// return mode leaves it out, as the event and threshold filters do. Windows [1, 3] hold 2 and 5 (hours 2 and 3),
// [6, 8] hold 1, 2 and 6 (hours 6 to 8).
TEST(SeriesFiltersRun, AMissingValueIsLeftOutOfEveryReturnModeAndFilter) {
  const struct {
    const char* mode;
    std::vector<double> hours;
    std::vector<float> values;
  } cases[] = {
      {"MIN", {2, 6}, {2, 1}},      {"MAX", {3, 8}, {5, 6}},    {"MEAN", {2, 6}, {3.5f, 3}},
      {"SUM", {3, 8}, {7, 9}},      {"FIRST", {2, 6}, {2, 1}},  {"LAST", {3, 8}, {5, 6}},
  };
  for (const auto& c : cases) {
    TempDir dir;
    const fs::path proj = qx::test::copy_minimal_project(dir);
    for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / "series_filters")) {
      std::string t = TempDir::read(f.path().string());
      for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
      const std::string from = "ReturnMode=MAX";
      if (size_t p = t.find(from); p != std::string::npos) t.replace(p, from.size(), std::string("ReturnMode=") + c.mode);
      std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
    }
    const std::vector<float> q1 = {qx::MISSING_VALUE, 2, 5, 3, 1, 1, 2, 6, 4, 2, 1};
    const double day1 = qx::DATE_JOIN(2000, 1, 1, 0, 0);
    const double day2 = qx::DATE_JOIN(2000, 1, 2, 0, 0);
    std::vector<double> d1, d2;
    for (size_t i = 0; i < q1.size(); ++i) {
      d1.push_back(day1 + 1.0 + static_cast<double>(i));
      d2.push_back(day2 + 1.0 + static_cast<double>(i));
    }
    write_at(proj / "q1.bin", d1, q1);
    write_at(proj / "q2.bin", d2, std::vector<float>(q1.size(), 1.0f));
    write_at(proj / "s1.bin", {day1 + 1, day1 + 6}, {0.5f, 1.5f});
    write_at(proj / "s2.bin", {day2 + 2, day2 + 7}, {0.25f, 0.75f});
    dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\nPostProcessing=1\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
    EXPECT_EQ(job.exit_code, 0) << job.out;
    expect_series(read_at(proj / "max1.bin", day1), c.hours, c.values, c.mode);
    if (std::string(c.mode) != "MAX") continue;
    // FLT_PEAKLOW and FLT_THRESHOLD leave it out as well: the events
    // (2, 3, 5) and (6, 8, 10), and the crossings of 4.5 from hour 2 on.
    expect_series(read_at(proj / "ev1.bin", day1), {2, 3, 5, 6, 8, 10}, {2, 5, 1, 1, 6, 2}, "ev1");
    expect_series(read_at(proj / "thr1.bin", day1), {2, 2 + 2.5 / 3, 3.25, 7.625, 8.75},
                  {0, 0, static_cast<float>(3.25 - (2 + 2.5 / 3)), 0, 1.125f}, "thr1");
  }
}

}  // namespace series_filters_run
