// The calculation module: the life cycle of its containers and its series
// reader and writer.
#include <gtest/gtest.h>

#include "calc_fixture.h"
#include "core/cp1252.h"

namespace qx::test {
namespace {

using CalcModuleTest = CalcTest;

TEST_F(CalcModuleTest, ContainersFillInSlotOrderAndRestartWithEveryIni) {
  ASSERT_TRUE(TTRANS_INI(3));
  EXPECT_EQ(TTRANS_CREATE(), 1);
  EXPECT_EQ(TTRANS_CREATE(), 2);
  EXPECT_EQ(TTRANS_CREATE(), 3);
  entries();
  EXPECT_EQ(TTRANS_CREATE(), -301);
  EXPECT_EQ(errors(), std::vector<std::string>{"alle TASK-TRANSFORMATION Types bereits besetzt {Create}!"});
  ASSERT_TRUE(TTRANS_INI(2));
  EXPECT_EQ(TTRANS_CREATE(), 1);

  ASSERT_TRUE(TCALC_INI(2));
  EXPECT_EQ(TCALC_CREATE(), 1);
  EXPECT_EQ(TCALC_GET(0), nullptr);
  EXPECT_EQ(TCALC_GET(2), nullptr);
  ASSERT_NE(TCALC_GET(1), nullptr);
  EXPECT_EQ(TCALC_GET(1)->id, 1);
  TCALC_SET_SECTION(1, "JOB1   ");
  EXPECT_EQ(TCALC_FIND(1)->section.view(), "JOB1");
  EXPECT_EQ(TCALC_FIND(2), nullptr);
  EXPECT_EQ(TCALC_VERSION(), "1.0");

  // Three calculation jobs end the task with three calls.
  calc_state().M_R8CALC.assign(4, 0.0);
  for (int i = 0; i < 3; ++i) TCALC_TERMINATE();
  EXPECT_EQ(TCALC_GET(1), nullptr);
  EXPECT_EQ(TTRANS_GET(1), nullptr);
  EXPECT_TRUE(calc_state().M_R8CALC.empty());
  EXPECT_TRUE(errors().empty());
}

// Daily values 1..5 from 2001-01-01.
TEST_F(CalcModuleTest, TheRangeReachesOneRecordBeyondEachLimitBetweenRecords) {
  const std::string in = write_series("in.bin", {1, 2, 3, 4, 5}, DATE_JOIN(2001, 1, 1, 0, 0));
  calc_state().M_IUNITIN = 711;
  struct Case {
    std::string start, end;
    std::vector<float> values;
  };
  const std::vector<Case> cases = {
      {"", "", {1, 2, 3, 4, 5}},
      {"02.01.2001 00:00", "", {2, 3, 4, 5}},
      {"02.01.2001 12:00", "", {2, 3, 4, 5}},
      {"", "03.01.2001 12:00", {1, 2, 3, 4}},
      {"", "07.01.2001 00:00", {1, 2, 3, 4, 5}},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(TCALC_PROCESS_READBIN(c.start, c.end, in)) << c.start << c.end;
    const CalcModuleState& s = calc_state();
    EXPECT_EQ(std::vector<float>(s.M_R4ARR.begin(), s.M_R4ARR.begin() + s.M_NARR), c.values) << c.start << c.end;
  }
  EXPECT_TRUE(errors().empty());

  EXPECT_FALSE(TCALC_PROCESS_READBIN("10.01.2001 00:00", "", in));
  EXPECT_EQ(errors(), std::vector<std::string>{utf8_to_cp1252("Keine Werte gelesen aus Binärdatei \"") + in +
                                               "\" {TCALC_PROCESS_READBIN}!"});
  EXPECT_FALSE(TCALC_PROCESS_READBIN("31.02.2001 00:00", "", in));
  EXPECT_EQ(errors(), std::vector<std::string>{"Attribut \"StartDate\" ist unzulaessig!"});
  const std::string none = dir_.file("none.bin");
  EXPECT_FALSE(TCALC_PROCESS_READBIN("", "", none));
  EXPECT_EQ(errors(), std::vector<std::string>{"Fehler beim Lesen der Werte aus Binaerdatei \"" + none +
                                               "\" {TCALC_PROCESS_READBIN}!"});
}

TEST_F(CalcModuleTest, GapsAreInterpolatedAndLeadingGapsDropped) {
  const float m = TCALC_MISSING;
  const std::string in = write_series("in.bin", {m, m, 10, m, m, m, 50}, DATE_JOIN(2001, 1, 1, 0, 0));
  calc_state().M_IUNITIN = 711;
  ASSERT_TRUE(TCALC_PROCESS_READBIN("", "", in));
  const CalcModuleState& s = calc_state();
  // 10 to 50 over four equal steps.
  EXPECT_EQ(std::vector<float>(s.M_R4ARR.begin(), s.M_R4ARR.begin() + s.M_NARR),
            (std::vector<float>{10, 20, 30, 40, 50}));
  EXPECT_DOUBLE_EQ(s.M_R8ARR[0], DATE_JOIN(2001, 1, 3, 0, 0));
}

TEST_F(CalcModuleTest, WritingNoValueLeavesNoFileAndFails) {
  write_series("out.bin", {1, 2}, DATE_JOIN(2001, 1, 1, 0, 0));
  calc_state().M_IUNITOUT = 712;
  EXPECT_FALSE(TCALC_PROCESS_WRITEBIN(out(), 0, {}, {}));
  EXPECT_EQ(errors(), std::vector<std::string>{"Keine Werte geschrieben in Datei \"" + out() +
                                               "{TCALC_PROCESS_WRITEBIN}!"});
  EXPECT_TRUE(read_series(out()).values.empty());
  const std::vector<double> d = {DATE_JOIN(2001, 1, 1, 0, 0)};
  const std::vector<float> v = {7.5f};
  EXPECT_TRUE(TCALC_PROCESS_WRITEBIN(out(), 1, d, v));
  EXPECT_EQ(read_series(out()).values, v);
}

}  // namespace
}  // namespace qx::test
