// A whole job of the example over ten days with a post-processing file of
// the steps 1|2: the return-period statistics of every column of Demo.WEL,
// then the conversion of A001_1AB into a ZRE file; and the conversion into a
// PI XML document.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/platform/process.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/result_series.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace {

namespace fs = std::filesystem;
using qx::test::lines_of;
using qx::test::TempDir;

class PostProcessingRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_demo_project(dir_);
    std::string all = file("Demo.ALL");
    qx::test::replace_first(all, "SimEnd=01.10.2001 00:00", "SimEnd=11.10.2000 00:00");
    qx::test::write_text_file(proj_ / "Demo.ALL", all);
    const std::string p = proj_.string() + "/";
    qx::test::write_text_file(
        proj_ / "Demo.pop",
        "[SETTINGS]\r\nMode=1|2\r\n[STAT_EXTREM]\r\nInputfile=" + p + "Demo.WEL\r\nOutputfileDetail=" + p +
            "Extrem.txt\r\nOutputfileSum=" + p + "Extrem.csv\r\n[ZRE_CONVERT]\r\nInputfile=" + p +
            "Demo.WEL\r\nCount=1\r\n[ZRE_CONVERT1]\r\nQuelix_Kng=A001_1AB\r\nQuelix_Descript=Abfluss A001\r\n"
            "Outputfile=" + p + "A001.zre\r\nExportKng=ZRE\r\n");
  }
  std::string file(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  TempDir dir_;
  fs::path proj_;
};

TEST_F(PostProcessingRun, StatisticsOfTheResultFileThenTheConversion) {
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_);
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(file("Demo.SIMEND"), "Simulation-End\n");

  // The keys of the result file, in their order.
  const std::vector<std::string> wel = lines_of(file("Demo.WEL"));
  ASSERT_GT(wel.size(), 3u);
  std::vector<std::string> keys;
  std::istringstream heading(wel[1].substr(17));
  for (std::string k; heading >> k;) keys.push_back(k);
  ASSERT_GT(keys.size(), 3u);

  const std::vector<std::string> d = lines_of(file("Extrem.txt"));
  const auto at = [&](const std::string& line) { return std::find(d.begin(), d.end(), line) - d.begin(); };
  const ptrdiff_t state = at(" [SYSTEMSTATE]");
  ASSERT_LT(state + 2, static_cast<ptrdiff_t>(d.size()));
  char count[16];
  std::snprintf(count, sizeof count, "Count=%4zu", keys.size() + 1);
  EXPECT_EQ(d[static_cast<size_t>(state) + 1], count);
  EXPECT_EQ(d[static_cast<size_t>(state) + 2], "");
  for (size_t k = 0; k < keys.size(); ++k) {
    EXPECT_EQ(d[static_cast<size_t>(state) + 3 + k], keys[k]);
    EXPECT_LT(at(" [" + keys[k] + "]"), static_cast<ptrdiff_t>(d.size())) << keys[k];
  }

  // The Normal quantile for 2 years is the column's mean, to the 5e-5 of
  // probability the quantile search allows (5e-5 / pdf(0) = 1.25e-4 standard
  // deviations) and half the last digit of F10.3.
  const qx::test::Series series = qx::test::series_of(file("Demo.WEL"));
  const std::vector<double>& q = series["A001_1AB"];
  double mean = 0.0, ss = 0.0;
  for (double v : q) mean += v;
  mean /= static_cast<double>(q.size());
  for (double v : q) ss += (v - mean) * (v - mean);
  const double sd = std::sqrt(ss / static_cast<double>(q.size() - 1));
  const ptrdiff_t block = at(" [A001_1AB]");
  ASSERT_LT(block + 2, static_cast<ptrdiff_t>(d.size()));
  const std::string normal = d[static_cast<size_t>(block) + 2];
  ASSERT_EQ(normal.substr(0, 17), "          Normal;") << normal;
  EXPECT_NEAR(std::atof(normal.c_str() + 17), mean, 1.25e-4 * sd + 0.0005 + 1e-4) << normal;

  // The summary: the keys whose outlet digit (third from the end) is 1.
  const std::vector<std::string> sum = lines_of(file("Extrem.csv"));
  ASSERT_GE(sum.size(), 3u);
  EXPECT_EQ(sum[0], "  Kennung_Zustand; Verteilung; Wiederkehrintervalle Tn [a]");
  EXPECT_EQ(sum[1].size(), 148u);
  size_t selected = 0;
  for (size_t i = 3; i < sum.size(); ++i) {
    const std::string field = sum[i].substr(1, 15);
    const std::string key = field.substr(field.find_first_not_of(' '));
    EXPECT_EQ(key[key.size() - 3], '1') << sum[i];
    if (key == "A001_1AB") ++selected;
  }
  EXPECT_GT(selected, 0u);

  // The conversion writes A001_1AB through the export writer, one line per
  // value of the column, and post-processing ends without an error.
  EXPECT_NE(job.out.find("Finished ZRE_CONVERT"), std::string::npos) << job.out;
  EXPECT_NE(job.out.find("       POST - PROCESSING - END    "), std::string::npos) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  ASSERT_TRUE(fs::exists(proj_ / "A001.zre"));
  EXPECT_GE(lines_of(file("A001.zre")).size(), q.size());
  // One call: the statistics ran once.
  EXPECT_EQ(job.out.find("Finished CALC_EXTREM"), job.out.rfind("Finished CALC_EXTREM"));
}

// The conversion in the PI XML format: a whole document of the column, its
// head before the events and its root closed after them.
TEST_F(PostProcessingRun, TheConversionWritesAWholePiDocument) {
  const std::string p = proj_.string() + "/";
  qx::test::write_text_file(proj_ / "Demo.pop",
                            "[SETTINGS]\r\nMode=2\r\n[ZRE_CONVERT]\r\nInputfile=" + p +
                                "Demo.WEL\r\nCount=1\r\n[ZRE_CONVERT1]\r\nQuelix_Kng=A001_1AB\r\n"
                                "Quelix_Descript=Abfluss A001\r\nOutputfile=" + p + "A001.xml\r\nExportKng=FEWS\r\n");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(proj_);
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_NE(job.out.find("Finished ZRE_CONVERT"), std::string::npos) << job.out;
  const std::vector<std::string> xml = lines_of(file("A001.xml"));
  ASSERT_GT(xml.size(), 12u);
  EXPECT_EQ(xml[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(xml.back(), "</TimeSeries>");
  const std::string text = file("A001.xml");
  // The column's element and state code name the series.
  EXPECT_NE(text.find("<locationId>A001</locationId>"), std::string::npos) << text;
  EXPECT_NE(text.find("<parameterId>1AB</parameterId>"), std::string::npos) << text;
  EXPECT_NE(text.find("<event date=\""), std::string::npos) << text;
  std::vector<std::string> args{"--noout"};
  const fs::path xsd = fs::path(QX_SOURCE_DIR) / ".." / "shared" / "foreign" / "xsd" / "pi_timeseries.xsd";
  if (fs::exists(xsd)) args.insert(args.end(), {"--schema", xsd.string()});
  args.push_back((proj_ / "A001.xml").string());
  const qx::ProcessOutcome o = qx::process_run("xmllint", args);
  EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
  EXPECT_EQ(o.code, 0) << text.substr(0, 2000);
}

}  // namespace
