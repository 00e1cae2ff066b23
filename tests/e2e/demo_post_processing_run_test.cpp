// The example project's whole year with its post-processing, as shipped: the
// statistics of Demo.WEL, the conversions of S001's outflow and T001's
// content into ZRE series, the report of the year's figures (text, HTML and
// PDF) and the task file Demo.tsk, which imports Rain.csv and runs the
// statistics and the PI XML export of S001's outflow. Every figure is checked
// against the run's own result files, read here without the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

// The items of a line split at `sep`, trimmed.
std::vector<std::string> demo_fields(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string item;
  std::istringstream in(line);
  while (std::getline(in, item, sep)) {
    const size_t b = item.find_first_not_of(' '), e = item.find_last_not_of(' ');
    out.push_back(b == std::string::npos ? std::string() : item.substr(b, e - b + 1));
  }
  return out;
}

// The index of the first line at or after `from` that contains `what`.
size_t demo_find(const std::vector<std::string>& lines, const std::string& what, size_t from = 0) {
  for (size_t i = from; i < lines.size(); ++i)
    if (lines[i].find(what) != std::string::npos) return i;
  return lines.size();
}

double demo_mean(const std::vector<double>& v) {
  double s = 0.0;
  for (double x : v) s += x;
  return s / static_cast<double>(v.size());
}

double demo_sd(const std::vector<double>& v) {
  const double m = demo_mean(v);
  double ss = 0.0;
  for (double x : v) ss += (x - m) * (x - m);
  return std::sqrt(ss / static_cast<double>(v.size() - 1));
}

// The values of a ZRE series: the lines after its four head lines, the
// value in columns 16-29.
std::vector<double> zre_values(const std::string& text) {
  std::vector<double> out;
  const std::vector<std::string> l = lines_of(text);
  for (size_t i = 4; i < l.size(); ++i)
    if (l[i].size() > 15) out.push_back(std::atof(l[i].c_str() + 15));
  return out;
}

// The records of a binary series: a 12-byte head, then per value the date
// (hours since 1601, double) and the value (single), little-endian.
std::vector<std::pair<double, float>> demo_bin_records(const std::string& bytes) {
  std::vector<std::pair<double, float>> out;
  for (size_t p = 12; p + 12 <= bytes.size(); p += 12) {
    double d = 0.0;
    float v = 0.0f;
    std::memcpy(&d, bytes.data() + p, 8);
    std::memcpy(&v, bytes.data() + p + 8, 4);
    out.emplace_back(d, v);
  }
  return out;
}

class DemoPostProcessing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new TempDir();
    proj_ = qx::test::copy_demo_project(*dir_, true);
    job_ = qx::test::run_quelix_process(proj_);
    series_ = qx::test::series_of(file("Demo.WEL"));
  }
  static void TearDownTestSuite() {
    delete dir_;
    dir_ = nullptr;
  }
  static std::string file(const std::string& name) { return TempDir::read((proj_ / name).string()); }
  static int run(const std::string& program, const std::vector<std::string>& args) {
    const qx::ProcessOutcome o = qx::process_run(program, args);
    return o.kind == qx::ProcessOutcome::Kind::Exited ? o.code : -1;
  }
  static TempDir* dir_;
  static fs::path proj_;
  static qx::test::QuelixJob job_;
  static qx::test::Series series_;
};
TempDir* DemoPostProcessing::dir_ = nullptr;
fs::path DemoPostProcessing::proj_;
qx::test::QuelixJob DemoPostProcessing::job_;
qx::test::Series DemoPostProcessing::series_;

TEST_F(DemoPostProcessing, TheRunEndsWithPostProcessingWithoutAnError) {
  EXPECT_EQ(job_.exit_code, 0) << job_.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");
  EXPECT_NE(job_.out.find("POST - PROCESSING        "), std::string::npos) << job_.out;
  EXPECT_NE(job_.out.find("       POST - PROCESSING - END    "), std::string::npos) << job_.out;
  EXPECT_EQ(job_.out.find("<ERROR>"), std::string::npos) << job_.out;
  ASSERT_EQ(series_.dates.size(), 8761u);
}

// Step 1: the outlet's flow and the reservoir's content have their blocks of
// fitted distributions; the Normal quantiles are the column's mean m plus its
// standard deviation s times the standard normal quantile: 0 at 2 years,
// 3.090232306167813 at 1000 and 3.719016485455709 at 10000 years
// (scipy.special.ndtri of 0.999 and 0.9999), to 1e-5 and half the last of
// three decimals.
TEST_F(DemoPostProcessing, TheStatisticsHoldTheDistributionsOfTheOutletAndTheReservoir) {
  const std::vector<std::string> names = {"Normal",     "Gumbel",     "Pearson3",     "Weibull",
                                          "LogNormal",  "LogGumbel",  "LogPearson3",  "LogWeibull",
                                          "SqrtNormal", "SqrtGumbel", "SqrtPearson3", "SqrtWeibull"};
  const std::vector<std::string> d = lines_of(file("Demo.EXTREM.txt"));
  for (const char* key : {"S001_1AB", "T001_VOL"}) {
    SCOPED_TRACE(key);
    const size_t b = demo_find(d, std::string(" [") + key + "]");
    ASSERT_LT(b + 2, d.size());
    const int count = std::atoi(d[b + 1].substr(6).c_str());
    // The content of the reservoir takes all twelve; a distribution that
    // cannot be fitted to a flow is left out of its block and of its count.
    if (std::string(key) == "T001_VOL") {
      EXPECT_EQ(count, 12);
    }
    EXPECT_GE(count, 11);
    size_t at = 0;
    for (int k = 0; k < count; ++k) {
      const std::vector<std::string> f = demo_fields(d[b + 2 + static_cast<size_t>(k)], ';');
      ASSERT_EQ(f.size(), 13u) << d[b + 2 + static_cast<size_t>(k)];
      const auto it = std::find(names.begin() + static_cast<std::ptrdiff_t>(at), names.end(), f[0]);
      ASSERT_NE(it, names.end()) << f[0];
      at = static_cast<size_t>(it - names.begin()) + 1;
    }
    EXPECT_EQ(d[b + 2 + static_cast<size_t>(count)], "");
    const std::vector<std::string> normal = demo_fields(d[b + 2], ';');
    ASSERT_EQ(normal[0], "Normal");
    const std::vector<double>& v = series_[key];
    const double m = demo_mean(v), sd = demo_sd(v);
    for (const auto& [field, z] : {std::pair{1, 0.0}, std::pair{9, 3.090232306167813}, std::pair{12, 3.719016485455709}}) {
      const double q = m + sd * z;
      EXPECT_NEAR(std::atof(normal[static_cast<size_t>(field)].c_str()), q, 1e-5 * std::fabs(q) + 0.0005 + 1e-6)
          << field;
    }
  }
  // The summary holds the flows of the first outlets, the outlet's among them.
  const std::string sum = file("Demo.EXTREM.csv");
  EXPECT_NE(sum.find("        S001_1AB;         Normal;"), std::string::npos);
  EXPECT_EQ(sum.find("T001_VOL"), std::string::npos);
}

// Step 2 and the task file: the converted series, the binary series imported
// from S001's, its PI XML document and the moments equal Demo.WEL's columns.
TEST_F(DemoPostProcessing, TheConvertedAndExportedSeriesHoldTheYearOfTheResultFile) {
  const std::vector<double>& q = series_["S001_1AB"];
  const std::vector<double>& vol = series_["T001_VOL"];
  ASSERT_EQ(q.size(), 8761u);
  for (const auto& [name, column] : {std::pair{"S001_1AB.zre", &q}, std::pair{"T001_VOL.zre", &vol}}) {
    const std::vector<double> z = zre_values(file(name));
    ASSERT_EQ(z.size(), column->size()) << name;
    for (size_t i = 0; i < z.size(); ++i) ASSERT_NEAR(z[i], (*column)[i], 5e-4) << name << " " << i;
  }
  const std::vector<std::pair<double, float>> bin = demo_bin_records(file("S001.bin"));
  ASSERT_EQ(bin.size(), q.size());
  // 1 October 2000 is 146,005 days after 1 January 1601: 399 years of 365
  // days, 96 leap days (1604 to 1996 without 1700, 1800, 1900) and the 274
  // days of January to September 2000.
  EXPECT_DOUBLE_EQ(bin.front().first, 146005.0 * 24.0);
  EXPECT_DOUBLE_EQ(bin.back().first, 146005.0 * 24.0 + 8760.0);

  const std::string xml = (proj_ / "S001.xml").string();
  EXPECT_EQ(run("xmllint", {"--noout", xml}), 0);
  const std::string values = (proj_ / "values.txt").string();
  ASSERT_EQ(run("sh", {"-c", "xmllint --xpath \"//*[local-name()='event']/@value\" '" + xml + "' > '" + values +
                                 "'"}),
            0);
  std::vector<double> events;
  const std::string text = TempDir::read(values);
  for (size_t p = text.find("value=\""); p != std::string::npos; p = text.find("value=\"", p + 1))
    events.push_back(std::atof(text.c_str() + p + 7));
  ASSERT_EQ(events.size(), 8761u);
  for (size_t i = 0; i < events.size(); ++i) ASSERT_NEAR(events[i], q[i], 5e-4 + 1e-9) << i;
  const std::string doc = file("S001.xml");
  EXPECT_NE(doc.find("<locationId>S001</locationId>"), std::string::npos);
  EXPECT_NE(doc.find("<startDate date=\"2000-10-01\" time=\"00:00:00\"/>"), std::string::npos);
  EXPECT_NE(doc.find("<endDate date=\"2001-10-01\" time=\"00:00:00\"/>"), std::string::npos);

  const std::vector<std::string> mom = lines_of(file("S001.mom"));
  const size_t m = demo_find(mom, "Mittel");
  ASSERT_LT(m, mom.size());
  const std::vector<std::string> f = demo_fields(mom[m], '\t');
  ASSERT_EQ(f.size(), 3u) << mom[m];
  EXPECT_NEAR(std::atof(f[2].c_str()), demo_mean(q), 5e-4 + 1e-6);
  for (const char* out : {"S001.extrem", "S001.dur", "S001.plotpos"}) EXPECT_TRUE(fs::exists(proj_ / out)) << out;
}

// The first task: the CSV file's daily values as a binary series with its
// header information.
TEST_F(DemoPostProcessing, TheRainOfTheCsvFileBecomesABinarySeries) {
  const std::vector<std::string> csv = lines_of(file("Rain.csv"));
  ASSERT_EQ(csv.size(), 32u);
  const std::vector<std::pair<double, float>> bin = demo_bin_records(file("Rain.bin"));
  ASSERT_EQ(bin.size(), 31u);
  // 1 March 2001 is 151 days after 1 October 2000 (146,005 days after 1
  // January 1601).
  for (size_t i = 0; i < bin.size(); ++i) {
    EXPECT_DOUBLE_EQ(bin[i].first, (146156.0 + static_cast<double>(i)) * 24.0) << i;
    EXPECT_FLOAT_EQ(bin[i].second, static_cast<float>(std::atof(csv[i + 1].substr(17).c_str()))) << csv[i + 1];
  }
  const std::string info = file("Rain.BININFO");
  for (const char* line : {"StartDate=01.03.2001 00:00:00", "EndDate=31.03.2001 00:00:00", "Unit=mm",
                           "Station=Rain gauge 1", "DataPoints=   31"})
    EXPECT_NE(info.find(line), std::string::npos) << line;
}

// The report's figures are those of Demo.MAX and Demo.BLZ, read here by their
// delimiters.
TEST_F(DemoPostProcessing, TheReportShowsTheFiguresOfTheMaximaAndBalanceReports) {
  std::vector<std::string> want;
  const std::vector<std::string> mx = lines_of(file("Demo.MAX"));
  const std::vector<std::string> s001 = demo_fields(mx[demo_find(mx, ";S001;")], ';');
  ASSERT_GE(s001.size(), 12u);
  want.push_back("Largest outflow [m3/s] ....... " + s001[6]);
  want.push_back("on ........................... " + s001[11]);
  const std::vector<std::string> blz = lines_of(file("Demo.BLZ"));
  const std::vector<std::string> vol = demo_fields(blz[demo_find(blz, "+| T001 |")], '|');
  ASSERT_GE(vol.size(), 6u);
  want.push_back("Lowest content [1000 m3] ..... " + vol[4]);
  want.push_back("on ........................... " + vol[5]);
  const std::vector<std::string> vbz = demo_fields(blz[demo_find(blz, "+| T001 |", demo_find(blz, "*VBZ"))], '|');
  ASSERT_GE(vbz.size(), 7u);
  want.push_back("Content change [1000 m3] ..... " + vbz[2]);
  want.push_back("Evaporation [1000 m3] ........ " + vbz[3]);
  want.push_back("Inflow [1000 m3] ............. " + vbz[4]);
  want.push_back("Releases [1000 m3] ........... " + vbz[5]);
  for (const char* key : {"A001", "A002", "A003"}) {
    const std::vector<std::string> ezg = demo_fields(blz[demo_find(blz, std::string("| ") + key + "|   0 |")], '|');
    ASSERT_GE(ezg.size(), 5u);
    want.push_back(std::string(key) + " precipitation [mm] ...... " + ezg[4]);
    const std::vector<std::string> qab = demo_fields(blz[demo_find(blz, std::string("| ") + key + " 1ZU") + 1], '|');
    ASSERT_GE(qab.size(), 3u);
    ASSERT_EQ(qab[1], "1QAB");
    want.push_back(std::string(key) + " outflow [1000 m3] ....... " + qab[2]);
  }
  // The figures the example's description states.
  EXPECT_EQ(vol[4], "105.8");
  EXPECT_EQ(vbz[4], "1601.5");
  const std::vector<std::string> text = lines_of(file("Demo.Year.txt"));
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text[0], "Rainfall-runoff example: the year 01.10.2000 - 01.10.2001");
  for (const std::string& w : want)
    EXPECT_NE(std::find(text.begin(), text.end(), "    " + w + " "), text.end()) << w;
  const std::string html = file("Demo.Year.html");
  EXPECT_NE(html.find("<tr><td>Largest outflow [m3/s]</td><td> " + s001[6] + " </td></tr>"), std::string::npos);

  const std::string words = (proj_ / "pdf.txt").string();
  ASSERT_EQ(run("pdftotext", {"-enc", "UTF-8", (proj_ / "Demo.Year.pdf").string(), words}), 0);
  const std::string pdf = TempDir::read(words);
  EXPECT_NE(pdf.find("Rainfall-runoff example: the year 01.10.2000 - 01.10.2001"), std::string::npos);
  EXPECT_NE(pdf.find("Largest outflow [m3/s]"), std::string::npos);
  EXPECT_NE(pdf.find(s001[6]), std::string::npos);
  for (const char* log : {"Year.log", "YearHtml.log"})
    EXPECT_EQ(lines_of(file(log)).back().substr(26), "PROGRESS; -Report beenden ...") << log;
}

TEST_F(DemoPostProcessing, TheTaskFileRunsToItsEndWithoutAnError) {
  const std::vector<std::string> log = lines_of(file("tasksrv.Demo.tsk.log"));
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log.back().substr(26), "PROGRESS; -{TASK_FINISHED}");
  EXPECT_EQ(file("tasksrv.Demo.tsk.log").find(";ERROR;"), std::string::npos);
  // Both tasks' one input element succeeded.
  const std::vector<std::string> status = lines_of(file("tasksrv.status.log"));
  EXPECT_NE(std::find(status.begin(), status.end(), "ERROR=     0"), status.end());
  EXPECT_EQ(std::count(status.begin(), status.end(), "\tINPUT\tSUCCESS\t1"), 2);
  EXPECT_EQ(std::count(status.begin(), status.end(), "\tINPUT\tERROR\t0"), 2);
  // The HTML log: the header file, its tables, the footer file.
  const std::string html = file("Demo.html");
  EXPECT_EQ(html.rfind(lines_of(file("TaskLogHead.html"))[0], 0), 0u);
  EXPECT_NE(html.find("Alles"), std::string::npos);
  EXPECT_NE(html.find("<p>Task server "), std::string::npos);
}

}  // namespace
