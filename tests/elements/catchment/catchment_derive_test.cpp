// Derived catchment parameters: the empirical surface cascades, the
// depression capacities and curve-number initial loss, the outlets and the
// listing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "elements/catchment/catchment_fixture.h"

namespace {

using namespace qx;
using qx::test::CatchmentTest;
using qx::test::EzgText;

TEST(CatchmentCascade, EmpiricalSharesAndConstants) {
  const struct {
    float lg, hmax, hmin, vg;
    float gef;
    std::array<float, 3> beta, ksp;
  } cases[] = {
      // T = 2 / sqrt(0.01) = 20 > 10: beta = 3.91 / 20^0.86 + 0.1 = 0.3974.
      {2000, 120, 100, 0.2f, 0.01f, {0.2f, 0.3179f, 0.4821f}, {0.4660f, 1.2651f, 4.0726f}},
      // T = 0.5 / sqrt(0.02) = 3.5355: beta = 1 - 0.02425 (ln T)^3.2444 = 0.9483.
      {500, 110, 100, 0.2f, 0.02f, {0.2f, 0.7586f, 0.0414f}, {0.1227f, 0.5472f, 1.3700f}},
      // No slope: T = 1.00001, beta = 1, KSP(1) = 0.04641, KSP(2) = 0.555 - 0.355.
      {2000, 100, 100, 0.2f, 0.0f, {0.2f, 0.8f, 0.0f}, {0.04641f, 0.2000f, 0.3702f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lg);
    std::array<float, 3> beta{}, ksp{};
    std::array<int32_t, 3> nsp{};
    float gef = -1.0f;
    EZG_CASCADE_EMPIRIC(c.lg, c.vg, c.hmax, c.hmin, 3, 2, beta, nsp, ksp, gef);
    EXPECT_NEAR(gef, c.gef, 1e-7);
    for (size_t j = 0; j < 3; ++j) {
      EXPECT_NEAR(beta[j], c.beta[j], 1e-4) << j;
      EXPECT_NEAR(ksp[j], c.ksp[j], 2e-4) << j;
      EXPECT_EQ(nsp[j], 2);
    }
  }
}

TEST(CatchmentDepressions, ThirdsAndCurveNumberLoss) {
  std::array<float, 3> v{}, u{};
  float hva0u = -1.0f, cvw = -1.0f;
  EXPECT_TRUE(EZG_DEPRESSIONCAP(1, 4.0f, 3.0f, 3, v, u, 80.0f, hva0u, cvw));
  const std::array<float, 3> want_v = {6.6667f, 4.0f, 1.3333f}, want_u = {5.0f, 3.0f, 1.0f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(v[i], want_v[i], 1e-4);
    EXPECT_NEAR(u[i], want_u[i], 1e-5);
  }
  EXPECT_EQ(hva0u, 0.0f);
  EXPECT_EQ(cvw, 0.0f);
  // CN' = 80 / (2.334 - 1.0672) = 63.1512; S = (1000 / CN' - 10) * 25.4 =
  // 148.209 mm; Ia = 0.05 S = 7.4105; CVW = -100 / ln(0.5 / 7.4105) = 37.092.
  EXPECT_TRUE(EZG_DEPRESSIONCAP(2, 4.0f, 3.0f, 3, v, u, 80.0f, hva0u, cvw));
  EXPECT_NEAR(hva0u, 7.4105f, 2e-3);
  EXPECT_NEAR(cvw, 37.092f, 2e-2);
}

class CatchmentDerive : public CatchmentTest {};

TEST_F(CatchmentDerive, EntryOutletsAndListing) {
  // The listing is on while its unit is open.
  ASSERT_EQ(FILE_OPEN_TEXT(EZG_LISTING_UNIT, dir_.file("TSTELEM.TMP"), 3), 1);
  EzgText t;
  t.receivers = {"OUT2", "OUT1", "OUT1", "OUT1", "OUT1", "OUT1"};
  t.area_unit = "1";
  t.area = "2.5";
  t.qbasis = "4";
  t.ksp_empiric = "N";
  t.beta1 = "0.5";
  t.beta2 = "0.3";
  setup_file({t.line()});
  run_context_fill().urban_loss = 4.0f;
  ASSERT_TRUE(read());
  const EZG_RECORD* e = EZG_GET(1);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->EZGNR, 1);
  EXPECT_EQ(e->KSYS, 2);
  EXPECT_EQ(e->KENSYS.view(), "E001");
  EXPECT_EQ(e->Aezg, 250.0f);           // 2.5 km2
  EXPECT_NEAR(e->QBasis, 0.01f, 1e-7);  // 2.5 km2 * 4 l/(s km2)
  EXPECT_NEAR(e->VG, 0.2f, 1e-7);
  EXPECT_NEAR(e->BFAnf_EZG, 0.5, 1e-12);
  EXPECT_EQ(e->HMEAN, 110.0f);
  EXPECT_NEAR(e->GEF, 0.01f, 1e-7);
  // Given constants: KSP from KOBFL, BETA(1) still the sealed share; the
  // shares 0.2 + 0.5 + 0.3 add up to 1 already.
  EXPECT_EQ(e->KSP, (std::array<float, 3>{1.0f, 2.0f, 3.0f}));
  EXPECT_NEAR(e->BETA[0], 0.2f, 1e-7);
  EXPECT_EQ(e->BETA[1], 0.5f);
  EXPECT_EQ(e->BETA[2], 0.3f);
  EXPECT_NEAR(e->VMULD[0], 6.6667f, 1e-4);
  EXPECT_EQ(e->UNVMULD[1], 3.0f);
  EXPECT_EQ(e->IQAB, (std::array<int32_t, 7>{2, 1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(e->NQAB, 1);
  EXPECT_EQ(e->SNOWID, 1);
  EXPECT_EQ(e->PRECIPFACTOR, 1.0f);
  EXPECT_EQ(e->HVA0U, 0.0f);  // mode 1
  EXPECT_EQ(e->PROGTEMP, 0.0f);
  FILE_CLOSE(EZG_LISTING_UNIT);
  const std::string listing = qx::test::TempDir::read(dir_.file("TSTELEM.TMP"));
  for (const char* label : {"Kensys  E001", "Aezg   ", "iQab ", "VMULD ", "UNVMULD ", "BETA ", "KSP ", "BetaBasis "})
    EXPECT_NE(listing.find(label), std::string::npos) << label;
  // One "iQab " line per component that goes to an outlet: 1 to 7.
  size_t n = 0;
  for (size_t p = listing.find("iQab "); p != std::string::npos; p = listing.find("iQab ", p + 1)) ++n;
  EXPECT_EQ(n, 7u);
}

}  // namespace
