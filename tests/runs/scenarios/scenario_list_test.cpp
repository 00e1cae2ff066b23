// The scenario list of the scenario file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/message_numbers.h"
#include "core/unit_table.h"
#include "runs/scenarios/scenario_list.h"
#include "runs/scenarios/scenario_objects.h"
#include "scenario_fixture.h"

namespace qx {
namespace {

class ListTest : public test::ScenarioTest {
 protected:
  // The scenario file with `text`, named for the list, list mode on.
  void scenario_file(const std::string& text) {
    ScenarioState& s = scenario_state();
    s.scenario_file = dir_.write("Sys.SCE", text);
    s.list_mode = true;
  }
  // The numbers SCE_LIST_NEXT gives from 0 on, each call with the previous result.
  std::vector<int32_t> series(int32_t calls) {
    std::vector<int32_t> got;
    int32_t current = 0;
    for (int32_t k = 0; k < calls; ++k) got.push_back(current = SCE_LIST_NEXT(current));
    return got;
  }
};

TEST_F(ListTest, NumbersFollowTheListLine) {
  struct Case {
    const char* what;
    std::vector<std::string> list;
    std::vector<int32_t> want;
  } cases[] = {
      {"a repeated number is skipped", {"3", "3", "5", "999999"}, {3, 5, 999999}},
      {"only a line's first value counts", {"4 7", "6"}, {4, 6, 999999}},
      {"a first 0 is skipped", {"0", "2"}, {2, 999999}},
      {"a word ends the list", {"2", "next", "3"}, {2, 999999}},
      {"the end of the file ends the list", {"2"}, {2, 999999, 999999}},
      {"an empty list", {}, {999999}},
      {"blank lines between numbers", {"", "8", "  ", "9"}, {8, 9}},
  };
  for (const Case& c : cases) {
    fresh_case();
    std::vector<std::string> ls = {"SCESTART=1", "  1 E001   1AB", "SCELIST="};
    ls.insert(ls.end(), c.list.begin(), c.list.end());
    scenario_file(lines(ls));
    EXPECT_EQ(series(static_cast<int32_t>(c.want.size())), c.want) << c.what;
    EXPECT_TRUE(errors().empty()) << c.what;
  }
}

TEST_F(ListTest, WithoutAListNothingIsRead) {
  scenario_file(lines({"SCESTART=1", "SCELIST=", "3"}));
  scenario_state().list_mode = false;
  EXPECT_EQ(SCE_LIST_NEXT(0), 0);
  EXPECT_FALSE(unit_is_connected(SCE_LIST_UNIT));
  // List mode on, but no line "SCELIST=": 3105.
  scenario_file(lines({"SCESTART=1", "3"}));
  EXPECT_EQ(SCE_LIST_NEXT(0), 0);
  EXPECT_EQ(errors(), std::vector<int>{MSG_SCE_KEYWORD});
  // A file that cannot be opened.
  scenario_state().scenario_file = dir_.file("missing.SCE");
  EXPECT_EQ(SCE_LIST_NEXT(0), 0);
}

TEST_F(ListTest, TheListUnitStaysOpenBetweenCalls) {
  scenario_file(lines({"SCELIST=", "1", "2", "3"}));
  EXPECT_EQ(SCE_LIST_NEXT(0), 1);
  EXPECT_TRUE(unit_is_connected(SCE_LIST_UNIT));
  EXPECT_EQ(SCE_LIST_NEXT(7), 2);  // the next number, whatever the current one
  // Closed (as the set-up closes unit 29), the list starts again.
  FILE_CLOSE(SCE_LIST_UNIT);
  EXPECT_EQ(SCE_LIST_NEXT(1), 2);
}

}  // namespace
}  // namespace qx
