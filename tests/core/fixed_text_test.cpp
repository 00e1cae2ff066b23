#include <gtest/gtest.h>

#include <string>

#include "core/cp1252.h"
#include "core/fixed_text.h"

namespace qx {

TEST(FixedText, CutsPadsAndComparesWithoutTrailingBlanks) {
  FixedText<4> a("AB");
  EXPECT_EQ(a.full(), "AB  ");
  EXPECT_EQ(a.len(), 2u);
  a = "ABCDEF";
  EXPECT_EQ(a.full(), "ABCD");
  EXPECT_TRUE(FixedText<8>("T001") == FixedText<8>("T001   "));
  EXPECT_TRUE(FixedText<8>("T001") == std::string_view("T001  "));
  EXPECT_FALSE(FixedText<8>(" T001") == std::string_view("T001"));
  EXPECT_TRUE(FixedText<3>().empty());
}

// Texts of every length up to 40 with the last non-blank at every place (or
// none): the trimmed length is that place, also where the blanks run over
// whole words and where only tabs or zero bytes stand behind the text.
TEST(FixedText, TrimsTrailingBlanksOfEveryLengthAndPlace) {
  for (size_t n = 0; n <= 40; ++n) {
    for (size_t last = 0; last <= n; ++last) {
      for (char c : {'x', '\t', '\0'}) {
        std::string s(n, ' ');
        if (last > 0) s[last - 1] = c;
        if (last > 1) s[0] = 'a';
        SCOPED_TRACE(std::to_string(n) + " " + std::to_string(last));
        EXPECT_EQ(trim_right_blanks(s).size(), last);
        EXPECT_EQ(trim_right_blanks(s).data(), s.data());
      }
    }
  }
}

TEST(Cp1252, RoundTripsUmlautsAndTheHighRange) {
  const std::string utf8 = "Größe € – Ä";
  const std::string bytes = utf8_to_cp1252(utf8);
  EXPECT_EQ(bytes, std::string("Gr\xF6\xDF" "e \x80 \x96 \xC4"));
  EXPECT_EQ(cp1252_to_utf8(bytes), utf8);
  for (int b = 0; b < 256; ++b) {
    std::string one(1, static_cast<char>(b));
    EXPECT_EQ(utf8_to_cp1252(cp1252_to_utf8(one)), one) << b;
  }
}

TEST(Cp1252, TheBufferFormReplacesWhatTheBufferHeld) {
  // The console's records go through one buffer: a record shorter than the
  // one before keeps nothing of it.
  std::string out = "an earlier, longer record of the console";
  cp1252_to_utf8_into(std::string("Gr\xF6\xDF" "e \x80"), out);
  EXPECT_EQ(out, "Größe €");
  // ASCII runs before, between and after the high bytes.
  cp1252_to_utf8_into(std::string("\xC4rger ist gro\xDF, \x80 5 und \x84x\x93 ok"), out);
  EXPECT_EQ(out, "Ärger ist groß, € 5 und „x“ ok");
  cp1252_to_utf8_into(std::string("a run of more than sixteen ASCII bytes, then \xE9"), out);
  EXPECT_EQ(out, "a run of more than sixteen ASCII bytes, then é");
  cp1252_to_utf8_into("", out);
  EXPECT_EQ(out, "");
}

TEST(Cp1252, UnmappableAndInvalidBecomeQuestionMarks) {
  EXPECT_EQ(utf8_to_cp1252("\xE4\xB8\xAD"), "?");    // a CJK character
  EXPECT_EQ(utf8_to_cp1252("a\xC3"), "a?");          // truncated sequence
  EXPECT_EQ(utf8_to_cp1252("\xFF" "b"), "?b");
}

}  // namespace qx
