#include "core/log_file.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/unit_table.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class LogFile : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_table_reset();
    log_reset();
    name_ = dir_.file("Sys.log");
  }
  void TearDown() override {
    log_reset();
    unit_table_reset();
  }
  // The lines of the log without their date-time field.
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(test::TempDir::read(name_));
    for (std::string l; std::getline(in, l);) {
      EXPECT_GE(l.size(), 26U) << l;
      EXPECT_EQ(l[5], ';');
      EXPECT_EQ(l[25], ';');
      out.push_back(l.substr(0, 6) + l.substr(26));
    }
    return out;
  }
  test::TempDir dir_;
  std::string name_;
};

TEST_F(LogFile, LinesNumberedByKindWithHeaderFirstAndDebugOnlyWhenOn) {
  dir_.write("Sys.log", "old content\n");
  LOG_INIT();
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, name_, "QUELIX 3.2.34      "));
  EXPECT_EQ(unit, 46);
  LOG_WRITE("Start: ");
  LOG_WRITE("hidden", LOG_KIND_DEBUG());
  LOG_WRITE("input", LOG_KIND_INPUT());
  LOG_WRITE("bad", LOG_KIND_ERROR());
  LOG_WRITE("careful", LOG_KIND_WARNING());
  LOG_WRITE("", LOG_KIND_INFO());
  LOG_WRITE("foreign", LOG_KIND_SUCCESS());
  LOG_SET_DEBUG(true);
  LOG_WRITE("shown", "DEBUG");
  LOG_WRITE("lower", "info");
  const std::vector<std::string> expected = {
      "    1;INFO;QUELIX 3.2.34",  "    2;PROGRESS; -Start:", "    3;INPUT; -input",
      "    4;ERROR;bad",           "    5;WARNING;careful",   "    6;INFO;",
      "    7;DEBUG;shown",         "    8;DEBUG;lower",
  };
  EXPECT_EQ(lines(), expected);
  Text512 word;
  EXPECT_EQ(LOG_KIND_COUNT(6, word), 4);
  EXPECT_EQ(word.view(), "DEBUG");
  EXPECT_EQ(LOG_KIND_COUNT(7, word), -1);
  EXPECT_TRUE(word.empty());
  EXPECT_EQ(LOG_LAST_ERROR().view(), "bad");
  EXPECT_EQ(LOG_LAST_WARNING().view(), "careful");
}

TEST_F(LogFile, OpenFailureNamesTheFileAndEntriesAfterCloseAreDropped) {
  LOG_INIT();
  int32_t unit = 46;
  const std::string bad = dir_.file("missing/folder/Sys.log");
  EXPECT_FALSE(LOG_OPEN(unit, bad, "QUELIX"));
  EXPECT_EQ(LOG_LAST_ERROR().view(), "Cannot open/write LogFile: \"" + bad + "\"!");

  LOG_INIT();
  ASSERT_TRUE(LOG_OPEN(unit, name_, "QUELIX"));
  LOG_WRITE("one");
  LOG_CLOSE();
  EXPECT_FALSE(unit_is_connected(46));
  LOG_WRITE("after close");
  EXPECT_EQ(lines(), (std::vector<std::string>{"    1;INFO;QUELIX", "    2;PROGRESS; -one"}));
}

TEST_F(LogFile, TakenUnitIsNeverHijacked) {
  const std::string other = dir_.file("other.txt");
  UnitSpec spec;
  spec.action = UnitAction::Write;
  ASSERT_EQ(unit_connect(46, other, spec), UnitError::None);
  LOG_INIT();
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, name_, "QUELIX"));
  EXPECT_EQ(unit, 47);
  LOG_WRITE("entry");
  unit_disconnect(46);
  EXPECT_EQ(test::TempDir::read(other), "");
  EXPECT_EQ(lines().size(), 2U);
}

TEST_F(LogFile, UpdateEntries) {
  LOG_INIT();
  int32_t unit = 46;
  ASSERT_TRUE(LOG_OPEN(unit, name_, "H"));
  LOG_UPDATE_INT("T001", "m3", "Vmax", 42);
  LOG_UPDATE_REAL("T001", "m", "Level", 1.5F);
  LOG_UPDATE_BOOL("T001", "", "Active", true);
  LOG_UPDATE_REJECTED("T001", "no such key", "Foo");
  const std::vector<std::string> l = lines();
  ASSERT_EQ(l.size(), 5U);
  EXPECT_EQ(l[1], "    2;PROGRESS; - ---Update - T001 - Vmax: aktualisiert zu >              42 m3");
  EXPECT_EQ(l[2], "    3;PROGRESS; - ---Update - T001 - Level: aktualisiert zu >           1.500 m");
  EXPECT_EQ(l[3], "    4;PROGRESS; - ---Update - T001 - Active: aktualisiert zu > true");
  EXPECT_EQ(l[4], "    5;PROGRESS; - ---Update - T001 - Foo: Update abgelehnt no such key");
}

}  // namespace
}  // namespace qx
