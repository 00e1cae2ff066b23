/*
 * Checks which results a selection of states lets through. RESULT_SETSTATES stores the
 * comma-separated list and RESULT_KINDHASSTATE answers from that stored list, so a selection must
 * be set before it is queried.
 */
#include "app/result_states.h"

#include <gtest/gtest.h>
#include "support/fresh_job.h"

namespace qx {
namespace {

class ResultStates : public test::FreshJobTest {};

TEST_F(ResultStates, NoSelectionWritesEverything) {
  // Blanks alone count as no selection.
  RESULT_SETSTATES("   ");
  EXPECT_TRUE(RESULT_KINDHASSTATE("GRW", "VOL"));
  EXPECT_TRUE(RESULT_KINDHASSTATE("EZG", "QQQ"));
}

TEST_F(ResultStates, Selections) {
  struct Case {
    const char* states;
    const char* kind;
    const char* key;
    bool written;
  };
  // Case matters, and items are compared whole: 1ZU followed by further letters does not select
  // 1ZU. The kind matters too, since NTZ brings QAB for TAL but not for BEK. An empty item between
  // commas is skipped.
  const Case cases[] = {
      {"QQQ", "TRS", "1ZU", true},      {"QQQ", "TAL", "NTZ", true},    {"QQQ", "TAL", "WSP", false},
      {"qqq", "TRS", "1ZU", false},     {"TEMP, 1ZU", "EZG", "T1A", true}, {"TEMP, 1ZU", "EZG", "1ZU", true},
      {"TEMP, 1ZU", "EZG", "1AB", false}, {"NTZ", "TAL", "QAB", true},  {"NTZ", "BEK", "QAB", false},
      {"NTZ", "BEK", "NTZ", true},      {"VOL", "TAL", "VOL", true},    {"VOL", "TAL", "VM3", false},
      {"VOLUME", "TAL", "VM3", true},   {"1ZU", "GRW", "1ZU", false},   {"EVAPO", "EZG", "ETR", true},
      {"CROP", "EZG", "ETR", true},     {"QQQ,,LEVEL", "BEK", "WSP", true},
      {"1ZUAAAAAAAAAAAAAAA", "TRS", "1ZU", false},
  };
  for (const Case& c : cases) {
    RESULT_SETSTATES(c.states);
    EXPECT_EQ(RESULT_KINDHASSTATE(c.kind, c.key), c.written) << c.states << " " << c.kind << " " << c.key;
  }
}

TEST_F(ResultStates, ItemsAreCutToFifteen) {
  // Seventeen letters go in and the first 15 remain, ending with O.
  RESULT_SETSTATES("ABCDEFGHIJKLMNOPQ,QQQ");
  const auto& l = result_states_state().M_CARRSYSTEMSTATES;
  ASSERT_EQ(l.size(), 2u);
  EXPECT_EQ(l[0].view(), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(l[1].view(), "QQQ");
}

}  // namespace
}  // namespace qx
