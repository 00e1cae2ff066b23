// The readers of the annual, weekly and daily cycle files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/cycles.h"
#include "model/cycles_fixture.h"

namespace qx {
namespace {

using test::day_1990;
using test::jgg_first;
using test::jgg_point;
using test::tgg_line;
using test::tgg_statement;
using test::wgg_line;

class CyclesRead : public test::CyclesTest {};

// Blank day and month begin on 1 January; blank months of further points
// count the point's position; a line with a number ends the statement and
// begins the next one; a one-line statement has one point; kind digit 1
// makes an interpolated cycle, any other digit or a blank a step cycle.
TEST_F(CyclesRead, AnnualStatementsTheirPointsAndKinds) {
  const std::string text = jgg_first('1', 5, ' ', "", "", "0.5") + jgg_point("15", "", "0.7") +
                           jgg_point("", "", "0.9") + jgg_first(' ', 7, ' ', "3", "4", "2") +
                           jgg_first('2', 9, ' ', "31", "12", "1.25") + jgg_point("", "", "9");
  // The last point line has month 2, not after 31 December: it fails.
  EXPECT_TRUE(read_jgg(text));
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>({2603}));
  const CyclesState& s = cycles_state();
  EXPECT_EQ(s.JGGCONT.capacity(), 3);
  ASSERT_EQ(s.JGGCONT.count(), 2);  // the statements before the failing one stay

  const JGG_RECORD* a = JGG_GET(5);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->TYP, JGG_TYP_INTERPOLATED);
  ASSERT_EQ(a->ANZ, 3);
  EXPECT_EQ(a->RDATUM[0], day_1990(1, 1));
  EXPECT_EQ(a->RDATUM[1], day_1990(2, 15));
  EXPECT_EQ(a->RDATUM[2], day_1990(3, 1));
  EXPECT_EQ(a->WERT, std::vector<float>({0.5f, 0.7f, 0.9f}));

  const JGG_RECORD* b = JGG_GET(7);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->TYP, JGG_TYP_STEP);
  ASSERT_EQ(b->ANZ, 1);
  EXPECT_EQ(b->RDATUM[0], day_1990(4, 3));
  EXPECT_EQ(b->WERT[0], 2.0f);
  EXPECT_EQ(JGG_FIND(5), 1);
  EXPECT_EQ(JGG_FIND(7), 2);
  EXPECT_FALSE(JGG_EXISTS(9));
}

// "v" limits a statement to 12 points: of 12 point lines the 12th is read
// again as a first line and ignored (it has no number), so no month 13.
TEST_F(CyclesRead, LetterVKeepsTwelvePoints) {
  std::string text = jgg_first(' ', 1, 'v', "", "", "1");
  for (int k = 2; k <= 13; ++k) text += jgg_point("", "", std::to_string(k));
  EXPECT_TRUE(read_jgg(text));
  EXPECT_FALSE(error_);
  EXPECT_TRUE(errors().empty());
  const JGG_RECORD* r = JGG_GET(1);
  ASSERT_NE(r, nullptr);
  ASSERT_EQ(r->ANZ, 12);
  for (int m = 1; m <= 12; ++m) {
    EXPECT_EQ(r->RDATUM[static_cast<size_t>(m - 1)], day_1990(m, 1)) << m;
    EXPECT_EQ(r->WERT[static_cast<size_t>(m - 1)], static_cast<float>(m)) << m;
  }
}

// One point on every day of 1990 is accepted; a 366th point line is read
// and tested (it cannot ascend) before error 2604 ends the reading.
TEST_F(CyclesRead, ThreeHundredSixtyFivePointsAndNoMore) {
  std::string text;
  for (int m = 1; m <= 12; ++m)
    for (int d = 1; d <= gg_days_of_month_1990(m); ++d)
      text +=
          text.empty() ? jgg_first(' ', 3, ' ', "1", "1", "1") : jgg_point(std::to_string(d), std::to_string(m), "1");
  EXPECT_TRUE(read_jgg(text));
  EXPECT_FALSE(error_);
  ASSERT_NE(JGG_GET(3), nullptr);
  EXPECT_EQ(JGG_GET(3)->ANZ, 365);
  EXPECT_EQ(JGG_GET(3)->RDATUM[364], day_1990(12, 31));

  cycles_reset();
  unit_table_reset();
  EXPECT_TRUE(read_jgg(text + jgg_point("31", "12", "1")));
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), std::vector<int>({2603, 2604}));
  EXPECT_EQ(cycles_state().JGGCONT.count(), 0);
}

// Faulty points: each fault one error, the reading stops, the earlier
// statement stays, the reader returns true with the error flag set.
TEST_F(CyclesRead, FaultyAnnualPoints) {
  const struct {
    const char* name;
    std::string statement;
    std::vector<int> messages;
  } cases[] = {
      {"31 January twice", jgg_first(' ', 2, ' ', "31", "1", "1") + jgg_point("31", "1", "2"), {2603}},
      {"29 February first", jgg_first(' ', 2, ' ', "29", "2", "1"), {2605}},
      {"29 February later", jgg_first(' ', 2, ' ', "", "", "1") + jgg_point("29", "2", "2"), {2605}},
      {"31 April", jgg_first(' ', 2, ' ', "", "", "1") + jgg_point("31", "4", "2"), {2605}},
      {"day 32", jgg_first(' ', 2, ' ', "32", "1", "1"), {2605}},
      {"month 13", jgg_first(' ', 2, ' ', "1", "13", "1"), {2605}},
      {"day 32 of month 13", jgg_first(' ', 2, ' ', "32", "13", "1"), {2605, 2605}},
      {"month 13 counted",
       jgg_first(' ', 2, 'x', "", "", "1") +
           [] {
             std::string s;
             for (int k = 2; k <= 13; ++k) s += jgg_point("", "", "1");
             return s;
           }(),
       {2605}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    cycles_reset();
    unit_table_reset();
    message_reset();
    msg_set_file_names(err_, wrn_);
    MSG_SET_UNITS(7, 8);
    std::remove(err_.c_str());
    error_ = false;
    const std::string text = jgg_first(' ', 1, ' ', "", "", "1") + c.statement + jgg_first(' ', 4, ' ', "", "", "1");
    EXPECT_TRUE(read_jgg(text));
    EXPECT_TRUE(error_);
    EXPECT_EQ(errors(), c.messages);
    EXPECT_TRUE(JGG_EXISTS(1));
    EXPECT_FALSE(JGG_EXISTS(2));
    EXPECT_FALSE(JGG_EXISTS(4));
  }
}

// An unreadable line is skipped outside a statement and ends one inside.
TEST_F(CyclesRead, UnreadableLines) {
  const std::string text = "  x 12       1  1    1\n" + jgg_first(' ', 1, ' ', "", "", "1") + jgg_point("", "", "2") +
                           "   abc    15  3  7\n" + jgg_point("", "", "3") + jgg_first(' ', 2, ' ', "", "", "4");
  EXPECT_TRUE(read_jgg(text));
  EXPECT_FALSE(error_);
  ASSERT_NE(JGG_GET(1), nullptr);
  EXPECT_EQ(JGG_GET(1)->ANZ, 2);
  ASSERT_NE(JGG_GET(2), nullptr);
  EXPECT_EQ(JGG_GET(2)->WERT[0], 4.0f);
  EXPECT_EQ(cycles_state().JGGCONT.count(), 2);
}

// Of two cycles with one number the look-ups see the first, of every kind.
TEST_F(CyclesRead, FirstOfTwoCyclesWithOneNumber) {
  EXPECT_TRUE(read_jgg(jgg_first(' ', 8, ' ', "", "", "1.5") + jgg_first(' ', 8, ' ', "", "", "2.5")));
  EXPECT_TRUE(
      read_wgg(wgg_line(8, std::vector<std::string>(7, "0.5")) + wgg_line(8, std::vector<std::string>(7, "2"))));
  EXPECT_TRUE(read_tgg(tgg_statement(8, "0.5") + tgg_statement(8, "2")));
  EXPECT_FALSE(error_);
  EXPECT_EQ(cycles_state().JGGCONT.count(), 2);
  EXPECT_EQ(cycles_state().WGGCONT.count(), 2);
  EXPECT_EQ(cycles_state().TGGCONT.count(), 2);
  EXPECT_EQ(JGG_GETFACTOR(8, 6, 1, 0), 1.5f);
  EXPECT_EQ(WGG_GETFACTOR(8, 3), 0.5f);
  EXPECT_EQ(TGG_GETFACTOR(8, 13), 0.5f);
}

// Weekly factors: a mean of 1 gives no warning, a mean of 1.1 warning 2600
// with the factors kept as read; unreadable lines and number 0 are skipped.
TEST_F(CyclesRead, WeeklyCyclesAndTheirMean) {
  const std::string text =
      wgg_line(1, std::vector<std::string>(7, "1.0")) + wgg_line(0, std::vector<std::string>(7, "3")) +
      wgg_line(2, {"1", "1", "abc", "1", "1", "1", "1"}) + wgg_line(3, std::vector<std::string>(7, "1.1")) +
      wgg_line(4, {"0.5", "1.5", "1", "1", "1", "1", "1"});
  EXPECT_TRUE(read_wgg(text));
  EXPECT_FALSE(error_);
  EXPECT_TRUE(warning_);
  EXPECT_EQ(warnings(), std::vector<int>({2600}));
  EXPECT_NE(test::TempDir::read(wrn_).find("       3"), std::string::npos) << test::TempDir::read(wrn_);
  EXPECT_EQ(cycles_state().WGGCONT.count(), 3);
  EXPECT_FALSE(WGG_EXISTS(2));
  for (int32_t wd = 1; wd <= 7; ++wd) EXPECT_EQ(WGG_GETFACTOR(3, wd), 1.1f) << wd;
  EXPECT_EQ(WGG_GETFACTOR(4, 1), 0.5f);
  EXPECT_EQ(WGG_GETFACTOR(4, 2), 1.5f);
}

// Daily cycles: 24 factors in hour order, line by line; a mean of 1 gives
// no warning, another mean warning 2600.
TEST_F(CyclesRead, DailyCyclesInHourOrder) {
  std::string text;
  for (int line = 0; line < 4; ++line) {
    std::vector<std::string> f;
    for (int g = 0; g < 6; ++g) f.push_back(std::to_string(6 * line + g));
    text += tgg_line(line == 0 ? 11 : 0, 6 * line, f);
  }
  text += tgg_statement(12, "1.0");
  EXPECT_TRUE(read_tgg(text));
  EXPECT_FALSE(error_);
  EXPECT_EQ(warnings(), std::vector<int>({2600}));  // for cycle 11 only
  for (int32_t h = 0; h <= 23; ++h) {
    EXPECT_EQ(TGG_GETFACTOR(11, h), static_cast<float>(h)) << h;
    EXPECT_EQ(TGG_GETFACTOR(12, h), 1.0f) << h;
  }
}

// A statement is four readable lines: a following first line is taken as a
// continuation line (its number ignored), though the counting pass gave it
// a slot; an unreadable line does not count; a file that ends inside a
// statement keeps the statements before it.
TEST_F(CyclesRead, DailyStatementLines) {
  const std::string text =
      tgg_statement(1, "1.0") + tgg_line(2, 0, std::vector<std::string>(6, "2")) +
      tgg_line(3, 6, std::vector<std::string>(6, "3")) + "   bad line\n" +
      tgg_line(0, 12, std::vector<std::string>(6, "4")) + tgg_line(0, 18, std::vector<std::string>(6, "5")) +
      tgg_line(6, 0, std::vector<std::string>(6, "1")) + tgg_line(0, 6, std::vector<std::string>(6, "1"));
  EXPECT_TRUE(read_tgg(text));
  EXPECT_FALSE(error_);
  const CyclesState& s = cycles_state();
  EXPECT_EQ(s.TGGCONT.capacity(), 4);  // 1, 2, 3 and 6 counted
  EXPECT_EQ(s.TGGCONT.count(), 2);
  EXPECT_FALSE(TGG_EXISTS(3));
  EXPECT_FALSE(TGG_EXISTS(6));
  EXPECT_EQ(TGG_GETFACTOR(2, 0), 2.0f);
  EXPECT_EQ(TGG_GETFACTOR(2, 6), 3.0f);
  EXPECT_EQ(TGG_GETFACTOR(2, 12), 4.0f);
  EXPECT_EQ(TGG_GETFACTOR(2, 23), 5.0f);
}

// A file without statements makes an empty container; absent cycles give
// the neutral factor.
TEST_F(CyclesRead, FileWithoutStatements) {
  EXPECT_TRUE(read_jgg("* comment\n" + jgg_point("1", "1", "5")));
  EXPECT_TRUE(read_wgg(""));
  EXPECT_FALSE(error_);
  EXPECT_EQ(cycles_state().JGGCONT.capacity(), 0);
  EXPECT_EQ(JGG_GETFACTOR(1, 1, 1, 0), 1.0f);
  EXPECT_EQ(WGG_GETFACTOR(1, 1), 1.0f);
}

// JGG_SETVALUES: flagged positions take the values rounded to single
// precision; more values than points, or an unknown number, change nothing.
TEST_F(CyclesRead, SetValuesOfAnAnnualCycle) {
  EXPECT_TRUE(read_jgg(jgg_first(' ', 4, ' ', "", "", "1") + jgg_point("", "", "2") + jgg_point("", "", "3")));
  const std::vector<int32_t> flags = {1, 0, 1, 1};
  const std::vector<double> values = {0.1, 7.0, 5.5, 9.0};
  EXPECT_FALSE(JGG_SETVALUES(4, 4, flags, values));
  EXPECT_FALSE(JGG_SETVALUES(5, 3, flags, values));
  EXPECT_EQ(JGG_GET(4)->WERT, std::vector<float>({1.0f, 2.0f, 3.0f}));
  EXPECT_TRUE(JGG_SETVALUES(4, 3, flags, values));
  EXPECT_EQ(JGG_GET(4)->WERT, std::vector<float>({static_cast<float>(0.1), 2.0f, 5.5f}));
  EXPECT_EQ(JGG_GET(4)->RDATUM[2], day_1990(3, 1));
}

// The slot operations: a free slot in slot order, message 50 with the
// capacity when none is left; GG_FREE empties every kind.
TEST_F(CyclesRead, SlotsAndRelease) {
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_WGG(), 2));
  EXPECT_EQ(GG_FREESLOT(GG_KIND_WGG()), 1);
  EXPECT_EQ(GG_FREESLOT(GG_KIND_WGG()), 2);
  EXPECT_EQ(GG_FREESLOT(GG_KIND_WGG()), 0);
  flush();
  EXPECT_EQ(errors(), std::vector<int>({50}));
  EXPECT_FALSE(WGG_CREATE(1, 3, 6, std::vector<float>(7, 1.0f)));
  EXPECT_TRUE(WGG_CREATE(2, 3, 7, std::vector<float>(7, 2.0f)));
  EXPECT_TRUE(WGG_CREATE(1, 3, 7, std::vector<float>(7, 4.0f)));
  EXPECT_EQ(WGG_FIND(3), 1);
  EXPECT_TRUE(WGG_CREATE(1, 5, 7, std::vector<float>(7, 4.0f)));  // slot 1 renumbered
  EXPECT_EQ(WGG_FIND(3), 2);
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_TGG(), 1));
  EXPECT_FALSE(TGG_CREATE(1, 3, 24, std::vector<float>(24, 1.0f)));
  EXPECT_TRUE(TGG_CREATE(1, 3, 23, std::vector<float>(24, 1.0f)));
  GG_FREE();
  EXPECT_EQ(cycles_state().WGGCONT.capacity(), 0);
  EXPECT_EQ(cycles_state().TGGCONT.count(), 0);
  EXPECT_FALSE(WGG_EXISTS(5));
}

}  // namespace
}  // namespace qx
