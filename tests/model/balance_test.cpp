// Balance objects: building, and the statistics of every step.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "tests/model/objective_fixture.h"

namespace qx::test {
namespace {

class BalanceTest : public EvalTest {
 protected:
  // One step of one balance record: volume V, level W, inflow Q, the three
  // outflows; `passes` times, then the step close.
  void step(int32_t slot, float V, float W, float Q, std::array<float, 3> out, int32_t DT,
            const std::string& date, float tol = 0.001f, bool objectives = true, int passes = 1) {
    std::array<float, STATE_VECTOR_SIZE> v{};
    if (balance_state().slot_vol > 0) v[static_cast<size_t>(balance_state().slot_vol - 1)] = V;
    if (balance_state().slot_wsp > 0) v[static_cast<size_t>(balance_state().slot_wsp - 1)] = W;
    ZUST_PUT(v);
    for (int p = 0; p < passes; ++p)
      ASSERT_TRUE(BIL_STEP(slot, date, 1, 1, 3, 1, DT, tol, objectives, Q, 3, out));
    ASSERT_TRUE(BIL_SAVESTEP());
  }
};

// Three objectives from slot 2 give IPOSSOLL 2, 3, 4; the next element's
// records follow those of the first; the list ends where the chain ends.
TEST_F(BalanceTest, BuildingLinksFunctionsAndObjectives) {
  allocate(5);
  add("S009", 1, 0.0f, 2, 1.0f);
  add("T001", 1, 0.0f, 2, 1.0f).LNEXT = true;
  add("T001", 1, 0.0f, 2, 1.0f).LNEXT = true;
  add("T001", 1, 0.0f, 2, 1.0f);
  add("S002", 1, 0.0f, 2, 1.0f);
  ASSERT_TRUE(BIL_ALLOCATE(2));
  ASSERT_TRUE(BFKT_ALLOCATE(3));
  ASSERT_TRUE(BSOLL_ALLOCATE(5));
  bool error = false;
  const std::array<int32_t, 2> outlets = {1, 0};
  EXPECT_EQ(BIL_BUILD(10, "T001", 2, outlets, 5, error), 1);
  EXPECT_EQ(BIL_BUILD(3, "S002", 0, {}, 5, error), 2);
  EXPECT_FALSE(error);
  const BIL_RECORD* t = BIL_GET(1);
  EXPECT_EQ(t->IBFKT, 1);
  EXPECT_EQ(t->NBFKT, 2);
  EXPECT_EQ(BFKT_GET(1)->IABNR, 1);
  EXPECT_EQ(BFKT_GET(2)->IPOSFKT, 2);
  EXPECT_EQ(BFKT_GET(2)->IABNR, 0);
  ASSERT_EQ(t->NBSOLL, 3);
  for (int32_t r = 0; r < 3; ++r) EXPECT_EQ(BSOLL_GET(t->IBSOLL + r)->IPOSSOLL, 2 + r);
  const BIL_RECORD* s = BIL_GET(2);
  EXPECT_EQ(s->KSYS, 3);
  EXPECT_EQ(s->NBFKT, 0);
  EXPECT_EQ(s->IBSOLL, 4);
  EXPECT_EQ(BSOLL_GET(4)->IPOSSOLL, 5);
  EXPECT_EQ(BSOLL_GET(5), nullptr);  // beyond the identifiers taken
  // No slot left: message 50.
  EXPECT_EQ(BIL_BUILD(3, "S009", 0, {}, 5, error), 0);
  EXPECT_EQ(error_numbers(), std::vector<int>{50});
}

// Empty containers: the allocation succeeds, a build finds no slot.
TEST_F(BalanceTest, EmptyContainersGiveNoSlot) {
  ASSERT_TRUE(BIL_ALLOCATE(0));
  ASSERT_TRUE(BFKT_ALLOCATE(0));
  ASSERT_TRUE(BSOLL_ALLOCATE(0));
  EXPECT_TRUE(BIL_START("           :     "));
  bool error = false;
  EXPECT_EQ(BIL_BUILD(3, "S001", 0, {}, 0, error), 0);
  EXPECT_EQ(error_numbers(), std::vector<int>{50});
}

// Extremes: a volume of 0 throughout keeps VMAX 0 at the start date and
// sets VMIN 0 at the first step; a level below -500 leaves WSPMAX -500.
TEST_F(BalanceTest, ExtremesStartFromTheirResetValues) {
  BIL_REGISTER_KEYS();
  EXPECT_EQ(balance_state().slot_vol, 14);
  EXPECT_EQ(balance_state().slot_wsp, 19);
  ASSERT_TRUE(BIL_ALLOCATE(1));
  bool error = false;
  ASSERT_EQ(BIL_BUILD(3, "S001", 0, {}, 0, error), 1);
  ASSERT_TRUE(BIL_START("           :     "));
  step(1, 0.0f, -600.0f, 2.0f, {0.0f, 0.0f, 0.0f}, 3600, "20010101 01:00:00");
  step(1, 0.0f, -650.0f, 4.0f, {0.0f, 0.0f, 0.0f}, 3600, "20010101 02:00:00");
  const BIL_RECORD* b = BIL_GET(1);
  EXPECT_EQ(b->VMAX[0], 0.0);
  EXPECT_EQ(b->VMAXDAT[0], std::string_view("           :"));
  EXPECT_EQ(b->VMIN[0], 0.0);
  EXPECT_EQ(b->VMINDAT[0], std::string_view("20010101 01:00"));
  EXPECT_EQ(b->WSPMAX[0], -500.0);
  EXPECT_EQ(b->WSPMIN[0], -650.0);
  EXPECT_EQ(b->WSPMINDAT[0], std::string_view("20010101 02:00"));
  EXPECT_EQ(b->QABMAX[0][0], 0.0);
  EXPECT_EQ(b->QABMAXDAT[2][0], std::string_view("           :"));
  EXPECT_EQ(b->QZUMAX[0], 4.0);
  EXPECT_EQ(b->QZUSUM[0], 3600.0 * 2.0 + 3600.0 * 4.0);
  EXPECT_EQ(b->WSPSUM[0], 3600.0 * -600.0 + 3600.0 * -650.0);
}

// A state table without "VOL" or "WSP": the balance reads 0.0.
TEST_F(BalanceTest, MissingStateCodesReadZero) {
  ASSERT_TRUE(BIL_ALLOCATE(1));
  bool error = false;
  ASSERT_EQ(BIL_BUILD(3, "S001", 0, {}, 0, error), 1);
  ASSERT_TRUE(BIL_START("           :     "));
  std::array<float, STATE_VECTOR_SIZE> v;
  v.fill(7.0f);
  ZUST_PUT(v);
  ASSERT_TRUE(BIL_STEP(1, "20010101 01:00:00", 1, 1, 3, 1, 60, 0.001f, true, 0.0f, 3, std::array<float, 3>{}));
  // Every slot holds 7.0: without their slots both codes read 0.0.
  EXPECT_EQ(BIL_GET(1)->VSUM[0], 0.0);
  EXPECT_EQ(BIL_GET(1)->VMAX[0], 0.0);
  EXPECT_EQ(BIL_GET(1)->WSPMAX[0], 0.0);
  EXPECT_EQ(BIL_GET(1)->WSPSUM[0], 0.0);
}

// Target deficits of one step, by target type (bound 1 lower, bound 2 upper).
TEST_F(BalanceTest, TargetDeficitsPerStep) {
  const struct {
    const char* what;
    int fkt1;
    float soll1;
    int fkt2;
    float soll2;
    int32_t DT;
    float tol, A, Q;
    int bound;  // the bound whose deficit is checked
    float fehl;
    int32_t minutes, steps;
  } cases[] = {
      // 15-minute steps: 15 minutes and one step; |9.99 - 5| x 900
      {"15 minutes", 1, 10.0f, 2, 100.0f, 900, 0.001f, 5.0f, 0.0f, 1, 4.99f * 900.0f, 15, 1},
      // a month of 31 days: 31 x 1440 minutes
      {"31-day month", 1, 10.0f, 2, 100.0f, 2678400, 0.001f, 9.0f, 0.0f, 1, 0.99f * 2678400.0f, 44640, 1},
      // without a tolerance of its own 0.001: 10 lowers to 9.99
      {"at 9.99", 1, 10.0f, 2, 100.0f, 60, 0.001f, 9.99f, 0.0f, 1, 0.0f, 0, 0},
      {"below 9.99", 1, 10.0f, 2, 100.0f, 60, 0.001f, 9.98f, 0.0f, 1, 0.01f * 60.0f, 1, 1},
      // tolerance 0.05: 10 lowers to 9.5
      {"9.4 with 5 %", 1, 10.0f, 2, 100.0f, 60, 0.05f, 9.4f, 0.0f, 1, 0.1f * 60.0f, 1, 1},
      {"9.5 with 5 %", 1, 10.0f, 2, 100.0f, 60, 0.05f, 9.5f, 0.0f, 1, 0.0f, 0, 0},
      // upper: 100 raises to 100.1
      {"above the upper", 1, 0.0f, 5, 100.0f, 60, 0.001f, 101.1f, 0.0f, 2, 1.0f * 60.0f, 1, 1},
      // relative band 0.2 at Q 10: d = 0.3, s = 0.1; 13 > 11 by 2, 7 < 9 by 2
      {"band, above", 1, 0.0f, 3, 0.2f, 60, 0.001f, 13.0f, 10.0f, 2, 2.0f * 60.0f, 1, 1},
      {"band, below", 1, 0.0f, 3, 0.2f, 60, 0.001f, 7.0f, 10.0f, 2, 2.0f * 60.0f, 1, 1},
      {"band without inflow", 1, 0.0f, 3, 0.2f, 60, 0.001f, 13.0f, 0.0f, 2, 0.0f, 0, 0},
      // the table kind keeps its reset values
      {"kind 99", 1, 0.0f, 99, 100.0f, 60, 0.001f, 500.0f, 0.0f, 2, 0.0f, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    objectives_reset();
    balances_reset();
    allocate(1);
    add("S001", c.fkt1, c.soll1, c.fkt2, c.soll2);
    ASSERT_TRUE(BIL_ALLOCATE(1));
    ASSERT_TRUE(BSOLL_ALLOCATE(1));
    bool error = false;
    ASSERT_EQ(BIL_BUILD(3, "S001", 0, {}, 1, error), 1);
    ASSERT_TRUE(BIL_START("           :     "));
    ZUST_SETINFLOW(c.A);  // the objective judges "1ZU"
    ASSERT_TRUE(BIL_STEP(1, "20010101 01:00:00", 1, 1, 3, 1, c.DT, c.tol, true, c.Q, 3, std::array<float, 3>{}));
    const BSOLL_RECORD* s = BSOLL_GET(1);
    const size_t k = static_cast<size_t>(c.bound - 1);
    EXPECT_NEAR(s->FEHL[k][0], c.fehl, std::max(1e-3f, c.fehl * 1e-5f));
    EXPECT_EQ(s->FEHLZEIT[k][0], c.minutes);
    EXPECT_EQ(s->FEHLINTERV[k][0], c.steps);
    EXPECT_EQ(s->FEHLINTERV[1 - k][0], 0);
  }
}

// Two passes of one step in deficit add the step once; with the objective
// switch off the targets keep their reset values.
TEST_F(BalanceTest, PassesCountOnceAndTheSwitchStopsTargets) {
  allocate(1);
  add("S001", 1, 10.0f, 2, 100.0f);
  ASSERT_TRUE(BIL_ALLOCATE(1));
  ASSERT_TRUE(BSOLL_ALLOCATE(1));
  bool error = false;
  ASSERT_EQ(BIL_BUILD(3, "S001", 0, {}, 1, error), 1);
  ASSERT_TRUE(BIL_START("           :     "));
  BIL_REGISTER_KEYS();
  // step() publishes the volume only: set the judged inflow after it.
  ZUST_SETINFLOW(9.0f);
  for (int p = 0; p < 2; ++p)
    ASSERT_TRUE(BIL_STEP(1, "20010101 01:00:00", 1, 1, 3, 1, 60, 0.001f, true, 5.0f, 3, std::array<float, 3>{}));
  ASSERT_TRUE(BIL_SAVESTEP());
  const BSOLL_RECORD* s = BSOLL_GET(1);
  EXPECT_NEAR(s->FEHL[0][0], 0.99f * 60.0f, 1e-3f);
  EXPECT_EQ(s->FEHLINTERV[0][0], 1);
  EXPECT_EQ(BIL_GET(1)->QZUSUM[0], 300.0);
  ASSERT_TRUE(BIL_STEP(1, "20010101 02:00:00", 1, 1, 3, 1, 60, 0.001f, false, 5.0f, 3, std::array<float, 3>{}));
  EXPECT_EQ(s->FEHLINTERV[0][0], 1);
}

// Release functions: "NIQ" without an outlet raises QABSUM(0), any other
// key lowers it, a function with an outlet leaves it alone.
TEST_F(BalanceTest, FunctionsWithoutOutletMakeTheNetSum) {
  ASSERT_TRUE(BIL_ALLOCATE(1));
  ASSERT_TRUE(BFKT_ALLOCATE(3));
  bool error = false;
  const std::array<int32_t, 3> outlets = {0, 0, 1};
  ASSERT_EQ(BIL_BUILD(10, "T001", 3, outlets, 0, error), 1);
  ASSERT_TRUE(BIL_START("           :     "));
  const std::array<double, 3> values = {2.0, 3.0, 5.0};
  const std::array<FixedText<3>, 3> keys = {FixedText<3>("NIQ"), FixedText<3>("ABC"), FixedText<3>("XYZ")};
  ZUST_SETFKT(3, values, keys);
  ASSERT_TRUE(BIL_STEP(1, "20010101 01:00:00", 1, 1, 3, 1, 10, 0.001f, false, 0.0f, 3, std::array<float, 3>{}));
  const BIL_RECORD* b = BIL_GET(1);
  EXPECT_EQ(b->QABSUM[0][0], 10.0 * 2.0 - 10.0 * 3.0);
  EXPECT_FLOAT_EQ(BFKT_GET(3)->QFKTSUM[0], 50.0f);
  EXPECT_FLOAT_EQ(BFKT_GET(3)->QFKTMAX[0], 5.0f);
  EXPECT_EQ(BFKT_GET(3)->QFKTMAXDAT[0], std::string_view("20010101 01:00"));
}

}  // namespace
}  // namespace qx::test
