// A whole job whose post-processing runs series tasks through the task
// server over two input elements: CHK_MINMAX with its limits from the input
// list's variables and a blank Output (the work file), CHK_GRADIENT reading
// that work file, SAVE appending both results into one file, BINHEADER
// writing their sidecars and CMD running a script with the element's values.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/bin_file.h"
#include "timeseries/date_value.h"
#include "timeseries/period_reader.h"

namespace series_tasks_run {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The project folder's files with @DIR@ set to the project.
fs::path prepare(TempDir& dir, const std::string& folder) {
  const fs::path proj = qx::test::copy_minimal_project(dir);
  for (const auto& f : fs::directory_iterator(fs::path(QX_TEST_DIR) / folder)) {
    std::string t = TempDir::read(f.path().string());
    for (size_t p = t.find("@DIR@"); p != std::string::npos; p = t.find("@DIR@", p)) t.replace(p, 5, proj.string());
    std::ofstream((proj / f.path().filename()).string(), std::ios::binary) << t;
  }
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  return proj;
}

// Hourly values from 1 February 2003 00:00.
void write_hourly(const fs::path& file, const std::vector<float>& values) {
  std::vector<double> dates;
  for (size_t k = 0; k < values.size(); ++k) dates.push_back(qx::DATE_JOIN(2003, 2, 1, static_cast<int>(k), 0));
  ASSERT_EQ(qx::BIN_WRITESERIES(77, file.string(), false, static_cast<int32_t>(values.size()), dates, values),
            static_cast<int32_t>(values.size()));
  qx::FILE_CLOSE(77);
}

std::vector<float> read_values(const fs::path& file) {
  int32_t first = 0, last = 0;
  const int32_t n = qx::BIN_OPEN(77, file.string(), qx::DateParts{}, qx::DateParts{}, first, last);
  if (n <= 0) return {};
  std::vector<double> d(n);
  std::vector<float> v(n);
  int32_t gaps = 0;
  qx::BIN_READRANGE(77, file.string(), 1, n, 1, 0, qx::MISSING_VALUE, qx::MISSING_VALUE, gaps, n, d, v);
  qx::FILE_CLOSE(77);
  return v;
}

// The log's entries of the given kinds, without their 26-character time stamp.
std::vector<std::string> entries(const std::string& log, const std::vector<std::string>& kinds) {
  std::vector<std::string> out;
  for (const std::string& l : qx::test::lines_of(log)) {
    const std::string e = l.size() > 26 ? l.substr(26) : l;
    for (const std::string& k : kinds)
      if (e.starts_with(k + ";")) out.push_back(e);
  }
  return out;
}

TEST(SeriesTasksRun, ChecksSaveHeaderAndCommandOverTwoElements) {
  TempDir dir;
  const fs::path proj = prepare(dir, "series_tasks");
  // Element 1, limits 0 and 100; element 2, limits 5 and 20.
  write_hourly(proj / "S1.bin", {10, 10, 150, 11, -5, 12});
  write_hourly(proj / "S2.bin", {6, 6, 30, 6});
  fs::permissions(proj / "args.sh", fs::perms::owner_all);

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  const std::string log = TempDir::read(dir.file("tasksrv.Checks.tsk.log"));
  EXPECT_EQ(entries(log, {"INPUT", "ERROR"}),
            (std::vector<std::string>{"INPUT; - Input 1;SUCCESS", "INPUT; - Input 2;SUCCESS"}))
      << log;

  // CHK_MINMAX, no replacements given, clips to each element's own limits:
  //   S1: 150 -> 100 at 02:00, -5 -> 0 at 04:00; S2: 30 -> 20 at 02:00.
  // CHK_GRADIENT, 2 per 60 minutes either way, the first two values taken as
  // the previous ones, each value tested against the (replaced) one before:
  //   S1: 100 at 02:00 after 10: above 10 + 2 = 12 -> 12;
  //       11 after 12: within 10..14, kept;
  //        0 after 11: below 11 - 2 = 9 -> 9;
  //       12 after 9: above 9 + 2 = 11 -> 11.
  //   S2: 20 after 6: above 8 -> 8; 6 after 8: 8 - 2 = 6, on the edge, kept.
  EXPECT_EQ(read_values(proj / "S1.out.bin"), (std::vector<float>{10, 10, 12, 11, 9, 11}));
  EXPECT_EQ(read_values(proj / "S2.out.bin"), (std::vector<float>{6, 6, 8, 6}));


  // One line per replaced value, the value and its replacement in F.3 and the
  // Key; the MINMAX lines of an element before its gradient lines, then the
  // script's exit status.
  const std::string over = "Max: Grenzwert \xFC" "berschritten;  01.02.2003 02:00:00;  ";
  const std::string up = "Gradient-Oben: Max. Steigung ueberschritten;  01.02.2003 0";
  const std::string down = "Gradient-Oben: Min. Steigung ueberschritten;  01.02.2003 0";
  EXPECT_EQ(entries(log, {"INFO"}),
            (std::vector<std::string>{"INFO;TASK-SERVER 2.1.2", "INFO;" + over + "150.000;  100.000;  Q1",
                                      "INFO;Min: Grenzwert unterschritten;  01.02.2003 04:00:00;  -5.000;  0.000;  Q1",
                                      "INFO;" + up + "2:00:00;  100.000;  12.000;  Q1",
                                      "INFO;" + down + "4:00:00;  0.000;  9.000;  Q1",
                                      "INFO;" + up + "5:00:00;  12.000;  11.000;  Q1",
                                      "INFO;CommandLine exit status: 0",
                                      "INFO;" + over + "30.000;  20.000;  Q1",
                                      "INFO;" + up + "2:00:00;  20.000;  8.000;  Q1",
                                      "INFO;CommandLine exit status: 0"}))
      << log;
  // The defaulted replacements are announced on the first element only.
  size_t defaulted = 0;
  for (const std::string& w : entries(log, {"WARNING"})) defaulted += w.find("not given and is set to") != std::string::npos;
  EXPECT_EQ(defaulted, 3u) << log;

  // SAVE, APPEND into one file: S1's six hours, then S2's hours 00:00 to
  // 03:00 replace that span and S1's 04:00 and 05:00 stay.
  EXPECT_EQ(read_values(proj / "merged.bin"), (std::vector<float>{6, 6, 8, 6, 9, 11}));

  // BINHEADER: each checked series' sidecar, its own value count and the
  // description from the element's variable.
  for (const auto& [name, points, description] :
       std::vector<std::tuple<std::string, std::string, std::string>>{{"S1.out.BININFO", "    6", "Gauge A"},
                                                                      {"S2.out.BININFO", "    4", "Gauge B"}}) {
    std::vector<std::string> keys;
    for (std::string l : qx::test::lines_of(TempDir::read((proj / name).string()))) {
      if (!l.empty() && l.back() == '\r') l.pop_back();
      if (l.starts_with("DataPoints=") || l.starts_with("Description=") || l.starts_with("Station=") ||
          l.starts_with("Interpretation="))
        keys.push_back(l);
    }
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"DataPoints=" + points, "Description=" + description,
                                              "Interpretation=INTERPOL", "Station=Pegel 1"}))
        << name;
  }

  // CMD: the arguments joined by single blanks, the shell splitting the
  // description at its blank; the line in the log before its exit status.
  const std::string p = proj.string();
  EXPECT_EQ(TempDir::read((proj / "args.txt").string()),
            "[Gauge]\n[A]\n[" + p + "/S1.out.bin]\n[Gauge]\n[B]\n[" + p + "/S2.out.bin]\n");
  EXPECT_NE(log.find(";PROGRESS; - ---CommandLine: " + p + "/args.sh Gauge A " + p + "/S1.out.bin\n"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find(";PROGRESS; - ---CommandLine: " + p + "/args.sh Gauge B " + p + "/S2.out.bin\n"),
            std::string::npos)
      << log;
}

}  // namespace series_tasks_run
