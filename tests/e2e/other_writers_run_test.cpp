// A whole job whose post-processing reads files as further writers produce
// them: ZRXP blocks named only by REXCHANGE, PI XML in UTF-16 (with its
// byte-order mark, little-endian with CRLF and big-endian), PI values and
// zones beyond their range, and comma-separated lines whose values vary in
// width; then the PI documents written from what they gave.
#include <gtest/gtest.h>

#include <filesystem>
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

// The PI documents the run writes.
constexpr const char* kPiDocuments[] = {"hub2_out.xml", "hub3_out.xml", "range_out.xml", "zone_out.xml",
                                        "comma_out.xml"};

class OtherWritersRun : public ::testing::Test {
 protected:
  void SetUp() override {
    proj_ = qx::test::copy_minimal_project(dir_);
    qx::test::copy_test_folder("other_writers", proj_);
    dir_.write("QUELIX.RUN", "[QUELIX]\r\nPath=" + proj_.string() + "\r\nSystem=Demo\r\n");
    fs::copy_file(fs::path(QX_SOURCE_DIR) / "data" / "OrvelDomain.ini", dir_.path() / "OrvelDomain.ini");
    const qx::test::QuelixJob job = qx::test::run_quelix_process(dir_.path());
    EXPECT_EQ(job.exit_code, 0) << job.out;
    log_ = TempDir::read(dir_.file("tasksrv.Other.tsk.log"));
  }
  bool logged(const std::string& entry) const { return log_.find(entry) != std::string::npos; }
  Records out(const std::string& name) const { return qx::test::bin_file_records((proj_ / name).string()); }
  std::string text(const std::string& name) const { return TempDir::read((proj_ / name).string()); }
  bool has_line(const std::string& name, const std::string& line) const {
    for (const std::string& l : qx::test::lines_of(text(name)))
      if (l == line) return true;
    return false;
  }

  TempDir dir_;
  fs::path proj_;
  std::string log_;
};

TEST_F(OtherWritersRun, ZrxpBlocksNamedByTheirExchangeKeyAreSelectedAndExport) {
  // The second and the third of three blocks that name themselves only by
  // REXCHANGE (the key compared without regard to case); block 2's -777 is
  // its missing value.
  EXPECT_EQ(out("hub2.bin"), (Records{{at(2020, 3, 1, 0), 1.25f}, {at(2020, 3, 1, 1), kMissing},
                                      {at(2020, 3, 1, 2), 1.5f}}))
      << log_;
  EXPECT_EQ(out("hub3.bin"), (Records{{at(2020, 3, 1, 0), 7.0f}})) << log_;
  // The REXCHANGE is the location; the parameter CNAME, else CUNIT, else the
  // block's number.
  EXPECT_TRUE(has_line("hub2.BININFO", "ExchangeId=HUB_2|m3/s")) << text("hub2.BININFO");
  EXPECT_TRUE(has_line("hub3.BININFO", "ExchangeId=HUB_3|3")) << text("hub3.BININFO");
  EXPECT_TRUE(has_line("hub2_out.xml", "            <locationId>HUB_2</locationId>")) << text("hub2_out.xml");
  EXPECT_TRUE(has_line("hub2_out.xml", "            <parameterId>m3/s</parameterId>")) << text("hub2_out.xml");
  EXPECT_TRUE(has_line("hub2_out.xml", "    <timeZone>1.0</timeZone>")) << text("hub2_out.xml");
  EXPECT_TRUE(has_line("hub3_out.xml", "            <parameterId>3</parameterId>")) << text("hub3_out.xml");
  // Block 3 has no unit: the header information's "?" is no <units> element.
  EXPECT_TRUE(has_line("hub3.BININFO", "Unit=?")) << text("hub3.BININFO");
  EXPECT_EQ(text("hub3_out.xml").find("<units>"), std::string::npos) << text("hub3_out.xml");
}

TEST_F(OtherWritersRun, PiDocumentsInUtf16ReadAsInUtf8WithTheirCounts) {
  // Events 1.5, 2.5, -999.0 (missVal) and 0.5, hourly from 00:00.
  const Records events{{at(2020, 3, 1, 0), 1.5f}, {at(2020, 3, 1, 1), 2.5f}, {at(2020, 3, 1, 2), kMissing},
                       {at(2020, 3, 1, 3), 0.5f}};
  EXPECT_EQ(out("wide.bin"), events) << log_;     // UTF-16LE with its mark and CRLF
  EXPECT_EQ(out("widebig.bin"), events) << log_;  // UTF-16BE, the series chosen by Pond|H
  // The station name's u-umlaut (U+00FC) is byte FC of the system's code page;
  // four records, the least and the largest of the three values.
  for (const char* line : {"ExchangeId=Lake|H", "Station=M\xFCritz", "Unit=m", "TimeZone=1.0", "DataPoints=    4",
                           "Min=          0.50000000", "Max=          2.50000000"})
    EXPECT_TRUE(has_line("wide.BININFO", line)) << line << "\n" << text("wide.BININFO");
  EXPECT_TRUE(has_line("widebig.BININFO", "ExchangeId=Pond|H")) << text("widebig.BININFO");
}

TEST_F(OtherWritersRun, PiValuesAndZonesOutOfRangeAreDroppedWithAWord) {
  // 3.5e38 lies beyond single precision: missing, never an infinity.
  EXPECT_EQ(out("range.bin"), (Records{{at(2020, 3, 1, 0), kMissing}, {at(2020, 3, 1, 1), 4.0f}})) << log_;
  EXPECT_TRUE(logged("WARNING;PI timeZone \"1e308\" is no zone of -12 to +14 hours")) << log_;
  EXPECT_EQ(text("range.BININFO").find("TimeZone"), std::string::npos) << text("range.BININFO");
  EXPECT_TRUE(has_line("range_out.xml", "    <timeZone>0.0</timeZone>")) << text("range_out.xml");
  // A missVal beyond single precision refuses the series; 99 is no zone.
  EXPECT_TRUE(logged("WARNING;PI timeZone \"99\" is no zone of -12 to +14 hours")) << log_;
  EXPECT_TRUE(logged("ERROR;PI missVal 3.5e38 lies beyond single precision: the series is not imported")) << log_;
  EXPECT_FALSE(fs::exists(proj_ / "rangemiss.bin"));
  // A header information whose TimeZone is no such number: the document gets 0.0.
  EXPECT_TRUE(logged("WARNING;TimeZone=99 is no zone of -12 to +14 hours: the document gets 0.0")) << log_;
  EXPECT_TRUE(has_line("zone_out.xml", "    <timeZone>0.0</timeZone>")) << text("zone_out.xml");
}

TEST_F(OtherWritersRun, CommaSeparatedValuesOfVaryingWidthReadWhole) {
  // Columns 21-26 hold "-0.35," and "-0.4,": each value up to its comma; the
  // unreadable n/a is missing, counted, and the input element says WARNING.
  EXPECT_EQ(out("comma.bin"), (Records{{at(2012, 1, 1, 3), -0.35f}, {at(2012, 1, 1, 3, 30), -0.4f},
                                       {at(2012, 1, 1, 4), 12.25f}, {at(2012, 1, 1, 4, 30), kMissing}}))
      << log_;
  EXPECT_TRUE(logged("WARNING;1 value fields empty or unreadable: written as the missing value -9999.999")) << log_;
  EXPECT_TRUE(logged("INPUT; - Input 1;WARNING")) << log_;
  EXPECT_FALSE(logged("Input 1;SUCCESS")) << log_;
  // Columns 21-24 end inside -0.35 and 12.25: read as -0.3 and 12.2, each
  // line named in a WARNING; -0.4 ends at its comma and is whole.
  EXPECT_EQ(out("narrow.bin"), (Records{{at(2012, 1, 1, 3), -0.3f}, {at(2012, 1, 1, 3, 30), -0.4f},
                                        {at(2012, 1, 1, 4), 12.2f}, {at(2012, 1, 1, 4, 30), kMissing}}))
      << log_;
  EXPECT_TRUE(logged("WARNING;Value cut by the end of its columns in row: 2012-01-01 03:00:00,-0.35,")) << log_;
  EXPECT_TRUE(logged("WARNING;Value cut by the end of its columns in row: 2012-01-01 04:00:00,12.25,")) << log_;
  EXPECT_FALSE(logged("in row: 2012-01-01 03:30:00,-0.4,")) << log_;
}

TEST_F(OtherWritersRun, AFailedExportSaysWhy) {
  // BINHEADER takes the header information's own key name ExchangeId.
  EXPECT_TRUE(has_line("comma_out.xml", "            <locationId>Dock</locationId>")) << text("comma_out.xml");
  // Four elements, each export refused with the item it misses named.
  const std::string refused = TempDir::read(dir_.file("tasksrv.Refused.tsk.log"));
  const auto refused_with = [&](const std::string& entry) { return refused.find(entry) != std::string::npos; };
  const std::string p = proj_.string() + "/";
  EXPECT_TRUE(refused_with("ERROR;PI head without locationId: the header information's ExchangeId \"Weir\" is no "
                           "location|parameter (" + p + "NoId.BININFO)"))
      << refused;
  EXPECT_TRUE(refused_with("ERROR;The header information file \"" + p + "Absent.BININFO\" cannot be read")) << refused;
  // 99999999 minutes are more seconds than the schema's multiplier holds (2^31 - 1 s is 35791394 min).
  EXPECT_TRUE(refused_with("ERROR;PI head without timeStep: the header information's TimeStepMin lies outside 0 to "
                           "35791394 minutes (" + p + "BigStep.BININFO)"))
      << refused;
  EXPECT_TRUE(refused_with("ERROR;OutputFormat \"ZRXP\" names no format this export writes")) << refused;
  for (const char* name : {"refused1.xml", "refused2.xml", "refused3.xml", "refused4.zrxp"})
    EXPECT_FALSE(fs::exists(proj_ / name)) << name;
}

// Every document written is valid against the published PI schema where the
// checkout has it beside it, and well-formed everywhere.
TEST_F(OtherWritersRun, ThePiDocumentsAreValid) {
  const fs::path xsd = fs::path(QX_SOURCE_DIR) / ".." / "shared" / "foreign" / "xsd" / "pi_timeseries.xsd";
  for (const char* xml : kPiDocuments) {
    std::vector<std::string> args{"--noout"};
    if (fs::exists(xsd)) args.insert(args.end(), {"--schema", xsd.string()});
    args.push_back((proj_ / xml).string());
    const qx::ProcessOutcome o = qx::process_run("xmllint", args);
    EXPECT_EQ(o.kind, qx::ProcessOutcome::Kind::Exited);
    EXPECT_EQ(o.code, 0) << xml << "\n" << text(xml);
  }
}

}  // namespace
