// NIE and KLI: the two header lines and their checks, the leading and later
// missing values, dates that do not follow, the KLI columns and their
// length checks, and malformed data lines.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "formats/import/import_module.h"
#include "formats/import/nie_kli_import.h"
#include "reader_run.h"

namespace qx {
namespace {

using test::at;

// Header line 1: the station name, then the type in columns 51-53.
std::string nk_line1(const std::string& station, const std::string& type, const std::string& numbers = "") {
  std::string s = station;
  // resize pads a short name with blanks and cuts a long one at 25, so the numbers begin in column
  // 26 whatever the name.
  s.resize(25, ' ');
  s += numbers;
  s.resize(50, ' ');
  return s + type + "\n";
}

// A day's line: day, month and year, then the fields of 6 columns.
std::string nk_day(int d, int m, int y, const std::vector<std::string>& fields) {
  // The date part has 1 + 2 + 1 + 2 + 1 + 4 = 11 characters plus the closing zero. The 11 is also
  // the offset in the KLI column arithmetic.
  char s[16];
  std::snprintf(s, sizeof s, " %02d %02d %04d", d, m, y);
  std::string line = s;
  for (const std::string& f : fields) {
    line += ' ';
    // A field takes 7 characters with its leading blank, so field n ends in column 11 + 7 * n. Its
    // text must not exceed 6 characters: the unsigned difference would wrap around to a huge
    // length.
    line += std::string(6 - f.size(), ' ') + f;
  }
  return line + "\n";
}

// The leading comment counts as a line of the header, so the header reader returns 3 for this text
// and not 2.
const std::string kNieHead = "# Niederschlag\n" + nk_line1("Nordheim", "Nie") + " 01 01 2001 RR    \n";
// Four KLI columns: header line 2 of 39 characters.
const std::string kKliHead =
    nk_line1("Nordheim", "Kli", "  1.5   200.0    3000.0") + " 01 01 2001 TEMP01 FEUC02 WIND03 SONN04\n";

// The two formats run differently. For NIE the header reader goes first and its result is handed
// to the driver; for KLI the driver gets 0 and finds the header itself, and the column travels in
// state_. As state_ outlives a run, a test with several imports sets it back between them.
class NieKliImportTest : public test::ReaderRunTest {
 protected:
  std::vector<int32_t> import_nie(const std::string& text) {
    const std::string src = dir_.write("in.nie", text);
    // The result goes to the driver even when it is negative, and it is kept so that a test can
    // check it apart from the driver's counts.
    header_ = TIMPORT_NIE_HEADER(111, nie_, src);
    return drive(17, header_, src);
  }
  // KLI as the IMPORT job runs it: no header reader, the column in the state.
  std::vector<int32_t> import_kli(const std::string& text, int32_t column) {
    const std::string src = dir_.write("in.kli", text);
    // The column has to be set after any reset of state_, since a fresh state would drop it;
    // setting it here keeps that order for the callers.
    state_.column = column;
    return drive(18, 0, src);
  }
  int32_t header_ = 0;
  NIEHEADER nie_;
};

// Days 1 and 2 are leading missing values and are dropped. Day 3 gives 12.5, the missing day 4
// repeats it, the second day 4 and the late day 2 are refused, and day 5 follows: three records
// from eight data lines.
TEST_F(NieKliImportTest, NieMissingValuesAndDatesThatDoNotFollow) {
  const std::string text = kNieHead + nk_day(1, 1, 2001, {"-777"}) + nk_day(2, 1, 2001, {"-777.0"}) +
                           nk_day(3, 1, 2001, {"12.5"}) + "\n# a comment\n" + nk_day(4, 1, 2001, {"-777"}) +
                           nk_day(4, 1, 2001, {"9"}) +     // the same day again: dropped
                           nk_day(2, 1, 2001, {"8"}) +     // an earlier day: dropped
                           nk_day(5, 1, 2001, {"3"});      // F6.0: a whole number
  EXPECT_EQ(import_nie(text), (std::vector<int32_t>{3}));
  EXPECT_EQ(header_, 3);
  EXPECT_EQ(dates(), (std::vector<double>{at(2001, 1, 3), at(2001, 1, 4), at(2001, 1, 5)}));
  EXPECT_EQ(values(), (std::vector<float>{12.5f, 12.5f, 3.0f}));  // the later -777 repeats 12.5
  const NIEHEADER& h = nie_;
  EXPECT_EQ(h.station.view(), "Nordheim");
  EXPECT_EQ(h.heading.view(), "RR");
  EXPECT_EQ(h.unit.view(), "mm");
  EXPECT_EQ(h.type.view(), "Nie");
}

TEST_F(NieKliImportTest, NieHeaderChecks) {
  struct Case {
    std::string text;
    int32_t result;
  };
  const std::vector<Case> cases = {
      {nk_line1("Nordheim", "NIE") + " 01 01 2001 RR\n", 2},
      {nk_line1("Nordheim", "nie") + "#c\n 01 01 2001 RR\n", 3},
      {nk_line1("Nordheim", "nIE") + " 01 01 2001 RR\n", -107},
      {nk_line1("Nordheim", "Kli") + " 01 01 2001 RR\n", -107},
      {nk_line1("", "Nie") + " 01 01 2001 RR\n", -107},          // no station name
      {nk_line1("Nordheim", "Nie") + " 01    2001 RR\n", -107},  // blank month
      {nk_line1("Nordheim", "Nie") + " 01 01 2001\n", -107},     // no heading
      {nk_line1("Nordheim", "Nie") + " 0x 01 2001 RR\n", -107},
      {nk_line1("Nordheim", "Nie"), -106},
      {"# only comments\n", -106},
  };
  for (const Case& c : cases) {
    const std::string src = dir_.write("h.nie", c.text);
    NIEHEADER h;
    EXPECT_EQ(TIMPORT_NIE_HEADER(111, h, src), c.result) << c.text;
    // The missing value is set in the header even when the reader fails.
    EXPECT_EQ(h.missing, -777.0f);
  }
}

TEST_F(NieKliImportTest, KliHeaderCountsOrChecksItsColumns) {
  const std::string src = dir_.write("h.kli", kKliHead);
  struct Case {
    int32_t column_in;
    int32_t result;
    int32_t column_out;
    std::string heading;
  };
  const std::vector<Case> cases = {
      {0, 2, 4, ""},  // (39 - 11) / 7 = 4 columns
      {1, 2, 1, "TEMP01"},
      {2, 2, 2, "FEUC02"},  // columns 20-25
      {4, 2, 4, "SONN04"},
      {5, -305, 5, ""},  // 5 * 7 + 11 = 46 > 39
  };
  for (const Case& c : cases) {
    KLIHEADER h;
    h.column = c.column_in;
    EXPECT_EQ(TIMPORT_KLI_HEADER(111, h, src), c.result) << c.column_in;
    // A refused column comes back unchanged. Column 4 is the last that fits, as 4 * 7 + 11 = 39 is
    // exactly the length of the line.
    EXPECT_EQ(h.column, c.column_out);
    if (c.result > 0) {
      EXPECT_EQ(h.heading.view(), c.heading);
      EXPECT_EQ(h.station.view(), "Nordheim");
      EXPECT_EQ(h.number1, 1.5f);
      EXPECT_EQ(h.number2, 200.0f);
      EXPECT_EQ(h.number3, 3000.0f);
    }
  }
}

// Column 2 holds -777, 80, -777: the first is dropped as leading, the last repeats 80. Column 1
// has no missing value, so its three negative numbers stay as they are.
TEST_F(NieKliImportTest, KliReadsItsColumnAndItsOwnHeader) {
  const std::string text = kKliHead + nk_day(1, 1, 2001, {"-1.5", "-777", "3", "4"}) +
                           nk_day(2, 1, 2001, {"-2.5", "80", "3", "4"}) + nk_day(3, 1, 2001, {"-3.5", "-777", "3", "4"});
  EXPECT_EQ(import_kli(text, 2), (std::vector<int32_t>{2}));
  EXPECT_EQ(dates(), (std::vector<double>{at(2001, 1, 2), at(2001, 1, 3)}));
  EXPECT_EQ(values(), (std::vector<float>{80.0f, 80.0f}));
  // The second run needs a fresh state, or it would go on from the state in which the first one
  // ended.
  state_ = TIMPORT_STATE{};
  EXPECT_EQ(import_kli(text, 1), (std::vector<int32_t>{3}));
  EXPECT_EQ(values(), (std::vector<float>{-1.5f, -2.5f, -3.5f}));
}

TEST_F(NieKliImportTest, KliColumnChecks) {
  struct Case {
    std::string text;
    int32_t column;
  };
  // The last case passes the check of the header and of the first day. The second day has 11 + 2 *
  // 7 = 25 characters, while column 3 ends at 11 + 3 * 7 = 32, so the check has to be made for
  // data lines too.
  const std::vector<Case> cases = {
      {kKliHead + nk_day(1, 1, 2001, {"1", "2", "3", "4"}), 0},                                  // no column
      {kKliHead + nk_day(1, 1, 2001, {"1", "2", "3", "4"}), 5},                                  // beyond line 2
      {kKliHead + nk_day(1, 1, 2001, {"1", "2", "3", "4"}) + nk_day(2, 1, 2001, {"1", "2"}), 3},  // a short line
  };
  for (const Case& c : cases) {
    state_ = TIMPORT_STATE{};
    EXPECT_EQ(import_kli(c.text, c.column), (std::vector<int32_t>{-305})) << c.column;
  }
}

TEST_F(NieKliImportTest, MalformedDataLines) {
  EXPECT_EQ(import_nie(kNieHead + nk_day(1, 1, 2001, {"1"}) + " 0x 01 2001      2\n"), (std::vector<int32_t>{-107}));
  // The blank behind the colon is the first character of the data line itself; the entry adds
  // none.
  EXPECT_TRUE(logged("ERROR;Formatfehler in Zeile: 0x 01 2001      2")) << log();
  state_ = TIMPORT_STATE{};
  // A decimal comma makes the number unreadable.
  EXPECT_EQ(import_nie(kNieHead + nk_day(1, 1, 2001, {"1"}) + nk_day(2, 1, 2001, {"1,5"})), (std::vector<int32_t>{-107}));
  // 31 April is no date: -107 without an entry.
  state_ = TIMPORT_STATE{};
  // The three date fields read as numbers here, so the line passes the format check and fails when
  // the date is formed.
  EXPECT_EQ(import_nie(kNieHead + nk_day(31, 4, 2001, {"1"})), (std::vector<int32_t>{-107}));
  EXPECT_FALSE(logged("Formatfehler in Zeile: 31 04"));
}

}  // namespace
}  // namespace qx
