// The SEARCH job through the dispatchers: windows of a date source over a
// target series, the result series and the report.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "series_fixture.h"
#include "tasks/series/search_job.h"
#include "tasks/series/series_module.h"
#include "tasks/series/series_jobs.h"
#include "tasks/series/binheader_job.h"
#include "tasks/series/prepare_job.h"
#include "tasks/series/peaklow_job.h"
#include "tasks/series/threshold_job.h"

namespace qx::test {
namespace {

class SearchJobTest : public SeriesTasksTest {
 protected:
  const DATE_VALUE t0_ = DATE_JOIN(2000, 1, 1, 0, 0, 0);

  // Target: hourly values 1 .. 10 at hours 0 .. 9 (value = hour + 1).
  std::string target() { return write_series("t.bin", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, t0_, 1.0); }
  std::string source(const std::vector<double>& at_hours, const std::vector<float>& values) {
    std::vector<double> d;
    for (double h : at_hours) d.push_back(t0_ + h);
    return write_series_at("s.bin", d, values);
  }
  bool run(const std::vector<std::string>& further, const std::string& src) {
    std::vector<std::string> section = {"[S1]", "Input=%1", "Output=%2", "Key=K1", "DateSource=%3"};
    section.insert(section.end(), further.begin(), further.end());
    if (!allocate({{"S1", "SEARCH"}}, section, 4)) return false;
    TVARIA_LET_STRING(3, src);
    return process(1, target(), out());
  }
  // The "nicht gefunden" warnings since the last look.
  std::vector<std::string> not_found() {
    std::vector<std::string> out;
    for (const std::string& w : of_kind(lines(), "WARNING"))
      if (w.find("nicht gefunden") != std::string::npos) out.push_back(w);
    return out;
  }
  std::string out() { return dir_.file("out.bin"); }
  std::string report() { return dir_.file("out_Report.txt"); }
};

struct WindowCase {
  const char* mode;
  std::vector<double> at;  // window starts, hours
  int delta;
  std::vector<double> found;  // hours
  std::vector<float> value;
};

TEST_F(SearchJobTest, ReturnModesOverStartTimeWindows) {
  // Windows [1,3] and [4,6] hold 2,3,4 and 5,6,7; a start at 01:30 begins at
  // the record of 01:00, which is not counted; a window of 0 hours counts
  // only a record at its instant; [7,9] ends on the last record. A window
  // without a record gives the missing value in every return mode.
  const WindowCase cases[] = {
      {"MAX", {1, 4}, 2, {3, 6}, {4, 7}},
      {"MIN", {1, 4}, 2, {1, 4}, {2, 5}},
      {"MEAN", {1, 4}, 2, {1, 4}, {3, 6}},
      {"SUM", {1, 4}, 2, {3, 6}, {9, 18}},
      {"FIRST", {1, 4}, 2, {1, 4}, {2, 5}},
      {"LAST", {1, 4}, 2, {3, 6}, {4, 7}},
      {"MAX", {1.5}, 1, {2}, {3}},
      {"MEAN", {1.5}, 0, {1.5}, {-9999.999f}},
      {"SUM", {1.5}, 0, {1.5}, {-9999.999f}},
      {"FIRST", {1.5}, 0, {1.5}, {-9999.999f}},
      {"LAST", {1.5}, 0, {1.5}, {-9999.999f}},
      {"SUM", {2}, 0, {2}, {3}},
      {"MAX", {7}, 2, {9}, {10}},
      {"MAX", {1.5}, 0, {1.5}, {-9999.999f}},
      {"MIN", {1.5}, 0, {1.5}, {-9999.999f}},
  };
  for (const WindowCase& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.at[0]) + " " + std::to_string(c.delta));
    const std::string src = source(c.at, std::vector<float>(c.at.size(), 0.0f));
    ASSERT_TRUE(run({std::string("ReturnMode=") + c.mode, "DeltaTime_h=" + std::to_string(c.delta)}, src));
    const Series r = read_series(out());
    ASSERT_EQ(r.values.size(), c.found.size());
    for (size_t i = 0; i < c.found.size(); ++i) {
      EXPECT_NEAR(r.dates[i], t0_ + c.found[i], 1e-6);
      EXPECT_NEAR(r.values[i], c.value[i], 1e-3);
    }
    terminate();
  }
}

TEST_F(SearchJobTest, EqualMaximaGiveTheEarliest) {
  write_series("t.bin", {1, 5, 5, 1}, t0_, 1.0);
  const std::string src = source({0}, {0});
  ASSERT_TRUE(allocate({{"S1", "SEARCH"}},
                       {"[S1]", "Input=%1", "Output=%2", "Key=K", "DateSource=%3", "ReturnMode=MAX", "DeltaTime_h=2"}));
  TVARIA_LET_STRING(3, src);
  ASSERT_TRUE(process(1, dir_.file("t.bin"), out()));
  const Series r = read_series(out());
  ASSERT_EQ(r.values.size(), 1u);
  EXPECT_NEAR(r.dates[0], t0_ + 1, 1e-6);
  EXPECT_FLOAT_EQ(r.values[0], 5.0f);
}

// One window over the whole target: the extreme is that of the values not
// missing, dated at the first record that holds it, wherever equal extremes
// lie (a zero of either sign compares equal); with every value missing the
// window's result, in any return mode, is the missing value at its start.
TEST_F(SearchJobTest, EqualExtremesGiveTheEarliestRecordAndMissingValuesAreLeftOut) {
  const struct {
    const char* mode;
    std::vector<float> values;  // hourly from hour 0
    double found;               // hour
    float value;
  } cases[] = {
      {"MAX", {1, 2, 7, 3, 7, 7}, 2, 7},
      {"MAX", {4, 9, 2, 9}, 1, 9},
      {"MAX", {4, 2, 9, 9, 1}, 2, 9},
      {"MAX", {-9999.999f, 3, -9999.999f, 3}, 1, 3},
      {"MAX", {-1, -0.0f, 0.0f}, 1, 0},
      {"MAX", {-9999.999f, -9999.999f, -9999.999f}, 0, -9999.999f},
      {"MIN", {5, 1, 1, 5}, 1, 1},
      {"MIN", {3, 8, 1, 0.5f, 1}, 3, 0.5f},
      {"MIN", {2, -9999.999f, 6}, 0, 2},
      {"MEAN", {-9999.999f, -9999.999f}, 0, -9999.999f},
      {"SUM", {-9999.999f, -9999.999f}, 0, -9999.999f},
      {"LAST", {-9999.999f, -9999.999f}, 0, -9999.999f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.mode) + " " + std::to_string(c.found));
    write_series("t.bin", c.values, t0_, 1.0);
    const std::string src = source({0}, {0});
    ASSERT_TRUE(allocate({{"S1", "SEARCH"}},
                         {"[S1]", "Input=%1", "Output=%2", "Key=K", "DateSource=%3",
                          std::string("ReturnMode=") + c.mode,
                          "DeltaTime_h=" + std::to_string(c.values.size() - 1)}));
    TVARIA_LET_STRING(3, src);
    ASSERT_TRUE(process(1, dir_.file("t.bin"), out()));
    const Series r = read_series(out());
    ASSERT_EQ(r.values.size(), 1u);
    EXPECT_NEAR(r.dates[0], t0_ + c.found, 1e-6);
    EXPECT_FLOAT_EQ(r.values[0], c.value);
    terminate();
  }
}

TEST_F(SearchJobTest, DatesOutsideTheTargetWarnAndCarryTheirStatus) {
  const std::string src = source({-1, 20}, {0, 0});
  ASSERT_TRUE(run({"ReturnMode=MAX", "DeltaTime_h=1"}, src));
  const std::vector<std::string> w = not_found();
  ASSERT_EQ(w.size(), 2u);
  EXPECT_EQ(w[0], "Das Datum \"31.12.1999 23:00\" konnte in Datei \"" + dir_.file("t.bin") + "\" nicht gefunden werden!");
  const std::vector<std::string> rep = lines_of(report());
  ASSERT_EQ(rep.size(), 14u);
  // -9999.999 in 16 columns with 3 decimals; the status in 10.
  EXPECT_EQ(rep[12], " 31.12.1999 23:00;01.01.2000 00:00;           0.000;31.12.1999 23:00;       -9999.999;      -103");
  EXPECT_EQ(rep[13].substr(86), "      -104");
}

TEST_F(SearchJobTest, TheReportLineByLine) {
  const std::string src = source({1}, {2.5f});
  ASSERT_TRUE(run({"ReturnMode=MAX", "DeltaTime_h=2"}, src));
  const std::vector<std::string> rep = lines_of(report());
  const std::vector<std::string> expected = {
      "[TASK-SERVER]",
      "Version=2.1.0  ",
      "REPORT= Filtern von Zeitreihenwerten nach gegebenen Kriterien",
      "",
      "",
      "Identifikation     =K1",
      "Zeireihe(Ziel)     =" + dir_.file("t.bin"),
      "Zeitfenster [h]    =      2",
      "Ausgabe Wert(Ziel) =MAX",
      "Zeitreihe(Quelle)  =" + src,
      "",
      "      von(Quelle);     bis(Quelle);    Wert(Quelle);     Datum(Ziel);      Wert(Ziel); FehlerNr.",
      " 01.01.2000 01:00;01.01.2000 03:00;           2.500;01.01.2000 03:00;           4.000;         0",
  };
  EXPECT_EQ(rep, expected);
}

TEST_F(SearchJobTest, StartEndWindowsBySignChange) {
  // Source 5, -1, 3, -2 at hours 1 .. 4; target value = hour + 1.
  struct Case {
    const char* op;
    std::vector<double> found;
    std::vector<float> value;
    size_t warnings;
  };
  const Case cases[] = {{">", {2, 4}, {3, 5}, 0}, {"<>", {2, 4}, {3, 5}, 0}, {"<", {3}, {4}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const std::string src = source({1, 2, 3, 4}, {5, -1, 3, -2});
    ASSERT_TRUE(run({"ReturnMode=MAX", "DateMode=STARTEND", std::string("ValueMode=") + c.op}, src));
    EXPECT_EQ(not_found().size(), c.warnings);
    const Series r = read_series(out());
    ASSERT_EQ(r.values.size(), c.found.size());
    for (size_t i = 0; i < c.found.size(); ++i) {
      EXPECT_NEAR(r.dates[i], t0_ + c.found[i], 1e-6);
      EXPECT_FLOAT_EQ(r.values[i], c.value[i]);
    }
    EXPECT_EQ(lines_of(report())[7], "Zeitfenster [h]    =variabel");
    terminate();
  }
}

TEST_F(SearchJobTest, StartEndWithoutAWindow) {
  // One record: no position is visited. No operator: positions 1 .. n-1
  // each give one "nicht gefunden" WARNING. Neither evaluates a window.
  struct Case {
    std::vector<double> at;
    const char* op;
    size_t warnings;
  };
  const Case cases[] = {{{1}, ">", 0}, {{1, 2, 3}, "x", 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.op);
    const std::string src = source(c.at, std::vector<float>(c.at.size(), 1.0f));
    EXPECT_FALSE(run({"ReturnMode=MAX", "DateMode=STARTEND", std::string("ValueMode=") + c.op}, src));
    EXPECT_EQ(not_found().size(), c.warnings);
    EXPECT_EQ(lines_of(report()).size(), 12u);  // heads, no data line
    terminate();
  }
}

TEST_F(SearchJobTest, ABlankDateSourceWritesAReportWithoutData) {
  ASSERT_TRUE(allocate({{"S1", "SEARCH"}}, {"[S1]", "Input=%1", "Output=%2", "Key=K"}));
  EXPECT_FALSE(process(1, target(), out()));  // the result gets no values
  const std::vector<std::string> rep = lines_of(report());
  ASSERT_EQ(rep.size(), 11u);
  EXPECT_EQ(rep[8], "Ausgabe Wert(Ziel) =MEAN");
  EXPECT_EQ(rep[9], "");
}

TEST_F(SearchJobTest, ABlankOutputWritesTheWorkFileAndItsReport) {
  const std::string src = source({1}, {0});
  ASSERT_TRUE(allocate({{"S1", "SEARCH"}},
                       {"[S1]", "Input=%1", "Output=%4", "Key=K", "DateSource=%3", "ReturnMode=MAX", "DeltaTime_h=2"}));
  TVARIA_LET_STRING(1, target());
  TVARIA_LET_STRING(3, src);
  TVARIA_LET_STRING(4, "");
  const std::string cwd = std::filesystem::current_path().string();
  std::filesystem::current_path(dir_.file(""));
  const bool ok = TASK_JOB_PROCESS(0, 1, 1);
  const Series r = read_series("%4taskzreOut.tmp$");
  const bool report = std::filesystem::exists("%4taskzreOut_Report.txt");
  std::filesystem::current_path(cwd);
  EXPECT_TRUE(ok);
  EXPECT_EQ(r.values, (std::vector<float>{4}));  // hours 1 .. 3 hold 2, 3, 4
  EXPECT_TRUE(report);
  EXPECT_EQ(TVARIA_GET_STRING(4).view(), "%4taskzreOut.tmp$");
}

TEST_F(SearchJobTest, WindowsAcrossBlocksOfRecords) {
  // 10,000 hourly values (value = hour + 1) and a window start every 100
  // hours with 150-hour windows: each maximum lies 150 hours after its start
  // or at the last record, whatever block of records the window reads.
  std::vector<float> v(10000);
  for (size_t i = 0; i < v.size(); ++i) v[i] = static_cast<float>(i + 1);
  write_series("t.bin", v, t0_, 1.0);
  std::vector<double> at;
  for (int h = 0; h < 10000; h += 100) at.push_back(h + 0.5);
  const std::string src = source(at, std::vector<float>(at.size(), 0.0f));
  ASSERT_TRUE(allocate({{"S1", "SEARCH"}}, {"[S1]", "Input=%1", "Output=%2", "Key=K", "DateSource=%3",
                                            "ReturnMode=MAX", "DeltaTime_h=150"}));
  TVARIA_LET_STRING(3, src);
  ASSERT_TRUE(process(1, dir_.file("t.bin"), out()));
  const Series r = read_series(out());
  ASSERT_EQ(r.values.size(), at.size());
  for (size_t k = 0; k < at.size(); ++k) {
    const double last = std::min(at[k] - 0.5 + 150.0, 9999.0);
    EXPECT_NEAR(r.dates[k], t0_ + last, 1e-6) << k;
    EXPECT_EQ(r.values[k], static_cast<float>(last + 1)) << k;
  }
}

}  // namespace
}  // namespace qx::test
