// A whole job whose post-processing reads files as other tools write them
// and writes PI XML back: PI XML with the prefixes "pi:" and "ns0:", its zone,
// its unit and its declared missing value; ZRXP without CMW and SNAME, by
// SANR and by file name, with a LAYOUT, RINVAL and TZ; the refusals that name
// the item they miss; the PI documents written from the imported series; an
// export that ends at its EndDate; REG written and read again with its
// dates; BINHEADER's exchange id and step exported to PI XML; IGQ from the
// year 2000; and an export to a format without writer, which leaves no file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/platform/process.h"
#include "support/bin_records.h"
#include "support/project_copy.h"
#include "support/quelix_process.h"
#include "support/temp_dir.h"
#include "support/test_paths.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"

namespace {

namespace fs = std::filesystem;
using qx::test::TempDir;
using Records = qx::test::BinRecords;

double at(int y, int mo, int d, int h = 0, int mi = 0) { return qx::DATE_JOIN(y, mo, d, h, mi, 0); }

constexpr float kMissing = -9999.999f;

// The project copied into the folder and run; its project folder.
fs::path run_project(const TempDir& dir) {
  const fs::path proj = qx::test::copy_minimal_project(dir);
  qx::test::copy_test_folder("foreign_formats", proj);
  dir.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj.string() + "\r\nSystem=Demo\r\n");
  fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir.path() / "OrvelDomain.ini");
  const qx::test::QuelixJob job = qx::test::run_quelix_process(dir.path());
  EXPECT_EQ(job.exit_code, 0) << job.out;
  return proj;
}

// The PI documents the run writes.
constexpr const char* kPiDocuments[] = {"prefixed_out.xml", "uneven_out.xml", "rain_out.xml"};

TEST(ForeignFormatsRun, FilesOfOtherToolsImportAndExportAgain) {
  TempDir dir;
  const fs::path proj = run_project(dir);
  const std::string log = TempDir::read(dir.file("tasksrv.Foreign.tsk.log"));
  const auto logged = [&](const std::string& e) { return log.find(e) != std::string::npos; };
  const auto out = [&](const std::string& name) { return qx::test::bin_file_records((proj / name).string()); };
  const auto text = [&](const std::string& name) { return TempDir::read((proj / name).string()); };
  const auto has_line = [&](const std::string& name, const std::string& line) {
    for (const std::string& l : qx::test::lines_of(text(name)))
      if (l == line) return true;
    return false;
  };

  // PI with "pi:": every event by its local name, the dates as written; the
  // declared -999.9 and NaN are missing, -999.0 is a value of this series.
  EXPECT_EQ(out("prefixed.bin"), (Records{{at(2020, 3, 1, 0), -0.25f},
                                          {at(2020, 3, 1, 1), kMissing},
                                          {at(2020, 3, 1, 2), kMissing},
                                          {at(2020, 3, 1, 3), -999.0f},
                                          {at(2020, 3, 1, 4), 1.5f}}))
      << log;
  // Its header information: the zone and the unit as the file gave them, the
  // series' own location and parameter as its exchange id.
  for (const char* line : {"TimeZone=1.0", "Unit=mNAP", "ExchangeId=Weir|H", "TimeStepMin=             60"})
    EXPECT_TRUE(has_line("Prefixed.BININFO", line)) << line << "\n" << text("Prefixed.BININFO");
  // PI with "ns0:", nonequidistant.
  EXPECT_EQ(out("uneven.bin"),
            (Records{{at(2020, 3, 1, 0), 1.0f}, {at(2020, 3, 1, 2, 30), 2.0f}, {at(2020, 3, 1, 6), 3.0f}}))
      << log;

  // ZRXP without CMW and SNAME, chosen by its SANR: the value from the third
  // column of its LAYOUT, RINVAL -9999 missing, MEZ one hour east of UTC.
  EXPECT_EQ(out("gauge.bin"),
            (Records{{at(2020, 3, 1, 0), 12.5f}, {at(2020, 3, 1, 0, 15), kMissing}, {at(2020, 3, 1, 0, 30), 13.0f}}))
      << log;
  for (const char* line : {"TimeZone=1.0", "Unit=cm", "ExchangeId=4711|W"})
    EXPECT_TRUE(has_line("Gauge.BININFO", line)) << line << "\n" << text("Gauge.BININFO");
  // A ZRXP header of TZ and CUNIT alone: its key is the file's name.
  EXPECT_EQ(out("nameless.bin"), (Records{{at(2020, 3, 1, 12), 0.5f}, {at(2020, 3, 1, 13), 0.75f}})) << log;
  EXPECT_TRUE(has_line("Nameless.BININFO", "TimeZone=-7.0")) << text("Nameless.BININFO");
  EXPECT_TRUE(has_line("Nameless.BININFO", "Unit=M")) << text("Nameless.BININFO");
  // LAYOUT(timestamp,forecast,member,value): dated by the timestamp column,
  // the value from the fourth.
  EXPECT_EQ(out("forecast.bin"), (Records{{at(2020, 3, 1), 0.35f}, {at(2020, 3, 2), 0.04f}})) << log;
  // Refusals that name what the header misses.
  EXPECT_TRUE(logged("ERROR;ZRXP LAYOUT(timestamp,forecast,member) without value column")) << log;
  EXPECT_FALSE(fs::exists(proj / "novalue.bin"));
  EXPECT_TRUE(logged("ERROR;ZRX header without usable CMW")) << log;
  EXPECT_FALSE(fs::exists(proj / "nocmw.bin"));

  // The PI documents written back: the zone kept, no stationName line where
  // the series has none, a missing value as the header's missVal, the
  // nonequidistant step named so.
  const std::vector<std::string> pi = qx::test::lines_of(text("prefixed_out.xml"));
  EXPECT_TRUE(has_line("prefixed_out.xml", "    <timeZone>1.0</timeZone>"));
  EXPECT_TRUE(has_line("prefixed_out.xml", "            <units>mNAP</units>"));
  EXPECT_TRUE(has_line("prefixed_out.xml", "            <missVal>-999.9000</missVal>"));
  EXPECT_TRUE(has_line("prefixed_out.xml", "        <event date=\"2020-03-01\" time=\"01:00:00\" value=\"-999.9000\"/>"));
  EXPECT_TRUE(has_line("prefixed_out.xml", "        <event date=\"2020-03-01\" time=\"03:00:00\" value=\"-999.00\"/>"));
  EXPECT_EQ(text("prefixed_out.xml").find("stationName"), std::string::npos);
  ASSERT_FALSE(pi.empty());
  EXPECT_EQ(pi.back(), "</TimeSeries>");
  EXPECT_TRUE(has_line("uneven_out.xml", "            <timeStep unit=\"nonequidistant\"/>")) << text("uneven_out.xml");
  EXPECT_TRUE(has_line("uneven_out.xml", "    <timeZone>0.0</timeZone>"));
  EXPECT_TRUE(has_line("uneven_out.xml", "            <stationName>Lake gauge</stationName>"));

  // EndDate 02:00 of the hourly series: 00:00, 01:00 and 02:00, none past it.
  const std::vector<std::string> zre = qx::test::lines_of(text("prefixed_end.zre"));
  ASSERT_EQ(zre.size(), 3u) << text("prefixed_end.zre");
  EXPECT_TRUE(zre[0].starts_with("20200301 00:00")) << zre[0];
  EXPECT_TRUE(zre[2].starts_with("20200301 02:00")) << zre[2];

  // REG written and read again: twelve values dated 07:05 to 08:00 are the
  // line of hour 7 and come back with their dates (value k is k/10).
  Records rain;
  for (int k = 1; k <= 12; ++k) rain.push_back({at(2020, 3, 1, 7, 0) + 5.0 * k / 60.0, 0.1f * static_cast<float>(k)});
  EXPECT_TRUE(has_line("rain.reg", "RA01  1  3 2020    7  100  200  300  400  500  600  700  800  900 1000 1100 1200"))
      << text("rain.reg");
  const Records back = out("rain_back.bin");
  ASSERT_EQ(back.size(), rain.size()) << log;
  for (size_t i = 0; i < rain.size(); ++i) {
    EXPECT_NEAR(back[i].first, rain[i].first, 1e-6) << i;
    EXPECT_NEAR(back[i].second, rain[i].second, 0.5e-3) << i;  // thousandths written
  }
  // BINHEADER writes the exchange id and the step it is given, so that the
  // series exports to PI XML without a hand-written header file.
  EXPECT_TRUE(has_line("rain.BININFO", "ExchangeId=Rain gauge|P")) << text("rain.BININFO");
  EXPECT_TRUE(has_line("rain.BININFO", "TimeStepMin=              5")) << text("rain.BININFO");
  EXPECT_TRUE(has_line("rain_out.xml", "            <locationId>Rain gauge</locationId>")) << text("rain_out.xml");
  EXPECT_TRUE(has_line("rain_out.xml", "            <timeStep unit=\"second\" multiplier=\"300\"/>"));
  EXPECT_EQ(qx::test::lines_of(text("rain_out.xml")).back(), "</TimeSeries>");
  // IGQ whose first line lies in the year 00: 2000.
  EXPECT_EQ(out("y2000.bin"), (Records{{at(2000, 1, 1, 0), 2.5f}, {at(2000, 1, 1, 1), 3.0f}})) << log;

  // ZRX has no writer: the export fails and leaves no file.
  EXPECT_TRUE(logged("ERROR;Fehler beim Schreiben der Werte in Datei \"" + (proj / "gauge_out.zrx").string())) << log;
  EXPECT_FALSE(fs::exists(proj / "gauge_out.zrx"));

  // Every document is well-formed.
  for (const char* xml : kPiDocuments) {
    const qx::ProcessOutcome o = qx::process_run("xmllint", {"--noout", (proj / xml).string()});
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << xml << "\n" << text(xml);
  }
}

// The published PI time-series schema, where the checkout has it beside it.
TEST(ForeignFormatsRun, ThePiDocumentsAreValidAgainstThePublishedSchema) {
  const fs::path xsd = fs::path(QX_SOURCE_DIR) / ".." / "shared" / "foreign" / "xsd" / "pi_timeseries.xsd";
  if (!fs::exists(xsd)) GTEST_SKIP() << "no PI schema at " << xsd.string();
  TempDir dir;
  const fs::path proj = run_project(dir);
  for (const char* xml : kPiDocuments) {
    const qx::ProcessOutcome o =
        qx::process_run("xmllint", {"--noout", "--schema", xsd.string(), (proj / xml).string()});
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << xml << "\n" << TempDir::read((proj / xml).string());
  }
}

}  // namespace
