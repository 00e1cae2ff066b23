// Statements of the system's function file.
#include <cstdio>

#include "core/unit_table.h"
#include "functions_fixture.h"

namespace qx::test {
namespace {

constexpr int32_t kFktUnit = 23;

// One fixed-column statement line; day 0 and month 0 leave the date blank.
std::string fkt_line(std::string_view kensys, std::string_view fktkng, int out, int type, std::string_view x,
                     std::string_view y, int day = 0, int month = 0, int hour = 0, int minute = 0) {
  // The date put at column 75 is 11 characters long and so ends exactly at column 85.
  std::string l(85, ' ');
  const auto put = [&](size_t col, std::string_view s) { l.replace(col - 1, s.size(), s); };
  // Columns count from 1. Right-justified, "0.1" in the 8 columns from 61 starts at 61 + 8 - 3 =
  // 66.
  const auto right = [&](size_t col, size_t w, std::string_view s) { put(col + w - s.size(), s); };
  put(4, kensys);
  put(8, "some name");
  put(33, fktkng);
  if (!fktkng.empty()) {
    put(37, std::to_string(out));
    put(39, std::to_string(type));
  }
  right(50, 10, x);
  right(61, 8, y);
  // Either value alone is enough to write a date, which lets DateChecks build a day with month 0.
  if (day != 0 || month != 0) {
    char d[16];
    std::snprintf(d, sizeof d, "%2d.%2d %2d:%2d", day, month, hour, minute);
    put(75, d);
  }
  return l + "\n";
}

class FunctionFileTest : public FunctionsTest {
 protected:
  int32_t read(const std::string& text, bool& error) {
    const std::string p = dir_.write("Sys.FKT", text);
    EXPECT_EQ(unit_connect_keywords(kFktUnit, p, "OLD", "READ", "", "", ""), UnitError::None);
    error = false;
    return FKT_READFKTZEILE(kFktUnit, error);
  }
  // Receives what FKT_READSYS finds. mmtt and nstz are sized beforehand for 366 variants; a
  // statement with 367 is answered with -1.
  struct Found {
    int32_t nvar = 0;
    bool out = false;
    std::vector<double> mmtt = std::vector<double>(366);
    std::vector<int32_t> nstz = std::vector<int32_t>(366);
    std::vector<FktVariant> xy;
  };
  Found find(int32_t n, std::string_view k, std::string_view f, int32_t type) {
    Found r;
    r.nvar = FKT_READSYS(n, k, f, type, r.out, r.mmtt, r.nstz, r.xy, "Sys.FKT");
    return r;
  }
};

TEST_F(FunctionFileTest, StatementsAndTheirVariants) {
  // A dated line without keys opens the next variant of the statement, an undated one adds a point
  // to the current variant. T001 so gets (0, 0.1), (10, 5) from 1 January and (0, 1), (20, 2) from
  // 1 July 06:30.
  const std::string text = fkt_line("t001", "q01", 1, 3, "0", "0.1", 1, 1) + fkt_line("", "", 0, 0, "10", "5") +
                           fkt_line("", "", 0, 0, "0", "1", 1, 7, 6, 30) + fkt_line("", "", 0, 0, "20", "2") +
                           // blank element key: still T001; another type of the same keys
                           fkt_line("", "Q01", 0, 4, "7", "8", 1, 1) +
                           // a second statement of the same keys and type is never found
                           fkt_line("T001", "Q01", 0, 3, "99", "99", 1, 1) + "\n" +
                           // a header without a date ends the statement; its continuation is skipped
                           fkt_line("T002", "X01", 0, 3, "1", "1") + fkt_line("", "", 0, 0, "2", "2") +
                           fkt_line("T003", "Q02", 0, 1, "3", "4", 5, 2);
  bool error = true;
  const int32_t n = read(text, error);
  EXPECT_FALSE(error);
  // Four lines of the first statement, one of type 4, the repeated T001 and T003 make 7 records;
  // the blank line and the two T002 lines leave none.
  ASSERT_EQ(n, 7);
  const Found a = find(n, "T001", "Q01", 3);
  ASSERT_EQ(a.nvar, 2);
  EXPECT_TRUE(a.out);
  EXPECT_EQ(a.mmtt[0], day1990(1, 1));
  EXPECT_EQ(a.mmtt[1], DATE_JOIN(1990, 7, 1, 6, 30));
  EXPECT_EQ(a.nstz[0], 2);
  EXPECT_EQ(a.xy[0].Y[0], 0.1);  // eight digits of the float, not 0.100000001490116
  EXPECT_EQ(a.xy[1].X[1], 20.0);
  const Found b = find(n, "T001", "Q01", 4);
  ASSERT_EQ(b.nvar, 1);
  EXPECT_FALSE(b.out);
  EXPECT_EQ(b.nstz[0], 1);
  EXPECT_EQ(b.xy[0].X[0], 7.0);
  // The last statement, found after the header without a date.
  const Found c = find(n, "T003", "Q02", 1);
  ASSERT_EQ(c.nvar, 1);
  EXPECT_EQ(c.mmtt[0], day1990(2, 5));
  EXPECT_EQ(find(n, "t001", "q01", 3).nvar, 0);  // keys are compared as passed
  EXPECT_EQ(find(n, "T002", "X01", 3).nvar, 0);
  // The search covers the first n records, and the type 4 statement is the fifth.
  EXPECT_EQ(find(2, "T001", "Q01", 4).nvar, 0);  // beyond the first records
  EXPECT_NE(errors().find("2327"), std::string::npos);
}

TEST_F(FunctionFileTest, DateChecks) {
  struct Case {
    const char* name;
    std::string text;
    const char* message;  // nullptr: the file is sound
  };
  // Dated 1 March. A second 1 March is refused as well, so variant dates must rise strictly.
  const std::string head = fkt_line("T001", "Q01", 0, 3, "0", "0", 1, 3);
  const std::vector<Case> cases = {
      {"ascending", head + fkt_line("", "", 0, 0, "1", "1", 1, 4), nullptr},
      {"not ascending", head + fkt_line("", "", 0, 0, "1", "1", 1, 3), " is the date not ascending!"},
      {"day without month", head + fkt_line("", "", 0, 0, "1", "1", 5, 0), " is a date invalid!"},
      {"29 February", fkt_line("T001", "Q01", 0, 3, "0", "0", 29, 2), " is a date invalid!"},
      {"31 April", fkt_line("T001", "Q01", 0, 3, "0", "0", 31, 4), " is a date invalid!"},
      {"hour 24", fkt_line("T001", "Q01", 0, 3, "0", "0", 1, 4, 24), " is a date invalid!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    std::remove(err_.c_str());  // of an earlier case
    bool error = false;
    const int32_t n = read(c.text, error);
    EXPECT_EQ(error, c.message != nullptr);
    // One bad date voids the whole file: no record is counted, not even the sound lines before it.
    EXPECT_EQ(n == 0, c.message != nullptr);
    const std::string e = errors();
    if (c.message) {
      EXPECT_NE(e.find(c.message), std::string::npos) << e;
    }
  }
}

TEST_F(FunctionFileTest, LimitsOfAStatement) {
  std::string text = fkt_line("T001", "Q01", 0, 3, "0", "0", 1, 1);
  // With the header's point these are 250 points, X = 0 to 249. nstz reports all 250, while X
  // keeps the first 200, the last being 199.
  for (int j = 1; j < 250; ++j) text += fkt_line("", "", 0, 0, std::to_string(j), "1");
  // 367 dated variants in one statement
  text += fkt_line("T002", "Q01", 0, 3, "0", "0", 1, 1);
  // 366 further variants follow the header's at 00:00; v = 366 gives 06:06, so the dates rise
  // minute by minute and the count alone is at fault.
  for (int v = 1; v < 367; ++v) {
    const int minute_of_year = v;  // one minute apart, all on 1 January
    text += fkt_line("", "", 0, 0, "1", "1", 1, 1, minute_of_year / 60, minute_of_year % 60);
  }
  bool error = false;
  const int32_t n = read(text, error);
  ASSERT_FALSE(error);
  const Found a = find(n, "T001", "Q01", 3);
  ASSERT_EQ(a.nvar, 1);
  EXPECT_EQ(a.nstz[0], 250);
  EXPECT_EQ(a.xy[0].X.size(), 200u);
  EXPECT_EQ(a.xy[0].X[199], 199.0);
  // Excess points are cut off, but excess variants make the lookup fail, though the read itself
  // reported no error.
  EXPECT_EQ(find(n, "T002", "Q01", 3).nvar, -1);
}

TEST_F(FunctionFileTest, FileWithoutStatements) {
  bool error = false;
  // A blank line, a continuation without a header and an undated header yield no record, yet the
  // file counts as sound.
  EXPECT_EQ(read("\n" + fkt_line("", "", 0, 0, "1", "1") + fkt_line("T001", "Q01", 0, 3, "1", "1"), error), 0);
  EXPECT_FALSE(error);
}

}  // namespace
}  // namespace qx::test
