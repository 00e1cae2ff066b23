// DVW: groups of one value and groups of continuation lines, the scaling by
// the group size, outage marks and negative values, the times past 23:59,
// the date order, malformed lines and the header's search.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/import/dvw_import.h"
#include "formats/import/import_module.h"
#include "reader_run.h"

namespace qx {
namespace {

using test::at;

// The first line of a group of station ST1 on the day YYYYMMDD.
std::string dvw_first(int kind, int n, const std::string& day, int hour, int minute, int value) {
  char s[80];
  std::snprintf(s, sizeof s, "      %-8s%2d%2d    %-7s   %s%2d%2d%4d%4d\n", "ST1", kind, n, "text", day.c_str(), hour,
                minute, 0, value);
  return s;
}

struct DvwSlot {
  int hour, minute, value;
};

// Continuation line `number` with up to seven slots; the rest are blank.
std::string dvw_next(int number, const std::string& day, const std::vector<DvwSlot>& slots) {
  char s[100];
  std::snprintf(s, sizeof s, "      %-8s%2d%s", "ST1", number, day.c_str());
  std::string line = s;
  for (const DvwSlot& t : slots) {
    std::snprintf(s, sizeof s, "%2d%2d%4d", t.hour, t.minute, t.value);
    line += s;
  }
  return line + "\n";
}

class DvwImportTest : public test::ReaderRunTest {
 protected:
  std::vector<int32_t> import(const std::string& text) {
    const std::string src = dir_.write("in.dvw", text);
    header_ = TIMPORT_DVW_HEADER(111, dvw_, src);
    return drive(9, header_, src);
  }
  int32_t header_ = 0;
  DVWHEADER dvw_;
};

TEST_F(DvwImportTest, GroupOfOneValueInTenthsOrHundredths) {
  EXPECT_EQ(import(dvw_first(1, 1, "20010315", 7, 30, 25) + dvw_first(1, 0, "20010316", 7, 30, 25)),
            (std::vector<int32_t>{2}));
  EXPECT_EQ(header_, 1);
  EXPECT_EQ(dvw_.series.view(), "ST1");
  EXPECT_EQ(dvw_.unit.view(), "mm");
  const auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].date, at(2001, 3, 15, 7, 30));
  EXPECT_FLOAT_EQ(r[0].value, 2.5f);  // N = 1: 25 / 10
  EXPECT_EQ(r[1].date, at(2001, 3, 16, 7, 30));
  EXPECT_FLOAT_EQ(r[1].value, 0.25f);  // N = 0: 25 / 100
}

TEST_F(DvwImportTest, ContinuationLinesUpToTheGroupSize) {
  const std::string day = "20010315";
  const std::string text =
      dvw_first(1, 3, day, 0, 0, 0) +
      dvw_next(1, day, {{1, 10, 100}, {24, 0, 5}, {0, 30, 5}}) +                      // 24:00 and hour 0 passed over
      dvw_next(2, day, {{12, 30, 8888}, {13, 30, 9999}, {14, 30, -5}, {23, 60, 300}}) +  // 23:60: 00:00 next day
      dvw_next(3, day, {{10, 10, 50}}) +                                               // earlier: dropped
      "\n" + dvw_first(1, 1, "20010316", 8, 15, 40);                                   // the next group
  EXPECT_EQ(import(text), (std::vector<int32_t>{6}));
  const auto r = records();
  ASSERT_EQ(r.size(), 6u);
  const std::vector<double> want_dates = {at(2001, 3, 15, 1, 10), at(2001, 3, 15, 12, 30), at(2001, 3, 15, 13, 30),
                                          at(2001, 3, 15, 14, 30), at(2001, 3, 16, 0, 0), at(2001, 3, 16, 8, 15)};
  const std::vector<float> want_values = {1.0f, 0.0f, 0.0f, 0.0f, 3.0f, 4.0f};
  for (size_t i = 0; i < r.size(); ++i) {
    EXPECT_EQ(r[i].date, want_dates[i]) << i;
    EXPECT_FLOAT_EQ(r[i].value, want_values[i]) << i;
  }
  const std::string line2 = dvw_next(2, day, {{12, 30, 8888}, {13, 30, 9999}, {14, 30, -5}, {23, 60, 300}});
  const std::string quoted = line2.substr(0, line2.size() - 1);
  EXPECT_TRUE(logged("WARNING;Fehlwert = Null [Ausfall (Anfang)]! Zeile: " + quoted)) << log();
  EXPECT_TRUE(logged("WARNING;Fehlwert = Null [Ausfall (Ende)]! Zeile: " + quoted));
  EXPECT_TRUE(logged("WARNING;Negativer Wert zu Null gesetzt! Zeile: " + quoted));
}

TEST_F(DvwImportTest, GroupRunningToTheEndOfTheFile) {
  // N = 99 announces more continuation lines than the file holds.
  EXPECT_EQ(import(dvw_first(1, 99, "20010315", 0, 0, 0) + dvw_next(1, "20010315", {{6, 15, 120}})),
            (std::vector<int32_t>{1}));
  EXPECT_EQ(dates(), (std::vector<double>{at(2001, 3, 15, 6, 15)}));
}

TEST_F(DvwImportTest, MalformedLines) {
  const std::string title = "DVWK Messdaten der Station Nord\n";
  EXPECT_EQ(import(title + dvw_first(1, 1, "20010315", 7, 30, 25)), (std::vector<int32_t>{-107}));
  EXPECT_EQ(header_, 1);  // the header's search passes over the title
  EXPECT_TRUE(logged("ERROR;Kein DVWK Format [ABBRUCH]! Zeile: DVWK Messdaten der Station Nord")) << log();
  // A continuation line with a letter in a slot.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(dvw_first(1, 2, "20010315", 0, 0, 0) + "      ST1      120010315 6x5 120\n"),
            (std::vector<int32_t>{-107}));
  EXPECT_TRUE(logged("ERROR;Kein DVWK Format [ABBRUCH]! Zeile:       ST1      120010315 6x5 120")) << log();
  // A slot dated 31 April: -107 without an entry.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(dvw_first(1, 1, "20010431", 7, 30, 25)), (std::vector<int32_t>{-107}));
}

TEST_F(DvwImportTest, HeaderSearch) {
  std::string many;
  for (int i = 0; i < 101; ++i) many += "no data line\n";
  struct Case {
    std::string text;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {"# comment\n\n" + dvw_first(1, 1, "20010315", 7, 30, 25), 1},
      {dvw_first(2, 1, "20010315", 7, 30, 25) + dvw_first(1, 0, "20010315", 7, 30, 25), -106},  // kind 2, N 0
      {many + dvw_first(1, 1, "20010315", 7, 30, 25), -122},
      {"#c\n" + many.substr(26) + dvw_first(1, 1, "20010315", 7, 30, 25), 1},  // comments are not counted
  };
  for (const Case& c : cases) {
    const std::string src = dir_.write("h.dvw", c.text);
    DVWHEADER h;
    EXPECT_EQ(TIMPORT_DVW_HEADER(111, h, src), c.result) << c.text.substr(0, 30);
    EXPECT_EQ(h.missing, -777.0f);
  }
}

}  // namespace
}  // namespace qx
