// Soil parameters of the computation layers: soil types adapted to the
// bulk-density shift, layer by layer and weighted root-zone layers.
#include "elements/soil/soil_layers.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <vector>

#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

struct SoilType {
  int32_t id;
  const char* texture;
  int32_t bd, kind;
  float wp, fk, gpv, kf, maxinf, maxkap;
};
struct Profile {
  int32_t id;
  std::vector<double> dicke;
  std::vector<int32_t> boa;
};

class SoilLayers : public test::SoilTest {
 protected:
  void soil(const std::vector<SoilType>& types, const std::vector<Profile>& profiles) {
    ASSERT_TRUE(BOA_ALLOCATE(static_cast<int32_t>(types.size())));
    for (const SoilType& t : types)
      ASSERT_TRUE(BOA_CREATE(BOA_NEWID(), t.id, t.texture, t.bd, t.kind, t.wp, t.fk, t.gpv, t.kf, t.maxinf, t.maxkap));
    ASSERT_TRUE(BOD_ALLOCATE(static_cast<int32_t>(profiles.size())));
    for (const Profile& p : profiles)
      ASSERT_TRUE(BOD_CREATE(BOD_NEWID(), p.id, static_cast<int32_t>(p.dicke.size()), p.dicke, p.boa));
  }
  const BOD_RECORD& profile(int32_t id) { return *BOD_BYINDEX(BOD_INDEX(id)); }
};

// Three plain soil types: kinds 1, 2, 3.
const std::vector<SoilType> kTypes = {
    {1, "", 3, 1, 100.0f, 300.0f, 400.0f, 10.0f, 30.0f, 2.0f},
    {2, "", 3, 2, 200.0f, 350.0f, 450.0f, 40.0f, 50.0f, 4.0f},
    {3, "", 3, 3, 150.0f, 320.0f, 420.0f, 20.0f, 60.0f, 8.0f},
};

TEST_F(SoilLayers, RootZoneWeightsOfTheLayersCovered) {
  soil(kTypes, {{5, {0.3, 0.5, 1.2}, {1, 2, 3}}});
  float we = 1.0f;
  std::array<float, 3> t{};
  BfWeights g{};
  ASSERT_EQ(BF_WEIGHT_ROOTZONE(profile(5), 0.2, we, t, g), 0);
  EXPECT_FLOAT_EQ(t[0], 0.2f);
  EXPECT_FLOAT_EQ(t[1], 0.8f);
  EXPECT_FLOAT_EQ(t[2], 1.0f);
  // Layer 2 (0.2..1.0) holds 0.1 of soil layer 1, 0.5 of 2, 0.2 of 3.
  const double want[3][3] = {{1, 0, 0}, {0.125, 0.625, 0.25}, {0, 0, 1}};
  for (size_t j = 0; j < 3; ++j)
    for (size_t l = 0; l < 3; ++l) EXPECT_NEAR(g[l][j], want[j][l], 1e-12) << l << "," << j;
  EXPECT_FLOAT_EQ(we, 1.0f);
}

TEST_F(SoilLayers, RootZoneDepthChecks) {
  soil(kTypes, {{5, {0.5, 1.5}, {1, 2}}, {6, {0.29}, {1}}});
  const struct {
    int32_t profile;
    float we, we_after;
    int32_t rc, message;
    float t2, t3;
  } cases[] = {
      {5, 0.24f, 0.24f, -30, 3323, 0, 0},   // below top layer + 0.05
      {6, 0.25f, 0.25f, -30, 3314, 0, 0},   // 0.29 m < 0.3 m (root depth cut to 0.29 first)
      {5, 3.0f, 2.0f, 0, 0, 1.75f, 0.05f},  // cut to 2.0; T3 0 raised to 0.05 out of T2
  };
  for (const auto& c : cases) {
    clear_messages();
    float we = c.we;
    std::array<float, 3> t{};
    BfWeights g{};
    EXPECT_EQ(BF_WEIGHT_ROOTZONE(profile(c.profile), 0.2, we, t, g), c.rc) << c.we;
    EXPECT_EQ(errors(), c.message ? std::vector<int>{c.message} : std::vector<int>{}) << c.we;
    if (c.rc == 0) {
      EXPECT_FLOAT_EQ(we, c.we_after);
      EXPECT_FLOAT_EQ(t[0], 0.2f);
      EXPECT_NEAR(t[1], c.t2, 1e-6f);
      EXPECT_NEAR(t[2], c.t3, 1e-6f);
    }
  }
}

TEST_F(SoilLayers, RootZoneValuesAreArithmeticAndHarmonicMeansAndTheMeanClass) {
  soil({{1, "", 3, 3, 0.1f, 0.3f, 0.4f, 10.0f, 30.0f, 2.0f},
        {2, "", 3, 1, 0.2f, 0.5f, 0.6f, 40.0f, 50.0f, 8.0f},
        {3, "", 3, 2, 0.2f, 0.5f, 0.6f, 0.0f, 50.0f, 0.0f},
        {4, "", 3, 6, 0.2f, 0.5f, 0.6f, 40.0f, 50.0f, 8.0f}},
       {{5, {0.5, 0.5}, {1, 2}}, {6, {0.5, 0.5}, {3, 3}}, {7, {0.5, 0.5}, {1, 4}}});
  BfWeights g{};
  for (auto& row : g) row.fill(0.0);
  g[0] = {0.5, 0.5, 1.0};
  g[1] = {0.5, 0.5, 0.0};
  BfLayerValues v;
  ASSERT_EQ(BF_ROOTZONE_VALUES(profile(5), 0, g, v), 0);
  EXPECT_FLOAT_EQ(v.SIMKF[0], 16.0f);  // 1 / (0.5/10 + 0.5/40)
  EXPECT_FLOAT_EQ(v.SIMWP[0], 0.15f);
  EXPECT_FLOAT_EQ(v.SIMMAXKAP[0], 3.2f);  // 1 / (0.5/2 + 0.5/8)
  EXPECT_FLOAT_EQ(v.SIMMAXINF[0], 40.0f);
  EXPECT_FLOAT_EQ(v.SIMMAXINF[1], 0.0f);
  EXPECT_FLOAT_EQ(v.SIMKF[2], 10.0f);
  // Classes 3 and 1 at 0.5 each give 2; class 3 alone gives 3.
  EXPECT_EQ(v.SIMBOART[0], 2);
  EXPECT_EQ(v.SIMBOART[2], 3);
  // Kind 6 is class 3: classes 3 and 3 give 3.
  ASSERT_EQ(BF_ROOTZONE_VALUES(profile(7), 0, g, v), 0);
  EXPECT_EQ(v.SIMBOART[0], 3);
  // Every covered layer with kf 0.
  EXPECT_EQ(BF_ROOTZONE_VALUES(profile(6), 0, g, v), -20);
}

TEST_F(SoilLayers, TwoLayerRootZoneOfKindThreeIsClassThree) {
  soil(kTypes, {{5, {0.5, 1.5}, {3, 3}}, {6, {0.3, 0.5, 1.2}, {1, 2, 3}}});
  float we = 1.0f;
  BfLayerValues v;
  ASSERT_EQ(BF_ROOTZONEPARAMS(5, 0.2, we, 0, v), 0);
  EXPECT_EQ(v.SIMBOART[0], 3);
  EXPECT_EQ(v.SIMBOART[1], 3);
  EXPECT_EQ(v.SIMBOART[2], 3);
  EXPECT_FLOAT_EQ(v.DICKE[2], 1.0f);
  // Layer 2 of profile 6: classes 1, 2, 3 at 0.125, 0.625, 0.25 give 2.125 -> 2.
  we = 1.0f;
  ASSERT_EQ(BF_ROOTZONEPARAMS(6, 0.2, we, 0, v), 0);
  EXPECT_EQ(v.SIMBOART[0], 1);
  EXPECT_EQ(v.SIMBOART[1], 2);
  EXPECT_EQ(v.SIMBOART[2], 3);
  // WP of layer 2: 0.125*100 + 0.625*200 + 0.25*150 = 175.
  EXPECT_FLOAT_EQ(v.SIMWP[1], 175.0f);
  EXPECT_EQ(BF_ROOTZONEPARAMS(9, 0.2, we, 0, v), -20);
}

TEST_F(SoilLayers, LayerByLayerValues) {
  soil(kTypes, {{5, {0.3, 0.5, 1.2}, {1, 2, 3}}, {6, {0.3, 0.5}, {1, 8}}});
  EXPECT_EQ(BOD_GETNLAYER(5), 3);
  EXPECT_EQ(BOD_GETNLAYER(9), 0);
  BfLayerValues v;
  ASSERT_EQ(BF_LAYERPARAMS(5, 3, 1.0f, 0, v), 1);
  const float dicke[] = {0.3f, 0.5f, 1.2f};
  for (size_t j = 0; j < 3; ++j) {
    EXPECT_FLOAT_EQ(v.DICKE[j], dicke[j]);
    EXPECT_EQ(v.SIMBOART[j], kTypes[j].kind);
    EXPECT_FLOAT_EQ(v.SIMWP[j], kTypes[j].wp);
    EXPECT_FLOAT_EQ(v.SIMKF[j], kTypes[j].kf);
    EXPECT_FLOAT_EQ(v.SIMMAXKAP[j], kTypes[j].maxkap);
    EXPECT_FLOAT_EQ(v.SIMMAXINF[j], j == 0 ? 30.0f : 0.0f);
  }
  // A missing soil type fails; a missing profile writes nothing and gives 1.
  EXPECT_EQ(BF_LAYERPARAMS(6, 2, 1.0f, 0, v), -20);
  BfLayerValues none;
  EXPECT_EQ(BF_LAYERPARAMS(9, 2, 1.0f, 0, none), 1);
  EXPECT_EQ(none.DICKE[0], 0.0f);
}

TEST_F(SoilLayers, BulkDensityShiftScalesByTheCatalogueRatios) {
  read_catalogue();
  // Ratios of class 5 to class 3: WP 1.06, FC 0.92, SAT 0.88, KF 0.39.
  soil({{1, "Ss", 3, 2, 100.0f, 300.0f, 400.0f, 10.0f, 40.0f, 5.0f},
        {2, "Ss", 3, 2, 340.0f, 395.0f, 400.0f, 10.0f, 20.0f, 5.0f},
        {3, "Xx", 3, 2, 100.0f, 300.0f, 400.0f, 10.0f, 40.0f, 5.0f},
        {4, "", 3, 2, 100.0f, 300.0f, 400.0f, 10.0f, 40.0f, 5.0f}},
       {});
  struct Out {
    int32_t kind = 0;
    float wp = 0, fk = 0, gpv = 0, kf = 0, maxinf = 0, maxkap = 0;
  };
  const auto get = [](int32_t id, int32_t shift, Out& o) {
    return BOA_GETPARAMS(id, shift, o.kind, o.wp, o.fk, o.gpv, o.kf, o.maxinf, o.maxkap);
  };
  Out o;
  // Class 7, and a shift at the top of the integer range, are limited to 5
  // (the sum BD + shift must not overflow and wrap to a low class).
  for (int32_t shift : {2, 4, INT32_MAX}) {
    ASSERT_TRUE(get(1, shift, o));
    EXPECT_FLOAT_EQ(o.wp, 106.0f);
    EXPECT_FLOAT_EQ(o.fk, 276.0f);
    EXPECT_FLOAT_EQ(o.gpv, 352.0f);
    EXPECT_FLOAT_EQ(o.kf, 10.0f);
    EXPECT_FLOAT_EQ(o.maxinf, 15.6f);
    EXPECT_FLOAT_EQ(o.maxkap, 1.95f);
    EXPECT_EQ(o.kind, 2);
  }
  EXPECT_TRUE(warnings().empty());
  // FC 363.4 > SAT 352 -> 0.98*352 = 344.96; WP 360.4 > 344.96 -> 338.0608;
  // kf 10 > MaxInf 7.8 -> 11.
  ASSERT_TRUE(get(2, 2, o));
  EXPECT_FLOAT_EQ(o.fk, 344.96f);
  EXPECT_NEAR(o.wp, 338.0608f, 1e-3f);
  EXPECT_FLOAT_EQ(o.maxinf, 11.0f);
  EXPECT_EQ(warnings(), (std::vector<int>{3301, 3301, 3301}));
  // Shift 0, or no texture name: the values as they are.
  for (int32_t id : {1, 4}) {
    ASSERT_TRUE(get(id, id == 1 ? 0 : 2, o));
    EXPECT_FLOAT_EQ(o.wp, 100.0f);
    EXPECT_FLOAT_EQ(o.maxinf, 40.0f);
  }
  EXPECT_TRUE(errors().empty());
  EXPECT_FALSE(get(3, 1, o));
  EXPECT_EQ(o.wp, 0.0f);
  EXPECT_EQ(errors(), std::vector<int>{3325});
  EXPECT_FALSE(get(9, 1, o));
}

TEST_F(SoilLayers, RootZoneAdaptsEverySoilLayerForEachComputationLayer) {
  read_catalogue();
  soil({{2, "Ss", 3, 2, 340.0f, 395.0f, 400.0f, 10.0f, 20.0f, 5.0f}}, {{5, {2.0}, {2}}});
  float we = 1.0f;
  BfLayerValues v;
  ASSERT_EQ(BF_ROOTZONEPARAMS(5, 0.2, we, 2, v), 0);
  EXPECT_EQ(warnings().size(), 9u);  // three warnings, three times
}

TEST_F(SoilLayers, ALayerTooThickToShareOutIsNamedInTheLog) {
  // Layer 1 reaches down to 1e14 m. One unit in the last place of a double
  // near 1e14 is 0.016 m, so its share of the 0.2 m computation layer,
  // (DE - DA - (DE - CE)) / 0.2, loses its digits and the shares do not add
  // up to 1.
  soil(kTypes, {{7, {1e14, 0.5, 1.0}, {1, 2, 3}}});
  soil_state().bod_file = "/some/folder/Sys.BOD";
  float we = 1.0f;
  BfLayerValues v;
  EXPECT_EQ(BF_ROOTZONEPARAMS(7, 0.2, we, 0, v), -20);
  EXPECT_EQ(log_count("ERROR", "Soil profile 7 of Sys.BOD: its layers (the thickest 1e+14 m)"), 1);
  // Thick but representable layers are shared out as before.
  soil(kTypes, {{8, {1e6, 0.5, 1.0}, {1, 2, 3}}});
  we = 1.0f;
  EXPECT_EQ(BF_ROOTZONEPARAMS(8, 0.2, we, 0, v), 0);
  EXPECT_EQ(log_count("ERROR", "Soil profile"), 1);
}

TEST_F(SoilLayers, RootZoneSplit) {
  const std::array<float, 3> d{0.2f, 0.8f, 1.0f};
  const struct {
    float we;
    std::optional<bool> keep;
    float t1, t2, t3, s;
  } cases[] = {
      {0.03f, std::nullopt, 0.05f, 0.0f, 1.95f, 0.05f},
      {0.1f, false, 0.1f, 0.0f, 1.9f, 0.1f},
      {0.6f, std::nullopt, 0.2f, 0.4f, 1.4f, 0.6f},
      {0.22f, true, 0.2f, 0.05f, 1.75f, 0.25f},
  };
  for (const auto& c : cases) {
    std::array<float, 3> t = d;
    float s = 0;
    BF_ROOTZONE_SPLIT(2, d, c.we, t, s, c.keep);
    EXPECT_NEAR(t[0], c.t1, 1e-6f) << c.we;
    EXPECT_NEAR(t[1], c.t2, 1e-6f) << c.we;
    EXPECT_NEAR(t[2], c.t3, 1e-6f) << c.we;
    EXPECT_NEAR(s, c.s, 1e-6f) << c.we;
  }
}

TEST_F(SoilLayers, TestOutputListsTheLayers) {
  soil(kTypes, {{5, {0.3, 0.5}, {1, 2}}});
  soil_set_debug_switches(true, false);
  const std::filesystem::path was = std::filesystem::current_path();
  std::filesystem::current_path(dir_.path());
  BfLayerValues v;
  EXPECT_EQ(BF_LAYERPARAMS(5, 2, 1.0f, 0, v), 1);
  FILE_CLOSE(BF_TESTOUT_UNIT);
  std::filesystem::current_path(was);
  const std::string text = test::TempDir::read(dir_.file("TSTBF.TMP"));
  EXPECT_NE(text.find("\n   1  1  1   0.30000 100.00000 300.00000 400.00000  10.00000  30.00000   2.00000\n"
                      "   1  2  2   0.50000 200.00000 350.00000 450.00000  40.00000   0.00000   4.00000\n\n"),
            std::string::npos)
      << text;
}

}  // namespace
}  // namespace qx
