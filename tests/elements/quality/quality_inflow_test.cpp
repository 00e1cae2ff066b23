// The substances of inflow elements: a concentration or a load given at an
// outlet or at the inflow, with what the discharge makes of it.
#include <gtest/gtest.h>

#include "quality_fixture.h"

namespace qx {
namespace {

using test::QualityTest;

class QualityInflow : public QualityTest {
 protected:
  void SetUp() override {
    QualityTest::SetUp();
    build({"NO3", "PO4"}, {{6, {}, {2, 0, 0}}, {99, {1}, {}}});
  }
};

TEST_F(QualityInflow, ConcentrationAndLoadMakeEachOther) {
  const struct {
    bool load;     // given as a load (else a concentration)
    float q, value;
    float c, f;    // what the outlet then holds
  } cases[] = {
      {false, 2.0f, 20.0f, 20.0f, 0.04f},  // 20 mg/l * 2 m3/s / 1000
      {true, 2.0f, 0.04f, 20.0f, 0.04f},   // 1000 * 0.04 kg/s / 2 m3/s
      {false, 0.0f, 20.0f, 0.0f, 0.0f},    // no water: nothing
      {true, 0.0f, 0.04f, 0.0f, 0.0f},
      {true, 5e-7f, 0.04f, 0.0f, 0.0f},    // below 1e-6 m3/s
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.load << " " << c.q << " " << c.value);
    QUAL_ELEM_RECORD& r = rec(1, 1);
    r.CMODE = "CON";
    r.LQUALSET = false;
    if (c.load) {
      QUAL_SETLOAD(1, 1, 1, 3600, c.q, c.value);
    } else {
      QUAL_SETCONC(1, 1, 1, 3600, c.q, c.value);
    }
    EXPECT_NEAR(r.CAB[0][0], c.c, 1e-4f);
    EXPECT_NEAR(r.FAB[0][0], c.f, 1e-7f);
    EXPECT_EQ(r.CMODE.view(), "FRA");
    EXPECT_TRUE(r.LQUALSET);
  }
  // At the inflow (k = 0) and at outlet 3.
  QUAL_SETCONC(2, 1, 0, 3600, 2.0f, 20.0f);
  EXPECT_NEAR(rec(2, 1).FZU[0], 0.04f, 1e-7f);
  EXPECT_FLOAT_EQ(rec(2, 1).CZU[0], 20.0f);
  QUAL_SETLOAD(2, 1, 3, 3600, 4.0f, 0.04f);
  EXPECT_NEAR(rec(2, 1).CAB[2][0], 10.0f, 1e-4f);
  // A substance outside 1..count is ignored; the reference changes nothing
  // but itself.
  QUAL_SETCONC(3, 1, 1, 3600, 2.0f, 99.0f);
  QUAL_SETCONC(0, 1, 1, 3600, 2.0f, 99.0f);
  QUAL_SETREFERENCE(1, 1, 5, 2);
  EXPECT_EQ(rec(1, 1).SYSVERWEIS, 5);
  EXPECT_EQ(rec(1, 1).QABVERWEIS, 2);
  QUAL_SETREFERENCE(7, 1, 5, 2);
}

TEST_F(QualityInflow, TheSplitLeavesTheInflowsLoadsAndTheMixingTakesThem) {
  // The pass: mixing clears the mark, the inflow's step sets its load, the
  // split leaves it; downstream the load arrives. A repeated pass of the
  // step mixes the inflow element no more: it keeps its loads.
  QUAL_MIXINFLOW(1, 3600, 0.0f);
  QUAL_SETCONC(1, 1, 1, 3600, 2.0f, 20.0f);
  QUAL_CALCOUTPUT_ELEM(1, 3600, 0.0f, std::array<float, 3>{2.0f, 0.0f, 0.0f});
  EXPECT_NEAR(rec(1, 1).FAB[0][0], 0.04f, 1e-7f);
  QUAL_CALCOUTPUT_ELEM(1, 3600, 0.0f, std::array<float, 3>{2.0f, 0.0f, 0.0f});
  EXPECT_NEAR(rec(1, 1).FAB[0][0], 0.04f, 1e-7f);
  QUAL_MIXINFLOW(2, 3600, 2.0f);
  EXPECT_NEAR(rec(1, 2).FZU[0], 0.04f, 1e-7f);
  EXPECT_NEAR(rec(1, 2).CZU[0], 20.0f, 1e-4f);
}

}  // namespace
}  // namespace qx
