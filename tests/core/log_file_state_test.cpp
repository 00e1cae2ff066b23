/*
 * Runs the log against real files in a temporary folder, then compares the kept state (counts,
 * last error, current message) and the lines read back from disk with expected values. Unit table,
 * log and clock are state outside the fixture object, so the fixture resets them around each test.
 * The local time is fixed, which lets whole lines be compared, stamp included.
 */
#include "core/log_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/platform/clock.h"
#include "core/unit_table.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class LogFileState : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_table_reset();
    log_reset();
    std::tm t{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024, the
    // "05.03.2024" of k_stamp; change both together.
    t.tm_year = 2024 - 1900;
    t.tm_mon = 2;
    t.tm_mday = 5;
    t.tm_hour = 7;
    t.tm_min = 4;
    t.tm_sec = 9;
    clock_fix_local_time(t);
  }
  void TearDown() override {
    unit_table_reset();
    log_reset();
    clock_reset();
  }
  // The lines of a file as they are on disk now.
  static std::vector<std::string> lines(const std::string& path) {
    std::vector<std::string> out;
    std::istringstream in(test::TempDir::read(path));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  static UnitSpec writer() {
    UnitSpec s;
    s.action = UnitAction::Write;
    return s;
  }
  // Opens the log on unit 46 as the run's set-up does.
  std::string open_log() {
    path_ = dir_.file("Sys.log");
    LOG_INIT();
    int32_t unit = 46;
    // The unit goes in as a wish and comes back as the one used. EXPECT is needed here because the
    // ASSERT macros only work in functions returning void.
    EXPECT_TRUE(LOG_OPEN(unit, path_, "QUELIX 3.2.34      "));
    EXPECT_EQ(unit, 46);
    return path_;
  }
  test::TempDir dir_;
  std::string path_;
};

constexpr const char* k_stamp = ";05.03.2024 07:04:09;";

// The number must come already padded to five characters; k_stamp brings the semicolons on both
// its sides, giving "    5;05.03.2024 07:04:09;ERROR;text".
std::string line(const char* number, const char* kind, const std::string& text) {
  return std::string(number) + k_stamp + kind + ";" + text;
}

TEST_F(LogFileState, CountsLastErrorWarningAndCurrentMessage) {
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
  // Number 5, not 6: header 1, first error 2, warning 3, fresh 4. The unwritten second error
  // raised the error count but used up no line number.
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


TEST_F(LogFileState, OpenTakesOverTheUnitOfAnOpenFileAndReplacesAClosedOne) {
  std::string p = dir_.file("Sys.log");
  ASSERT_EQ(unit_connect(20, p, writer()), UnitError::None);
  ASSERT_EQ(unit_write_line(20, "earlier"), UnitError::None);
  // The requested unit holds another file: that file is left alone.
  std::string other = dir_.file("other.txt");
  ASSERT_EQ(unit_connect(46, other, writer()), UnitError::None);
  LOG_INIT();
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, p, "H"));
  EXPECT_EQ(unit, 20);
  LOG_WRITE("next");
  EXPECT_EQ(lines(p), (std::vector<std::string>{"earlier", line("    1", "INFO", "H"),
                                                line("    2", "PROGRESS", " -next")}));
  // Frees unit 46, which the reopening below expects to get.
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

}  // namespace
}  // namespace qx
