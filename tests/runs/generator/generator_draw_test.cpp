// The draw of one parameter's value with scripted uniforms: distributions,
// regressions, functions, parameter files, the multiplier and the limits.
#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include "generator_fixture.h"
#include "stats/stat_random.h"

namespace qx::test {
namespace {

using namespace qx::generator;

class GenDraw : public GeneratorTest {
 protected:
  void SetUp() override {
    GeneratorTest::SetUp();
    one_generator();
    ASSERT_EQ(PAR_INI(4), 1);
    for (int k = 1; k <= 4; ++k) ASSERT_EQ(PAR_CREATE(), k);
    new_entries();
  }
  // Parameter 1 of kind 1 with a distribution and wide limits.
  ParRecord& dist(int16_t id, double mean = 0.0, double sd = 1.0) {
    ParRecord& p = *PAR_GET(1);
    p.Berechnungsart = 1;
    p.VerteilungID = id;
    p.Mittel = mean;
    p.StdAbw = sd;
    p.MinGrenzwert = -1.0e6;
    p.MaxGrenzwert = 1.0e6;
    return p;
  }
  static void script(std::vector<float> u) { stat_rand_script(u); }
  int32_t draw(int32_t p, float& out, std::vector<float> values = {}) {
    return PAR_VALUE(p, static_cast<int32_t>(values.size()), values, out);
  }
};

TEST_F(GenDraw, UniformWithinTheLimitsThenTheMultiplier) {
  ParRecord& p = dist(99);
  p.MinGrenzwert = 2.0;
  p.MaxGrenzwert = 5.0;
  float v = 0.0f;
  script({0.5f});
  EXPECT_EQ(draw(1, v), 1);
  EXPECT_NEAR(v, 3.5f, 1e-5);  // 0.5 * (5 - 2) + 2
  EXPECT_EQ(static_cast<float>(p.Wert), v);
  p.Multiplikator = 2.0;
  script({0.9f});
  EXPECT_EQ(draw(1, v), 1);
  EXPECT_EQ(v, 5.0f);  // 2 * 4.7 capped at 5
  EXPECT_NEAR(p.Wert, 4.7, 1e-5);  // the value before the multiplier
  // A uniform of 0 or 1 is drawn again.
  script({0.0f, 1.0f, 0.5f});
  p.Multiplikator = 1.0;
  EXPECT_EQ(draw(1, v), 1);
  EXPECT_NEAR(v, 3.5f, 1e-5);
}

TEST_F(GenDraw, NormalQuantilesAndTheirSample) {
  dist(1, 10.0, 2.0);
  float v = 0.0f;
  script({0.5f});
  EXPECT_EQ(draw(1, v), 1);
  // The quantile search is exact to 5e-5 in probability: 5e-5 / phi(0) * 2 < 3e-4.
  EXPECT_NEAR(v, 10.0f, 3e-4);
  // 100 000 seeded draws: the standard error of the mean is 2 / sqrt(1e5) =
  // 0.0063 and that of the deviation 2 / sqrt(2e5) = 0.0045; 0.04 is more
  // than six of either.
  rand_seed(4711, 815);
  double s1 = 0.0, s2 = 0.0;
  const int n = 100000;
  for (int i = 0; i < n; ++i) {
    ASSERT_EQ(draw(1, v), 1);
    s1 += v;
    s2 += static_cast<double>(v) * v;
  }
  const double mean = s1 / n;
  EXPECT_NEAR(mean, 10.0, 0.04);
  EXPECT_NEAR(std::sqrt(s2 / n - mean * mean), 2.0, 0.04);
}

TEST_F(GenDraw, SquareRootAndUnknownDistributions) {
  // A normal of deviation 0.001 at u = 0.5 gives its mean within 1e-6.
  float v = 0.0f;
  for (auto [mean, expected] : {std::pair{-2.0, -4.0f}, std::pair{3.0, 9.0f}}) {
    dist(9, mean, 0.001);
    script({0.5f});
    EXPECT_EQ(draw(1, v), 1);
    EXPECT_NEAR(v, expected, 1e-4);
  }
  const std::string line = w("Keine zulässige ID einer Verteilungsfunktion angegeben! ID muss zwischen 1 und 12 liegen.");
  for (int16_t id : {0, 14}) {
    dist(id);
    script({0.5f});
    EXPECT_EQ(draw(1, v), GEN_RC_INVALID);
    EXPECT_EQ(log_lines().back(), line);
  }
  // Another calculation kind: -145, the missing value held by the limits.
  ParRecord& p = dist(1);
  p.Berechnungsart = 7;
  p.MinGrenzwert = -5.0;
  EXPECT_EQ(draw(1, v), GEN_RC_INVALID);
  EXPECT_EQ(v, -5.0f);
  EXPECT_EQ(draw(9, v), GEN_RC_INVALID);
  EXPECT_EQ(v, MISSING_VALUE);
}

TEST_F(GenDraw, RegressionsTakeThePieceThatHoldsX) {
  ASSERT_EQ(REG_INI(1, 2), 1);
  ASSERT_EQ(REG_CREATE(), 1);
  for (int j = 1; j <= 2; ++j) {
    ASSERT_EQ(REGOBJ_CREATE(1, j), j);
    RegObjRecord& o = *REGOBJ_GET(j);
    o.XWert_von = 10.0 * (j - 1);
    o.XWert_bis = 10.0 * j;
    o.Regression_Steigung = j;
    o.Regression_Achsenabschnitt = 0.0;
    o.Residuen_VertlgID = 1;
    o.Residuen_Mittel = 0.0;
    o.Residuen_StdAbw = 0.001;
  }
  ParRecord& p = *PAR_GET(2);
  p.Berechnungsart = 2;
  p.MasterRang = 1;
  p.RegressionID = 1;
  p.MinGrenzwert = -1.0e6;
  p.MaxGrenzwert = 1.0e6;
  float v = 0.0f;
  script({0.5f});
  EXPECT_EQ(draw(2, v, {10.0f}), 1);
  EXPECT_NEAR(v, 20.0f, 1e-3);  // the second piece: 2 * 10
  EXPECT_NEAR(REG_GET(1)->Wert, 20.0, 1e-3);
  script({0.5f});
  EXPECT_EQ(draw(2, v, {20.0f}), GEN_RC_INVALID);
  EXPECT_EQ(v, 0.0f);
  // A residual that makes the value negative gives the line alone.
  REGOBJ_GET(1)->Residuen_Mittel = -100.0;
  double y = 0.0;
  script({0.5f});
  EXPECT_GT(REGOBJ_VALUE(1, 1, 5.0, y), 0);
  EXPECT_EQ(y, 5.0);
  // A master rank outside the set or a missing regression: -145.
  EXPECT_EQ(draw(2, v, {}), GEN_RC_INVALID);
  p.RegressionID = 2;
  EXPECT_EQ(draw(2, v, {5.0f}), GEN_RC_INVALID);
}

TEST_F(GenDraw, FunctionsOfTheMasterValue) {
  ASSERT_EQ(FKT_INI(1, 2), 1);
  ASSERT_EQ(FKT_CREATE(), 1);
  FktRecord& f = *FKT_GET(1);
  f.Berechnungsart = 2;
  f.ObjID_unten = 1;
  f.ObjID_oben = 2;
  for (int m = 1; m <= 2; ++m) {
    ASSERT_EQ(FKTOBJ_CREATE(1, m), m);
    FktObjRecord& t = *FKTOBJ_GET(m);
    t.NStz = 2;
    t.R8X = {0.0, 10.0};
    t.R4Y = {5.0f, 5.0f};
  }
  ParRecord& p = *PAR_GET(3);
  p.Berechnungsart = 3;
  p.MasterRang = 1;
  p.FunktionID = 1;
  p.MinGrenzwert = -1.0e6;
  p.MaxGrenzwert = 1.0e6;
  float v = 0.0f;
  script({0.3f});
  EXPECT_EQ(draw(3, v, {4.0f}), 1);
  EXPECT_EQ(v, 5.0f);  // a band from 5 to 5
  // A uniform band from 0..10 to 10..20 at x = 5: 5 + 10 u.
  f.Berechnungsart = 1;
  FKTOBJ_GET(1)->R4Y = {0.0f, 10.0f};
  FKTOBJ_GET(2)->R4Y = {10.0f, 20.0f};
  script({0.25f});
  EXPECT_EQ(draw(3, v, {5.0f}), 1);
  EXPECT_FLOAT_EQ(v, 7.5f);
  // One curve, interpolated.
  f.Berechnungsart = 0;
  f.ObjID = 2;
  EXPECT_EQ(draw(3, v, {2.5f}), 1);
  EXPECT_FLOAT_EQ(v, 12.5f);
  // A function that does not exist is a set-up error.
  p.FunktionID = 4;
  EXPECT_EQ(draw(3, v, {2.5f}), GEN_RC_INVALID);
}

TEST_F(GenDraw, ParameterFileValues) {
  dir_.write("p.txt", "*SCE1ZU A B A\n12.5 3 0.25\n1 2\n");
  ASSERT_EQ(PAF_INI(2), 1);
  ASSERT_EQ(PAF_CREATE(248), 1);
  ASSERT_EQ(PAF_CREATE(248), 2);
  PafRecord& r = *PAF_GET(1);
  r.Aktiv = true;
  r.PafFile = dir_.file("p.txt");
  ASSERT_EQ(PAF_READ_HEADER(1), 1);
  EXPECT_EQ(PAF_READ_VALUES(1), 1);
  EXPECT_EQ(r.PTRPARA[0].Wert, 12.5);
  EXPECT_EQ(r.PTRPARA[1].Wert, 3.0);
  EXPECT_EQ(r.PTRPARA[2].Wert, 0.25);
  EXPECT_EQ(PAF_GET_VALUE(1, "A  "), 12.5);  // of two equal names the first
  EXPECT_EQ(PAF_GET_VALUE(1, "C"), 0.0);
  // The parameter of kind 4: an unknown column gives 0 before the limits.
  ParRecord& p = *PAR_GET(4);
  p.Berechnungsart = 4;
  p.PafReaderID = 1;
  p.ParaName = "B";
  p.MaxGrenzwert = 10.0;
  p.MinGrenzwert = -1.0;
  float v = 0.0f;
  EXPECT_EQ(draw(4, v), 1);
  EXPECT_EQ(v, 3.0f);
  p.ParaName = "Z";
  EXPECT_EQ(draw(4, v), 1);
  EXPECT_EQ(v, 0.0f);
  // Two numbers for three columns.
  EXPECT_EQ(PAF_READ_VALUES(1), GEN_RC_READ_ERROR);
  EXPECT_EQ(PAF_READ_VALUES(1), GEN_RC_END_OF_FILE);
  EXPECT_EQ(new_texts("ERROR"),
            (std::vector<std::string>{"Fehler beim Lesen in Datei " + dir_.file("p.txt") + " in Zeile 1 2",
                                      "Dateiende beim Lesen einer Wertezeile in " + dir_.file("p.txt") + " !"}));
  // An inactive reader is not read and answers 0.
  EXPECT_EQ(PAF_READ_VALUES(2), 1);
  EXPECT_EQ(PAF_GET_VALUE(2, "A"), 0.0);
  // A reader whose header failed answers with that status, silently.
  PAF_GET(2)->Aktiv = true;
  PAF_GET(2)->header_status = GEN_RC_END_OF_FILE;
  EXPECT_EQ(PAF_READ_VALUES(2), GEN_RC_END_OF_FILE);
  EXPECT_TRUE(new_entries().empty());
  EXPECT_EQ(PAF_READ_VALUES(3), GEN_RC_INVALID);
}

TEST_F(GenDraw, RanksAndTheirOccurrences) {
  PAR_GET(1)->Rang = 2;
  PAR_GET(2)->Rang = 1;
  PAR_GET(3)->Rang = 2;
  EXPECT_EQ(PAR_FIND_RANK(4, 2, 0), 1);
  EXPECT_EQ(PAR_FIND_RANK(4, 2, 2), 3);
  EXPECT_EQ(PAR_FIND_RANK(4, 2, 3), 0);
  EXPECT_EQ(PAR_FIND_RANK(2, 2, 2), 0);
}

}  // namespace
}  // namespace qx::test
