// The PI XML document and the section XML of variation parameters: their
// lines, and the documents as an XML reader (xmllint) takes them.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "core/missing_values.h"
#include "core/result_codes.h"
#include "core/unit_table.h"
#include "formats/export/export_dispatch.h"
#include "formats/export/export_pi_xml.h"
#include "formats/export/export_section_xml.h"
#include "support/catalogue_text.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"
#include "support/text_lines.h"
#include "timeseries/date_value.h"
#include "timeseries/ts_constants.h"

namespace qx {
namespace {

using test::lines_of;
using test::TempDir;

constexpr int32_t kXmlUnit = 75;
constexpr int32_t kInfoUnit = 76;
using XmlLines = std::vector<std::string>;

// The output (without its last line end) and exit status of a command.
std::string run(const std::string& command, int& status) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) {
    status = -1;
    return out;
  }
  char buf[4096];
  for (size_t k; (k = fread(buf, 1, sizeof buf, p)) > 0;) out.append(buf, k);
  status = pclose(p);
  if (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

// A text holding the markup characters, a quote and "ü" as the byte 0xFC.
const std::string kMarkup = "A&B <M\xFCller> \"x\"";
const std::string kMarkupUtf8 = "A&B <M\xC3\xBCller> \"x\"";

class ExportXmlTest : public test::FreshJobTest {
 protected:
  std::string sidecar(const std::string& id, const std::string& extra = "") {
    return dir.write("q.BININFO", "[ORVELHEADERINFO]\nExchangeId=" + id +
                                      "\nTimeStepMin=15\nInterpretation=SUMDT\nUnit=m3/s\nStation=Pegel A\n" +
                                      extra);
  }
  XmlLines lines() {
    FILE_CLOSE(kXmlUnit);
    return lines_of(TempDir::read(path));
  }
  // One PI series: header from the sidecar, then the events.
  int32_t pi_series(bool append, bool finalize, const std::vector<double>& d, const std::vector<float>& v) {
    FEWSPI_HEADER h;
    EXPECT_EQ(ZRE_FEWSPI_FROMINFO(kInfoUnit, dir.file("q.bin"), h), 1);
    const int32_t rc = ZRE_WRITE_FEWSPI(kXmlUnit, path, false, append, h, d.front(), d.back());
    if (rc != 1) return rc;
    opts.finalize = finalize;
    int32_t last = static_cast<int32_t>(d.size());
    return ZRE_EXPORT_WRITE(opts, false, 1, last, kXmlUnit, TS_FORMAT_FEWS, last, d, v);
  }
  int32_t section(bool append, bool finalize, const std::string& name, const std::vector<float>& v) {
    SECTION_HEADER h;
    h.name = name;
    h.count = static_cast<int32_t>(v.size());
    const int32_t rc = ZRE_WRITE_SECTIONHEAD(kXmlUnit, path, false, append, h);
    if (rc != 1) return rc;
    opts.finalize = finalize;
    const std::vector<double> d(v.size(), t0715);
    int32_t last = static_cast<int32_t>(v.size());
    return ZRE_EXPORT_WRITE(opts, false, 1, last, kXmlUnit, TS_FORMAT_QUELIXVAR, last, d, v);
  }
  std::string xmllint(const std::string& args, int& status) {
    return run("xmllint " + args + " " + path + " 2>&1", status);
  }

  TempDir dir;
  std::string path = dir.file("out.xml");
  ZRE_EXPORT_OPTS opts;
  const double t0715 = DATE_JOIN(2001, 5, 3, 7, 15);
};

// --- PI XML ------------------------------------------------------------------------

TEST_F(ExportXmlTest, PiHeaderFromTheSidecar) {
  // The sidecar's unit must be one of the catalogue's.
  ASSERT_TRUE(DOMAIN_READ(dir.write("OrvelDomain.ini", test::shipped_catalogue())));
  sidecar("GaugeA|Q");
  EXPECT_EQ(pi_series(false, true, {t0715, t0715 + 0.25}, {3.14159f, MISSING_VALUE}), 2);
  EXPECT_FALSE(unit_is_connected(kXmlUnit));
  const XmlLines l = lines();
  ASSERT_EQ(l.size(), 19u);
  EXPECT_EQ(l[0], "<?xml version=\"1.0\" encoding=\"UTF-8\"?>");
  EXPECT_EQ(l[2], "    <timeZone>0.0</timeZone>");
  EXPECT_EQ(l[3], "    <series>");
  EXPECT_EQ(l[4], "        <header>");
  const XmlLines header(l.begin() + 5, l.begin() + 14);
  EXPECT_EQ(header, (XmlLines{
                        "            <type>accumulative</type>",
                        "            <locationId>GaugeA</locationId>",
                        "            <parameterId>Q</parameterId>",
                        "            <timeStep unit=\"second\" multiplier=\"900\"/>",
                        "            <startDate date=\"2001-05-03\" time=\"07:15:00\"/>",
                        "            <endDate date=\"2001-05-03\" time=\"07:30:00\"/>",
                        "            <missVal>-9999.9990</missVal>",
                        "            <stationName>Pegel A</stationName>",
                        "            <units>m3/s</units>",
                    }));
  EXPECT_EQ(l[14], "        </header>");
  // Decimals 2; the missing value as the header's missing-value text.
  EXPECT_EQ(l[15], "        <event date=\"2001-05-03\" time=\"07:15:00\" value=\"3.14\"/>");
  EXPECT_EQ(l[16], "        <event date=\"2001-05-03\" time=\"07:30:00\" value=\"-9999.9990\"/>");
  EXPECT_EQ(l[17], "    </series>");
  EXPECT_EQ(l[18], "</TimeSeries>");
}

TEST_F(ExportXmlTest, PiTypeByInterpretation) {
  struct Case {
    const char* interpretation;
    const char* type;
  } cases[] = {{"SUMME", "accumulative"}, {"SUMDT", "accumulative"}, {"INTERPOL", "instantaneous"},
               {"BLOCKR", "instantaneous"}, {"BLOCKL", "instantaneous"}, {"WHATEVER", "instantaneous"}};
  for (const Case& c : cases) {
    BININFO info;
    info.Interpretation = c.interpretation;
    FEWSPI_HEADER h;
    fewspi_header_from_info(info, h);
    EXPECT_EQ(h.type.view(), c.type) << c.interpretation;
  }
}

TEST_F(ExportXmlTest, PiIdWithoutBarStopsAfterTheTypeLine) {
  sidecar("GaugeA");
  EXPECT_EQ(pi_series(false, true, {t0715}, {1.0f}), EXPORT_RC_EMPTY_FIELD);
  const XmlLines l = lines();
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[3], "    <series>");
  EXPECT_EQ(l[4], "        <header>");
  EXPECT_EQ(l[5], "            <type>accumulative</type>");
}

TEST_F(ExportXmlTest, PiTimeStepBeyondTheSecondsCount) {
  // 35791394 min * 60 = 2147483640 s is the largest step a 32-bit count of
  // seconds holds; one minute more (and the largest minutes) has no
  // multiplier: the header stops before the time-step line.
  struct Case {
    const char* minutes;
    const char* multiplier;  // nullptr: refused
  } cases[] = {{"35791394", "2147483640"}, {"35791395", nullptr}, {"2147483647", nullptr}};
  for (const Case& c : cases) {
    dir.write("q.BININFO", std::string("[ORVELHEADERINFO]\nExchangeId=GaugeA|Q\nTimeStepMin=") + c.minutes +
                               "\nInterpretation=SUMDT\nUnit=m3/s\nStation=Pegel A\n");
    const int32_t rc = pi_series(false, true, {t0715}, {1.0f});
    const XmlLines l = lines();
    if (c.multiplier != nullptr) {
      EXPECT_EQ(rc, 1) << c.minutes;
      ASSERT_GT(l.size(), 8u);
      EXPECT_EQ(l[8], std::string("            <timeStep unit=\"second\" multiplier=\"") + c.multiplier + "\"/>");
    } else {
      EXPECT_EQ(rc, EXPORT_RC_EMPTY_FIELD) << c.minutes;
      ASSERT_EQ(l.size(), 8u) << c.minutes;
      EXPECT_EQ(l[7], "            <parameterId>Q</parameterId>");
    }
  }
}

TEST_F(ExportXmlTest, PiDocumentHeadOnlyInANewDocument) {
  sidecar("GaugeA|Q");
  // Appending to a new file begins the document; further series join it.
  EXPECT_EQ(pi_series(true, false, {t0715}, {1.0f}), 1);
  EXPECT_EQ(pi_series(true, false, {t0715}, {2.0f}), 1);
  EXPECT_EQ(pi_series(true, true, {t0715}, {3.0f}), 1);
  const std::string text = TempDir::read(path);
  EXPECT_EQ(text.find("<?xml"), 0u);
  EXPECT_EQ(text.find("<?xml", 1), std::string::npos);
  EXPECT_EQ(text.find("<TimeSeries", text.find("<TimeSeries") + 1), std::string::npos);
  EXPECT_EQ(text.find("</TimeSeries>"), text.size() - 14);
  int status = 0;
  EXPECT_EQ(xmllint("--noout", status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(xmllint("--xpath \"count(//*[local-name()='series'])\"", status), "3");
  // Without the finalize flag the root stays open.
  EXPECT_EQ(pi_series(false, false, {t0715}, {1.0f}), 1);
  EXPECT_EQ(lines().back(), "    </series>");
}

TEST_F(ExportXmlTest, PiTextsFromFilesAreEscapedUtf8) {
  // Station and id from the sidecar; the units (which the sidecar reader
  // takes only from the catalogue) set in the header record.
  dir.write("q.BININFO", "[ORVELHEADERINFO]\nExchangeId=G\x01" "A|Q\nTimeStepMin=60\nStation=" + kMarkup + "\n");
  FEWSPI_HEADER h;
  ASSERT_EQ(ZRE_FEWSPI_FROMINFO(kInfoUnit, dir.file("q.bin"), h), 1);
  h.units = kMarkup;
  ASSERT_EQ(ZRE_WRITE_FEWSPI(kXmlUnit, path, false, false, h, t0715, t0715), 1);
  opts.finalize = true;
  EXPECT_EQ(ZRE_WRITE_FEWSEVENTS(kXmlUnit, opts, 1, 1, 1, std::vector<double>{t0715}, std::vector<float>{1.0f}),
            1);
  FILE_CLOSE(kXmlUnit);
  int status = 0;
  EXPECT_EQ(xmllint("--noout", status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(xmllint("--xpath \"string(//*[local-name()='stationName'])\"", status), kMarkupUtf8);
  EXPECT_EQ(xmllint("--xpath \"string(//*[local-name()='units'])\"", status), kMarkupUtf8);
  EXPECT_EQ(xmllint("--xpath \"string(//*[local-name()='locationId'])\"", status), "GA");
}

TEST_F(ExportXmlTest, PiEventsWithoutAHeader) {
  ASSERT_EQ(FILE_OPEN_TEXT(kXmlUnit, path, 3), 1);
  EXPECT_EQ(ZRE_WRITE_FEWSEVENTS(kXmlUnit, opts, 1, 1, 1, std::vector<double>{t0715},
                                 std::vector<float>{MISSING_VALUE}),
            1);
  EXPECT_EQ(lines()[0], "        <event date=\"2001-05-03\" time=\"07:15:00\" value=\"-9999.9990\"/>");
}

TEST_F(ExportXmlTest, HeadLineThatCannotBeWritten) {
  dir.write("out.xml", "");
  sidecar("GaugeA|Q");
  // The caller's unit is open for reading only.
  ASSERT_EQ(FILE_OPEN_TEXT(kXmlUnit, path, 1), 1);
  FEWSPI_HEADER h;
  ASSERT_EQ(ZRE_FEWSPI_FROMINFO(kInfoUnit, dir.file("q.bin"), h), 1);
  EXPECT_EQ(ZRE_WRITE_FEWSPI(kXmlUnit, path, true, false, h, t0715, t0715), EXPORT_RC_WRITE_FAILED);
  SECTION_HEADER s;
  s.name = "S";
  EXPECT_EQ(ZRE_WRITE_SECTIONHEAD(kXmlUnit, path, true, false, s), EXPORT_RC_WRITE_FAILED);
}

// --- Section XML -------------------------------------------------------------------

TEST_F(ExportXmlTest, SectionLinesNumberedOnceOrRunning) {
  EXPECT_EQ(section(false, true, "Var1", {1.5f, 2.5f, 3.5f}), 3);
  const std::string f = std::string(16, ' ');
  EXPECT_EQ(lines(), (XmlLines{"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<variation_para>",
                               "<section name=\"Var1\">", "Values=3", "  1\t" + f + "1.50", "  1\t" + f + "2.50",
                               "  1\t" + f + "3.50", "</section>", "</variation_para>"}));
  opts.multi_variant = true;
  EXPECT_EQ(section(false, true, "Var1", {1.5f, MISSING_VALUE, 3.5f}), 3);
  const XmlLines l = lines();
  EXPECT_EQ(l[4], "  1\t" + f + "1.50");
  // A missing value: -1 and the value; the next line counts it.
  EXPECT_EQ(l[5], " -1\t" + std::string(11, ' ') + "-10000.00");
  EXPECT_EQ(l[6], "  3\t" + f + "3.50");
}

TEST_F(ExportXmlTest, SectionOfAnEmptySeriesAndDecimals) {
  EXPECT_EQ(section(false, false, "E", {}), 1);
  EXPECT_EQ(lines(), (XmlLines{"<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "<variation_para>",
                               "<section name=\"E\">", "Values=0", " -1\t" + std::string(11, ' ') + "-10000.00",
                               "</section>"}));
  // Decimals 2, then 3: the value right-aligned in 20 after the tab.
  EXPECT_EQ(section(false, false, "D", {3.14159f}), 1);
  EXPECT_EQ(lines()[4], "  1\t" + std::string(16, ' ') + "3.14");
  TS_SET_DECIMALS(3);
  EXPECT_EQ(section(false, false, "D", {3.14159f}), 1);
  EXPECT_EQ(lines()[4], "  1\t" + std::string(15, ' ') + "3.142");
}

TEST_F(ExportXmlTest, SectionLineNumbersFromAThousand) {
  opts.multi_variant = true;
  const std::vector<float> v(1001, 1.0f);
  EXPECT_EQ(section(false, true, "Big", v), 1001);
  const XmlLines l = lines();
  EXPECT_EQ(l[4 + 998].substr(0, 4), "999\t");
  EXPECT_EQ(l[4 + 999].substr(0, 5), "1000\t");
  EXPECT_EQ(l[4 + 1000].substr(0, 5), "1001\t");
}

TEST_F(ExportXmlTest, SectionsAppendedToOneDocument) {
  EXPECT_EQ(section(true, false, kMarkup, {1.0f}), 1);
  EXPECT_EQ(section(true, false, "Second", {2.0f}), 1);
  EXPECT_EQ(section(true, true, "Third", {3.0f}), 1);
  const std::string text = TempDir::read(path);
  EXPECT_EQ(text.find("<?xml", 1), std::string::npos);
  EXPECT_EQ(text.find("<variation_para>", text.find("<variation_para>") + 1), std::string::npos);
  EXPECT_EQ(text.find("</variation_para>"), text.size() - 18);
  // Every section has its count line, also when written in append mode.
  size_t counts = 0;
  for (size_t p = text.find("\nValues=1\n"); p != std::string::npos; p = text.find("\nValues=1\n", p + 1)) ++counts;
  EXPECT_EQ(counts, 3u);
  int status = 0;
  EXPECT_EQ(xmllint("--noout", status), "");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(xmllint("--xpath \"string(//section[1]/@name)\"", status), kMarkupUtf8);
  EXPECT_EQ(xmllint("--xpath \"count(//section)\"", status), "3");
}

TEST_F(ExportXmlTest, ExportHeadOfBothDocuments) {
  sidecar("GaugeA|Q");
  const std::vector<double> d = {t0715, t0715 + 1, t0715 + 2};
  const std::string info = dir.file("q.BININFO");
  EXPECT_EQ(ZRE_WRITE_EXPORTHEAD(2, 3, TS_FORMAT_QUELIXVAR, kXmlUnit, kInfoUnit, path, info, false, false, 3, d), 1);
  XmlLines l = lines();
  EXPECT_EQ(l[2], "<section name=\"GaugeA|Q\">");
  EXPECT_EQ(l[3], "Values=2");
  EXPECT_EQ(ZRE_WRITE_EXPORTHEAD(2, 3, TS_FORMAT_FEWS, kXmlUnit, kInfoUnit, path, info, false, false, 3, d), 1);
  l = lines();
  EXPECT_EQ(l[9], "            <startDate date=\"2001-05-03\" time=\"08:15:00\"/>");
  EXPECT_EQ(ZRE_WRITE_EXPORTHEAD(1, 3, TS_FORMAT_ZRE, kXmlUnit, kInfoUnit, path, info, false, false, 3, d),
            EXPORT_RC_NO_HEAD);
}

}  // namespace
}  // namespace qx
