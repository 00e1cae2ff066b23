#include "support/test_paths.h"
#include "core/settings_file.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/result_codes.h"
#include "core/settings_lookup.h"
#include "core/unit_table.h"
#include "support/fresh_job.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

const std::string kLookup = std::string(QX_TEST_DIR) + "/settings_fixtures/lookup.ini";

UnitRequest read_text() {
  UnitRequest s;
  s.status = UnitStatus::Old;
  s.action = UnitAction::Read;
  return s;
}

class SettingsFile : public test::FreshJobTest {
 protected:
  void open(int32_t unit, const std::string& path) { ASSERT_EQ(unit_connect(unit, path, read_text()), UnitError::None); }
  std::string fixture_with_crlf() {
    std::string text = test::TempDir::read(kLookup), out;
    for (char c : text) {
      if (c == '\n') out += '\r';
      out += c;
    }
    return dir.write("lookup_crlf.ini", out);
  }
  test::TempDir dir;
};

struct LookupCase {
  const char* group;
  const char* section;
  const char* key;
  const char* expected;  // the value delivered
  int32_t result;
};

// The look-up rules on the fixture; every row asks with the default "dflt".
const LookupCase kCases[] = {
    {"", "Main", "Name", "Basin A", 7},           // value ends before the comment, comment line passed over
    {"", "Main", "Count", "12", 2},
    {"", "Main", "Key", "1", 1},                  // first of two wins; 'KeyX=', 'Key =' are other keys
    {"", "Main", "key", "lower", 5},              // keys are case-sensitive
    {"", "Main", "Outside", "dflt", 4},           // a key before the section is not in it
    {"", "Main", "Sep", ";", 1},                  // '";"' means ";"
    {"", "Main", "SepNote", ";", 1},              // ... also with a comment behind it
    {"", "Main", "Mix", "a\";\"b", 5},            // the comment is searched behind the first '";"'
    {"", "Main", "Quoted", "\"abc\"", 5},         // quotes stay
    {"", "Main", "Ctrl", "ab", 2},                // control characters dropped
    {"", "Main", "Empty", "dflt", 4},             // nothing after "="
    {"", "Main", "Blanks", "dflt", 4},            // only blanks after "="
    {"", "Main", "Cut", "dflt", 4},               // comment directly behind "="
    {"", "Main", "Tab", "", 0},                   // only a tab: an empty value, result 0
    {"", "Main", "Late", "dflt", 4},              // "[Main] ; comment" begins with "[": the search ends
    {"", "Main", "Again", "dflt", 4},             // a section twice: the first is taken
    {"", "Main", "Y", "dflt", 4},
    {"", "Other", "Y", "2", 1},                   // ' [Other]' and '[other]' are not the section
    {"", "Other", "Hidden", "dflt", 4},
    {"", "main", "Name", "dflt", 4},              // sections are case-sensitive
    {"", "Missing", "Name", "dflt", 4},
    {"GroupA", "Main", "Name", "Group A main", 12},  // the first section after the group line
    {"GroupB", "Main", "Name", "dflt", 4},
};

TEST_F(SettingsFile, LookUpRulesOnLfAndCrlfFiles) {
  for (const std::string& path : {kLookup, fixture_with_crlf()}) {
    open(20, path);
    for (const LookupCase& c : kCases) {
      SCOPED_TRACE(std::string(path) + " " + c.section + "/" + c.key + " group " + c.group);
      Text512 value("old");
      EXPECT_EQ(INI_FIND_KEY(20, "", c.section, c.key, "dflt", value, true, false, c.group), c.result);
      EXPECT_EQ(value.str(), c.expected);
    }
    unit_disconnect(20);
  }
}

TEST_F(SettingsFile, DefaultLengthRuleAndCutValue) {
  open(20, kLookup);
  Text512 v;
  // A default of 0 or 1 characters still gives a positive result: the value's full length.
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Nope", "0", v), 512);
  EXPECT_EQ(v.str(), "0");
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Nope", "", v), 512);
  EXPECT_EQ(v.str(), "");
  FixedText<4> small;
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Name", "", small), 4);  // cut to the caller's variable
  EXPECT_EQ(small.str(), "Basi");
  std::string sized(6, '?');
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Count", "", sized), 2);
  EXPECT_EQ(sized, "12    ");
  // Trailing blanks of section and key do not count.
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main  ", "Count   ", "", v), 2);
}

TEST_F(SettingsFile, PositionAfterLookUpAndNoRewind) {
  open(20, kLookup);
  Text512 v;
  ASSERT_EQ(INI_FIND_KEY(20, "", "Main", "Count", "", v), 2);
  const std::vector<std::string>& lines = *unit_text_lines(20);
  ASSERT_GT(unit_line_pos(20), 0u);
  EXPECT_EQ(lines[unit_line_pos(20) - 1], "Count=12");  // just behind the key line
  std::string next;
  ASSERT_TRUE(unit_read_line(20, next));
  EXPECT_EQ(next, "Key=1");
  // Without rewinding the search goes on from there: "Key=2" is next.
  ASSERT_EQ(INI_FIND_KEY(20, "", "Main", "Key", "", v, false), 1);
  EXPECT_EQ(v.str(), "2");
  // "Name" stands above: the search runs to "[Main] ; comment" and gives the default.
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Name", "dflt", v, false), 4);
  EXPECT_EQ(lines[unit_line_pos(20) - 1], "[Main] ; comment");
  // A missing section leaves the unit at the end of the file.
  INI_FIND_KEY(20, "", "Nowhere", "Name", "dflt", v);
  EXPECT_EQ(unit_line_pos(20), lines.size());
}

TEST_F(SettingsFile, TypedGetters) {
  open(20, kLookup);
  int32_t st = 99;
  EXPECT_EQ(INI_GET_INT(20, "", "Main", "Count", 5, st), 12);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(INI_GET_INT(20, "", "Main", "Plus", 5, st), 7);
  EXPECT_EQ(INI_GET_INT(20, "", "Main", "Spaced", 5, st), 12);  // blanks inside are ignored
  EXPECT_EQ(INI_GET_INT(20, "", "Main", "Half", 5, st), 5);     // does not convert: default, status 0
  EXPECT_EQ(st, 0);
  EXPECT_EQ(INI_GET_INT(20, "", "Main", "Nope", -42, st), -42);  // missing: the default exactly, status 0
  EXPECT_EQ(st, 0);
  EXPECT_EQ(INI_GET_INT(20, "", "Main", "Tab", 5, st), 5);  // empty value: status -125
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);

  EXPECT_FLOAT_EQ(INI_GET_REAL(20, "", "Main", "Real", 1.0f, st), 2.5f);
  EXPECT_EQ(st, 0);
  EXPECT_FLOAT_EQ(INI_GET_REAL(20, "", "Main", "Exp", 1.0f, st), 150.0f);
  EXPECT_FLOAT_EQ(INI_GET_REAL(20, "", "Main", "Count", 1.0f, st), 12.0f);
  EXPECT_EQ(INI_GET_REAL(20, "", "Main", "Nope", 0.123456f, st), 0.12346f);  // the default at five decimals
  EXPECT_EQ(INI_GET_REAL(20, "", "Main", "Nope", 1e30f, st), 1e30f);  // too wide for F20.5: comes back unchanged
  EXPECT_EQ(INI_GET_REAL(20, "", "Main", "Name", 3.0f, st), 3.0f);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(INI_GET_REAL(20, "", "Main", "Tab", 3.0f, st), 3.0f);
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);

  EXPECT_TRUE(INI_GET_BOOL(20, "", "Main", "Flag", false, st));  // "WAHR"
  EXPECT_EQ(st, 0);
  EXPECT_FALSE(INI_GET_BOOL(20, "", "Main", "Lower", false, st));  // "true" is not a word
  EXPECT_TRUE(INI_GET_BOOL(20, "", "Main", "Lower", true, st));
  EXPECT_TRUE(INI_GET_BOOL(20, "", "Other", "Y", false, st) == false);  // "2"
  EXPECT_TRUE(INI_GET_BOOL(20, "", "Main", "Nope", true, st));
  EXPECT_EQ(st, 0);
  EXPECT_TRUE(INI_GET_BOOL(20, "", "Main", "Tab", true, st));
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);

  Text512 s;
  EXPECT_EQ(INI_GET_STRING(20, "", "Main", "Name", "x", s, st), 7);
  EXPECT_EQ(st, 0);
  EXPECT_EQ(INI_GET_STRING(20, "", "Main", "Nope", "", s, st), 0);  // blank default: 0, status 0
  EXPECT_EQ(st, 0);
  EXPECT_EQ(INI_GET_STRING(20, "", "Main", "Tab", "x", s, st), 0);
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);
  EXPECT_EQ(INI_GET_STRING(20, kLookup + "x", "Main", "Name", "x", s, st), FILE_RC_NOT_FOUND);
  EXPECT_EQ(st, FILE_RC_LOOKUP_FAILED);
}

TEST_F(SettingsFile, WordsOfTheLogicalGetter) {
  std::string text = "[S]\n";
  const char* words[] = {"J", "j", "Y", "y", "TRUE", "WAHR", "1", "N", "n", "FALSE", "FALSCH", "0",
                         "true", "Ja", "yes", "Wahr"};
  for (int i = 0; i < 16; ++i) text.append("K").append(std::to_string(i)).append("=").append(words[i]).append("\n");
  open(21, dir.write("words.ini", text));
  for (int i = 0; i < 16; ++i) {
    SCOPED_TRACE(words[i]);
    int32_t st = 1;
    const std::string key = std::string("K").append(std::to_string(i));
    const bool t = INI_GET_BOOL(21, "", "S", key, false, st);
    const bool f = INI_GET_BOOL(21, "", "S", key, true, st);
    if (i < 7) {
      EXPECT_TRUE(t && f);
    } else if (i < 12) {
      EXPECT_FALSE(t || f);
    } else {
      EXPECT_TRUE(!t && f);  // not a word: the default
    }
    EXPECT_EQ(st, 0);
  }
}

TEST_F(SettingsFile, FileChecksAndCloseFlag) {
  open(20, kLookup);
  Text512 v("kept");
  EXPECT_EQ(INI_FIND_KEY(20, kLookup, "Main", "Count", "", v), 2);
  // A name that names no file gives -110, although the unit is open on another.
  EXPECT_EQ(INI_FIND_KEY(20, dir.file("none.ini"), "Main", "Count", "", v), FILE_RC_NOT_FOUND);
  EXPECT_EQ(v.str(), "12");
  const std::string other = dir.write("other.ini", "[Main]\nCount=3\n");
  EXPECT_EQ(INI_FIND_KEY(20, other, "Main", "Count", "", v), FILE_RC_CANNOT_OPEN);  // exists, not open
  UnitRequest direct;
  direct.access = UnitAccess::Direct;
  direct.recl = 12;
  const std::string bin = dir.write("data.bin", std::string(24, '\0'));
  ASSERT_EQ(unit_connect(30, bin, direct), UnitError::None);
  EXPECT_EQ(INI_FIND_KEY(20, bin, "Main", "Count", "", v, true, true), FILE_RC_ACCESS_MISMATCH);
  EXPECT_FALSE(unit_is_connected(20));  // the close flag closes after an error too
  // A unit that is not open for reading: -111, with and without the close flag.
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Count", "", v), FILE_RC_READ_FAILED);
  EXPECT_EQ(INI_FIND_KEY(30, "", "Main", "Count", "", v, true, true), FILE_RC_READ_FAILED);
  EXPECT_FALSE(unit_is_connected(30));
  open(20, kLookup);
  EXPECT_EQ(INI_FIND_KEY(20, "", "Main", "Count", "", v, true, true), 2);
  EXPECT_FALSE(unit_is_connected(20));
}

TEST_F(SettingsFile, BadInputNeverBreaksTheReader) {
  const std::string long_value(600, 'x');
  std::string text;
  text += "[S]" + std::string(600, ' ') + "\n";           // a section line longer than 512: blanks aside
  text += "Long=" + long_value + "\n";                      // the value is cut with the line at 512
  text += std::string("Nul=a") + '\0' + "b\n";             // a NUL is a control character
  text += std::string("Nul2=a") + '\0' + '\0' + "b\n";     // two NULs end the copy
  text += std::string("[T") + '\0' + "]\n";                // not the section "T"
  text += "Key=1\n";
  text.append("[").append(520, 'L').append("]\n");         // a section name beyond the limits
  text += "Deep=1\n";
  text += "[Last]\nEnd=final";                              // no final line end
  open(22, dir.write("bad.ini", text));
  Text512 v;
  EXPECT_EQ(INI_FIND_KEY(22, "", "S", "Long", "", v), 507);
  EXPECT_EQ(v.str(), std::string(507, 'x'));
  EXPECT_EQ(INI_FIND_KEY(22, "", "S", "Nul", "", v), 2);
  EXPECT_EQ(v.str(), "ab");
  EXPECT_EQ(INI_FIND_KEY(22, "", "S", "Nul2", "", v), 1);
  EXPECT_EQ(v.str(), "a");
  EXPECT_EQ(INI_FIND_KEY(22, "", "T", "Key", "dflt", v), 4);
  // Section line and name are both cut to 512 characters, so they meet.
  EXPECT_EQ(INI_FIND_KEY(22, "", std::string(520, 'L'), "Deep", "dflt", v), 1);
  EXPECT_EQ(INI_FIND_KEY(22, "", "S", std::string(700, 'k'), "dflt", v), 4);
  EXPECT_EQ(INI_FIND_KEY(22, "", "Last", "End", "", v), 5);
  EXPECT_EQ(v.str(), "final");
  std::string nul_section = std::string("S") + '\0';  // control characters of the arguments are dropped
  EXPECT_EQ(INI_FIND_KEY(22, "", nul_section, "Long", "", v), 507);
  // An empty file and an empty argument list of lines.
  open(23, dir.write("empty.ini", ""));
  EXPECT_EQ(INI_FIND_KEY(23, "", "S", "K", "dflt", v), 4);
}

TEST_F(SettingsFile, CommentSetting) {
  open(20, dir.write("c.ini", "[S]\nKey=5 # note\nOther=7 ; x\n"));
  Text512 v;
  EXPECT_EQ(INI_FIND_KEY(20, "", "S", "Key", "", v), 8);
  EXPECT_EQ(v.str(), "5 # note");
  INI_SET_COMMENT("#");
  EXPECT_EQ(INI_FIND_KEY(20, "", "S", "Key", "", v), 1);
  EXPECT_EQ(v.str(), "5");
  EXPECT_EQ(INI_FIND_KEY(20, "", "S", "Other", "", v), 5);  // ";" is no longer a comment
  INI_SET_COMMENT();  // without an argument the setting stays
  EXPECT_EQ(INI_FIND_KEY(20, "", "S", "Key", "", v), 1);
  INI_SET_COMMENT("");  // a blank setting means ";"
  EXPECT_EQ(INI_FIND_KEY(20, "", "S", "Other", "", v), 1);
}

TEST_F(SettingsFile, TextHelpers) {
  Text512 t;
  EXPECT_EQ(INI_COPY_PRINTABLE(std::string("a\tb\x01") + "\xE4 c  ", t), 5);
  EXPECT_EQ(t.str(), "ab\xE4 c");
  EXPECT_EQ(INI_COPY_PRINTABLE(std::string("ab") + '\0' + '\0' + "cd", t), 2);
  FixedText<3> s3;
  EXPECT_EQ(INI_COPY_PRINTABLE("abcd", s3), 0);  // cut
  EXPECT_EQ(s3.str(), "abc");
  EXPECT_EQ(INI_COPY_PRINTABLE("abc", s3), 3);

  EXPECT_TRUE(INI_TEXT_EQUAL("abc", "abc   ", true));
  EXPECT_FALSE(INI_TEXT_EQUAL(" abc", "abc", true));
  EXPECT_FALSE(INI_TEXT_EQUAL("abc", "ABC", true));
  EXPECT_TRUE(INI_TEXT_EQUAL("abc", "ABC", false));
  EXPECT_FALSE(INI_TEXT_EQUAL("\xE4", "\xC4", false));  // only a-z fold

  const std::string nul = std::string("abc") + '\0' + "zz";
  EXPECT_EQ(STR_NUL_LENGTH(nul), 3);
  EXPECT_EQ(STR_NUL_LENGTH(std::string(512, ' ')), -1);
  EXPECT_EQ(STR_NUL_LENGTH(std::string(512, ' ') + '\0'), -1);  // only the first 512 count
  Text512 out("xxxxxx");
  EXPECT_EQ(STR_FROM_NUL_TEXT(nul, out), 3);
  EXPECT_EQ(out.str(), "abc");
  out = "xxxxxx";
  EXPECT_EQ(STR_FROM_NUL_TEXT(std::string(1, '\0') + "abc", out), 0);
  EXPECT_EQ(out.str(), "xxxxxx");
}

// The index of group and section lines answers as the search over every line
// does: the first equal line at or after the start, trailing blanks aside,
// letter case and leading blanks counting, a line looked at in its first 512
// characters.
TEST_F(SettingsFile, HeadingIndexAnswersAsTheLineSearch) {
  const std::string wide = "[" + std::string(600, 'W') + "]";
  const std::vector<std::string> lines = {
      "[A]",  "x=1", "<G1>", "[A]  ", "[a]",  " [B]", "[B]", "", "<G1>", "[B]", "[A]", wide, "[]", "<>", "[C"};
  const std::vector<std::string> targets = {"[A]", "[A]   ", "[a]", "[B]", "<G1>", "<G2>", "[]", "<>", "[C",
                                            "[Missing]", wide, wide.substr(0, 512), wide.substr(0, 300)};
  const SettingsHeadingIndex index(lines);
  for (const std::string& t : targets) {
    for (size_t from = 0; from <= lines.size(); ++from) {
      SCOPED_TRACE(t.substr(0, 20) + " from " + std::to_string(from));
      ASSERT_TRUE(SettingsHeadingIndex::covers(t));
      EXPECT_EQ(index.find(from, t), settings_find_line(lines, from, t, false));
    }
  }
  EXPECT_FALSE(SettingsHeadingIndex::covers("A]"));
  EXPECT_FALSE(SettingsHeadingIndex::covers(""));
}

// A file that is written and read again is looked up in its new lines: the
// index of its sections belongs to the lines it was made from.
TEST_F(SettingsFile, SectionsOfAFileReadAgainAfterAWrite) {
  const std::string path = dir.write("rw.ini", "[First]\nA=1\n[Second]\nB=2\n");
  UnitRequest rw = read_text();
  rw.action = UnitAction::ReadWrite;
  ASSERT_EQ(unit_connect(21, path, rw), UnitError::None);
  Text512 v;
  ASSERT_EQ(INI_FIND_KEY(21, "", "Second", "B", "d", v), 1);
  EXPECT_EQ(v.str(), "2");
  // Behind "A=1" the file is cut and goes on with another section.
  ASSERT_EQ(INI_FIND_KEY(21, "", "First", "A", "d", v), 1);
  ASSERT_EQ(unit_write_line(21, "[Third]"), UnitError::None);
  ASSERT_EQ(unit_write_line(21, "C=3"), UnitError::None);
  ASSERT_EQ(unit_rewind(21), UnitError::None);
  EXPECT_EQ(INI_FIND_KEY(21, "", "Second", "B", "dflt", v), 4);
  EXPECT_EQ(v.str(), "dflt");
  EXPECT_EQ(INI_FIND_KEY(21, "", "Third", "C", "d", v), 1);
  EXPECT_EQ(v.str(), "3");
}

TEST_F(SettingsFile, LookUpInCallersLines) {
  const std::vector<std::string> lines = {"; head",  "[settings]", "x=1",   "  ",    "other=2",
                                          "Empty=",  "fields=a|b ; cols", "[NEXT]", "Key=9"};
  Text512 v("untouched");
  EXPECT_EQ(INI_FIND_KEY_LINES(9, lines, "SETTINGS", "Fields", "", v), 7);  // case of a-z aside
  EXPECT_EQ(v.str(), "a|b");
  EXPECT_EQ(INI_FIND_KEY_LINES(9, lines, "Settings", "EMPTY", "dflt", v), 4);  // default, not the index
  EXPECT_EQ(v.str(), "dflt");
  EXPECT_EQ(INI_FIND_KEY_LINES(9, lines, "settings", "Key", "d", v), 512);  // "[NEXT]" ends the search
  v = "untouched";
  EXPECT_EQ(INI_FIND_KEY_LINES(9, lines, "None", "Key", "d", v), FILE_RC_SECTION_NOT_IN_MEMORY);
  EXPECT_EQ(v.str(), "untouched");
  EXPECT_EQ(INI_FIND_KEY_LINES(0, lines, "settings", "x", "d", v), FILE_RC_SECTION_NOT_IN_MEMORY);
  EXPECT_EQ(INI_FIND_KEY_LINES(-3, lines, "settings", "x", "d", v), FILE_RC_SECTION_NOT_IN_MEMORY);
  EXPECT_EQ(INI_FIND_KEY_LINES(1000, lines, "next", "key", "d", v), 9);  // a count beyond the array is bounded
  EXPECT_EQ(INI_FIND_KEY_LINES(8, lines, "next", "key", "dd", v), 2);
}

TEST_F(SettingsFile, FieldsOfAValue) {
  open(20, dir.write("f.ini", "[T]\nFields=ID|KENNUNG|AKTIV\nAbc= a | |c \nBlank=   \n"));
  std::vector<Text512> f(29, Text512("keep"));
  Text512 err("x");
  INI_GET_FIELDS(20, "", "T", "Fields", "|", err, 29, f);
  EXPECT_EQ(err.str(), "");
  EXPECT_EQ(f[0].str(), "ID");
  EXPECT_EQ(f[1].str(), "KENNUNG");
  EXPECT_EQ(f[2].str(), "AKTIV");
  EXPECT_EQ(f[3].str(), "keep");
  EXPECT_EQ(unit_line_pos(20), 0u);  // rewound

  std::vector<Text512> two(2, Text512("keep"));
  INI_GET_FIELDS(20, "", "T", "Abc", "|  ", err, 2, two);
  EXPECT_EQ(two[0].str(), "a");
  EXPECT_EQ(two[1].str(), "");  // an empty item gives a blank field
  INI_GET_FIELDS(20, "", "T", "Abc", "|", err, 5, two);  // n beyond the array is bounded
  EXPECT_EQ(err.str(), "");

  std::string skipped;
  for (const char* key : {"Missing", "Blank"}) {
    std::vector<Text512> g(3, Text512("keep"));
    ASSERT_TRUE(unit_read_line(20, skipped));
    INI_GET_FIELDS(20, "", "T  ", key, "|", err, 3, g);
    EXPECT_EQ(err.str(), std::string("Error while reading Section \"T\" with Key \"") + key + "\"");
    EXPECT_EQ(g[0].str(), "keep");
    EXPECT_EQ(unit_line_pos(20), 0u);
  }
  INI_GET_FIELDS(99, "", "T", "Fields", "|", err, 3, f);  // a unit that is not open
  EXPECT_EQ(err.str(), "Error while reading Section \"T\" with Key \"Fields\"");
}

}  // namespace
}  // namespace qx
