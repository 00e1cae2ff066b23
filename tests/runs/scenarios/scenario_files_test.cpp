// The input files of scenario objects: the wave-parameter file, the QIF
// series and the factor file, their set-up checks and the entry of a
// scenario number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_numbers.h"
#include "core/unit_table.h"
#include "runs/scenarios/scenario_files.h"
#include "runs/scenarios/scenario_objects.h"
#include "scenario_fixture.h"
#include "timeseries/date_value.h"

namespace qx {
namespace {

using FilesTest = test::ScenarioTest;

// The simulation of the QIF cases: one day in hourly steps.
constexpr std::string_view kStart = "20010101 00:00:00";
// The end counts as a value of its own: hourly values from 00:00 to 23:00 make 24, and the 25th,
// at 00:00 of the next day, is the one that reaches it.
constexpr std::string_view kEnd = "20010102 00:00:00";

// A QIF file: the four head lines (with a comment and a blank line between
// them) and the value lines.
std::string qif(const std::string& first_date, int step, int count, const std::vector<std::string>& value_lines) {
  std::string t = "# scenario inflow\r\nQIF      " + first_date + "\r\nSTEP " + std::to_string(step) +
                  "\r\n\r\nCOUNT " + std::to_string(count) + "\r\nUNUSED 0\r\n";
  // An entry may hold line breaks of its own, as values_line makes them; only the break that ends
  // the set is added here.
  for (const std::string& l : value_lines) t += l + "\r\n";
  return t;
}

// A value line of n values k·base + j (j = 1..n), split after ten values.
std::string values_line(int number, int n, int base) {
  std::string l = std::to_string(number);
  // The number stands right-aligned in eight columns, so 1 gets seven blanks before it. It may
  // have eight characters at most: beyond that the unsigned difference wraps round.
  l.insert(0, 8 - l.size(), ' ');
  for (int j = 1; j <= n; ++j) {
    l += " " + std::to_string(base + j);
    // The break follows each tenth value except the last one, since qif ends the set itself: 25
    // values give lines of 10, 10 and 5, and 20 values give two lines with no empty line behind
    // them.
    if (j % 10 == 0 && j < n) l += "\r\n";
  }
  return l;
}

// Against a run of 24 hours, 25 hourly values end exactly at kEnd, 24 end at 23:00 and are too
// short, and a first value at 01:00 leaves the start of the run uncovered.
TEST_F(FilesTest, QifHeadChecksThatTheSeriesCoversTheSimulation) {
  struct Case {
    const char* what;
    std::string first;
    int count;
    int message;  // 0: passes
  } cases[] = {
      // 25 hourly values from the start: the last is the simulation end.
      {"exactly the period", "2001-01-01T00:00:00", 25, 0},
      {"begins a step later", "2001-01-01T01:00:00", 25, MSG_SCE_QIF_LATE},
      {"ends a step early", "2001-01-01T00:00:00", 24, MSG_SCE_QIF_SHORT},
  };
  // The check after the loop looks at the state the last case leaves: index 23 is the final one of
  // its 24 values, 100 + 24 = 124.
  for (const Case& c : cases) {
    // fresh_case deletes the error file, so errors() gives the messages of this case alone.
    // SCE_INI must come before object(), which takes its slot with SCE_CREATE.
    fresh_case();
    ASSERT_TRUE(SCE_INI(1));
    // Set 2 holds one value instead of the full count. The first case passes all the same, so the
    // head check does not look at the sets behind the first.
    const int32_t i =
        object("E001", "1AB", 4, 0, 1, qif(c.first, 60, c.count, {values_line(1, c.count, 100), "       2 1"}));
    bool error = false;
    SCE_READ_QIFHEAD(i, kStart, kEnd, error);
    EXPECT_EQ(error, c.message != 0) << c.what;
    EXPECT_EQ(errors(), c.message ? std::vector<int>{c.message} : std::vector<int>{}) << c.what;
    // The count is in the record even when the series ends too early; for a late beginning nothing
    // is claimed about it.
    if (c.message != MSG_SCE_QIF_LATE) {
      EXPECT_EQ(SCE_GETPTR(i)->qif_count, c.count) << c.what;
    }
  }
  // The values of the first line were read.
  EXPECT_FLOAT_EQ(scenario_state().SCE_SNGL_ALLOCQIF[23], 124.0f);
}

// A step of 43200 minutes, which is 30 days, counts as a calendar month: 30 days after 1 January
// would be 31 January, but 1 February is expected, then 1 March after the 28 days of February
// 2001. A step of 1440 minutes is a plain day.
TEST_F(FilesTest, QifDatesFollowTheHeadStep) {
  struct Case {
    int step;
    std::vector<std::string> dates;
  } cases[] = {
      {43200, {"20010101 00:00:00", "20010201 00:00:00", "20010301 00:00:00"}},
      {1440, {"20010101 00:00:00", "20010102 00:00:00", "20010103 00:00:00"}},
  };
  for (const Case& c : cases) {
    fresh_case();
    ASSERT_TRUE(SCE_INI(1));
    const int32_t i = object("E001", "1AB", 4, 0, 1, qif("2001-01-01T00:00:00", c.step, 3, {"       1 5 6 7"}));
    bool error = false;
    SCE_READ_QIFHEAD(i, kStart, kEnd, error);
    ASSERT_FALSE(error) << c.step;
    // Entry k is the date of value k + 1, so entry 0 is the date in the head. The comparison has
    // no tolerance: stepping must give the very number that DATE_TEXT2R8 gives for the text.
    for (size_t k = 0; k < 3; ++k)
      EXPECT_EQ(scenario_state().SCE_DBLE_ALLOCQIFDATE[k], DATE_TEXT2R8(c.dates[k])) << c.step << " " << k;
  }
}

// A missing value line is a read error, but a line with two of three values is a row error. The
// count of 100000 gives MSG_SCE_QIF_ALLOC although its line is short as well, so the room for the
// series is settled before the values are judged.
TEST_F(FilesTest, QifHeadFailuresHaveTheirMessages) {
  const std::string ok_date = "2001-01-01T00:00:00";
  struct Case {
    const char* what;
    std::string text;
    int message;
  } cases[] = {
      {"a count of 0", qif(ok_date, 60, 0, {"       1 5"}), MSG_SCE_READ_ERROR},
      {"no date", qif("2001-13-45T00:00:00", 60, 1, {"       1 5"}), MSG_SCE_READ_ERROR},
      {"a step that is no number", "QIF      2001-01-01T00:00:00\r\nSTEP x\r\nCOUNT 1\r\nU 0\r\n       1 5\r\n",
       MSG_SCE_READ_ERROR},
      {"three head lines", "QIF      2001-01-01T00:00:00\r\nSTEP 60\r\nCOUNT 1\r\n", MSG_SCE_READ_ERROR},
      {"no value line", qif(ok_date, 60, 1, {}), MSG_SCE_READ_ERROR},
      {"a word among the values", qif(ok_date, 60, 3, {"       1 5 six 7"}), MSG_SCE_QIF_ROW},
      {"too few values", qif(ok_date, 60, 3, {"       1 5 6"}), MSG_SCE_QIF_ROW},
      {"a count no file can hold", qif(ok_date, 60, 100000, {"       1 5"}), MSG_SCE_QIF_ALLOC},
  };
  for (const Case& c : cases) {
    fresh_case();
    ASSERT_TRUE(SCE_INI(1));
    // The state NIE is looked for in the error text after the loop. That text comes from the last
    // case only, because fresh_case removes the file each time.
    const int32_t i = object("E001", "NIE", 4, 0, 1, c.text);
    bool error = false;
    // Start and end are the same moment, so a single value at kStart covers the run. The cases
    // with a count of 1 therefore cannot fail for a late or short series instead of the fault they
    // are made for.
    SCE_READ_QIFHEAD(i, kStart, kStart, error);
    EXPECT_TRUE(error) << c.what;
    EXPECT_EQ(errors(), std::vector<int>{c.message}) << c.what;
    // The failure is reported twice, in the caller's argument and in the module's own flag.
    EXPECT_TRUE(scenario_state().error) << c.what;
  }
  // 3112 names the object with its state, the line and the position reached.
  EXPECT_NE(error_text().find("E001-NIE"), std::string::npos);
}

TEST_F(FilesTest, ReadParamsReadsOnAndRewindsOnlyOutOfOrder) {
  ASSERT_TRUE(SCE_INI(1));
  // Type 1, one part: QMAX TP a B C. A stale set 3 stands before set 1, so
  // a search from the top finds it and a sequential read does not.
  const int32_t i = object("E001", "1AB", 3, 1, 1,
                           lines({"*SCE1ZU QMAX TP A B C", "       3 30.0 1 1 1 1", "       1 10.0 2 3 4 5",
                                  "       2 20.0 2 3 4 5", "       3 33.0 2 3 4 5"}));
  const SCE_RECORD& r = *SCE_GETPTR(i);
  // Asked for in rising order, set 3 gives 33.0. A search that began at the top for each number
  // would stop at the stale set and give 30.0.
  const float want[] = {10.0f, 20.0f, 33.0f};
  for (int32_t number = 1; number <= 3; ++number) {
    ASSERT_TRUE(SCE_READ_PARAMS(i, number)) << number;
    EXPECT_FLOAT_EQ(r.QMAX, want[number - 1]) << number;
  }
  EXPECT_FLOAT_EQ(r.TP, 2.0f);
  EXPECT_FLOAT_EQ(r.C, 5.0f);
  // 2 after 3 (at the end of the file): one rewind, after which set 3 is
  // again the next line.
  ASSERT_TRUE(SCE_READ_PARAMS(i, 2));
  EXPECT_FLOAT_EQ(r.QMAX, 20.0f);
  ASSERT_TRUE(SCE_READ_PARAMS(i, 3));
  EXPECT_FLOAT_EQ(r.QMAX, 33.0f);
  // Meeting the end of the file before the rewind for set 2 is no error in itself. A message is
  // due only when the number is nowhere in the file, as with 9 below.
  EXPECT_TRUE(errors().empty());
  // A number the file lacks.
  EXPECT_FALSE(SCE_READ_PARAMS(i, 9));
  EXPECT_EQ(errors(), std::vector<int>{MSG_SCE_END_OF_FILE});
}

TEST_F(FilesTest, ReadParamsStoresTheValuesOfEachWaveType) {
  ASSERT_TRUE(SCE_INI(3));
  const int32_t two = object("E001", "1AB", 3, 2, 1, lines({"*SCE1ZU", "       1 10 2 3 4 0.5"}));
  // QB gets a value that differs from the fifth value in the file; without it the override could
  // not be told from a plain store.
  SCE_GETPTR(two)->QB = 9.0f;
  const int32_t three = object("E002", "1AB", 3, 3, 2, lines({"*SCE1ZU", "       1 10 2 3 4 5 6 7 8 9"}));
  const int32_t zero = object("E003", "1AB", 3, 0, 1, lines({"*SCE1ZU", "       1"}));
  ASSERT_TRUE(SCE_READ_PARAMS(two, 1));
  EXPECT_FLOAT_EQ(SCE_GETPTR(two)->QB, 0.5f);  // the fifth value overrides column 4
  ASSERT_TRUE(SCE_READ_PARAMS(three, 1));
  const SCE_RECORD& r = *SCE_GETPTR(three);
  // The fields stand in the order of the values in the line: with two parts B2 comes between B and
  // C, and QB, plateau and shift close the line. The nine values all differ, so two swapped fields
  // would show.
  const float got[] = {r.QMAX, r.TP, r.a, r.B, r.B2, r.C, r.QB, r.plateau, r.shift};
  for (int k = 0; k < 9; ++k) EXPECT_FLOAT_EQ(got[k], static_cast<float>(k == 0 ? 10 : k + 1)) << k;
  ASSERT_TRUE(SCE_READ_PARAMS(zero, 1));
  EXPECT_FLOAT_EQ(SCE_GETPTR(zero)->QMAX, 0.0f);
  // Index 0 stands for no object: there is nothing to read, which counts as success and gives no
  // message.
  EXPECT_TRUE(SCE_READ_PARAMS(0, 1));
  EXPECT_TRUE(errors().empty());
}

TEST_F(FilesTest, ReadParamsOfASetLineThatCannotBeReadIsMessage3111) {
  // Type 1 with one part needs five values. The first line has three, which must not be made up
  // from the line of set 2; the second has a word in third place.
  for (const char* line : {"       1 10 2 3", "       1 10 2 x 4 5"}) {
    fresh_case();
    ASSERT_TRUE(SCE_INI(1));
    const int32_t i = object("E001", "1AB", 3, 1, 1, lines({"*SCE1ZU", line, "       2 1 1 1 1 1"}));
    EXPECT_FALSE(SCE_READ_PARAMS(i, 1)) << line;
    EXPECT_EQ(errors(), std::vector<int>{MSG_SCE_READ_ERROR}) << line;
    // The next call reads on.
    EXPECT_TRUE(SCE_READ_PARAMS(i, 2)) << line;
  }
}

TEST_F(FilesTest, ReadParamsOfAQifObjectTakesTheLineOfTheNumber) {
  ASSERT_TRUE(SCE_INI(1));
  const int32_t i = object("E001", "1AB", 4, 0, 1,
                           qif("2001-01-01T00:00:00", 60, 25, {values_line(1, 25, 100), values_line(2, 25, 200),
                                                                "       3 1 2"}));
  bool error = false;
  // This call must come first: it puts the count of 25 into the record, and a set is complete only
  // with that many values.
  SCE_READ_QIFHEAD(i, kStart, kEnd, error);
  ASSERT_FALSE(error);
  // The head read has already passed set 1. After the rewind the search for set 2 must get over
  // the head lines and the three lines of set 1.
  unit_rewind(SCE_GETPTR(i)->unit);
  ASSERT_TRUE(SCE_READ_PARAMS(i, 2));
  EXPECT_FLOAT_EQ(scenario_state().SCE_SNGL_ALLOCQIF[0], 201.0f);
  EXPECT_FLOAT_EQ(scenario_state().SCE_SNGL_ALLOCQIF[24], 225.0f);
  EXPECT_FALSE(SCE_READ_PARAMS(i, 3));  // two values of 25
  // Set 3 was found but is incomplete, so the message is the one for a bad row and not the one for
  // the end of the file.
  EXPECT_EQ(errors(), std::vector<int>{MSG_SCE_QIF_ROW});
}

// The counts include the number itself: the good type 3 line with two parts has 1 + 9 = 10
// entries. The line with a word has the 8 entries its type needs, so only the word can make it
// fail.
TEST_F(FilesTest, WaveParameterCheck) {
  struct Case {
    const char* what;
    int16_t type;
    int32_t variant;
    std::vector<std::string> text;
    std::vector<int> messages;
  } cases[] = {
      // The check counts the number and 6 values for type 0, 7 (8 for two
      // parts) for type 1, 9 (10) for type 3.
      {"a good file", 3, 2, {"# generated", "", "*SCE1ZU", "       1 1 2 3 4 5 6 7 8 9"}, {}},
      {"values over two lines", 1, 1, {"*SCE1ZU", "       1 1 2", " 3 4 5 6"}, {}},
      {"a wrong heading", 1, 1, {"*SCE2ZU", "       1 1 2 3 4 5 6"}, {MSG_SCE_FORMAT}},
      {"one value short", 1, 2, {"*SCE1ZU", "       1 1 2 3 4 5 6"}, {MSG_SCE_FORMAT}},
      {"a first number 2", 0, 1, {"*SCE1ZU", "       2 1 2 3 4 5"}, {MSG_SCE_FORMAT}},
      {"too few values", 3, 1, {"*SCE1ZU", "       1 1 2 3"}, {MSG_SCE_FORMAT}},
      {"a word among the values", 1, 2, {"*SCE1ZU", "       1 1 x 3 4 5 6 7"}, {MSG_SCE_INPUT_READ}},
      {"only comments", 1, 1, {"# nothing", ""}, {MSG_SCE_INPUT_READ}},
  };
  for (const Case& c : cases) {
    fresh_case();
    ASSERT_TRUE(SCE_INI(1));
    const int32_t i = object("E001", "1AB", 3, c.type, c.variant, lines(c.text));
    bool error = false;
    SCE_CHECK_SCE1ZU(i, error);
    EXPECT_EQ(error, !c.messages.empty()) << c.what;
    EXPECT_EQ(errors(), c.messages) << c.what;
    // The unit is back at the top after a failed check too, so a later read does not depend on how
    // far the check came.
    EXPECT_EQ(unit_line_pos(SCE_GETPTR(i)->unit), 0u) << c.what;  // rewound
  }
}

// Text after the keywords and after the two values is allowed, and a comma may separate them. A
// wrong heading does not stop the check: with "*SCEVOX" and "*B" both lines are reported.
TEST_F(FilesTest, FactorFileCheck) {
  struct Case {
    std::vector<std::string> text;
    std::vector<int> messages;
  } cases[] = {
      {{"*SCEVOL", "*A", "1 250.0"}, {}},
      {{"*SCEVOL start volumes", "*A1234", "1, 250.0 rest"}, {}},
      {{"*SCEVOL", "*A", "2 250.0"}, {MSG_SCE_FORMAT}},
      {{"*SCEVOX", "*B", "1 250.0"}, {MSG_SCE_FORMAT, MSG_SCE_FORMAT}},
      {{"*SCEVOL", "*A"}, {MSG_SCE_INPUT_READ}},
      {{"*SCEVOL", "*A", "one 250.0"}, {MSG_SCE_INPUT_READ}},
  };
  for (const Case& c : cases) {
    fresh_case();
    ASSERT_TRUE(SCE_INI(1));
    const int32_t i = object("T001", "VOL", 3, 0, 1, lines(c.text));
    bool error = false;
    SCE_CHECK_VOLFILE(i, error);
    EXPECT_EQ(error, !c.messages.empty()) << c.text[0] << c.text.size();
    EXPECT_EQ(errors(), c.messages) << c.text[0] << c.text.size();
  }
}

TEST_F(FilesTest, GetFactorReadsEveryVolumeObjectWithAFile) {
  ASSERT_TRUE(SCE_INI(4));
  const std::string text = lines({"*SCEVOL", "*A", "1 250.0", "2 300.5", "3 10.0"});
  const int32_t three = object("T001", "VOL", 3, 0, 1, text);
  const int32_t four = object("T002", "VOL", 4, 0, 1, text);
  const int32_t one = object("T003", "VOL", 1, 0, 1, text);
  const int32_t inflow = object("E001", "1AB", 3, 0, 1, text);
  // The flag starts as true so that the successful call has to clear it.
  bool missing = true;
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(three, 1, &missing), 250.0);
  EXPECT_FALSE(missing);
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(three, 2), 300.5);
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(three, 3), 10.0);
  // At the end of the file the search starts again from the top.
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(three, 2), 300.5);
  // Each object reads its own unit, so this search starts at the top of its file wherever the
  // first object's unit stands.
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(four, 3), 10.0);
  // Objects without a factor file give 1.0 and read nothing.
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(one, 1), 1.0);
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(inflow, 1), 1.0);
  EXPECT_EQ(unit_line_pos(SCE_GETPTR(one)->unit), 0u);
  EXPECT_EQ(unit_line_pos(SCE_GETPTR(inflow)->unit), 0u);
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(0, 1), 1.0);
  EXPECT_TRUE(errors().empty());
  // A number the file lacks: 3114, and the caller is told.
  EXPECT_DOUBLE_EQ(SCE_GET_FACTOR(three, 7, &missing), 1.0);
  // 1.0 is also the answer for objects without a factor file, so only this flag tells a failed
  // search from a neutral factor.
  EXPECT_TRUE(missing);
  EXPECT_EQ(errors(), std::vector<int>{MSG_SCE_END_OF_FILE});
}

TEST_F(FilesTest, QifWorkArraysOnlyGrow) {
  ScenarioState& s = scenario_state();
  ASSERT_TRUE(SCE_ALLOC_QIF(5));
  s.SCE_SNGL_ALLOCQIF[4] = 3.0f;
  ASSERT_TRUE(SCE_ALLOC_QIF(3));
  // A smaller request leaves size and contents alone, so a caller must take the length of a series
  // from its count and not from the size of the array.
  EXPECT_EQ(s.SCE_SNGL_ALLOCQIF.size(), 5u);
  EXPECT_FLOAT_EQ(s.SCE_SNGL_ALLOCQIF[4], 3.0f);
  ASSERT_TRUE(SCE_ALLOC_QIF(8));
  EXPECT_EQ(s.SCE_SNGL_ALLOCQIF.size(), 8u);
  EXPECT_EQ(s.SCE_DBLE_ALLOCQIFDATE.size(), 8u);
  // The count has an upper limit; above it the call returns false.
  EXPECT_FALSE(SCE_ALLOC_QIF(OBJECT_CONTAINER_MAX + 1));
}

}  // namespace
}  // namespace qx
