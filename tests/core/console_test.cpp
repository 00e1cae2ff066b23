/*
 * Checks the exact characters the console writes for title boxes, messages and progress lines, and
 * the format of the date and time text. The fixture redirects the console into a string stream,
 * either as a terminal or as plain output, and use starts again with an empty stream within a
 * test. Expected lines are mostly built as records and passed through shown, which drops the
 * line-control column. Plain output is compared line by line, terminal output as raw text, because
 * carriage returns and the clear sequence matter there.
 */
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/platform/clock.h"
#include "core/platform/terminal.h"
#include "output_lines.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

// A record as the console receives it: column 1 is the line control and is
// not shown, so a plain line is the record without its first character.
std::string shown(const std::string& record) { return record.substr(1); }

class Console : public test::FreshJobTest {
 protected:
  void SetUp() override { FreshJobTest::SetUp(); use(false); }
  void use(bool terminal) {
    console_reset();
    buf_.str("");
    console_redirect(buf_, terminal);
  }
  std::string text() const { return buf_.str(); }
  std::vector<std::string> lines() const { return test::output_lines(buf_.str()); }

 private:
  std::ostringstream buf_;
};

// The indent counts the line-control column, so 17 of the 18 blanks are seen in front of a box
// line.
const std::string kIndent(18, ' ');
const std::string kStars(39, '*');

std::vector<std::string> title_box(const std::string& version_line, const std::string& title_line) {
  std::vector<std::string> box;
  for (const std::string& l :
       {kStars, kStars, std::string("**        Q U E L I X - NG           **"), version_line,
        std::string("**     Water Balance Model (WBM)     **"),
        std::string("**       Precipitation-Runoff        **"),
        std::string("**       Reservoir Operation         **"),
        std::string("**  Near Real-Time Water Management  **"), title_line, kStars, kStars})
    box.push_back(shown(kIndent + l));
  return box;
}

TEST_F(Console, TitleBoxOfTheProgramAndTheTaskServer) {
  CONSOLE_TITLE("QUELIX", "3.2.34");
  EXPECT_EQ(lines(), title_box("**          (vs.3.2.34)              **",
                               "**          ...QUELIX ...            **"));
  use(false);
  CONSOLE_TITLE("Task-Srv", "2.1.2");
  EXPECT_EQ(lines(), title_box("**           (vs.2.1.2)              **",
                               "**          ..Task-Srv ..            **"));
}

TEST_F(Console, TitleLinesForOtherTextsAndPaddedVersions) {
  CONSOLE_TITLE("Engine(I)", "3.2.34      ");
  // Engine(I) leaves three dots to share out; the odd one goes to the right.
  EXPECT_EQ(console_state().mystrtit.full().substr(0, 39), "**          .Engine(I) ..            **");
  EXPECT_EQ(console_state().mystrvers.full().substr(0, 39), "**          (vs.3.2.34)              **");
  // A title longer than the box runs over its frame but stays within the line.
  use(false);
  const std::string long_title(100, 'T');
  CONSOLE_TITLE(long_title, "1");
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 11u);
  EXPECT_EQ(l[8], std::string(17, ' ') + std::string(39, 'T'));
}

TEST_F(Console, MessageLineWithBlankLineAndSpacer) {
  // The blank line comes first, then the spacer, then the text without its trailing blanks. A true
  // last argument, as in the second call, leaves the spacer out.
  CONSOLE_WRITE("Fehler   ", 17, 1, false, false);
  EXPECT_EQ(lines(), (std::vector<std::string>{shown(" "), shown(std::string(72, ' ')),
                                               shown(std::string(17, ' ') + "Fehler")}));
  use(false);
  CONSOLE_WRITE("Fehler", 20, 0, true, true);  // clearing is nothing off a terminal
  EXPECT_EQ(lines(), (std::vector<std::string>{shown(std::string(20, ' ') + "Fehler")}));
}

TEST_F(Console, ProgressLineInPlaceBecomesOnePlainLine) {
  CONSOLE_PROGRESS("Item", 3, 10, 18, 0, false, false);
  const std::string record =
      "+" + std::string(18, ' ') + "Item" + "      3" + " von " + "     10" + std::string(13, ' ');
  // The record holding only "+" moves the cursor and shows nothing.
  EXPECT_EQ(lines(), (std::vector<std::string>{shown(record)}));
}

// The margin and text form the working line of w characters, and the tail is 35 - w blanks, but at
// least one: w = 33 gives 2, w = 40 gives 1. A blank text drops the margin too, so w is 0 and the
// tail 35.
TEST_F(Console, ProgressTailsAndDirectLines) {
  struct Case {
    std::string text;
    int32_t margin;
    size_t tail;
  } cases[] = {{std::string(22, 'x'), 18, 1},   // working line of 40 characters
               {std::string(15, 'x'), 18, 2},   // w = 33
               {std::string(16, 'x'), 18, 1},   // w = 34
               {"", 18, 35}};                   // a blank text leaves only the counts
  for (const Case& c : cases) {
    use(false);
    CONSOLE_PROGRESS(c.text, 1, 2, c.margin, 0, false, false);
    const std::string line =
        (c.text.empty() ? "" : std::string(18, ' ') + c.text) + "      1 von       2";
    EXPECT_EQ(lines(), (std::vector<std::string>{line + std::string(c.tail, ' ')})) << c.text;
  }
  use(false);
  // The true last argument writes an ordinary record instead of one in place, so column 1 is lost
  // from the margin and no tail follows. 12345678 has eight digits and does not fit the field of
  // seven, which is filled with asterisks.
  CONSOLE_PROGRESS("Jahr ", 12345678, -5, 18, 2, false, true);
  EXPECT_EQ(lines(), (std::vector<std::string>{"", "",
                                               shown(std::string(18, ' ') + "Jahr" + "*******" +
                                                     " von " + "     -5")}));
}

TEST_F(Console, TerminalRewritesProgressInPlaceAndClearsWithAnsi) {
  use(true);
  CONSOLE_PROGRESS("A", 1, 2, 1, 0, true, false);
  CONSOLE_PROGRESS("A", 2, 2, 1, 0, false, false);
  // A progress line is left open without a line end, so the message must first close it; that is
  // the newline in front of "fertig".
  CONSOLE_WRITE("fertig", 1, 0, false, true);
  const std::string tail(33, ' ');
  EXPECT_EQ(text(), std::string(ANSI_CLEAR_SCREEN) + "\r\r A      1 von       2" + tail +
                        "\r\r A      2 von       2" + tail + "\nfertig\n");
}

TEST_F(Console, TextsReachTheConsoleAsUtf8) {
  // Byte 80 tells Windows-1252 from Latin-1: only the former has the euro sign there. The two
  // leading blanks belong to the text; the margin of 1 is the hidden column.
  CONSOLE_WRITE("  Gr\xF6\xDF" "e \x80", 1, 0, false, true);
  EXPECT_EQ(text(), "  Größe €\n");
}

TEST_F(Console, MessageSpacerIsSetUpOnce) {
  EXPECT_FALSE(console_state().setup_done);
  console_one_time_setup();
  EXPECT_TRUE(console_state().setup_done);
  EXPECT_EQ(console_state().m_strleer, std::string(72, ' '));
}

TEST(DatetimeText, DayMonthYearAndTimeWithZeros) {
  std::tm t{};
  t.tm_mday = 5;
  // std::tm counts months from 0 and years from 1900, so 2 and 124 stand for March 2024.
  t.tm_mon = 2;
  t.tm_year = 124;
  t.tm_hour = 7;
  t.tm_min = 4;
  t.tm_sec = 9;
  clock_fix_local_time(t);
  const Text512 s = DATETIME_TEXT();
  clock_reset();
  EXPECT_EQ(s.view(), "05.03.2024 07:04:09");
  EXPECT_EQ(s.full().size(), 512u);
  // The clock runs freely again after clock_reset, so only the length of the text can be checked.
  EXPECT_EQ(DATETIME_TEXT().len(), 19u);
}

}  // namespace
}  // namespace qx
