// A whole job whose post-processing runs the statistics job types through the
// task server: MOMENT, PERCENTILE, PLOTPOS and EXTREMSTAT on ten hydrological
// years of daily values, DURATION over two input elements.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/file_units.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// A binary series of daily values from the start date.
void write_daily_series(const fs::path& file, const std::vector<float>& values, qx::DATE_VALUE start) {
  std::vector<double> dates;
  for (size_t i = 0; i < values.size(); ++i) dates.push_back(start + 24.0 * static_cast<double>(i));
  ASSERT_EQ(qx::BIN_WRITESERIES(77, file.string(), false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(77);
}

// The lines from the one after `marker` up to the next empty line.
std::vector<std::string> lines_after(const std::vector<std::string>& lines, const std::string& marker) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < lines.size() && lines[i] != marker) ++i;
  for (++i; i < lines.size() && !lines[i].empty(); ++i) out.push_back(lines[i]);
  return out;
}

TEST(StatisticsJobsRun, TheTaskServerWritesTheMatrixFiles) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("statistics", proj);
  // 01.11.2000 to 31.10.2010 (3652 days): 1, 2, 3, 4 repeated, and in every
  // hydrological year y = 0 .. 9 the day 100 after 1 November, 9 February,
  // set to 20 + y, the year's maximum.
  std::vector<float> daily(3652);
  for (size_t i = 0; i < daily.size(); ++i) daily[i] = 1.0f + static_cast<float>(i % 4);
  for (int y = 0; y < 10; ++y) {
    const double nov1 = qx::DATE_JOIN(2000 + y, 11, 1, 0, 0) - qx::DATE_JOIN(2000, 11, 1, 0, 0);
    daily[static_cast<size_t>(nov1 / 24.0) + 100] = 20.0f + static_cast<float>(y);
  }
  write_daily_series(proj / "daily.bin", daily, qx::DATE_JOIN(2000, 11, 1, 0, 0));
  std::vector<float> ramp(100);
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<float>(i + 1);
  write_daily_series(proj / "hundred.bin", ramp, qx::DATE_JOIN(2001, 1, 1, 0, 0));
  write_daily_series(proj / "fifty.bin", std::vector<float>(ramp.begin(), ramp.begin() + 50), qx::DATE_JOIN(2001, 1, 1, 0, 0));
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;

  // Both tasks, every job and input element, without a WARNING or ERROR.
  std::vector<std::string> log;
  for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file("tasksrv.Stat.tsk.log"))))
    log.push_back(l.size() > 26 ? l.substr(26) : l);
  std::vector<std::string> expected = {"INFO;TASK-SERVER 2.1.2", "PROGRESS; -{TASK_RUN}", "PROGRESS; - -{TASK_INIT}",
                                       "PROGRESS; - -open " + (proj / "Stat.tsk").string()};
  const std::vector<std::string> loop = {"PROGRESS; - -{TASK_PRERUN}", "PROGRESS; - -{TASK_PROCESS}",
                                         "PROGRESS; - -{TASK_PROCESS_LOOPINPUT}", "PROGRESS; - -INPUT: 1"};
  expected.insert(expected.end(), {"PROGRESS; - -{TASK_START}", "PROGRESS; - ---{TMOM_READ}",
                                   "PROGRESS; - ---{TPERC_READ}", "PROGRESS; - ---{TPLOTPOS_READ}",
                                   "PROGRESS; - ---{TSTAT_READ}"});
  expected.insert(expected.end(), loop.begin(), loop.end());
  expected.insert(expected.end(), {"PROGRESS; - ---MOMENT;MOM", "PROGRESS; - ---PERCENTILE;PERC",
                                   "PROGRESS; - ---PLOTPOS;PP", "PROGRESS; - ---EXTREMSTAT;EXT",
                                   "INPUT; - Input 1;SUCCESS", "PROGRESS; - -{TASK_TERMINATE}",
                                   "PROGRESS; - -{TASK_START}", "PROGRESS; - ---{TDAUER_READ}"});
  expected.insert(expected.end(), loop.begin(), loop.end());
  expected.insert(expected.end(), {"PROGRESS; - ---DURATION;DUR", "INPUT; - Input 1;SUCCESS",
                                   "PROGRESS; - -INPUT: 2", "PROGRESS; - ---DURATION;DUR", "INPUT; - Input 2;SUCCESS",
                                   "PROGRESS; - -{TASK_TERMINATE}", "PROGRESS; -{TASK_FINISHED}"});
  EXPECT_EQ(log, expected);

  const auto file = [&](const char* name) { return qx::test::lines_of(TempDir::read((proj / name).string())); };
  const auto head = [](const std::string& job, int rows, int cols, const std::string& row_type,
                       const std::string& col_type) {
    const auto count = [](const char* key, int n) {
      const std::string v = std::to_string(n);
      return std::string(key) + std::string(10 - v.size(), ' ') + v;
    };
    return std::vector<std::string>{"[TASK-SERVER]", "Version=2.1.0  ", "[MatrixHeader]", "Job=" + job, "Key=Q",
                                    "RowHeader=  1", "ColHeader=  1", count("CountRow=", rows),
                                    count("CountCol=", cols), "RowHeaderType=" + row_type,
                                    "ColHeaderType=" + col_type, "Delimiter=TAB", "MatrixValueType=SNGL",
                                    "CountMatrix=    1", "", "[MATRIX]", "Start=  2"};
  };
  const auto first = [](const std::vector<std::string>& lines, size_t n) {
    return std::vector<std::string>(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(std::min(n, lines.size())));
  };

  // MOMENT, byte for byte. Exact rational arithmetic on the 3652 values (913
  // each of 1 .. 4 but one 1, 2 or 3 of every year replaced by 20 .. 29):
  // sum 9348, mean 2.55969, s = 1.60985, s^2 = 2.59162, s/mean = 0.62892,
  // k·Σ(x − x̄)³ / ((k − 1)(k − 2) s³) = 7.24028.
  const auto row = [](const std::string& name, int n, const std::string& v) {
    return std::string(11 - name.size(), ' ') + name + "\t    " + std::to_string(n) + "\t" +
           std::string(25 - v.size(), ' ') + v;
  };
  std::vector<std::string> mom = head("MOMENT", 9, 2, "STRING", "STRING");
  mom.insert(mom.end(), {" Attribut\tID\tWert", row("Mittel", 1, "2.560"), row("StdAbw", 2, "1.610"),
                         row("Summe", 3, "9348.000"), row("Varianz", 4, "2.592"), row("VarKoeff", 5, "0.629"),
                         row("Schiefe", 6, "7.240"), row("Min", 7, "1.000"), row("Max", 8, "29.000"),
                         row("Anzahl", 9, "3652.000")});
  EXPECT_EQ(file("daily.mom"), mom);

  // PERCENTILE in January and July: 310 days each, 78 ones and 78 twos
  // among them; h = 309p: the median between the 155th and 156th value
  // (both 2), the upper decile the 279th (a 4).
  std::vector<std::string> perc = head("PERCENTILE", 2, 3, "STRING", "STRING");
  perc.insert(perc.end(), {"             Key\t Perc\t\t         1\t         7",
                           " Q              \t 0.50\t\t     2.000\t     2.000",
                           " Q              \t 0.90\t\t     4.000\t     4.000"});
  EXPECT_EQ(file("daily.perc"), perc);

  // PLOTPOS, Weibull: T(i) = (10 / 3652) / (1 - i / 3653) exceeds 5 first
  // for i = 3651, the second largest value, 28.
  const std::vector<std::string> pp = file("daily.plotpos");
  EXPECT_EQ(first(pp, 18), [&] {
    std::vector<std::string> h = head("PLOTPOS", 9, 1, "STRING", "SNGL");
    h.push_back("              Tn\t     5.000");
    return h;
  }());
  ASSERT_GT(pp.size(), 29u);
  EXPECT_EQ(pp[20], "         Weibull\t    28.000");
  EXPECT_EQ(pp[28], "#Formel:");
  // With WriteFunctions every formula lists the 3652 ranked values.
  for (const char* f : {"InputData=California i/(N+1)", "InputData=Weibull i/(N+1)", "InputData=Beard (i-0.999)/(N+1)"}) {
    const auto at = std::find(pp.begin(), pp.end(), f);
    ASSERT_NE(at, pp.end()) << f;
    EXPECT_EQ(*(at + 1), "# lfdNr\tTn\tWert") << f;
  }

  // EXTREMSTAT on the ten yearly maxima 20 .. 29 (SimBlock 13: November to
  // October): the normal fit has mean 24.5, s = sqrt(82.5 / 9) = 3.02765,
  // and the mean as its two-year value.
  const std::vector<std::string> ext = file("daily.extrem");
  EXPECT_EQ(first(ext, 18), [&] {
    std::vector<std::string> h = head("EXTREMSTAT", 12, 3, "STRING", "SNGL");
    h.push_back("              Tn\t     2.000\t    10.000\t   100.000");
    return h;
  }());
  ASSERT_GT(ext.size(), 19u);
  EXPECT_EQ(ext[18].substr(0, 27), "          Normal\t    24.500");
  EXPECT_EQ(lines_after(ext, " [Kolmogorov-Smirnov Test]").size(), 12u);
  EXPECT_EQ(lines_after(ext, " [Normal]"), (std::vector<std::string>{"Mittelwert=       24.50000",
                                                                      "StdAbw=        3.02765"}));
  int sections = 0;
  for (const char* d : {"Normal", "Gumbel", "Pearson3", "Weibull"})
    for (const char* t : {"", "Log", "Sqrt"})
      sections += std::count(ext.begin(), ext.end(), std::string(" [") + t + d + "]") == 1 ? 1 : 0;
  EXPECT_EQ(sections, 12);
  const std::vector<std::string> sample = lines_after(ext, " [Input]");
  ASSERT_EQ(sample.size(), 10u);
  for (int y = 0; y < 10; ++y) {
    EXPECT_NE(sample[y].find("09.02." + std::to_string(2001 + y) + " 00:00   " + std::to_string(20 + y) + ".0000000"),
              std::string::npos)
        << sample[y];
  }

  // DURATION without Values: every value a point. Each daily value 1 .. m
  // weighs the time it stands for (half a day at either end, a day between,
  // m - 1 days in all); value k's Pu is the share up to it, (k - 0.5) / (m - 1)
  // for k < m, and 1 for the largest.
  for (const auto& [name, m] : {std::pair<const char*, int>{"hundred.dur", 100}, {"fifty.dur", 50}}) {
    const std::vector<std::string> dur = file(name);
    std::vector<std::string> h = head("DURATION", m, 2, "INT", "STRING");
    h.push_back("  lfdNr\tPu[-]\tWert ");
    EXPECT_EQ(first(dur, 18), h) << name;
    ASSERT_EQ(dur.size(), static_cast<size_t>(18 + m)) << name;
    char pu[16];
    std::snprintf(pu, sizeof pu, "%10.5f", 0.5 / (m - 1));
    EXPECT_EQ(dur[18], "          1\t" + std::string(pu) + "\t          1.000") << name;
    EXPECT_EQ(dur.back().substr(11), "\t   1.00000\t" + std::string(15 - std::to_string(m).size() - 4, ' ') +
                                         std::to_string(m) + ".000")
        << name;
  }
}

}  // namespace
