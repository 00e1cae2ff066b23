// A whole job whose post-processing runs EXPORT jobs through the task server:
// two gauges' 5-minute series written as ZRE, REG, M_D, SET, BIN, the
// section XML and one PI XML document for both.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/platform/process.h"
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

TEST(ExportJobsRun, TheTaskServerWritesEveryFormat) {
  TempDir dir;
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("export", proj);
  // Gauge g (1, 2) on 5 March 2001 + g - 1, 07:00 to 08:55 every 5 minutes:
  // 0.1 g in hour 7, 0.2 g in hour 8.
  std::vector<std::vector<double>> dates(2);
  std::vector<std::vector<float>> values(2);
  for (int g = 0; g < 2; ++g) {
    for (int k = 0; k < 24; ++k) {
      dates[g].push_back(qx::DATE_JOIN(2001, 3, 5 + g, 7 + k / 12, (k % 12) * 5));
      values[g].push_back(static_cast<float>(g + 1) * (k < 12 ? 0.1f : 0.2f));
    }
    const std::string name = (proj / ("G" + std::to_string(g + 1) + ".bin")).string();
    ASSERT_EQ(qx::BIN_WRITESERIES(77, name, false, 24, dates[g], values[g]), 24);
    qx::FILE_CLOSE(77);
  }
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");

  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  EXPECT_EQ(job.out.find("<ERROR>"), std::string::npos) << job.out;
  std::vector<std::string> inputs;
  for (const std::string& l : qx::test::lines_of(TempDir::read(dir.file("tasksrv.Export.tsk.log")))) {
    const std::string entry = l.size() > 26 ? l.substr(26) : l;
    if (entry.starts_with("INPUT;") || entry.starts_with("ERROR;")) inputs.push_back(entry);
  }
  EXPECT_EQ(inputs, (std::vector<std::string>{"INPUT; - Input 1;SUCCESS", "INPUT; - Input 2;SUCCESS"}));

  const auto text = [&](const std::string& name) { return TempDir::read((proj / name).string()); };
  const auto lines = [&](const std::string& name) { return qx::test::lines_of(text(name)); };
  const auto repeat = [](const std::string& s, int k) {
    std::string r;
    for (int i = 0; i < k; ++i) r += s;
    return r;
  };

  // ZRE: the gauge's name from its variable as the header line, then the
  // date and the value in F14.5.
  const std::vector<std::string> zre = lines("G2.zre");
  ASSERT_EQ(zre.size(), 25u);
  EXPECT_EQ(zre[0], "G2");
  EXPECT_EQ(zre[1], "20010306 07:00        0.20000");
  EXPECT_EQ(zre[13], "20010306 08:00        0.40000");
  EXPECT_EQ(zre[24], "20010306 08:55        0.40000");

  // REG: the twelve 5-minute slots of an hour in thousandths, a value dated
  // at the end of its five minutes (07:00 closes slot 12 of hour 6, 08:00
  // slot 12 of hour 7); M_D in units of 10^-DecimalOut (hundredths) and the
  // end line of the hour after; SET: the last value of every hour in its
  // cell of the day.
  EXPECT_EQ(lines("G1.reg"), (std::vector<std::string>{"ST01  5  3 2001    6" + repeat("    0", 11) + "  100",
                                                       "ST01  5  3 2001    7" + repeat("  100", 11) + "  200",
                                                       "ST01  5  3 2001    8" + repeat("  200", 11) + "    0"}));
  EXPECT_EQ(lines("G1.md"), (std::vector<std::string>{"ST001 5 32001 6 0 0 " + repeat("    0", 11) + "   10",
                                                      "ST001 5 32001 7 0 0 " + repeat("   10", 11) + "   20",
                                                      "ST001 5 32001 8 0 0 " + repeat("   20", 11) + "    0",
                                                      "ST001 5 32001 9 0 0E"}));
  const std::string miss = "    *.***";
  EXPECT_EQ(lines("G2.set"), (std::vector<std::string>{"ABCD4711" + std::string(24, ' ') + "20010306",
                                                       repeat(miss, 7) + "    0.200", "    0.400" + repeat(miss, 7),
                                                       repeat(miss, 8)}));

  // BIN: the series itself, bit for bit.
  for (int g = 0; g < 2; ++g) {
    const std::string bin = (proj / ("G" + std::to_string(g + 1) + ".out.bin")).string();
    int32_t first = 0, last = 0;
    ASSERT_EQ(qx::BIN_OPEN(77, bin, qx::DateParts{}, qx::DateParts{}, first, last), 24);
    std::vector<double> d(24);
    std::vector<float> v(24);
    int32_t gaps = 0;
    ASSERT_EQ(qx::BIN_READRANGE(77, bin, 1, 24, 1, 0, qx::MISSING_VALUE, qx::MISSING_VALUE, gaps, 24, d, v), 24);
    qx::FILE_CLOSE(77);
    EXPECT_EQ(d, dates[g]);
    EXPECT_EQ(v, values[g]);
  }

  // The section XML of the key, its values numbered; one PI document of both
  // gauges, closed by the second (Finalize from its variable: 0, then 1).
  const std::string var = text("G1.var.xml");
  EXPECT_NE(var.find("<section name=\"Abschnitt 1\">\nValues=24\n  1\t                 0.1\n"), std::string::npos)
      << var;
  const std::string fews = text("fews.xml");
  EXPECT_EQ(fews.find("<TimeSeries"), fews.rfind("<TimeSeries"));
  EXPECT_NE(fews.find("<locationId>P1</locationId>"), std::string::npos) << fews;
  EXPECT_NE(fews.find("<locationId>P2</locationId>"), std::string::npos) << fews;
  EXPECT_NE(fews.find("<event date=\"2001-03-05\" time=\"07:00:00\" value=\"0.100\"/>"), std::string::npos);
  EXPECT_NE(fews.find("<event date=\"2001-03-06\" time=\"08:55:00\" value=\"0.400\"/>"), std::string::npos);
  size_t events = 0;
  for (size_t p = fews.find("<event "); p != std::string::npos; p = fews.find("<event ", p + 1)) ++events;
  EXPECT_EQ(events, 48u);
  for (const char* xml : {"G1.var.xml", "G2.var.xml", "fews.xml"}) {
    const qx::ProcessOutcome o = qx::process_run("xmllint", {"--noout", (proj / xml).string()});
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << xml;
  }
  // The PI document against the published schema, where the checkout has it
  // beside it.
  const fs::path xsd = fs::path(QX_SOURCE_DIR) / ".." / "shared" / "foreign" / "xsd" / "pi_timeseries.xsd";
  if (fs::exists(xsd)) {
    const qx::ProcessOutcome o =
        qx::process_run("xmllint", {"--noout", "--schema", xsd.string(), (proj / "fews.xml").string()});
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << fews;
  }
}

}  // namespace
