/*
 * Checks how a line is cut into items, either one item picked by number or all of them split into
 * an array. Tables of lines and separators drive both, and the item count must agree with the
 * split. The two ways treat empty pieces differently: picking passes over a run of separators
 * unless told to keep empties, while splitting turns an inner empty piece into an item of one
 * blank.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_items.h"

namespace qx {
namespace {

struct ItemCase {
  std::string line;
  std::string sep;
  // Counts from 1. Zero or less gives an empty item with the end flag false; a number past the
  // last item gives an empty one with the flag true.
  int32_t n;
  // Decides whether a run of separators counts once: item 2 of "a||b" is "b" when false and empty
  // when true.
  bool keep_empty;
  std::string item;
  bool at_end;
};

// A leading separator still leaves an empty first item without keep_empty, so "||a" has "a" as
// item 2. Blanks as separator are the exception: leading ones make no item. A tab does not split
// at a blank separator, but comes back as a blank. Quotes protect nothing.
TEST(StrItem, TableOfCases) {
  const ItemCase cases[] = {
      {"a|b|c", "|", 1, false, "a", false},
      {"a|b|c", "|", 2, false, "b", false},
      {"a|b|c", "|", 3, false, "c", true},
      {"a|b|c", "|", 4, false, "", true},
      {"a|b|c", "|", 0, false, "", false},
      {"a|b|c", "|", -2, false, "", false},
      {"a||b", "|", 2, false, "b", true},
      {"a||b", "|", 2, true, "", false},
      {"a||b", "|", 3, true, "b", true},
      {"a|||b|c", "|", 3, false, "c", true},
      {"|a|b", "|", 1, false, "", false},
      {"|a|b", "|", 2, false, "a", false},
      {"||a", "|", 2, false, "a", true},
      {"   x    y  z", " ", 1, false, "x", false},
      {"   x    y  z", " ", 2, false, "y", false},
      {"   x    y  z", " ", 3, false, "z", true},
      {"   x    y  z", "", 2, false, "y", false},
      {"a\tb c", " ", 1, false, "a b", false},
      {"a\tb c", "\t", 2, false, "b c", true},
      {"  a ; b ", ";", 1, false, "a", false},
      {"  a ; b ", ";", 2, false, "b", true},
      {"abc", "|", 1, false, "abc", true},
      {"abc", "|", 2, false, "", true},
      {"a|b|", "|", 3, false, "", true},
      {"a|b|   ", "|", 2, false, "b", false},
      {"", "|", 1, false, "", true},
      {"     ", "|", 1, false, "", true},
      {"'a|b'", "|", 1, false, "'a", false},
      {"x;  ;y", ";", 2, false, "", false},       // a blank item is not a run
      {"a;;b;;c", ";;", 2, false, "b", false},    // a long separator is passed whole
      {"a;;b;;c", ";;", 3, false, "c", true},
      {"a;;;;b", ";;", 2, false, "b", true},
      {"a;;;;b", ";;", 2, true, "", false},
      {"a - b", "- ", 2, false, "b", true},       // trailing blanks of the separator drop
  };
  for (const ItemCase& c : cases) {
    // Starts as the opposite of the expected value, so a call that never sets the flag fails the
    // check.
    bool at_end = !c.at_end;
    const Text512 r = STR_ITEM(c.line, c.sep, c.n, &at_end, c.keep_empty);
    EXPECT_EQ(r.view(), c.item) << "'" << c.line << "' '" << c.sep << "' " << c.n;
    EXPECT_EQ(at_end, c.at_end) << "'" << c.line << "' '" << c.sep << "' " << c.n;
  }
}

TEST(StrItem, UsesOnlyTheFirst512Characters) {
  std::string line(510, 'x');
  line += "|yy|z";
  bool at_end = false;
  // The 510 x and the separator fill 511 places, so just one y fits into the 512 characters. The
  // rest is not seen, which makes this the last item.
  EXPECT_EQ(STR_ITEM(line, "|", 2, &at_end).view(), "y");
  EXPECT_TRUE(at_end);
  EXPECT_EQ(STR_ITEM(line, "|", 1).view(), std::string(510, 'x'));
  // An item of 512 characters comes back whole.
  EXPECT_EQ(STR_ITEM(std::string(600, 'q'), ",", 1).view(), std::string(512, 'q'));
}

struct SplitCase {
  std::string line;
  std::string keyword;
  std::vector<std::string> items;
};

// The keywords BLANK and TAB name a separator only in capitals; "tab" and "Blank" are searched for
// as plain text. One leading and one trailing separator add no item, so "a||" gives "a" and a
// blank. Items lose their outer blanks but keep a tab.
TEST(StrSplitItems, TableOfCases) {
  const SplitCase cases[] = {
      {"a||b", "|", {"a", " ", "b"}},
      {"|a|b|", "|", {"a", "b"}},
      {"  x   y ", "BLANK", {"x", "y"}},
      {"  |a|b", "|", {"a", "b"}},
      {"a\tb", "TAB", {"a", "b"}},
      {"  a b  ", "TAB", {"a b"}},
      {"a;;b", ";;", {"a", "b"}},
      {"a | b\t| ", "|", {"a", "b\t"}},
      {"a||", "|", {"a", " "}},
      {"a,tab,b", "tab", {"a,", ",b"}},
      {"x BLANK y", "Blank", {"x BLANK y"}},
      {"a|b", "|  ", {"a|b"}},  // searched for with its trailing blanks
      {"'a|b'", "|", {"'a", "b'"}},
  };
  for (const SplitCase& c : cases) {
    std::vector<UTIL_CHAR_TYPE> items;
    const int32_t n = STR_SPLIT_ITEMS(c.line, c.keyword, items);
    ASSERT_EQ(n, static_cast<int32_t>(c.items.size())) << "'" << c.line << "' " << c.keyword;
    EXPECT_EQ(STR_COUNT_ITEMS(c.line, c.keyword), n);
    // Items start at index 1; slot 0 holds a single blank, so the array is one longer than the
    // count.
    ASSERT_EQ(items.size(), c.items.size() + 1);
    EXPECT_EQ(items[0].TEXT, " ");
    for (size_t i = 0; i < c.items.size(); ++i) EXPECT_EQ(items[i + 1].TEXT, c.items[i]) << c.line;
  }
}

TEST(StrSplitItems, NoItemsLeaveTheArrayAsItWas) {
  std::vector<UTIL_CHAR_TYPE> items;
  // Fills the array with a known split, so that the loop can tell an untouched array from a
  // cleared one.
  ASSERT_EQ(STR_SPLIT_ITEMS("p|q", "|", items), 2);
  for (const char* line : {"", "    ", "|", "||"}) {
    EXPECT_EQ(STR_SPLIT_ITEMS(line, "|", items), 0) << line;
    EXPECT_EQ(STR_COUNT_ITEMS(line, "|"), 0) << line;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[2].TEXT, "q");
  }
  // "||x": the empty piece after the leading separator is the first piece.
  EXPECT_EQ(STR_COUNT_ITEMS("||x", "|"), 1);
  EXPECT_EQ(STR_COUNT_ITEMS("x||", "|"), 2);
  // A new split replaces the array as a whole.
  ASSERT_EQ(STR_SPLIT_ITEMS("z", "|", items), 1);
  // Slot 0 and "z" remain; the slot that held "q" is gone.
  EXPECT_EQ(items.size(), 2u);
}

TEST(StrSplitItems, BlankOrEmptyKeywordNeverHangs) {
  std::vector<UTIL_CHAR_TYPE> items;
  // A literal blank splits at each single blank, so the two blanks enclose an empty item; the
  // keyword BLANK would take them as one separator.
  EXPECT_EQ(STR_SPLIT_ITEMS("a  b", " ", items), 3);
  // An empty text is found at every position without moving the search on; here the line stays
  // whole as one item.
  EXPECT_EQ(STR_SPLIT_ITEMS("a  b", "", items), 1);
  EXPECT_EQ(items[1].TEXT, "a  b");
}

}  // namespace
}  // namespace qx
