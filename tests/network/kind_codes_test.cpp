/*
 * Checks the conversions between kind codes and text, and the rules for reading record lines, with
 * tables of cases in which each row holds an input and its expected answer. Kind codes are tried
 * in both directions against their three-letter keys, and once from the first letter of an element
 * key. The last two tests settle which lines count as comments and when a record is taken, passed
 * over or ends the reading.
 */
#include "network/kind_codes.h"

#include <gtest/gtest.h>

#include <string>

namespace qx {
namespace {

TEST(KindCodes, LetterTableOfTheObjectiveAndControlReaders) {
  const struct {
    std::string key;
    // 0 means no code: G and P get it just as Z does, lower case does not match, and an empty key
    // is accepted.
    int32_t code;
  } cases[] = {{"A1", 2}, {"B", 5},  {"E001", 6}, {"F1", 1}, {"R1", 4}, {"S1", 3}, {"T1", 10},
               {"U1", 8}, {"V1", 7}, {"G1", 0},   {"P1", 0}, {"a1", 0}, {"Z", 0},  {"", 0}};
  for (const auto& c : cases) EXPECT_EQ(KNG_KIND_FROM_LETTER(c.key), c.code) << c.key;
}

TEST(KindCodes, KindKeysBothWays) {
  const struct {
    int32_t code;
    std::string key;
  } table[] = {{1, "FKA"},  {2, "EZG"},  {3, "TRS"},  {4, "RUE"},  {5, "BEK"},  {6, "EIN"},
               {7, "VER"},  {8, "URB"},  {10, "TAL"}, {21, "BOA"}, {22, "BOD"}, {23, "LNZ"},
               {24, "EFL"}, {30, "JGG"}, {31, "WGG"}, {32, "TGG"}};
  for (const auto& t : table) {
    EXPECT_EQ(KIND_TO_KNG(t.code), t.key) << t.code;
    EXPECT_EQ(KNG_TO_KIND(t.key), t.code) << t.key;
  }
  // A code without a key gives three blanks, not an empty string, also for gaps inside the list
  // such as 9.
  for (int32_t code : {0, 9, 11, 12, 99, -1, 25}) EXPECT_EQ(KIND_TO_KNG(code), "   ") << code;
  // Blanks after the key are ignored; a leading blank, lower case or a fourth letter makes it
  // unknown.
  EXPECT_EQ(KNG_TO_KIND("EZG  "), 2);
  for (const char* key : {"EZ", "ezg", " EZG", "GRW", "", "EZGX"}) EXPECT_EQ(KNG_TO_KIND(key), 0) << key;
}

// The first column decides, so a mark after a blank is data, while a wholly blank line is a
// comment.
TEST(KindCodes, CommentLines) {
  const struct {
    std::string line;
    bool comment;
  } cases[] = {{"", true},        {"    ", true},   {"# note", true}, {"*", true},
               {"[SECTION]", true}, {" #", false}, {"A1  x", false}, {" [x]", false}};
  for (const auto& c : cases) EXPECT_EQ(LINE_IS_COMMENT(c.line), c.comment) << "'" << c.line << "'";
}

TEST(KindCodes, RecordKeyMatch) {
  const struct {
    std::string req, rec;
    int32_t ntaken;
    // Turns an empty request round: it then matches blank records instead of keyed ones.
    bool lblank;
    bool result, skip;
  } cases[] = {
      // A key asked for: skip to its first record, take its continuations,
      // stop at the next keyed record.
      {"T1", "T2", 0, false, false, true},
      {"T1", "T1  ", 0, false, true, false},
      {"T1  ", "    ", 0, false, false, true},
      {"T1", "T2", 1, false, false, false},
      {"T1", "T1", 1, false, false, false},
      {"T1", "    ", 1, false, true, false},
      {"T1", "    ", -1, false, false, false},
      {"T1", "T1", -1, false, false, false},
      // No key asked for.
      {"    ", "    ", 0, false, false, false},
      {"    ", "T1", 0, false, true, false},
      {"", "    ", 3, true, true, false},
      {"    ", "T1", 0, true, false, false},
  };
  for (const auto& c : cases) {
    // Starts as the opposite of the expected value, so a call that leaves it unset fails.
    bool skip = !c.skip;
    EXPECT_EQ(RECORD_KEY_MATCH(c.req, c.rec, c.ntaken, c.lblank, skip), c.result)
        << "'" << c.req << "' '" << c.rec << "' " << c.ntaken << " " << c.lblank;
    EXPECT_EQ(skip, c.skip) << "'" << c.req << "' '" << c.rec << "' " << c.ntaken;
  }
}

}  // namespace
}  // namespace qx
