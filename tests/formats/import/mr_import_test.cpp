// MR: runs of equal minute readings turned into their sums, the record at
// minute 0 of every call's first line, the run carried over lines and
// calls, the end of the file, the date order, malformed lines and the
// header's check and station search.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/import/import_module.h"
#include "formats/import/mr_import.h"
#include "reader_run.h"

namespace qx {
namespace {

using test::at;

// One minute entry of an MR line.
struct MrMinute {
  int inwi = 0;  // tenths
  int intr = 0;  // hundredths
  int flag = 0;  // 1: the minute has data
};

// Minutes `from`..`to` with INTR hundredths (and INWI tenths), flag 1.
void mr_rain(std::vector<MrMinute>& m, int from, int to, int intr, int inwi = 0) {
  for (int i = from; i <= to; ++i) m[static_cast<size_t>(i)] = {inwi, intr, 1};
}

// The 505 columns of the line of station 12345 for the hour YYYYMMDDHH.
std::string mr_line(const std::string& hour, const std::vector<MrMinute>& m, const std::string& station = "12345") {
  std::string s = "MR" + station + hour + "00";
  char f[8];
  for (size_t g = 0; g < 6; ++g) {
    for (size_t k = 0; k < 10; ++k) {
      std::snprintf(f, sizeof f, "%3d", m[10 * g + k].inwi);
      s += f;
    }
    for (size_t k = 0; k < 10; ++k) {
      std::snprintf(f, sizeof f, "%4d", m[10 * g + k].intr);
      s += f;
    }
    for (size_t k = 0; k < 10; ++k) s += static_cast<char>('0' + m[10 * g + k].flag);
    s += '0';
  }
  return s + "\n";
}

std::vector<MrMinute> dry() { return std::vector<MrMinute>(60); }

class MrImportTest : public test::ReaderRunTest {
 protected:
  // The header reader as the IMPORT job calls it, then the driver.
  std::vector<int32_t> import(const std::string& text, int32_t block = 10000) {
    const std::string src = dir_.write("in.mr", text);
    MRHEADER h;
    const int32_t header = TIMPORT_MR_HEADER(111, 0, 0, h, true, src);
    return drive(25, header, src, block);
  }
  void expect_records(const std::vector<std::pair<double, float>>& want) {
    const auto r = records();
    ASSERT_EQ(r.size(), want.size()) << log();
    for (size_t i = 0; i < want.size(); ++i) {
      EXPECT_EQ(r[i].date, want[i].first) << i;
      EXPECT_NEAR(r[i].value, want[i].second, 1e-5) << i;
    }
  }
};

TEST_F(MrImportTest, DryLinesWriteOnlyTheFirstAndTheClosingZero) {
  // The second line is cut after its date: the rest reads as blanks.
  EXPECT_EQ(import(mr_line("2001010110", dry()) + "MR123452001010111\n"), (std::vector<int32_t>{2}));
  expect_records({{at(2001, 1, 1, 10), 0.0f}, {at(2001, 1, 1, 12), 0.0f}});
}

TEST_F(MrImportTest, RunSumsAtTheMinuteAfterTheRun) {
  std::vector<MrMinute> m = dry();
  mr_rain(m, 0, 4, 20);  // 5 x 0.2 = 1.0, ending with no data at minute 5
  EXPECT_EQ(import(mr_line("2001010110", dry()) + mr_line("2001010111", m)), (std::vector<int32_t>{4}));
  expect_records({{at(2001, 1, 1, 10), 0.0f}, {at(2001, 1, 1, 11), 0.0f}, {at(2001, 1, 1, 11, 5), 1.0f},
                  {at(2001, 1, 1, 12), 0.0f}});
}

TEST_F(MrImportTest, ReadingsInTenthsAndChangingRuns) {
  std::vector<MrMinute> m = dry();
  mr_rain(m, 10, 11, 20);     // 0.4
  mr_rain(m, 12, 13, 50);     // 1.0, a new run at once
  mr_rain(m, 30, 32, 0, 3);   // INTR 0: 3 x 0.3 = 0.9
  mr_rain(m, 40, 41, 0, 0);   // both 0: no rain
  EXPECT_EQ(import(mr_line("2001010110", m)), (std::vector<int32_t>{7}));
  expect_records({{at(2001, 1, 1, 10), 0.0f},
                  {at(2001, 1, 1, 10, 10), 0.0f},
                  {at(2001, 1, 1, 10, 12), 0.4f},
                  {at(2001, 1, 1, 10, 14), 1.0f},
                  {at(2001, 1, 1, 10, 30), 0.0f},
                  {at(2001, 1, 1, 10, 33), 0.9f},
                  {at(2001, 1, 1, 11), 0.0f}});
}

TEST_F(MrImportTest, RainToTheEndOfTheFile) {
  std::vector<MrMinute> m = dry();
  mr_rain(m, 58, 59, 10);
  EXPECT_EQ(import(mr_line("2001010110", m)), (std::vector<int32_t>{3}));
  expect_records({{at(2001, 1, 1, 10), 0.0f}, {at(2001, 1, 1, 10, 58), 0.0f}, {at(2001, 1, 1, 11), 0.2f}});
}

TEST_F(MrImportTest, RunOverTheEndOfAnHourKeepsItsSum) {
  std::vector<MrMinute> a = dry(), b = dry();
  mr_rain(a, 55, 59, 20);
  mr_rain(b, 0, 4, 20);  // 10:55 to 11:04: 10 x 0.2 = 2.0
  EXPECT_EQ(import(mr_line("2001010110", a) + mr_line("2001010111", b)), (std::vector<int32_t>{4}));
  expect_records({{at(2001, 1, 1, 10), 0.0f}, {at(2001, 1, 1, 10, 55), 0.0f}, {at(2001, 1, 1, 11, 5), 2.0f},
                  {at(2001, 1, 1, 12), 0.0f}});
}

TEST_F(MrImportTest, EveryCallStartsWithARecordAtMinuteZero) {
  // Block size 3: two lines per call.
  const std::string four = mr_line("2001010110", dry()) + mr_line("2001010111", dry()) + mr_line("2001010112", dry()) +
                           mr_line("2001010113", dry());
  EXPECT_EQ(import(four, 3), (std::vector<int32_t>{1, 2, 3}));
  expect_records({{at(2001, 1, 1, 10), 0.0f}, {at(2001, 1, 1, 12), 0.0f}, {at(2001, 1, 1, 14), 0.0f}});
  // A run open at the end of a call: its sum at minute 0 of the next call's
  // first line, where the reading starts a new run.
  std::vector<MrMinute> a = dry(), b = dry();
  mr_rain(a, 50, 59, 10);  // 1.0
  mr_rain(b, 0, 9, 10);    // 1.0
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import(mr_line("2001010110", dry()) + mr_line("2001010111", a) + mr_line("2001010112", b), 3),
            (std::vector<int32_t>{2, 5}));
  expect_records({{at(2001, 1, 1, 10), 0.0f},
                  {at(2001, 1, 1, 11, 50), 0.0f},
                  {at(2001, 1, 1, 12), 1.0f},
                  {at(2001, 1, 1, 12, 10), 1.0f},
                  {at(2001, 1, 1, 13), 0.0f}});
}

TEST_F(MrImportTest, EarlierLineIsRefusedAndTheImportGoesOn) {
  std::vector<MrMinute> a = dry(), b = dry(), c = dry();
  mr_rain(a, 10, 11, 10);  // 0.2 at 10:12
  mr_rain(b, 20, 21, 10);  // at 09:20: refused, the rest of the line dropped
  mr_rain(c, 5, 5, 10);    // a run at 11:05 after the one left open: new run
  EXPECT_EQ(import(mr_line("2001010110", a) + mr_line("2001010109", b) + mr_line("2001010111", c)),
            (std::vector<int32_t>{7}));
  EXPECT_TRUE(logged("ERROR;Datum nicht aufsteigend [ABBRUCH]! Zeile:200101010900")) << log();
  // 10:00, 10:10, 10:12, 11:00, 11:05 0.0, 11:06 0.1 and 12:00.
  const auto r = records();
  ASSERT_EQ(r.size(), 7u);
  EXPECT_EQ(r[2].date, at(2001, 1, 1, 10, 12));
  EXPECT_EQ(r[3].date, at(2001, 1, 1, 11));
  EXPECT_NEAR(r[3].value, 0.1f, 1e-6);  // the open run of the dropped line ends at 11:00
}

TEST_F(MrImportTest, MalformedLinesEndWithTheClosingValue) {
  std::vector<MrMinute> m = dry();
  mr_rain(m, 59, 59, 30);
  std::string letter = mr_line("2001010111", dry());
  letter[19 + 30] = 'x';  // in the first INTR field
  const std::vector<std::string> bad = {"XX12345200101011100\n", letter, "MR12345200102301100\n"};
  for (const std::string& b : bad) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import(mr_line("2001010110", m) + b), (std::vector<int32_t>{-107})) << b;
    EXPECT_TRUE(logged("ERROR;Formatfehler in Zeile: " + b.substr(0, 19))) << log();
    // The run open at the end of the line: 0.3 at 00 of the next hour.
    const auto r = records();
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[2].date, at(2001, 1, 1, 11));
    EXPECT_NEAR(r[2].value, 0.3f, 1e-6);
  }
}

TEST_F(MrImportTest, HeaderChecksTheFirstLineAndSearchesAStation) {
  const std::string three = mr_line("2001010110", dry(), "11111") + "\n" + mr_line("2001010111", dry(), "11111") +
                            mr_line("2001010112", dry(), "22222");
  struct Case {
    std::string text;
    int32_t search;
    std::string key;
    int32_t result;
    std::string station;
  };
  const std::vector<Case> cases = {
      {"\n" + three, 0, "", 0, "11111"},
      {three, 1, "22222", 2, "22222"},  // the blank line is no record
      {three, 1, "33333", -106, "22222"},
      {"", 0, "", -106, ""},
      {"XX12345\n", 0, "", -107, ""},
      {mr_line("2001010110", dry()) + "XY\n", 1, "99999", -107, "12345"},
  };
  for (const Case& c : cases) {
    const std::string src = dir_.write("h.mr", c.text);
    MRHEADER h;
    h.search = c.search;
    h.station_key = c.key;
    EXPECT_EQ(TIMPORT_MR_HEADER(111, 0, 0, h, true, src), c.result) << c.key;
    EXPECT_EQ(h.station.view(), c.station) << c.key;
    EXPECT_EQ(h.missing, -999.0f);
  }
  // The driver skips the two lines the search counted: station 22222's line.
  const std::string src = dir_.write("s.mr", three);
  MRHEADER h;
  h.search = 1;
  h.station_key = "22222";
  const int32_t header = TIMPORT_MR_HEADER(111, 0, 0, h, true, src);
  EXPECT_EQ(drive(25, header, src), (std::vector<int32_t>{2}));
  EXPECT_EQ(dates(), (std::vector<double>{at(2001, 1, 1, 12), at(2001, 1, 1, 13)}));
}

}  // namespace
}  // namespace qx
