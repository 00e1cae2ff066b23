// The small project of the input-file reference, built from the pages
// themselves: every example block of docs/input-files/*.md that follows a
// line "<!-- file: NAME -->" is written as the file NAME (without the block's
// four leading blanks), the rain series in the binary layout the
// series-definitions page gives, and the run-control file; the real program
// runs it. A change of a page's example that breaks the project, or of the
// program that breaks the example, fails here.
//
// The project: the catchment A001 drains into the diversion V001, which
// sends 60 % to the reservoir T001 and the rest to the channel S001; T001
// releases 0.01 m3/s into S001. Two days, hourly, from 1 June 2001, with
// rain of 10 l/(s*ha) from 02:00 to 07:00 of the first day.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/bin_records.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;

// The marked example blocks of every page, by file name, each line ended
// with CR LF as the program's own files are.
std::map<std::string, std::string> docs_marked_blocks(std::vector<std::string>& duplicates) {
  std::map<std::string, std::string> files;
  const std::string marker = "<!-- file: ";
  for (const auto& entry : fs::directory_iterator(fs::path(QX_SOURCE_DIR) / "docs/input-files")) {
    if (entry.path().extension() != ".md") continue;
    const std::vector<std::string> lines = qx::test::lines_of(TempDir::read(entry.path().string()));
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i].rfind(marker, 0) != 0) continue;
      const size_t end = lines[i].find(" -->");
      const std::string name = lines[i].substr(marker.size(), end - marker.size());
      size_t k = i + 1;
      while (k < lines.size() && lines[k].empty()) ++k;
      std::vector<std::string> block;
      for (; k < lines.size() && (lines[k].empty() || lines[k].rfind("    ", 0) == 0); ++k)
        block.push_back(lines[k].empty() ? "" : lines[k].substr(4));
      while (!block.empty() && block.back().empty()) block.pop_back();
      std::string text;
      for (const std::string& l : block) text += l + "\r\n";
      if (files.count(name)) duplicates.push_back(name);
      files[name] = text;
    }
  }
  return files;
}

// A binary series: the head record (247, the record length 12 as three
// bytes, zeros), then per value the date in hours since 1 January 1601 as a
// double and the value as a float, little-endian.
std::string docs_binary_series(double first_hour, const std::vector<float>& values) {
  std::string out(12, '\0');
  out[0] = static_cast<char>(247);
  out[1] = 12;
  for (size_t k = 0; k < values.size(); ++k) {
    const double hour = first_hour + static_cast<double>(k);
    char rec[12];
    std::memcpy(rec, &hour, 8);
    std::memcpy(rec + 8, &values[k], 4);
    out.append(rec, 12);
  }
  return out;
}

// Writes the marked files of the pages, the rain series and the run-control
// file into `dir`. The optimisation functions are switched on by their file's
// presence: without `optimised` it is left out; the post-processing file and
// its task file only with `tasks`.
void docs_write_project(const TempDir& dir, bool optimised = false, bool tasks = false) {
  std::vector<std::string> duplicates;
  const std::map<std::string, std::string> files = docs_marked_blocks(duplicates);
  EXPECT_TRUE(duplicates.empty()) << duplicates.front() << " is marked on two pages";
  for (const char* name : {"Small.SYS", "Small.ALL", "Small.EZG", "Small.VER", "Small.TAL", "Small.FKT",
                           "Small.TRS", "Small.EXT", "Small.KTR", "Small.PEG", "Small.opf", "Small.pop",
                           "Small.tsk"})
    ASSERT_EQ(files.count(name), 1u) << name << " has no marked example";
  for (const auto& [name, text] : files) {
    ASSERT_FALSE(text.empty()) << name;
    if (name == "Small.opf" && !optimised) continue;
    if ((name == "Small.pop" || name == "Small.tsk") && !tasks) continue;
    qx::test::write_text_file(dir.path() / name, text);
  }
  // The first stamp, 1 June 2001 00:00, in hours since 1 January 1601:
  //   days to 1 January 2001 = 400 * 365 + 97 leap days (1604..2000 without
  //   1700, 1800, 1900) = 146097; to 1 June 2001 + 31 + 28 + 31 + 30 + 31 =
  //   146248 days; 146248 * 24 = 3509952 hours.
  std::vector<float> rain(49, 0.0f);
  for (size_t k = 2; k <= 7; ++k) rain[k] = 10.0f;
  qx::test::write_text_file(dir.path() / "rain.bin", docs_binary_series(3509952.0, rain));
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=.\\\r\nSystem=Small\r\nLanguage=en\r\n");
}

std::string docs_file(const TempDir& dir, const std::string& name) {
  return TempDir::read((dir.path() / name).string());
}

// Runs the project in `dir`: stop code 0, the end marker, no error in the log.
void docs_run_cleanly(const TempDir& dir) {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  ASSERT_EQ(job.exit_code, 0) << job.out << docs_file(dir, "Small.err") << docs_file(dir, "Small.log");
  EXPECT_EQ(qx::test::lines_of(docs_file(dir, "Small.SIMEND")).at(0), "Simulation-End");
  EXPECT_EQ(docs_file(dir, "Small.log").find("ERROR"), std::string::npos) << docs_file(dir, "Small.log");
}

TEST(DocsProjectRun, TheSmallProjectOfThePagesRunsAndItsBalancesClose) {
  TempDir dir;
  docs_write_project(dir);
  if (HasFatalFailure()) return;
  docs_run_cleanly(dir);
  if (HasFatalFailure()) return;
  const qx::test::Series s = qx::test::series_of(docs_file(dir, "Small.WEL"));
  for (const char* c : {"A001_1AB", "V001_1ZU", "V001_1AB", "V001_2AB", "T001_1ZU", "T001_QAA", "T001_VOL",
                        "S001_1ZU"})
    ASSERT_EQ(s.values.count(c), 1u) << c;
  ASSERT_EQ(s["T001_VOL"].size(), 49u);  // 1 June 00:00 to 3 June 00:00, hourly

  // Before the rain the catchment gives its base flow: 3 l/(s*km2) on
  // 187 ha = 1.87 km2 is 0.00561 m3/s.
  EXPECT_NEAR(s["A001_1AB"][0], 0.00561, 1e-6);
  // The rain arrives: the catchment's outflow rises above the base flow.
  EXPECT_GT(s["A001_1AB"][6], 0.1);

  // Values have 6 decimals: a sum of two written terms is off by 1.5e-6 at most.
  const double tol = 2e-6;
  double V = 250.0;  // the start content [1000 m3]
  for (size_t k = 0; k < s["T001_VOL"].size(); ++k) {
    SCOPED_TRACE(s.dates[k]);
    const double q = s["V001_1ZU"][k];
    ASSERT_NEAR(q, s["A001_1AB"][k], tol);
    // V001: 60 % to outlet 1 (T001), 40 % to outlet 2 (S001).
    EXPECT_NEAR(s["V001_1AB"][k], 0.6 * q, tol);
    EXPECT_NEAR(s["V001_2AB"][k], 0.4 * q, tol);
    EXPECT_NEAR(s["T001_1ZU"][k], s["V001_1AB"][k], tol);
    // T001 releases 0.01 m3/s (its content stays far above 0.1 % of the
    // capacity, where the table gives the full amount) ...
    EXPECT_NEAR(s["T001_QAA"][k], 0.01, tol);
    // ... and its content moves by (inflow - release) * 3600 s, in 1000 m3.
    V += 3.6 * (s["T001_1ZU"][k] - s["T001_QAA"][k]);
    EXPECT_NEAR(s["T001_VOL"][k], V, 1e-4 * static_cast<double>(k + 1));
    // S001 receives the diversion's outlet 2 and the reservoir's release.
    EXPECT_NEAR(s["S001_1ZU"][k], s["V001_2AB"][k] + s["T001_QAA"][k], tol);
  }
}

// With the controls on, the gauge of the channel's control is read and
// linked, and the run does not use it: the control's factor stays 0 and the
// reservoir releases its 0.01 m3/s.
TEST(DocsProjectRun, AGaugeControlKeepsAFactorOfZero) {
  TempDir dir;
  docs_write_project(dir);
  if (HasFatalFailure()) return;
  std::string all = docs_file(dir, "Small.ALL");
  qx::test::replace_first(all, "CntrlFunction=0", "CntrlFunction=1");
  qx::test::write_text_file(dir.path() / "Small.ALL", all);
  docs_run_cleanly(dir);
  if (HasFatalFailure()) return;
  const qx::test::Series k = qx::test::series_of(docs_file(dir, "Small.KTR.WEL"));
  ASSERT_EQ(k.values.count("S001_2"), 1u) << docs_file(dir, "Small.KTR.WEL");
  ASSERT_EQ(k["S001_2"].size(), 49u);
  for (double f : k["S001_2"]) EXPECT_EQ(f, 0.0);
  const qx::test::Series s = qx::test::series_of(docs_file(dir, "Small.WEL"));
  for (double q : s["T001_QAA"]) EXPECT_NEAR(q, 0.01, 2e-6);
}

// With the optimisation functions, T001's release follows the generated
// S-curve: 21 points at t = i/21 (i = 2..21) and (0, 0), y = 1/(exp(5 - 10 t) + 1)
// scaled by y(0) = 0.0066929 and y(1) = 0.9933071 onto 0..1. At the start content
// 250/400 = 0.625, between the points 13 and 14:
//   t = 13/21 = 0.619048: y = 1/(exp(-1.190476) + 1) = 0.766826, scaled 0.770446;
//   t = 14/21 = 0.666667: y = 1/(exp(-1.666667) + 1) = 0.841131, scaled 0.845759;
//   0.770446 + (0.625 - 0.619048) / 0.047619 * 0.075313 = 0.779860,
// so the first step releases 0.01 * 0.779860 = 0.0077986 m3/s.
TEST(DocsProjectRun, TheOptimisationFunctionReplacesTheReleaseTable) {
  TempDir dir;
  docs_write_project(dir, true);
  if (HasFatalFailure()) return;
  docs_run_cleanly(dir);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(fs::exists(dir.path() / "Small.T001.QAA.fkt"));
  const qx::test::Series s = qx::test::series_of(docs_file(dir, "Small.WEL"));
  EXPECT_NEAR(s["T001_QAA"].at(0), 0.0077986, 2e-6);
}

// The task file of the pages after the run: IMPORT takes the column S001_1AB
// of the result series into S001.bin, DURATION sorts its 49 values (the
// last row, non-exceedance 1, is the largest), EXPORT writes them as ZRE
// lines ("YYYYMMDD HH:MM" and F14.5), and EXTREMSTAT has no sample of years
// in two days (its matrix holds the missing value). The result series has
// 6 decimals, the ZRE lines 5, the duration table 3.
TEST(DocsProjectRun, TheTaskFileOfThePagesTakesTheChannelsOutflowThroughFourJobs) {
  TempDir dir;
  docs_write_project(dir, false, true);
  if (HasFatalFailure()) return;
  docs_run_cleanly(dir);
  if (HasFatalFailure()) return;
  const std::string task_log = docs_file(dir, "tasksrv.Small.tsk.log");
  EXPECT_EQ(task_log.find(";ERROR;"), std::string::npos) << task_log;
  const qx::test::Series s = qx::test::series_of(docs_file(dir, "Small.WEL"));
  const std::vector<double>& q = s["S001_1AB"];
  ASSERT_EQ(q.size(), 49u);

  const qx::test::BinRecords bin = qx::test::bin_file_records((dir.path() / "S001.bin").string());
  ASSERT_EQ(bin.size(), 49u);
  EXPECT_EQ(bin.front().first, 3509952.0);  // 1 June 2001 00:00 (see docs_write_project)
  for (size_t k = 0; k < bin.size(); ++k) EXPECT_NEAR(bin[k].second, q[k], 1e-6) << k;

  const std::vector<std::string> zre = qx::test::lines_of(docs_file(dir, "S001.zre"));
  ASSERT_EQ(zre.size(), 49u);
  EXPECT_EQ(zre.front().substr(0, 14), "20010601 00:00");
  EXPECT_EQ(zre.back().substr(0, 14), "20010603 00:00");
  for (size_t k = 0; k < zre.size(); ++k) EXPECT_NEAR(std::stod(zre[k].substr(15)), q[k], 6e-6) << zre[k];

  const std::vector<std::string> dur = qx::test::lines_of(docs_file(dir, "S001.dur"));
  ASSERT_FALSE(dur.empty());
  const std::string last = dur.back();
  const double largest = *std::max_element(q.begin(), q.end());
  EXPECT_EQ(last.substr(0, last.find('\t')).find("49"), last.find_first_not_of(' ')) << last;
  EXPECT_NEAR(std::stod(last.substr(last.rfind('\t') + 1)), largest, 5e-4) << last;

  const std::string extrem = docs_file(dir, "S001.extrem");
  EXPECT_NE(extrem.find("Job=EXTREMSTAT"), std::string::npos);
  EXPECT_NE(extrem.find("          Normal\t -9999.999\t -9999.999"), std::string::npos) << extrem;
}

}  // namespace
