// The reservoir reader's messages as they come out in the error and
// warning files, in both languages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/messages.h"
#include "elements/reservoir/reservoir_fixture.h"

namespace {

using namespace qx;
using qx::test::ReservoirTest;

class ReservoirMessages : public ReservoirTest {};

TEST_F(ReservoirMessages, ReleaseCountInThreeLines) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  one_reservoir(0, 21, -1, 0, {});
  EXPECT_FALSE(read());
  const std::string text = error_text();
  const std::string expected_2216 = " 2216 At element .............................  T001\n"
                                    "      is the max. number of releases .........        20\n"
                                    "      exceeded!\n";
  EXPECT_NE(text.find(expected_2216), std::string::npos) << text;
}

TEST_F(ReservoirMessages, OneNumberFromTheErrorAndTheWarningCatalogue) {
  // 2200 is the count error and the negative-amount warning.
  ASSERT_TRUE(TAL_ALLOCATE(2));
  std::vector<std::string> lines = {test::tal_main({}), test::tal_count("T001", 0, 1, 0, 0)};
  for (const std::string& l : test::tal_curve()) lines.push_back(l);
  lines.push_back(test::tal_release({.amount = "-1"}));
  lines.push_back(test::tal_main({.key = "T002"}));
  lines.push_back(test::tal_count("T002", 10, 6, 5, 0));
  tal_file("1.8", lines);
  EXPECT_TRUE(read("T001"));
  EXPECT_FALSE(read("T002"));
  EXPECT_EQ(errors(), std::vector<int>{2200});
  EXPECT_EQ(warnings(), std::vector<int>{2200});
  EXPECT_NE(error_text().find(" has more functions assigned to it"), std::string::npos);
  EXPECT_EQ(warning_text(), " 2200 At element .............................. T001\n"
                            "      with the function ....................... QAA \n"
                            "      is the mean value < Null. Was set to Null.\n");
}

TEST_F(ReservoirMessages, GermanTextsInWindowsBytes) {
  MSG_SET_LANGUAGE(false);
  ASSERT_TRUE(TAL_ALLOCATE(1));
  one_reservoir(0, 1, 0, 0, {test::tal_release({.mode = "4", .unit = "4", .nstep = "1", .date = "01.01.2001 00:00"})});
  EXPECT_FALSE(read());
  // ü 0xFC, Ä 0xC4, ä 0xE4, ö 0xF6.
  EXPECT_EQ(error_text(), " 2236 Beim Systememelemt .............. ....... T001\n"
                          "      bei den Funktionswerten fuer ...........  QAA \n"
                          "      ist die Kennung f\xFCr Werte-\xC4nderung ......   4\n"
                          "      unzul\xE4ssig. M\xF6glich ist ein Wert zwischen \n"
                          "      0 und 3!\n");
}

}  // namespace
