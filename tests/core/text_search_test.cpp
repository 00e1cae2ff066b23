#include "core/text_search.h"

#include <gtest/gtest.h>

#include "core/text_clean.h"

namespace qx {
namespace {

TEST(StrIndexFrom, PositionsStartsAndTrailingBlanks) {
  struct Case {
    std::string_view text, pattern;
    std::optional<int32_t> start;
    bool trimmed;
    int32_t want;
  } cases[] = {
      {"abcabc", "bc", {}, true, 2},
      {"abcabc", "bc", 3, true, 5},
      {"abcabc", "bc", 6, true, 0},   // the window would end at 7
      {"abc   ", "c", {}, true, 3},
      {"abc", "c ", {}, false, 0},     // pattern's blank must be followed by text
      {"abc d", "c ", {}, false, 3},
      {"abc   ", "c ", {}, false, 0},  // the text's trailing blanks never match
      {"abc", "c ", {}, true, 3},
      {"abc", "   ", {}, true, 1},    // blank pattern matches at once
      {"abc", "", 2, true, 2},
      {"abc", "", 4, true, 0},
      {"   ", "", {}, true, 0},       // blank text
      {"", "a", {}, true, 0},
      {"abcabc", "a", 0, true, 1},    // start 0 counts as 1
      {"abcabc", "a", -5, true, 1},
      {"abcabc", "a", 7, true, 0},
      {"ABC", "b", {}, true, 0},      // case counts
      {" a", "a", {}, true, 2},       // leading blanks count
  };
  for (const Case& c : cases)
    EXPECT_EQ(STR_INDEX_FROM(c.text, c.pattern, c.start, c.trimmed), c.want)
        << c.text << " / " << c.pattern;
}

TEST(StrIndexFrom, OnlyTheFirst512CharactersOfAWindowCompare) {
  std::string text(600, 'x');
  std::string pat(520, 'x');
  EXPECT_EQ(STR_INDEX_FROM(text, pat), 0);  // beyond 512 the pattern is not blank
  std::string padded = std::string(512, 'x') + std::string(8, ' ');
  EXPECT_EQ(STR_INDEX_FROM(text, padded, {}, false), 1);
}

TEST(StrBetween, MarkersAndBlankResults) {
  const std::string_view line = "-tskpath C:\\Tasks\\ -tskname Run1";
  EXPECT_EQ(STR_BETWEEN(line, "-tskpath", " -").view(), "C:\\Tasks\\");
  EXPECT_EQ(STR_BETWEEN(line, "-tskname", " -").view(), "Run1");
  EXPECT_EQ(STR_BETWEEN("-tpl  Report.tpl", "-tpl", " -").view(), "Report.tpl");
  EXPECT_TRUE(STR_BETWEEN("x -tskpath -tskname y", "-tskpath", " -").empty());
  EXPECT_TRUE(STR_BETWEEN("x -a", "-b", " -").empty());
  EXPECT_TRUE(STR_BETWEEN("x -tpl", "-tpl", " -").empty());
  EXPECT_EQ(STR_BETWEEN("-o " + std::string(600, 'v'), "-o", " -").len(), 512u);
}

TEST(StrNoCtrl, DropsControlsStopsAtDoubleNulAndReportsCuts) {
  std::string target(10, '#');
  EXPECT_EQ(STR_NO_CTRL("a\tb", target), 2);
  EXPECT_EQ(target, "ab        ");
  EXPECT_EQ(STR_NO_CTRL(std::string_view("ab\0\0cd", 6), target), 2);
  EXPECT_EQ(target, "ab        ");
  EXPECT_EQ(STR_NO_CTRL(std::string_view("ab\0cd", 5), target), 4);  // a single NUL is dropped
  Text512 t512;
  EXPECT_EQ(STR_NO_CTRL(std::string(600, 'p'), t512), 0);
  EXPECT_EQ(t512.len(), 512u);
  EXPECT_EQ(STR_NO_CTRL("NAME.TXT  " + std::string(590, ' '), t512), 0);
  EXPECT_EQ(STR_NO_CTRL(std::string(512, 'p'), t512), 512);
  // Given lengths: only part of the source, only part of the target.
  std::string part(6, '#');
  EXPECT_EQ(STR_NO_CTRL("abcdef", part, 3, 4), 3);
  EXPECT_EQ(part, "abc ##");
  EXPECT_EQ(STR_NO_CTRL_N("abcdef", std::span<char>(part.data(), part.size()), 6, 4), 0);
  EXPECT_EQ(part, "abcd##");
}

}  // namespace
}  // namespace qx
