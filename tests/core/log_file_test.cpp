/*
 * Checks the log from the layout of its lines to its behaviour without a usable file: kinds and
 * debug switch, counts and last messages, choice of unit, failed opens, writes after closing and
 * parameter updates. Most tests open a log through the fixture, write entries and compare the
 * whole file with lines built by the same small helper. Line numbers run through a log from its
 * header on, so an added or removed write shifts the expected numbers after it. The log and the
 * unit table are shared by number, which is why several tests also watch files that do not belong
 * to the log.
 */
#include "core/log_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class LogFile : public test::FreshJobTest {
 protected:
  void SetUp() override {
    // The base set-up comes first, so that nothing it does to the clock can undo the time fixed
    // below.
    FreshJobTest::SetUp();
    std::tm t{};
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 4;
    t.tm_sec = 9;
    clock_fix_local_time(t);
  }
  // The lines of a file as they are on disk now.
  static std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(test::TempDir::read(path));
    // getline yields no extra empty element for the newline that ends the file, so the size of the
    // result is the number of entries.
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static UnitRequest writer() {
    UnitRequest s;
    s.action = UnitAction::Write;
    return s;
  }
  // Opens the log on unit 46 as the run's set-up does.
  std::string open_log() {
    path_ = dir_.file("Sys.log");
    LOG_INIT();
    int32_t unit = 46;
    EXPECT_TRUE(LOG_OPEN(unit, path_, "QUELIX 3.2.34      "));
    EXPECT_EQ(unit, 46);
    return path_;
  }
  test::TempDir dir_;
  std::string path_;
};

constexpr const char* k_stamp = ";05.03.2024 07:04:09;";

std::string line(const char* number, const char* kind, const std::string& text) {
  return std::string(number) + k_stamp + kind + ";" + text;
}

// An entry without a kind is PROGRESS. PROGRESS and INPUT texts get " -" in front, even an empty
// one, while INFO, WARNING and ERROR texts stand bare. Trailing blanks of header and text are cut.
TEST_F(LogFile, LineLayoutOfEveryKindFlushedAtOnce) {
  std::string p = open_log();
  LOG_WRITE("Start:");
  LOG_WRITE("Path: /x/", LOG_KIND_INFO());
  LOG_WRITE("", "INPUT");
  LOG_WRITE("", "ERROR");
  LOG_WRITE("bad value   ", "WARNING");
  LOG_WRITE("", "INFO");
  // Read while the log is still open: every entry is on disk already.
  std::vector<std::string> expected = {
      line("    1", "INFO", "QUELIX 3.2.34"),   line("    2", "PROGRESS", " -Start:"),
      line("    3", "INFO", "Path: /x/"),       line("    4", "INPUT", " -"),
      line("    5", "ERROR", ""),               line("    6", "WARNING", "bad value"),
      line("    7", "INFO", ""),
  };
  EXPECT_EQ(lines(p), expected);
  EXPECT_EQ(LOG_UNIT(), 46);
}

TEST_F(LogFile, DebugAndForeignKindWords) {
  std::string p = open_log();
  LOG_WRITE("hidden", "DEBUG");     // counted, not written
  LOG_WRITE("also hidden", "SUCCESS");
  LOG_WRITE("lower case", "info");  // a foreign word
  LOG_WRITE("not written", "INFO", false);
  LOG_WRITE("forced", "SUCCESS", true);
  LOG_WRITE("shown");
  LOG_SET_DEBUG(true);
  LOG_WRITE("in", "INPUT");
  LOG_WRITE("dbg", "DEBUG");
  LOG_WRITE("dbg off", "DEBUG", false);
  LOG_WRITE("success", LOG_KIND_SUCCESS());
  std::vector<std::string> expected = {
      line("    1", "INFO", "QUELIX 3.2.34"), line("    2", "DEBUG", "forced"),
      line("    3", "PROGRESS", " -shown"),   line("    4", "INPUT", " -in"),
      line("    5", "DEBUG", "dbg"),          line("    6", "DEBUG", "success"),
  };
  EXPECT_EQ(lines(p), expected);
  Text512 word;
  // Words the log does not know, such as SUCCESS and the lower-case info, count as DEBUG: hidden,
  // also hidden, lower case, forced, dbg, dbg off and success make 7. INFO has 2, the header and
  // the unwritten entry.
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_DEBUG, word), 7);
  EXPECT_EQ(word.view(), "DEBUG");
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_INFO, word), 2);
  EXPECT_EQ(word.view(), "INFO");
  // A code outside the kinds gives -1 and also clears the word left by the call before.
  EXPECT_EQ(LOG_KIND_COUNT(0, word), -1);
  EXPECT_TRUE(word.empty());
  EXPECT_EQ(LOG_KIND_COUNT(7, word), -1);
}

TEST_F(LogFile, CountsLastErrorWarningAndCurrentMessage) {
  open_log();
  LOG_WRITE("first error", "ERROR");
  LOG_WRITE("a warning", "WARNING");
  LOG_WRITE("second error", "ERROR", false);  // not written, still kept
  Text512 word;
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_ERROR, word), 2);
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_WARNING, word), 1);
  EXPECT_TRUE(LOG_HAS_ERROR());
  EXPECT_TRUE(LOG_HAS_WARNING());
  EXPECT_EQ(LOG_LAST_ERROR().view(), "second error");
  EXPECT_EQ(LOG_LAST_WARNING().view(), "a warning");
  // The current message collects the texts without number, stamp or kind, joined by CR LF. It
  // holds the trimmed header and the unwritten error too; the fourth argument of LOG_WRITE, used
  // next, starts it afresh.
  EXPECT_EQ(LOG_CURRENT_MESSAGE().view(),
            "QUELIX 3.2.34\r\nfirst error\r\na warning\r\nsecond error");
  LOG_WRITE("fresh", "INFO", std::nullopt, true);
  EXPECT_EQ(LOG_CURRENT_MESSAGE().view(), "fresh");
  LOG_RESET_LAST();
  EXPECT_FALSE(LOG_HAS_ERROR());
  EXPECT_TRUE(LOG_LAST_ERROR().empty());

  // A long text is written whole and kept at 512 characters.
  std::string longer(600, 'x');
  LOG_WRITE(longer, "ERROR");
  std::vector<std::string> all = lines(path_);
  EXPECT_EQ(all.back(), line("    5", "ERROR", longer));
  EXPECT_EQ(LOG_LAST_ERROR().view(), std::string(512, 'x'));

  // A second LOG_INIT and LOG_OPEN start numbers and counts afresh.
  LOG_CLOSE();
  LOG_INIT();
  int32_t unit = 9;
  ASSERT_TRUE(LOG_OPEN(unit, dir_.file("second.log"), "Report"));
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_ERROR, word), 0);
  EXPECT_EQ(lines(dir_.file("second.log")), std::vector<std::string>{line("    1", "INFO", "Report")});
}

// A taken unit makes the search go upwards from the requested number to the first free one.
// LOG_INIT without LOG_CLOSE leaves the earlier log's unit connected, so the second open has to
// pass 10 as well.
TEST_F(LogFile, OpenOnAFreeUnitNeverTakesAnotherFilesUnit) {
  std::string other = dir_.file("other.txt");
  ASSERT_EQ(unit_connect(9, other, writer()), UnitError::None);
  LOG_INIT();
  int32_t unit = 9;
  ASSERT_TRUE(LOG_OPEN(unit, dir_.file("a.log"), "A"));
  EXPECT_EQ(unit, 10);

  ASSERT_EQ(unit_connect(11, dir_.file("o11.txt"), writer()), UnitError::None);
  LOG_INIT();
  unit = 9;  // 9 and 10 (the first log) and 11 are taken
  ASSERT_TRUE(LOG_OPEN(unit, dir_.file("b.log"), "B"));
  EXPECT_EQ(unit, 12);

  ASSERT_EQ(unit_connect(46, dir_.file("o46.txt"), writer()), UnitError::None);
  LOG_INIT();
  unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, dir_.file("c.log"), "C"));
  EXPECT_EQ(unit, 47);
  unit_table_reset();
  EXPECT_EQ(test::TempDir::read(other), "");
  EXPECT_EQ(lines(dir_.file("c.log")), std::vector<std::string>{line("    1", "INFO", "C")});
}

TEST_F(LogFile, OpenTakesOverTheUnitOfAnOpenFileAndReplacesAClosedOne) {
  std::string p = dir_.file("Sys.log");
  ASSERT_EQ(unit_connect(20, p, writer()), UnitError::None);
  ASSERT_EQ(unit_write_line(20, "earlier"), UnitError::None);
  // The requested unit holds another file: that file is left alone.
  std::string other = dir_.file("other.txt");
  ASSERT_EQ(unit_connect(46, other, writer()), UnitError::None);
  LOG_INIT();
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, p, "H"));
  // The path decides before the requested number: the file is already connected on 20, so the log
  // joins it there and appends behind "earlier", with its own numbering starting at 1.
  EXPECT_EQ(unit, 20);
  LOG_WRITE("next");
  EXPECT_EQ(lines(p), (std::vector<std::string>{"earlier", line("    1", "INFO", "H"),
                                                line("    2", "PROGRESS", " -next")}));
  ASSERT_EQ(unit_disconnect(46), UnitError::None);
  EXPECT_EQ(test::TempDir::read(other), "");

  // A log file of an earlier run that is not open is replaced.
  LOG_CLOSE();
  LOG_INIT();
  unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, p, "New"));
  EXPECT_EQ(unit, 46);
  EXPECT_EQ(lines(p), std::vector<std::string>{line("    1", "INFO", "New")});
}

TEST_F(LogFile, FailedOpenAndEntriesWithoutALog) {
  LOG_WRITE("no log yet", "ERROR");  // initialises, then drops the entry
  Text512 word;
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_ERROR, word), 0);
  EXPECT_FALSE(LOG_HAS_ERROR());

  std::string bad = dir_.file("missing/folder/x.log");
  int32_t unit = 46;
  EXPECT_FALSE(LOG_OPEN(unit, bad, "H"));
  EXPECT_EQ(LOG_LAST_ERROR().view(), "Cannot open/write LogFile: \"" + bad + "\"!");
  // A failed open leaves its message as the last error without counting it, so LOG_HAS_ERROR can
  // be true while the ERROR count is 0. The header is not counted either.
  EXPECT_TRUE(LOG_HAS_ERROR());
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_ERROR, word), 0);
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_INFO, word), 0);
  LOG_WRITE("dropped", "ERROR");  // tries the stored file again, fails, drops
  EXPECT_EQ(LOG_KIND_COUNT(LOG_KIND_CODE_ERROR, word), 0);
  EXPECT_FALSE(unit_is_connected(46));
  EXPECT_FALSE(LOG_ENSURE_OPEN());
}

TEST_F(LogFile, EntriesAfterCloseAreDropped) {
  std::string p = open_log();
  LOG_WRITE("before");
  LOG_CLOSE();
  EXPECT_FALSE(unit_is_connected(46));
  std::string before = test::TempDir::read(p);
  LOG_WRITE("after");
  // Unlike after a failed open, a write after LOG_CLOSE does not try the file again; a reopening
  // would connect the unit or change the file's content.
  EXPECT_FALSE(unit_is_connected(46));
  EXPECT_EQ(test::TempDir::read(p), before);
  // Another module's file on the old unit stays untouched.
  std::string other = dir_.file("other.txt");
  ASSERT_EQ(unit_connect(46, other, writer()), UnitError::None);
  LOG_WRITE("after again", "ERROR");
  // Resetting the table before reading makes sure that text still held for unit 46 would show up
  // in other.txt.
  unit_table_reset();
  EXPECT_EQ(test::TempDir::read(other), "");
  EXPECT_EQ(test::TempDir::read(p), before);
}

TEST_F(LogFile, ParameterUpdateEntries) {
  std::string p = open_log();
  LOG_UPDATE_INT("EZG1  ", "mm  ", "KF  ", 42);
  LOG_UPDATE_REAL("EZG1", "m3/s", "QMAX", 1.5f);
  LOG_UPDATE_DBLE("EZG1", "m3/s", "QMIN", -2.0625);
  LOG_UPDATE_TEXT("TS1", "", "FILE", "a.zre  ");
  LOG_UPDATE_BOOL("TS1", "-", "ACTIVE", false);
  LOG_UPDATE_REJECTED("EZG1", "value out of range", "KF");
  std::vector<std::string> all = lines(p);
  ASSERT_EQ(all.size(), 7u);
  const std::string pre = " - ---Update - ";
  EXPECT_EQ(all[1], line("    2", "PROGRESS", pre + "EZG1 - KF: aktualisiert zu >              42 mm"));
  EXPECT_EQ(all[2], line("    3", "PROGRESS", pre + "EZG1 - QMAX: aktualisiert zu >           1.500 m3/s"));
  // Numbers end 16 characters after the ">" and have three decimals. -2.0625 is exact in binary
  // and lies halfway, so it goes to the even digit, -2.062 and not -2.063.
  EXPECT_EQ(all[3], line("    4", "PROGRESS", pre + "EZG1 - QMIN: aktualisiert zu >          -2.062 m3/s"));
  EXPECT_EQ(all[4], line("    5", "PROGRESS", pre + "TS1 - FILE: aktualisiert zu > a.zre"));
  EXPECT_EQ(all[5], line("    6", "PROGRESS", pre + "TS1 - ACTIVE: aktualisiert zu > false -"));
  // The call passes the reason before the parameter name, but the line shows the parameter first.
  EXPECT_EQ(all[6], line("    7", "PROGRESS", pre + "EZG1 - KF: Update abgelehnt value out of range"));
  // No room for the number: no entry.
  LOG_UPDATE_INT(std::string(500, 'o'), "mm", "KF", 1);
  EXPECT_EQ(lines(p).size(), 7u);
}

}  // namespace
}  // namespace qx
