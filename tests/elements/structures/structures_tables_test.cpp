// The discharge tables of weirs, pipe outlets and power plants, the control
// value, the lowest discharging level, the crest update and the weir
// tables' test output. Expected values are the closed forms in the
// comments: Q = 2/3 mu sigma b sqrt(2g) he^1.5 for the weir, the energy
// equation with Colebrook-White friction (solved here on its own) for the
// pipe, Q = P / (9.81 eta Hn) for the power plant.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/structures/structures_fixture.h"

namespace {

using namespace qx;
using qx::test::HyaPower;
using qx::test::HyaSection;
using qx::test::HyaWeir;

class StructureTables : public qx::test::StructuresTest {
 protected:
  void read(std::initializer_list<std::string> lines) {
    hya_file(lines);
    ASSERT_TRUE(read_all());
  }
  std::array<float, 8> X{};
  std::array<double, 8> Y{};
};

// sqrt(19.62) = 4.429447; 2/3 * 0.6 * 10 * 4.429447 = 17.717788.
constexpr double kWeir = 17.717788;

TEST_F(StructureTables, WeirRowsAboveHoMinWithoutSubmergence) {
  read({test::hya_weir({.id = "1", .ktr = ""})});
  ASSERT_TRUE(HYA_WEIRTABLE(1, 100.0f, 102.0f, 101.0f, 1.0, 4, X, Y));
  const double he[] = {0.5, 1.0, 1.5, 2.0};
  for (int j = 0; j < 4; ++j) {
    EXPECT_FLOAT_EQ(X[j], 100.5f + 0.5f * static_cast<float>(j));
    EXPECT_NEAR(Y[j], kWeir * std::pow(he[j], 1.5), 1e-4) << j;
  }
  EXPECT_NEAR(Y[1], 17.7178, 1e-4);
}

TEST_F(StructureTables, SubmergenceTables) {
  // Type 1 between (0.8, 1) and (0.91, 0.89): 1 - 0.11 * 0.05/0.11 = 0.95.
  EXPECT_NEAR(hya_submergence(1, 0.85f), 0.95f, 1e-6);
  // Types 2-5 between (0.845, 0.9) and (0.87, 0.862): 0.9 - 0.038 * 0.2 = 0.8924.
  for (int type : {2, 3, 4, 5}) EXPECT_NEAR(hya_submergence(type, 0.85f), 0.8924f, 1e-6) << type;
  EXPECT_FLOAT_EQ(hya_submergence(1, 0.5f), 1.0f);
  EXPECT_FLOAT_EQ(hya_submergence(3, 1.0f), 0.0f);
  EXPECT_FLOAT_EQ(hya_submergence(6, 0.95f), 1.0f);
}

TEST_F(StructureTables, WeirUnderADownstreamLevel) {
  read({test::hya_weir({.id = "1", .ktr = "5", .type = "1"}), test::hya_weir({.id = "3", .ktr = "5", .type = "3"}),
        test::hya_weir({.id = "4", .ktr = "7", .type = "1"})});
  controls({{5, 100.85f}, {7, 101.2f}});
  // Row 101: h = 1, su = 0.85, r = 0.85, he = 101 - 100.85 = 0.15.
  const double he15 = std::pow(0.15, 1.5);
  const struct {
    int32_t id;
    double sigma;
  } cases[] = {{1, 0.95}, {3, 0.8924}};
  for (const auto& c : cases) {
    ASSERT_TRUE(HYA_WEIRTABLE(c.id, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
    EXPECT_NEAR(Y[1], kWeir * c.sigma * he15, 2e-4) << c.id;
  }
  // Downstream 101.2: rows 100.5 and 101 lie at or below it (h <= su): 0;
  // row 101.5: r = 1.2/1.5 = 0.8, sigma 1, he = 0.3.
  ASSERT_TRUE(HYA_WEIRTABLE(4, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
  EXPECT_EQ(Y[0], 0.0);
  EXPECT_EQ(Y[1], 0.0);
  EXPECT_NEAR(Y[2], kWeir * std::pow(0.3, 1.5), 1e-4);
}

TEST_F(StructureTables, CrestControlLowersTheCrestButNeverRaisesIt) {
  read({test::hya_weir({.id = "1", .ktr = "", .crest_ktr = "6"}), test::hya_weir({.id = "2", .ktr = "", .crest_ktr = "7"}),
        test::hya_weir({.id = "3", .ktr = "", .crest_ktr = "8"})});
  controls({{6, -0.5f}, {7, 0.5f}, {8, 2.0f}});
  // -0.5 lowers nothing: the row at 101 as without control.
  ASSERT_TRUE(HYA_WEIRTABLE(1, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
  EXPECT_NEAR(Y[1], kWeir, 1e-4);
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(1), 100.0f);
  // 0.5: crest 99.5, he 1.5 at 101 (rows 99.5, 100, 100.5, 101); with
  // HoMin 100 the crest is held at 100.
  ASSERT_TRUE(HYA_WEIRTABLE(2, 99.0f, 101.0f, 0.0f, 1.0, 4, X, Y));
  EXPECT_EQ(Y[0], 0.0);
  EXPECT_NEAR(Y[3], kWeir * std::pow(1.5, 1.5), 1e-4);
  ASSERT_TRUE(HYA_WEIRTABLE(2, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
  EXPECT_NEAR(Y[1], kWeir, 1e-4);
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(2), 99.5f);
  // 2.0 with HoMin 99: the crest stays at 99 in the table, 98 is the level.
  ASSERT_TRUE(HYA_WEIRTABLE(3, 99.0f, 101.0f, 0.0f, 1.0, 2, X, Y));
  EXPECT_NEAR(Y[0], kWeir, 1e-4);
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(3), 98.0f);
}

// The outlet velocity of one pipe section between two levels: the energy
// equation v = sqrt(2g h / (1 + zeta + lambda L/D)) with Colebrook-White
// lambda = (-2 log10(2.51/(Re sqrt(lambda)) + kB/(3.71 D)))^-2, iterated
// to a fixed point in double precision.
double colebrook_velocity(double head, double L, double D, double kb, double zeta) {
  double lambda = 0.02, v = 0.0;
  for (int i = 0; i < 200; ++i) {
    v = std::sqrt(2.0 * 9.81 * head / (1.0 + zeta + lambda * L / D));
    const double re = v * D / 1.31e-6;
    const double x = 2.51 / (re * std::sqrt(lambda)) + kb / (3.71 * D);
    lambda = 1.0 / ((-2.0 * std::log10(x)) * (-2.0 * std::log10(x)));
  }
  return v;
}

TEST_F(StructureTables, PipeVelocityMeetsColebrookWhite) {
  // Inlet 100, L 100 m, D 1 m, kB 1 mm, zeta 0.5; no control: the
  // downstream level is the last inlet height, 100.
  read({test::hya_pipe("1", "", {})});
  ASSERT_TRUE(HYA_PIPETABLE(1, 100.0f, 110.0f, 1.0, 1, X, Y));
  const double area = std::numbers::pi / 4.0;
  EXPECT_FLOAT_EQ(X[0], 110.0f);
  EXPECT_NEAR(Y[0] / area, colebrook_velocity(10.0, 100.0, 1.0, 0.001, 0.5), 0.001);
  EXPECT_NEAR(HYA_GETQ(1), Y[0], 1e-5);
  // The profile of the row: the pressure head at the outlet is what the
  // lower level leaves over the inlet, here 0.
  const HROR_RECORD* p = HYA_PIPE(1);
  EXPECT_NEAR(p->PHE[0], 0.0f, 1e-3);
  EXPECT_NEAR(p->VHE[0] + p->HV[0], 10.0f, 1e-3);
  EXPECT_GT(p->LAMBDA[0], 0.019f);
  EXPECT_LT(p->LAMBDA[0], 0.021f);
}

TEST_F(StructureTables, PipeAgainstTheDownstreamLevel) {
  read({test::hya_pipe("1", "5", {}), test::hya_pipe("2", "6", {}), test::hya_pipe("3", "7", {})});
  controls({{5, 112.0f}, {6, 110.0f}, {7, 105.0f}});
  const double area = std::numbers::pi / 4.0;
  // A higher downstream level reverses the flow: head 2 m.
  ASSERT_TRUE(HYA_PIPETABLE(1, 100.0f, 110.0f, 1.0, 1, X, Y));
  EXPECT_NEAR(Y[0] / area, -colebrook_velocity(2.0, 100.0, 1.0, 0.001, 0.5), 0.001);
  // Equal levels: 0 without failing.
  ASSERT_TRUE(HYA_PIPETABLE(2, 100.0f, 110.0f, 1.0, 1, X, Y));
  EXPECT_EQ(Y[0], 0.0);
  // At or below the first inlet height: 0, whatever lies downstream.
  ASSERT_TRUE(HYA_PIPETABLE(3, 95.0f, 100.0f, 1.0, 2, X, Y));
  EXPECT_FLOAT_EQ(X[1], 100.0f);
  EXPECT_EQ(Y[0], 0.0);
  EXPECT_EQ(Y[1], 0.0);
}

TEST_F(StructureTables, SmoothPipeFailsItsFrictionFactor) {
  // kB 0.001 mm, D 1 m: x = 1e-6 / 3.71 < 1e-6 in the first pass.
  read({test::hya_pipe("1", "", {.kb = "0.001"})});
  X.fill(-1.0f);
  EXPECT_FALSE(HYA_PIPETABLE(1, 99.0f, 101.0f, 1.0, 2, X, Y));
  EXPECT_FLOAT_EQ(X[0], 100.0f);  // the row at the inlet height is written
  EXPECT_EQ(X[1], -1.0f);
  HyaArray hvv{};
  float sum = 0.0f, v = 0.0f;
  EXPECT_FALSE(HYA_LAMBDA(1, 101.0f, 100.0f, sum, hvv, v));
}

// 1000 kW, eta 0.9 over the whole curve, c 0, Qmax 10, Qmin 1.
TEST_F(StructureTables, PowerPlantDischarge) {
  read({test::hya_power({.id = "1", .ktr = ""}), test::hya_point("100", "0.9")});
  // No control: the downstream level is HoMin, 100. Head 10: 11.33 > Qmax.
  // Head 20: 1000 / (9.81 * 0.9 * 20) = 5.6632.
  ASSERT_TRUE(HYA_POWERTABLE(1, 100.0f, 120.0f, 1.0, 2, X, Y));
  EXPECT_FLOAT_EQ(X[0], 110.0f);
  EXPECT_NEAR(Y[0], 10.0, 1e-6);
  EXPECT_NEAR(Y[1], 5.6632, 1e-3);
  // Qmin above Q times the function's factor: 0.56632 < 1 gives 0.
  ASSERT_TRUE(HYA_POWERTABLE(1, 100.0f, 120.0f, 0.1, 2, X, Y));
  EXPECT_EQ(Y[1], 0.0);
}

TEST_F(StructureTables, PowerPlantLevelsAndLosses) {
  read({test::hya_power({.id = "1", .ktr = "", .c = "1000"}), test::hya_point("100", "0.9"),
        test::hya_power({.id = "2", .ktr = "5", .wspmin = "108.0"}), test::hya_point("100", "0.9")});
  controls({{5, 120.0f}});
  // A head loss of 1000 Q^2 takes the whole head: Qmin.
  ASSERT_TRUE(HYA_POWERTABLE(1, 100.0f, 120.0f, 1.0, 2, X, Y));
  EXPECT_NEAR(Y[1], 1.0, 1e-6);
  // Downstream 120 above the rows 105 and 110: reversed, head 15 and 10.
  ASSERT_TRUE(HYA_POWERTABLE(2, 100.0f, 110.0f, 1.0, 2, X, Y));
  EXPECT_NEAR(Y[0], -1000.0 / (9.81 * 0.9 * 15.0), 1e-3);
  EXPECT_NEAR(Y[1], -10.0, 1e-6);
  // Downstream level 120, the row at 120: no head.
  ASSERT_TRUE(HYA_POWERTABLE(2, 120.0f, 120.0f, 1.0, 1, X, Y));
  EXPECT_EQ(Y[0], 0.0);
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(2), 108.0f);
}

TEST_F(StructureTables, PowerPlantAtOrBelowItsMinimumLevel) {
  read({test::hya_power({.id = "1", .ktr = "", .wspmin = "110.0"}), test::hya_point("100", "0.9")});
  ASSERT_TRUE(HYA_POWERTABLE(1, 100.0f, 110.0f, 1.0, 2, X, Y));
  EXPECT_EQ(Y[0], 0.0);  // 105
  EXPECT_EQ(Y[1], 0.0);  // 110, not above 110
}

TEST_F(StructureTables, ControlValueAsAWholeNumber) {
  read({test::hya_weir({.id = "1", .ktr = "5"}), test::hya_weir({.id = "2", .ktr = "6"}),
        test::hya_weir({.id = "3", .ktr = ""})});
  controls({{5, 54.97f}, {6, -3.7f}});
  EXPECT_EQ(HYA_GETFAKTOR(1), 54);
  EXPECT_EQ(HYA_GETFAKTOR(2), -3);
  EXPECT_EQ(HYA_GETFAKTOR(3), -490);
  EXPECT_EQ(HYA_GETFAKTOR(99), -490);
}

TEST_F(StructureTables, LowestLevelByKind) {
  read({test::hya_weir({.id = "1", .crest = "101.5"}), test::hya_pipe("2", "5", {.inlet = "98.5"}),
        test::hya_power({.id = "3", .wspmin = "97.0"})});
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(1), 101.5f);
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(2), 98.5f);
  EXPECT_FLOAT_EQ(HYA_GETLEVEL(3), 97.0f);
  EXPECT_EQ(HYA_GETLEVEL(9), 0.0f);
}

TEST_F(StructureTables, CrestUpdateOnlyForAWeirAndItsKey) {
  read({test::hya_weir({.id = "1", .ktr = ""}), test::hya_pipe("2", "", {})});
  const HROR_RECORD before = *HYA_PIPE(2);
  EXPECT_FALSE(HYA_SETWEHRKANTE(2, "HYA_WEHRKANTE", 50.0f));
  EXPECT_EQ(HYA_PIPE(2)->EINLAUFHOEHE, before.EINLAUFHOEHE);
  EXPECT_EQ(HYA_PIPE(2)->L, before.L);
  EXPECT_FALSE(HYA_SETWEHRKANTE(1, "hya_wehrkante", 99.0f));
  EXPECT_FALSE(HYA_SETWEHRKANTE(9, "HYA_WEHRKANTE", 99.0f));
  EXPECT_FLOAT_EQ(HYA_WEIR(1)->HYA_WEHRKANTE, 100.0f);
  // A crest at 99: the row at 101 has he = 2.
  EXPECT_TRUE(HYA_SETWEHRKANTE(1, "HYA_WEHRKANTE   ", 99.0f));
  ASSERT_TRUE(HYA_WEIRTABLE(1, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
  EXPECT_NEAR(Y[1], kWeir * std::pow(2.0, 1.5), 1e-4);
}

TEST_F(StructureTables, KindsIdsAndRowLimits) {
  read({test::hya_weir({.id = "1", .ktr = ""}), test::hya_pipe("2", "", {}), test::hya_power({.id = "3", .ktr = ""})});
  // A table routine of another kind, and an unknown id, are refused.
  EXPECT_FALSE(HYA_WEIRTABLE(2, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
  EXPECT_FALSE(HYA_PIPETABLE(3, 100.0f, 102.0f, 1.0, 4, X, Y));
  EXPECT_FALSE(HYA_POWERTABLE(1, 100.0f, 102.0f, 1.0, 4, X, Y));
  EXPECT_FALSE(HYA_WEIRTABLE(9, 100.0f, 102.0f, 0.0f, 1.0, 4, X, Y));
  // n <= 0: no rows.
  X.fill(-1.0f);
  EXPECT_TRUE(HYA_WEIRTABLE(1, 100.0f, 102.0f, 0.0f, 1.0, 0, X, Y));
  EXPECT_TRUE(HYA_PIPETABLE(2, 100.0f, 102.0f, 1.0, -3, X, Y));
  EXPECT_TRUE(HYA_POWERTABLE(3, 100.0f, 102.0f, 1.0, 0, X, Y));
  EXPECT_EQ(X[0], -1.0f);
  // Spans shorter than n: the rows that fit, spaced by n.
  std::array<float, 2> x2{};
  std::array<double, 2> y2{};
  EXPECT_TRUE(HYA_WEIRTABLE(1, 100.0f, 102.0f, 0.0f, 1.0, 4, x2, y2));
  EXPECT_FLOAT_EQ(x2[1], 101.0f);
  EXPECT_NEAR(y2[1], kWeir, 1e-4);
}

TEST_F(StructureTables, WeirTestOutputBlock) {
  read({test::hya_weir({.id = "1", .ktr = ""})});
  const std::string path = dir_.file("TSTHYA.TMP");
  ASSERT_EQ(FILE_OPEN_TEXT(TSTHYA_UNIT, path, 3), 1);
  run_context_fill().hya_test_unit = TSTHYA_UNIT;
  ASSERT_TRUE(HYA_WEIRTABLE(1, 100.0f, 102.0f, 101.0f, 1.0, 2, X, Y));
  unit_flush_file(path);
  // Rows 101 (he 1: 17.718) and 102 (he 2: 17.7178 * 2^1.5 = 50.113).
  EXPECT_EQ(test::TempDir::read(path),
            " \n"
            " HoMin; HoMax; inHo; WSPunten\n"
            "        100.000        102.000        101.000       -490.000\n"
            " HoMin; HoMax\n"
            "        100.000        102.000\n"
            "  1        101.000         17.718\n"
            "  2        102.000         50.113\n");
}

struct ControlledCase {
  int32_t id;
  float level, downstream, crest;
  int32_t faktor;
};

TEST_F(StructureTables, ControlledValuesFromOneReadOfEachControl) {
  read({test::hya_weir({.id = "1", .ktr = "5", .crest = "100.0", .crest_ktr = "6"}),
        test::hya_weir({.id = "2", .ktr = "", .crest = "100.0", .crest_ktr = "7"}),
        test::hya_pipe("3", "5", {.inlet = "98.5"}), test::hya_power({.id = "4", .ktr = "", .wspmin = "97.0"})});
  controls({{5, 54.97f}, {6, 1.5f}, {7, -2.0f}});
  // The crest control lowers the lowest level only when positive (100 - 1.5,
  // 100 - max(0, -2)) but the crest by its value (100 - 1.5, 100 + 2); the
  // whole number of 54.97 is 54, without a downstream control -490.
  const ControlledCase cases[] = {{1, 98.5f, 54.97f, 98.5f, 54},  {2, 100.0f, 0.0f, 102.0f, -490},
                                  {3, 98.5f, 54.97f, 0.0f, 54},   {4, 97.0f, 0.0f, 0.0f, -490},
                                  {99, 0.0f, 0.0f, 0.0f, -490}};
  for (const ControlledCase& c : cases) {
    SCOPED_TRACE(c.id);
    const HyaControlled v = hya_controlled(HYA_GET(HYA_FIND(c.id)));
    EXPECT_EQ(v.level, c.level);
    EXPECT_EQ(v.downstream, c.downstream);
    EXPECT_EQ(v.crest, c.crest);
    EXPECT_EQ(v.faktor, c.faktor);
    EXPECT_EQ(v.level, HYA_GETLEVEL(c.id));
    EXPECT_EQ(v.faktor, HYA_GETFAKTOR(c.id));
  }
}

// Through a link a structure with a control reads it at every call; one
// without keeps its values until the structures change: control 5 (slot
// 1) from 54.97 to 20.5 gives structure 1 the downstream value 20.5 and the
// whole number 20, the crest of weir 5 without controls raised from 100 to
// 103 gives its level and crest 103.
TEST_F(StructureTables, LinkedControlledValuesFollowControlsAndStructures) {
  read({test::hya_weir({.id = "1", .ktr = "5", .crest = "100.0", .crest_ktr = "6"}),
        test::hya_power({.id = "4", .ktr = "", .wspmin = "97.0"}),
        test::hya_weir({.id = "5", .ktr = "", .crest = "100.0"})});
  controls({{5, 54.97f}, {6, 1.5f}});
  std::array<HyaLink, 3> links;
  const std::array<int32_t, 3> ids{1, 4, 5};
  const auto expect_fresh = [&](const char* when) {
    for (size_t k = 0; k < ids.size(); ++k) {
      SCOPED_TRACE(std::string(when) + " " + std::to_string(ids[k]));
      for (int round = 0; round < 2; ++round) {
        const HyaControlled v = hya_linked_controlled(links[k], ids[k]);
        const HyaControlled w = hya_controlled(HYA_GET(HYA_FIND(ids[k])));
        EXPECT_EQ(v.level, w.level);
        EXPECT_EQ(v.downstream, w.downstream);
        EXPECT_EQ(v.crest, w.crest);
        EXPECT_EQ(v.faktor, w.faktor);
      }
    }
  };
  expect_fresh("as read");
  EXPECT_EQ(hya_linked_controlled(links[0], 1).faktor, 54);
  KTR_SETFAKTOR(1, 20.5f);
  expect_fresh("control moved");
  EXPECT_EQ(hya_linked_controlled(links[0], 1).downstream, 20.5f);
  EXPECT_EQ(hya_linked_controlled(links[0], 1).faktor, 20);
  ASSERT_TRUE(HYA_SETWEHRKANTE(5, "HYA_WEHRKANTE", 103.0f));
  expect_fresh("crest raised");
  EXPECT_EQ(hya_linked_controlled(links[2], 5).level, 103.0f);
  EXPECT_EQ(hya_linked_controlled(links[2], 5).crest, 103.0f);
  EXPECT_EQ(hya_linked_controlled(links[1], 4).level, 97.0f);
  // One link asked for another structure gives that one's values.
  EXPECT_EQ(hya_linked_controlled(links[1], 5).crest, 103.0f);
  EXPECT_EQ(hya_linked_controlled(links[1], 4).level, 97.0f);
}

TEST_F(StructureTables, KeptLinkFollowsTheStructuresWhenTheyAreReadAgain) {
  read({test::hya_weir({.id = "1", .ktr = ""}), test::hya_pipe("2", "", {})});
  HyaLink link;
  EXPECT_EQ(hya_linked_entry(link, 1)->KIND, HYA_KIND_WEIR);
  ASSERT_NE(hya_linked_entry(link, 2), nullptr);
  EXPECT_EQ(hya_linked_entry(link, 2)->KIND, HYA_KIND_PIPE);
  // Read again with structure 2 in the first slot (the link kept slot 2);
  // then after a reset with 2 a power plant in slot 2 (the link kept 1).
  HYA_FREE();
  unit_disconnect(HYA_FILE_UNIT);
  read({test::hya_pipe("2", "", {})});
  ASSERT_NE(hya_linked_entry(link, 2), nullptr);
  EXPECT_EQ(hya_linked_entry(link, 2), HYA_GET(HYA_FIND(2)));
  structures_reset();
  unit_disconnect(HYA_FILE_UNIT);
  read({test::hya_weir({.id = "1", .ktr = ""}), test::hya_power({.id = "2", .ktr = ""})});
  ASSERT_NE(hya_linked_entry(link, 2), nullptr);
  EXPECT_EQ(hya_linked_entry(link, 2)->KIND, HYA_KIND_POWER);
}

}  // namespace
