// ZRX and ZRXP: the series chosen by its key, the end at the next header,
// the header checks, the missing-value marker, the date order and the
// format errors of data lines.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/missing_values.h"
#include "formats/import/import_driver.h"
#include "formats/import/zrx_import.h"
#include "import_support.h"

namespace qx {
namespace {

using test::at;
using test::import_records;

// Two series, A (key ABC) with three values and B (key XYZ) with two.
const std::string kTwo =
    "##comment\n"
    "#SANR100|*|SNAMEPegel A|*|\n"
    "#REXCHANGEABC|*|CNAMEQ|*|CUNITm3/s|*|CMW1440|*|RINVAL-777|*|\n"
    "200101010000 1.5\n"
    "200101020000 2.5\n"
    "200101030000 3.5\n"
    "#SANR200|*|SNAMEPegel B|*|\n"
    "#REXCHANGEXYZ|*|CNAMEW|*|CUNITcm|*|CMW1440|*|RINVAL-777|*|\n"
    "200201010000 10\n"
    "## a comment between\n"
    "200201020000 20 trailing words\n";

class ZrxImportTest : public test::ImportTest {
 protected:
  // The header reader of the code, then the driver until finished.
  std::vector<int32_t> import(const std::string& text, int32_t code, const std::string& key = "",
                              bool abort_on_order = false) {
    const std::string src = dir_.write("in.zrx", text);
    ZRXHEADER h;
    if (!key.empty()) {
      h.key.flag = 1;
      h.key.text = key;
    }
    header_ = code == 31 ? TIMPORT_ZRXP_HEADER(111, 0, 0, h, true, src) : TIMPORT_ZRX_HEADER(111, 0, 0, h, true, src);
    header_record_ = h;
    TIMPORT_SET_ERROREQUALDATE(abort_on_order ? 1 : 0);
    bool first = true;
    std::array<int32_t, 6> parts{};
    std::vector<int32_t> counts;
    int32_t lines = header_;
    do {
      counts.push_back(TIMPORT_DRIVER(first, lines, 10000, parts, 111, src, code, 112, out_, false, state_));
    } while (state_.finished == 0 && counts.size() < 10);
    FILE_CLOSE(111);
    FILE_CLOSE(112);
    return counts;
  }
  std::vector<float> values() {
    std::vector<float> v;
    for (const auto& r : import_records(out_)) v.push_back(r.value);
    return v;
  }
  std::string out_ = dir_.file("out.bin");
  TIMPORT_STATE state_;
  int32_t header_ = 0;
  ZRXHEADER header_record_;
};

TEST_F(ZrxImportTest, KeyChoosesTheSeriesWithoutRegardToCase) {
  // B's first data line is line 9: eight lines stand in front of it.
  EXPECT_EQ(import(kTwo, 3, "xyz"), (std::vector<int32_t>{2}));
  EXPECT_EQ(header_, 8);
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2002, 1, 1));
  EXPECT_EQ(r[0].value, 10.0f);
  EXPECT_EQ(r[1].value, 20.0f);  // words after a further blank are ignored
  EXPECT_EQ(header_record_.SANR.view(), "200");
  EXPECT_EQ(header_record_.CUNIT.view(), "cm");
}

TEST_F(ZrxImportTest, FirstSeriesEndsAtTheNextHeader) {
  EXPECT_EQ(import(kTwo, 3, "ABC"), (std::vector<int32_t>{3}));
  EXPECT_EQ(values(), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  // Without a key the first series is read and its key is reported.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(kTwo, 3), (std::vector<int32_t>{3}));
  EXPECT_EQ(header_, 3);
  EXPECT_EQ(header_record_.key.text.view(), "ABC");
  EXPECT_EQ(header_record_.CMW, 1440);
}

TEST_F(ZrxImportTest, ZrxpComparesTheKeyWithTheStationName) {
  // The two series differ only in SNAME: ZRX cannot tell them apart by key.
  const std::string text =
      "#SANR1|*|SNAMEnorth|*|\n#REXCHANGEK|*|CNAMEQ|*|CMW1|*|\n200101010000 1\n"
      "#SANR1|*|SNAMEsouth|*|\n#REXCHANGEK|*|CNAMEQ|*|CMW1|*|\n200101010000 2\n";
  EXPECT_EQ(import(text, 31, "SOUTH"), (std::vector<int32_t>{1}));
  EXPECT_EQ(values(), (std::vector<float>{2.0f}));
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(text, 3, "SOUTH"), (std::vector<int32_t>{-122}));
}

TEST_F(ZrxImportTest, HeaderFailures) {
  struct Case {
    std::string text;
    std::string key;
    int32_t code;
  };
  const std::vector<Case> cases = {
      {"#SANR1|*|SNAMEa|*|CNAMEq|*|\n200101010000 1\n", "", -122},              // no CMW
      {"#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1|*|RINVAL0|*|\n200101010000 1\n", "", -122},  // RINVAL 0
      {kTwo, "NONE", -122},                                                    // key not found
      {"#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1\n200101010000 1\n", "", -107},          // no separator
      {"#SANR1|*|SNAMEa|*|CNAMEq|*|CMWx|*|\n200101010000 1\n", "", -107},       // CMW no number
      {"#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1|*|\n", "", -107},                       // no data line
      {"#SNAMEa|*|REXCHANGEK|*|\n#SNAMEb|*|\n200101010000 1\n", "K", -130},    // header after the match
  };
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(c.text, 3, c.key), (std::vector<int32_t>{c.code})) << c.text;
  }
}

TEST_F(ZrxImportTest, OnlyMinus777MarksMissing) {
  const std::string head = "#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1|*|RINVAL-9999|*|\n";
  EXPECT_EQ(import(head + "200101011200 -777\n200101011300 1\n200101011400 -777\n200101011500 -9999\n", 3),
            (std::vector<int32_t>{3}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1, 13));  // -777 as the first value is skipped
  EXPECT_EQ(r[1].value, MISSING_VALUE);
  EXPECT_EQ(r[2].value, -9999.0f);
}

TEST_F(ZrxImportTest, DatesWithSecondsAndMidnight) {
  const std::string head = "#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1|*|\n";
  EXPECT_EQ(import(head + "20010101000000 1.5 x\n200101012400 2\n", 3), (std::vector<int32_t>{2}));
  const auto r = import_records(out_);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2001, 1, 1));
  EXPECT_EQ(r[0].value, 1.5f);
  EXPECT_EQ(r[1].date, at(2001, 1, 2));  // 24:00 is 00:00 of the next day
}

TEST_F(ZrxImportTest, EqualDates) {
  const std::string text = "#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1|*|\n200101010000 1\n200101010000 2\n200101010100 3\n";
  EXPECT_EQ(import(text, 3), (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{1.0f, 3.0f}));
  EXPECT_TRUE(logged("WARNING")) << log();
  EXPECT_TRUE(logged("Date not ascending in line: 200101010000 2\n") ||
              logged("Date not ascending in line: 200101010000 2\r\n"))
      << log();
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(text, 3, "", true), (std::vector<int32_t>{-120}));
  EXPECT_TRUE(logged("Date not ascending [ABORT]! Line: 200101010000 2")) << log();
  EXPECT_TRUE(logged("mit Fehlernummer:       -120")) << log();
  EXPECT_EQ(values(), (std::vector<float>{1.0f}));
}

TEST_F(ZrxImportTest, MalformedDataLines) {
  const std::string head = "#SANR1|*|SNAMEa|*|CNAMEq|*|CMW1|*|\n200101010000 1\n";
  for (const std::string bad : {"200101020000", " 200101020000", "200101020000  5", "200101020000 x",
                                "200113020000 5"}) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(head + bad + "\n", 3), (std::vector<int32_t>{-107})) << bad;
    EXPECT_EQ(values(), (std::vector<float>{1.0f})) << bad;
  }
  EXPECT_TRUE(logged("Error in format in line:200101020000 x")) << log();
}

TEST_F(ZrxImportTest, OpenReadsTheZrxHeaderOnly) {
  const std::string src = dir_.write("o.zrx", kTwo);
  ZRXHEADER h;
  EXPECT_EQ(TIMPORT_ZRX_OPEN(120, src, 3, h), 3);
  EXPECT_EQ(h.SNAME.view(), "Pegel A");
  EXPECT_EQ(TIMPORT_ZRX_OPEN(120, src, 31, h), -101);
  EXPECT_FALSE(unit_is_connected(120));
}

TEST(ZrxpZone, TzTextsInHoursEastOfUtc) {
  struct Case {
    std::string tz;
    bool known;
    double hours;
  };
  const std::vector<Case> cases = {
      {"UTC", true, 0.0},     {"GMT", true, 0.0},      {"UTC+1", true, 1.0},   {"UTC-7", true, -7.0},
      {"utc+01:00", true, 1.0}, {"UTC+05:30", true, 5.5}, {"MEZ", true, 1.0},     {"MESZ", true, 2.0},
      {"CET", true, 1.0},     {"UTC+15", false, 0.0},  {"UTC1", false, 0.0},   {"Europe/Berlin", false, 0.0},
  };
  for (const Case& c : cases) {
    double h = -99.0;
    EXPECT_EQ(zrxp_zone_hours(c.tz, h), c.known) << c.tz;
    if (c.known) {
      EXPECT_EQ(h, c.hours) << c.tz;
    }
  }
}

TEST_F(ZrxImportTest, ZrxpTakesSanrThenTheFileNameAsTheKey) {
  // No SNAME: the series of SANR 7; no SNAME and no SANR: the file's name.
  const std::string text = "#SANR5|*|\n200101010000 1\n#SANR7|*|RINVAL-1|*|\n200101010000 2\n200101020000 -1\n";
  EXPECT_EQ(import(text, 31, "7"), (std::vector<int32_t>{2}));
  EXPECT_EQ(values(), (std::vector<float>{2.0f, MISSING_VALUE}));  // -1 is this series' RINVAL
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import("#CUNITm|*|\n200101010000 3\n", 31, "IN"), (std::vector<int32_t>{1}));  // in.zrx
  EXPECT_EQ(values(), (std::vector<float>{3.0f}));
}

}  // namespace
}  // namespace qx
