#include "support/test_paths.h"
#include "core/tag_file.h"

#include <gtest/gtest.h>

#include <string>

#include "core/result_codes.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

const std::string kBlocks = std::string(QX_TEST_DIR) + "/settings_fixtures/blocks.txt";

class TagFile : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    UnitRequest r;
    r.status = UnitStatus::Old;
    r.action = UnitAction::Read;
    ASSERT_EQ(unit_connect(50, kBlocks, r), UnitError::None);
  }
};

TEST_F(TagFile, KeyLookUpInBlocks) {
  struct Case {
    const char* block;
    const char* key;
    const char* expected;
    int32_t result;
  } cases[] = {
      {"A", "Count", "1", 1},
      {"B", "Count", "3", 1},          // the block's end is not seen: a later block's key is found
      {"Values", "Vol", "ol=5", 4},    // "Vol" is in 'MaxVol=5'; '<section name="ValuesOld">' is another block
      {"ValuesOld", "Vol", "7", 1},
      {"Values", "Note", "", 0},       // only blanks before ";": an empty value
      {"Values", "Gone", "dflt", 4},   // ";" directly behind "="
      {"Values", "Int", "42", 2},
      {"C", "Other", "dflt", 4},       // nothing after block C
      {"Nowhere", "Count", "dflt", 4},
      {"", "Flag", "y", 1},            // a blank block name: the first '<section'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.block) + "/" + c.key);
    Text512 v("old");
    EXPECT_EQ(TAG_FIND_KEY(50, c.block, c.key, "dflt  ", v), c.result);
    EXPECT_EQ(v.str(), c.expected);
  }
}

TEST_F(TagFile, Getters) {
  int32_t st = 9;
  EXPECT_EQ(TAG_GET_INT(50, "Values", "Int", 5, st), 42);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(TAG_GET_INT(50, "Values", "Missing", 5, st), 5);  // the default's text comes back: status 0
  EXPECT_EQ(st, 0);
  EXPECT_EQ(TAG_GET_INT(50, "Values", "Missing", 123456, st), 123456);  // too wide for 5 columns
  EXPECT_EQ(TAG_GET_INT(50, "Values", "Note", 5, st), 5);
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);
  EXPECT_FLOAT_EQ(TAG_GET_REAL(50, "Values", "Real", 1.0f, st), 2.5f);
  EXPECT_EQ(TAG_GET_REAL(50, "Values", "Missing", 0.123456f, st), 0.12346f);
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(TAG_GET_BOOL(50, "Values", "Flag", false, st));
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(TAG_GET_BOOL(50, "Values", "Missing", true, st));  // missing: the default, status -125
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);
  EXPECT_FALSE(TAG_GET_BOOL(50, "Values", "Int", false, st));  // "42" is no word
  EXPECT_EQ(st, 0);
  Text512 s;
  EXPECT_EQ(TAG_GET_STRING(50, "Values", "Int", "x", s, st), 2);
  EXPECT_EQ(TAG_GET_STRING(50, "Values", "Missing", "", s, st), 0);
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);
}

TEST_F(TagFile, FindLineAndReadingOn) {
  Text512 line;
  EXPECT_EQ(FILE_FIND_LINE(50, "name=\"B\"", line), 1);
  EXPECT_EQ(line.str(), "<section name=\"B\">");
  // Without rewinding the next search starts after that line.
  EXPECT_EQ(FILE_FIND_LINE(50, "Count", line, false), 1);
  EXPECT_EQ(line.str(), "Count=3");
  EXPECT_EQ(FILE_FIND_LINE(50, "Count", line, false), 0);
  EXPECT_EQ(line.str(), "");
  EXPECT_EQ(FILE_FIND_LINE(50, "Count", line), 1);
  EXPECT_EQ(line.str(), "Count=1");
  // Keys of one block in file order, without searching again from the top.
  int32_t st = 0;
  Text512 v;
  EXPECT_EQ(TAG_FIND_KEY(50, "Values", "Flag", "", v), 1);
  EXPECT_FLOAT_EQ(TAG_GET_REAL(50, "Values", "Real", 0.0f, st, false), 0.0f);  // no later "Values" block
  EXPECT_EQ(FILE_FIND_LINE(51, "x", line), 0);  // a unit that is not open
}

TEST(TagLine, ReadAndBuildTags) {
  Text512 v("old");
  EXPECT_EQ(TAG_VALUE("<value>3.5</value>", "value", v), 3);
  EXPECT_EQ(v.str(), "3.5");
  EXPECT_EQ(TAG_VALUE("<a> x</a>", "a", v), 2);
  EXPECT_EQ(v.str(), " x");
  EXPECT_EQ(TAG_VALUE("<a></a>", "a", v), 0);
  EXPECT_EQ(TAG_VALUE("<timeStep unit=\"second\"/>", "timeStep", v), 0);
  EXPECT_EQ(TAG_VALUE("<a>", "a", v), 0);
  EXPECT_EQ(TAG_VALUE("<a>open", "a", v), 0);
  EXPECT_EQ(v.str(), "");

  const std::string ev = "<event date=\"2001-01-01\" time=\"12:00:00\" value=\"1.5\"/>";
  EXPECT_EQ(TAG_ATTRIBUTE(ev, "event", "date", v), 10);
  EXPECT_EQ(v.str(), "2001-01-01");
  EXPECT_EQ(TAG_ATTRIBUTE(ev, "event", "value", v), 3);
  EXPECT_EQ(v.str(), "1.5");
  EXPECT_EQ(TAG_ATTRIBUTE(ev, "event", "flag", v), 0);
  EXPECT_EQ(TAG_ATTRIBUTE(ev, "header", "date", v), 0);
  EXPECT_EQ(TAG_ATTRIBUTE("<e a=\"\"/>", "e", "a", v), 0);
  EXPECT_EQ(TAG_ATTRIBUTE("<e a=\"open", "e", "a", v), 0);
  // The attribute is searched in the whole rest of the line.
  EXPECT_EQ(TAG_ATTRIBUTE("<e/><f a=\"2\"/>", "e", "a", v), 1);

  Text512 out;
  EXPECT_EQ(TAG_CLOSE("series ", out), 9);
  EXPECT_EQ(out.str(), "</series>");
  EXPECT_EQ(TAG_OPEN("event", "date", "2001", true, out), 19);
  EXPECT_EQ(out.str(), "<event date=\"2001\">");
  EXPECT_EQ(TAG_OPEN("event", "date", " ", false, out), 6);
  EXPECT_EQ(out.str(), "<event");
  EXPECT_EQ(TAG_ATTRIBUTE_TEXT("unit", "m", out), 9);
  EXPECT_EQ(out.str(), " unit=\"m\"");
  EXPECT_EQ(TAG_OPEN_WITH("e", " unit=\"m\"  ", true, out), 12);
  EXPECT_EQ(out.str(), "<e unit=\"m\">");
  EXPECT_EQ(TAG_CLOSE(std::string(600, 'x'), out), 512);  // cut to 512
}

}  // namespace
}  // namespace qx
