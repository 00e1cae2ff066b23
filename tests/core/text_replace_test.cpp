#include "core/text_replace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

class TextReplace : public test::FreshJobTest {
 protected:
  // Copies `text` through FILE_REPLACE_TEXT with the pairs; the output file's bytes.
  std::string copy(const std::string& text, const std::vector<std::string>& s, const std::vector<std::string>& r,
                   bool* ok = nullptr) {
    const std::string in = dir.write("in.txt", text);
    const std::string out = dir.file("out.txt");
    UnitRequest w;
    w.action = UnitAction::Write;
    EXPECT_EQ(unit_connect(61, out, w), UnitError::None);
    const bool done = FILE_REPLACE_TEXT(60, in, 61, static_cast<int32_t>(s.size()), s, r);
    if (ok) *ok = done;
    EXPECT_FALSE(unit_is_connected(60));
    unit_disconnect(61);
    return test::TempDir::read(out);
  }
  test::TempDir dir;
};

TEST_F(TextReplace, Pairs) {
  EXPECT_EQ(copy("Version ${Version} ${Version}\n", {"${Version}"}, {"2.1.0"}), "Version 2.1.0 ${Version}\n");
  EXPECT_EQ(copy("A\n", {"A", "B"}, {"B", "C"}), "C\n");  // each pair works on the result of the one before
  EXPECT_EQ(copy("a bc\n", {"b"}, {" "}), "ac\n");         // blanks before the match go with a blank text
  EXPECT_EQ(copy("a bc\n", {"b"}, {"x"}), "a xc\n");
  bool ok = false;
  EXPECT_EQ(copy("one  \n\r\n  two\r\nthree", {}, {}, &ok), "one\n\n  two\nthree\n");  // plain copy
  EXPECT_TRUE(ok);
  EXPECT_EQ(copy("keep\n", {"zz "}, {"y"}), "keep\n");
  EXPECT_EQ(copy(std::string(600, 'a') + "\n", {"a"}, {"bb"}), "bb" + std::string(510, 'a') + "\n");  // the 512-character working line
}

TEST_F(TextReplace, FailuresAreReported) {
  const std::string out = dir.write("out.txt", "before\n");
  UnitRequest w;
  w.action = UnitAction::Write;
  w.position = UnitPosition::Append;
  ASSERT_EQ(unit_connect(61, out, w), UnitError::None);
  const std::vector<std::string> none;
  EXPECT_FALSE(FILE_REPLACE_TEXT(60, dir.file("missing.txt"), 61, 0, none, none));
  EXPECT_FALSE(unit_is_connected(60));
  unit_disconnect(61);
  EXPECT_EQ(test::TempDir::read(out), "before\n");  // nothing written
  // The output unit is not open: the write fails.
  const std::string in = dir.write("in.txt", "x\n");
  EXPECT_FALSE(FILE_REPLACE_TEXT(60, in, 62, 0, none, none));
  EXPECT_FALSE(unit_is_connected(60));
  // A pair count beyond the arrays is bounded.
  ASSERT_EQ(unit_connect(61, dir.file("o2.txt"), w), UnitError::None);
  const std::vector<std::string> s = {"x"}, r = {"y"};
  EXPECT_TRUE(FILE_REPLACE_TEXT(60, in, 61, 5, s, r));
  unit_disconnect(61);
  EXPECT_EQ(test::TempDir::read(dir.file("o2.txt")), "y\n");
}

TEST(NameNumber, Joins) {
  struct Case {
    const char* name;
    int32_t number;
    const char* text;
    int32_t result;
  } cases[] = {{"MATRIX", 12, "MATRIX12", 8}, {"Name  ", -3, "Name-3", 6}, {"Key", 0, "Key0", 4},
               {"", 99999, "99999", 5},        {"N", -9999, "N-9999", 6}};
  for (const Case& c : cases) {
    Text512 out("old");
    EXPECT_EQ(STR_NAME_NUMBER(c.name, c.number, out), c.result);
    EXPECT_EQ(out.str(), c.text);
  }
  FixedText<4> small("old");
  EXPECT_EQ(STR_NAME_NUMBER("MATRIX", 1, small), 7);  // too long for the output: it stays blank
  EXPECT_EQ(small.str(), "");
  Text512 out;
  EXPECT_EQ(STR_NAME_NUMBER(std::string(300, 'n'), 1, out), 255);
}

}  // namespace
}  // namespace qx
