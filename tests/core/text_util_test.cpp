#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "core/cp1252.h"
#include "core/text_util.h"

namespace qx {
namespace {

TEST(PathParts, DirAndFileWithBothSeparators) {
  struct Case { std::string path; std::string dir; std::string file; std::string stem; };
  const Case cases[] = {
      {"C:\\proj\\sys\\a.ALL", "C:\\proj\\sys\\", "a.ALL", "a"},
      {"a.ALL", "", "a.ALL", "a"},
      {"C:\\proj\\a.b.txt   ", "C:\\proj\\", "a.b.txt", "a.b"},
      {"C:\\proj\\README", "C:\\proj\\", "README", "README"},
      {"a/b.txt", "a/", "b.txt", "b"},
      {"/data/x\\y/z.pop", "/data/x\\y/", "z.pop", "z"},
      {"dir\\", "dir\\", "", ""},
      {"dir\\.hidden", "dir\\", ".hidden", ""},
      {"", "", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PATH_DIR(c.path).view(), c.dir) << c.path;
    EXPECT_EQ(PATH_FILE(c.path).view(), c.file) << c.path;
    EXPECT_EQ(PATH_FILE(c.path, true).view(), c.stem) << c.path;
  }
}

TEST(CopyNonblank, LeftAdjustsCutsAndKeepsOnBlank) {
  FixedText<10> t("old");
  EXPECT_EQ(STR_COPY_NONBLANK("   abc", t), 3);
  EXPECT_EQ(t.full(), "abc       ");
  EXPECT_EQ(STR_COPY_NONBLANK("    ", t), 0);
  EXPECT_EQ(t.view(), "abc");
  EXPECT_EQ(STR_COPY_NONBLANK("  abcdefghijklm", t), 10);
  EXPECT_EQ(t.view(), "abcdefghij");
  EXPECT_EQ(STR_COPY_NONBLANK(" a b  ", t), 3);
  EXPECT_EQ(STR_COPY_NONBLANK("x", std::span<char>()), 0);
}

TEST(TextUtil, UpperIntoTarget) {
  // Up to the source's trimmed length a-z become capitals; the rest of the
  // source's length becomes blanks; the target beyond it is left.
  char target[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
  STR_UPPER("ab\xE4" "c  ", std::span<char>(target, 8));
  EXPECT_EQ(std::string_view(target, 8), "AB\xE4" "C  xx");
  // The same text as source and target.
  FixedText<6> key("kgr1");
  STR_UPPER(key.full(), key);
  EXPECT_EQ(key.full(), "KGR1  ");
  std::string s = "Abc-z ";
  STR_UPPER(s, s);
  EXPECT_EQ(s, "ABC-Z ");
  // A shorter string grows; a shorter span takes only its own length.
  std::string grown = "q";
  STR_UPPER("mix{`", grown);
  EXPECT_EQ(grown, "MIX{`");
  char two[2];
  STR_UPPER("abc", std::span<char>(two, 2));
  EXPECT_EQ(std::string_view(two, 2), "AB");
}

TEST(TextUtil, UpperIntTextAndLogicalWords) {
  EXPECT_EQ(STR_UPPER_COPY(utf8_to_cp1252("Abc-ä1")), utf8_to_cp1252("ABC-ä1"));
  EXPECT_EQ(STR_UPPER_COPY("az AZ{`"), "AZ AZ{`");
  EXPECT_EQ(INT_TO_TEXT("SUB", 0).view(), "SUB0");
  EXPECT_EQ(INT_TO_TEXT("X", -5).view(), "X-5");
  EXPECT_EQ(INT_TO_TEXT("VOL", 12).view(), "VOL12");
  EXPECT_EQ(INT_TO_TEXT("A ", 99999).view(), "A 99999");
  EXPECT_EQ(INT_TO_TEXT(std::string(511, 'p'), 123).view(), std::string(511, 'p') + "1");

  for (const char* w : {"Y", "y", "J", "j", "TRUE", "true", "True", "WAHR", "wahr", "Wahr", "1", "-1", "WAHR  "})
    EXPECT_TRUE(TEXT_TO_BOOL(w)) << w;
  for (const char* w : {"", "  ", "N", "FALSE", "wAHR", "yes", " Y", "0", "FALSCH", "2"})
    EXPECT_FALSE(TEXT_TO_BOOL(w)) << w;
  EXPECT_TRUE(INT_TO_BOOL(1));
  EXPECT_TRUE(INT_TO_BOOL(-1));
  EXPECT_FALSE(INT_TO_BOOL(0));
  EXPECT_FALSE(INT_TO_BOOL(2));
}

TEST(TextUtil, NotANumberHelpers) {
  EXPECT_EQ(UTIL_REAL_ONE(), 1.0f);
  EXPECT_TRUE(IS_NAN_TEXT("NaN   "));
  EXPECT_FALSE(IS_NAN_TEXT("nan"));
  EXPECT_FALSE(IS_NAN_TEXT(" NaN"));
  double d = 0;
  SET_NAN_R8(d);
  EXPECT_EQ(std::bit_cast<uint64_t>(d), 0x7FF4000000000000u);
  EXPECT_TRUE(IS_NAN_R8(d));
  float f = 0;
  SET_NAN_R4(f);
  EXPECT_EQ(std::bit_cast<uint32_t>(f), 0x7FA00000u);
  EXPECT_TRUE(IS_NAN_R4(f));
  EXPECT_FALSE(IS_NAN_R8(1.0));
  EXPECT_FALSE(IS_NAN_R4(INFINITY));
  std::string s = "   ";
  SET_NAN_TEXT(s);
  EXPECT_EQ(s, "NaN");
  s = "x";
  SET_NAN_TEXT(s);
  EXPECT_EQ(s, "x");
  FixedText<6> ft;
  SET_NAN_TEXT(ft);
  EXPECT_EQ(ft.full(), "NaN   ");
}

TEST(TextUtil, ExtensionsPrefixesSuffixes) {
  EXPECT_EQ(FILE_EXT("C:\\a.b\\file"), "b\\file");
  EXPECT_EQ(FILE_EXT("x.txt  "), "txt");
  EXPECT_EQ(FILE_EXT("x."), "");
  EXPECT_EQ(FILE_EXT("noext"), " ");
  EXPECT_TRUE(STR_ENDS_WITH("file.txt   ", ".txt"));
  EXPECT_FALSE(STR_ENDS_WITH("txt", ".txt"));
  EXPECT_TRUE(STR_ENDS_WITH("abc", "  "));
  EXPECT_FALSE(STR_STARTS_WITH("ab", "abc"));
  EXPECT_FALSE(STR_STARTS_WITH("ab   ", "abc"));
  EXPECT_TRUE(STR_STARTS_WITH("abcd", "abc  "));
  EXPECT_TRUE(STR_STARTS_WITH("x", ""));
  EXPECT_FALSE(STR_STARTS_WITH("Abc", "abc"));
  EXPECT_TRUE(STR_PREFIX_EQUAL("abcd", "ab"));
  EXPECT_FALSE(STR_PREFIX_EQUAL("ab", "abcd"));
}

TEST(TextUtil, KeyValueAndCharPos) {
  std::string k, v;
  STR_SPLIT_KEYVALUE("Path=C:\\x  ", k, v);
  EXPECT_EQ(k, "Path=");
  EXPECT_EQ(v, "C:\\x");
  STR_SPLIT_KEYVALUE("Key=", k, v);
  EXPECT_EQ(k, "Key=");
  EXPECT_EQ(v, "");
  STR_SPLIT_KEYVALUE("a=b=c", k, v);
  EXPECT_EQ(k, "a=");
  EXPECT_EQ(v, "b=c");
  STR_SPLIT_KEYVALUE("no pair", k, v);
  EXPECT_EQ(k, " ");
  EXPECT_EQ(v, " ");
  EXPECT_EQ(CHAR_POS("ab\tc", 9), 3);
  EXPECT_EQ(CHAR_POS("abc", 100), 0);
  EXPECT_EQ(CHAR_POS("ab  ", 32), 3);
  EXPECT_EQ(CHAR_POS("x\xE4", 0xE4), 2);
}

TEST(StrReplace, FirstOrEveryOccurrence) {
  struct Case { std::string line, search, repl; bool all; std::string expected; };
  const Case cases[] = {
      {"x = a + b", "a", "c", false, "x = c + b"},
      {"x = a", "q", "c", false, "x = a"},
      {"x = a + b", "a ", " ", false, "x = + b"},  // a blank replacement drops the blanks before it
      {"a-a-a", "a", "bb", false, "bb-a-a"},
      {"a-a-a", "a", "bb", true, "bb-bb-bb"},
      {"a-a-a", "a", "aa", true, "aa-aa-aa"},  // the scan goes on after the inserted text
      {"abc", "", "x", true, "abc"},
      {"abc", "abc", "", false, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(STR_REPLACE(c.line, c.search, c.repl, c.all).view(), c.expected) << c.line;
  // Growth is cut at 512 characters.
  EXPECT_EQ(STR_REPLACE(std::string(300, 'a'), "a", "bb", true).view(), std::string(512, 'b'));
}

TEST(TextUtil, DigitCodeReadsTheFirstDigits) {
  EXPECT_EQ(TEXT_DIGIT_CODE("A"), 26.0f);  // "265", two digits read
  EXPECT_EQ(TEXT_DIGIT_CODE("AB"), 26.0f);
  EXPECT_EQ(TEXT_DIGIT_CODE("d"), 310.0f);   // 'd' = 100: "3100", three digits read
  EXPECT_EQ(TEXT_DIGIT_CODE("\x05" "d"), 153.0f);  // "15" then "3100": "153" read
  EXPECT_EQ(TEXT_DIGIT_CODE(""), 0.0f);
}

}  // namespace
}  // namespace qx
