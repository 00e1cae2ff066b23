// The storage balance: the start of a run, the step with its Darcy
// outflow and weir overflow, the exchanges, the passes of one step, the
// hand-over between storages in any numbering, the delivery to elements and
// a whole run whose balance closes.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/message_numbers.h"
#include "elements/groundwater/groundwater_fixture.h"

namespace {

using namespace qx;
using qx::test::GrwValues;

// The example storage: Area 2 km2, Bottom 20, Initial 8, kf 1 m/d, Width
// 500 m, Spill 5 (spill height 15 m, above the water column of 12 m).
constexpr double kDt = 3600.0;
constexpr double kQ0 = 12.0 * 1.0 * 500.0 / 86400.0;  // 0.0694 m3/s
// S0 of the linear reservoir of k = 24 h that starts steady at outflow q0:
// q0 k = 0.0694 x 24 x 3600 = 6000 m3.
const double kS0 = kQ0 * 24.0 * 3600.0;

// One step of that reservoir from S with inflow q, b = 1 / (24 3600):
// S' = q/b (1 - e) + e S; what leaves over the step is the inflow plus what
// the storage gave up: q + (S - S') / dt.
double reservoir_outflow(double S, double q, double& S_end) {
  const double b = 1.0 / (24.0 * 3600.0), e = std::exp(-b * kDt);
  S_end = std::max(1e-6, q / b * (1.0 - e) + e * S);
  return q + (S - S_end) / kDt;
}
// The weir over 500 m: 2/3 0.01 500 sqrt(2 9.81) hover^1.5.
double overflow(double hover) { return 2.0 / 3.0 * 0.01 * 500.0 * std::sqrt(2.0 * 9.81) * std::pow(hover, 1.5); }

class GroundwaterStep : public qx::test::GroundwaterTest {
 protected:
  // A pass of the step around the exchanges `during`.
  template <class F>
  void pass(F during) {
    GRW_PRESTEP();
    during();
    GRW_STEP();
  }
  void pass() {
    pass([] {});
  }
};

TEST_F(GroundwaterStep, TheStartOfTheExample) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  EXPECT_EQ(obj(1).VOLSTART, 24000.0);
  EXPECT_EQ(obj(1).VOL, 24000.0);
  EXPECT_EQ(obj(1).K, 24.0f);
  EXPECT_NEAR(obj(1).SNEW, kS0, 1e-6 * kS0);
  EXPECT_EQ(obj(1).SOLD, obj(1).SNEW);
  EXPECT_EQ(obj(1).QZU, 0.0f);
  EXPECT_EQ(obj(1).ABS, 0.0f);
}

// Below the spill height only the Darcy discharge leaves: the volume loses
// q0 dt / 1000 = 0.25 thousand m3, and QGW is q0 through the reservoir.
TEST_F(GroundwaterStep, BelowTheSpillHeightNoOverflow) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  pass();
  EXPECT_EQ(obj(1).QOB, 0.0f);
  EXPECT_NEAR(obj(1).VOL, 24000.0 - kQ0 * kDt / 1000.0, 1e-3);
  double S1 = 0.0;
  EXPECT_NEAR(obj(1).QGW, reservoir_outflow(kS0, kQ0, S1), 1e-6);
  EXPECT_NEAR(obj(1).SNEW, S1, 1e-3);
}

// Spill level 7.9: spill height 12.1 m. Filled to 28000 thousand m3, a
// column of 14 m, 1.9 m of water stand above the spill.
TEST_F(GroundwaterStep, AboveTheSpillHeightTheWeirOverflows) {
  GrwValues v;
  v.spill = "7.9";
  storages({{"G001", "S001", "", v}});
  ASSERT_TRUE(GRW_START());
  obj(1).VOLSTART = 28000.0;
  pass();
  const double qd = 14.0 * 500.0 / 86400.0;
  EXPECT_NEAR(obj(1).QOB, overflow(1.9), 1e-4);
  EXPECT_NEAR(obj(1).VOL, 28000.0 - (qd + overflow(1.9)) * kDt / 1000.0, 2e-3);
}

TEST_F(GroundwaterStep, WithdrawalsAndInflows) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  GRW_PRESTEP();
  // 1 m3/s over an hour: 3.6 thousand m3.
  EXPECT_EQ(GRW_WITHDRAW(1, 1.0f), 1.0f);
  EXPECT_NEAR(obj(1).VOL, 24000.0 - 3.6, 1e-6);
  // More than is stored: all of it, 23996.4 thousand m3 over the hour.
  EXPECT_NEAR(GRW_WITHDRAW(1, 1e5f), (24000.0 - 3.6) * 1000.0 / kDt, 1e-2);
  EXPECT_EQ(obj(1).VOL, 0.0);
  EXPECT_NEAR(obj(1).ABS, 1.0 + (24000.0 - 3.6) * 1000.0 / kDt, 1e-2);
  // An empty or overdrawn storage gives nothing.
  EXPECT_EQ(GRW_WITHDRAW(1, 1.0f), 0.0f);
  obj(1).VOL = -5.0;
  EXPECT_EQ(GRW_WITHDRAW(1, 1.0f), 0.0f);
  EXPECT_EQ(obj(1).VOL, -5.0);
  // Numbers that name no storage.
  EXPECT_EQ(GRW_WITHDRAW(0, 1.0f), 0.0f);
  EXPECT_EQ(GRW_WITHDRAW(2, 1.0f), 0.0f);
  GRW_ADDINFLOW(2, 1.0f);
  GRW_ADDINFLOW(1, 2.0f);
  GRW_ADDINFLOW_BYKEY("G001", 0.5f);
  EXPECT_EQ(obj(1).QZU, 2.5f);
  GRW_PRESTEP();
  EXPECT_EQ(GRW_WITHDRAW_BYKEY("G001", 1.0f), 1.0f);
  EXPECT_EQ(GRW_WITHDRAW_BYKEY("G009", 1.0f), 0.0f);
}

// Only the second pass changes the storage: 1 m3/s in, q0 out.
TEST_F(GroundwaterStep, OfTwoPassesOnlyTheSecondCounts) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  pass([] {
    GRW_ADDINFLOW(1, 5.0f);
    GRW_WITHDRAW(1, 2.0f);
  });
  pass([] { GRW_ADDINFLOW(1, 1.0f); });
  EXPECT_NEAR(obj(1).VOL, 24000.0 + (1.0 - kQ0) * kDt / 1000.0, 1e-3);
  EXPECT_EQ(obj(1).QZU, 1.0f);
  EXPECT_EQ(obj(1).ABS, 0.0f);
}

// The outflow of a storage reaches its downstream storage in the same step
// whatever the numbers: chains numbered with and against the flow.
TEST_F(GroundwaterStep, UpstreamOutflowArrivesInAnyNumbering) {
  const struct {
    std::vector<Storage> list;
    std::vector<int32_t> order;
  } cases[] = {
      {{{"G001", "G002"}, {"G002", "G003"}, {"G003", "S001"}}, {1, 2, 3}},
      {{{"G001", "S001"}, {"G002", "G001"}, {"G003", "G002"}}, {3, 2, 1}},
  };
  double S1 = 0.0;
  const double qgw = reservoir_outflow(kS0, kQ0, S1);
  for (const auto& c : cases) {
    restart();
    storages(c.list);
    ASSERT_TRUE(GRW_START());
    EXPECT_EQ(groundwater_state().lists.order, c.order);
    pass();
    // The first storage of the chain loses q0; each further one gains the
    // QGW of the one above, which starts alike.
    const int32_t top = c.order[0];
    EXPECT_NEAR(obj(top).VOL, 24000.0 - kQ0 * kDt / 1000.0, 1e-3);
    for (size_t k = 1; k < c.order.size(); ++k)
      EXPECT_NEAR(obj(c.order[k]).VOL, 24000.0 + (qgw - kQ0) * kDt / 1000.0, 1e-3) << c.order[k];
  }
}

TEST_F(GroundwaterStep, AClosedLoopOfStoragesIsRefused) {
  storages({{"G001", "G002"}, {"G002", "G003"}, {"G003", "G002"}});
  EXPECT_FALSE(GRW_START());
  EXPECT_EQ(errors(), std::vector<int>{MSG_GRW_VALUE});
  // The first storage on the loop is G002, whose outlet is G003.
  EXPECT_NE(error_text().find("G003 (as key of the downstream element)"), std::string::npos) << error_text();
  EXPECT_TRUE(groundwater_state().error);
}

// QGW reaches the element of outlet 1, QOB the spill element.
TEST_F(GroundwaterStep, TheElementsReceiveOutflowAndOverflow) {
  elements({"G001", "S001", "A001", "G002"});
  GrwValues v;
  v.spill = "7.9";
  storages({{"G001", "S001", "A001", v}, {"G002", "S001", "", v}});
  GRW_SETELEMIDX(1, 3);
  GRW_SETELEMIDX(2, 2);
  ASSERT_TRUE(GRW_START());
  EXPECT_EQ(GRW_QTOELEM(2), 0.0f);  // nothing before the first step
  obj(1).VOLSTART = obj(2).VOLSTART = 28000.0;
  pass();
  const GRW_OBJECT &g1 = obj(1), &g2 = obj(2);
  ASSERT_GT(g1.QGW, 0.0f);
  ASSERT_GT(g1.QOB, 0.0f);
  EXPECT_EQ(GRW_QOBTOELEM(3), g1.QOB);
  EXPECT_EQ(GRW_QGWTOELEM(3), 0.0f);
  EXPECT_EQ(GRW_QTOELEM(3), g1.QOB);
  EXPECT_EQ(GRW_QGWTOELEM(2), g1.QGW + g2.QGW);
  EXPECT_EQ(GRW_QTOELEM(2), g2.QOB + (g1.QGW + g2.QGW));
  for (int32_t j : {0, 1, 4, 5}) EXPECT_EQ(GRW_QTOELEM(j), 0.0f) << j;
  // A new run starts without the outflows of the run before.
  ASSERT_TRUE(GRW_START());
  EXPECT_EQ(obj(1).QGW, 0.0f);
  EXPECT_EQ(obj(1).QOB, 0.0f);
  EXPECT_EQ(GRW_QTOELEM(2), 0.0f);
}

// A storage whose outlet 1 is a storage and whose outlet 2 is blank spills
// into that storage: its overflow joins the other's inflow in the next
// step, as an element receives it, instead of being lost; no element
// receives it.
TEST_F(GroundwaterStep, AnOverflowTowardsAStorageJoinsItsInflow) {
  elements({"G001", "G002", "S001"});
  GrwValues v;
  v.spill = "7.9";
  storages({{"G001", "G002", "", v}, {"G002", "S001"}});
  GRW_SETELEMIDX(1, 1 + 1);
  ASSERT_TRUE(GRW_START());
  obj(1).VOLSTART = 28000.0;
  pass();
  const float qob = obj(1).QOB;
  ASSERT_GT(qob, 0.0f);
  EXPECT_EQ(GRW_QTOELEM(2), 0.0f);
  GRW_STATE_WRITE(false);
  GRW_PRESTEP();
  EXPECT_EQ(obj(2).QZU, qob);
  EXPECT_EQ(obj(1).QZU, 0.0f);
  GRW_ADDINFLOW(2, 1.0f);
  EXPECT_EQ(obj(2).QZU, qob + 1.0f);
}

// kf 0: the storage constant is infinite, nothing flows through the aquifer.
TEST_F(GroundwaterStep, KfZeroHoldsTheWater) {
  GrwValues v;
  v.kf = "0";
  storages({{"G001", "S001", "", v}});
  ASSERT_TRUE(GRW_START());
  EXPECT_EQ(obj(1).K, std::numeric_limits<float>::infinity());
  EXPECT_EQ(obj(1).SNEW, 0.0);
  pass();
  EXPECT_EQ(obj(1).QGW, 0.0f);
  EXPECT_EQ(obj(1).VOL, 24000.0);
  EXPECT_TRUE(std::isfinite(obj(1).SNEW));
}

// A run of 500 hours through two storages, G002 draining into G001, with
// inflows, withdrawals and overflow: every step of each storage and the
// whole run close with qd and QOB computed here from the volume left after
// the withdrawals: dV = (g + 1ZU - qd - QOB - ABS) dt / 1000.
TEST_F(GroundwaterStep, AWholeRunBalanceCloses) {
  GrwValues v1, v2;
  v1.spill = "8.5";  // spill height 11.5 m: the first storage overflows as it fills
  v2.initial = "14";
  storages({{"G001", "S001", "", v1}, {"G002", "G001", "", v2}});
  ASSERT_TRUE(GRW_START());
  const double v0 = obj(1).VOL + obj(2).VOL;
  double in = 0.0, taken = 0.0, out = 0.0;  // [1000 m3]
  double overflown = 0.0;
  for (int t = 0; t < 500; ++t) {
    const float q_in = t < 200 ? 2.0f + 0.01f * static_cast<float>(t % 37) : 0.1f;
    const float q_w = t % 5 == 0 ? 1.5f : 0.0f;
    GRW_PRESTEP();
    const double s1 = obj(1).VOL, s2 = obj(2).VOL;
    GRW_ADDINFLOW(1, q_in);
    GRW_ADDINFLOW(2, 0.5f * q_in);
    const float w1 = GRW_WITHDRAW(1, q_w);
    const float w2 = GRW_WITHDRAW(2, 2.0f * q_w);
    const double a1 = obj(1).VOL, a2 = obj(2).VOL;  // after the withdrawals
    GRW_STEP();
    auto darcy = [](double vol) { return 1.0 * (vol * 1000.0 / 2e6) * 500.0 / 86400.0; };
    auto weir = [](double vol, double hspill) { return overflow(std::max(0.0, vol * 1000.0 / 2e6 - hspill)); };
    const double qd1 = darcy(a1), qd2 = darcy(a2), qob1 = weir(a1, 11.5), qob2 = weir(a2, 15.0);
    EXPECT_NEAR(obj(2).VOL - s2, (0.5 * q_in - w2 - qd2 - qob2) * kDt / 1000.0, 2e-3) << t;
    EXPECT_NEAR(obj(1).VOL - s1, (obj(2).QGW + q_in - w1 - qd1 - qob1) * kDt / 1000.0, 2e-3) << t;
    in += (1.5 * q_in + obj(2).QGW - qd2) * kDt / 1000.0;
    taken += (w1 + w2) * kDt / 1000.0;
    out += (qd1 + qob1 + qob2) * kDt / 1000.0;
    overflown += qob1;
    GRW_STATE_WRITE(false);
  }
  EXPECT_GT(overflown, 0.0);
  EXPECT_NEAR(obj(1).VOL + obj(2).VOL, v0 + in - taken - out, 0.5);
}

// The Darcy discharge that leaves a storage passes its linear reservoir: over
// a run, what the storage gave off as qd equals what reached downstream as
// QGW plus the change of the reservoir's content [m3].
TEST_F(GroundwaterStep, TheLinearReservoirHoldsTheWaterInTransit) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  const double s_start = obj(1).SNEW;
  double qd_sum = 0.0, qgw_sum = 0.0;  // [m3]
  for (int t = 0; t < 300; ++t) {
    GRW_PRESTEP();
    GRW_ADDINFLOW(1, t < 100 ? 3.0f : 0.0f);
    const double v = obj(1).VOL;
    GRW_STEP();
    qd_sum += 1.0 * (v * 1000.0 / 2e6) * 500.0 / 86400.0 * kDt;
    qgw_sum += static_cast<double>(obj(1).QGW) * kDt;
    GRW_STATE_WRITE(false);
  }
  EXPECT_GT(qgw_sum, 0.0);
  EXPECT_NEAR(qd_sum, qgw_sum + (obj(1).SNEW - s_start), 1e-4 * qd_sum);
}

}  // namespace
