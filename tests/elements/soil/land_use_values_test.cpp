// Land-use values of a date, static values, comparison and merging of land
// uses, and the monthly kf factors and the percolation start abscissa.
#include "elements/soil/land_use_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/cycles.h"
#include "network/run_context.h"
#include "elements/soil/soil_fixture.h"

namespace qx {
namespace {

struct LandUse {
  int32_t id;
  double we, bedgrad, lai;
  int32_t bedgrad_jgg = 0, lai_jgg = 0, f1_jgg = 0, f2_jgg = 0, we_jgg = 0;
  int32_t bd_shift = 0;
  double ptaw = 0.5, kst = 20.0;
};

class LandUseValues : public test::SoilTest {
 protected:
  void SetUp() override {
    SoilTest::SetUp();
    ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 4));
  }
  void land_uses(const std::vector<LandUse>& uses) {
    ASSERT_TRUE(LNZ_ALLOCATE(static_cast<int32_t>(uses.size())));
    for (const LandUse& u : uses) {
      ASSERT_TRUE(LNZ_CREATE(LNZ_NEWID(), u.id, u.we, u.bedgrad, u.bedgrad_jgg, u.lai, u.lai_jgg, 0.0, u.kst,
                             u.bd_shift, u.f1_jgg, u.f2_jgg, u.ptaw, u.we_jgg, 0.0, 0.0));
    }
  }
  // A step cycle: value a from 1 January, value b from 1 May.
  void cycle(int32_t number, float a, float b) {
    const std::vector<int32_t> days{1, 1}, months{1, 5};
    const std::vector<float> values{a, b};
    ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), number, 2, 2, days, months, values));
  }
  struct Params {
    float maxintc = -1, lai = -1, bedgrad = -1, f1 = -1, f2 = -1, ptaw = -1, we = -1, kst = -1;
    int32_t shift = -99;
  };
  bool params(int32_t id, int32_t month, Params& p) {
    return LNZ_GETPARAMS(id, month, 15, 3, p.maxintc, p.lai, p.bedgrad, p.f1, p.f2, p.shift, p.ptaw, p.we, &p.kst);
  }
};

TEST_F(LandUseValues, InterceptionCapacityFollowsTheLeafAreaIndex) {
  // MAXINTC = 0.935 + 0.498 LAI - 0.00575 LAI^2: LAI 10 gives 0.935 + 4.98 - 0.575.
  const struct {
    double lai;
    float maxintc;
  } cases[] = {{0.0, 0.935f}, {10.0, 5.34f}, {4.0, 0.935f + 1.992f - 0.092f}};
  for (const auto& c : cases) {
    land_use_values_reset();
    soil_reset();
    land_uses({{1, 0.8, 50.0, c.lai}});
    Params p;
    ASSERT_TRUE(params(1, 6, p));
    EXPECT_NEAR(p.maxintc, c.maxintc, 2e-6f) << c.lai;
  }
}

TEST_F(LandUseValues, CyclesGiveTheValuesOfTheDate) {
  cycle(7, 1.5f, 1.5f);  // coverage factor
  cycle(8, 0.9f, 0.4f);  // root depth itself
  cycle(9, 0.6f, 1.2f);  // crop coefficient
  land_uses({{1, 1.5, 80.0, 2.0, 7, 0, 9, 0, 8, -1, 0.4, 25.0}, {2, 0.8, 60.0, 3.0}});
  Params p;
  ASSERT_TRUE(params(1, 5, p));
  EXPECT_FLOAT_EQ(p.bedgrad, 100.0f);  // 80 * 1.5 limited to 100
  EXPECT_FLOAT_EQ(p.we, 0.4f);         // the cycle's depth, not 1.5
  EXPECT_FLOAT_EQ(p.f1, 1.2f);
  EXPECT_FLOAT_EQ(p.f2, 1.0f);
  EXPECT_FLOAT_EQ(p.lai, 2.0f);
  EXPECT_EQ(p.shift, -1);
  EXPECT_FLOAT_EQ(p.ptaw, 0.4f);
  EXPECT_FLOAT_EQ(p.kst, 25.0f);
  const LNZ_RECORD* r = LNZ_BYINDEX(1);
  EXPECT_FLOAT_EQ(r->WE_AKT, 0.4f);
  EXPECT_FLOAT_EQ(r->FAKTOR1_AKT, 1.2f);
  EXPECT_FLOAT_EQ(r->FAKTOR2_AKT, 0.0f);
  ASSERT_TRUE(params(1, 3, p));
  EXPECT_FLOAT_EQ(p.we, 0.9f);
  EXPECT_FLOAT_EQ(p.f1, 0.6f);

  // Without cycles: static values, unit factors, current values unwritten.
  ASSERT_TRUE(params(2, 5, p));
  EXPECT_FLOAT_EQ(p.bedgrad, 60.0f);
  EXPECT_FLOAT_EQ(p.lai, 3.0f);
  EXPECT_FLOAT_EQ(p.we, 0.8f);
  EXPECT_FLOAT_EQ(p.f1, 1.0f);
  EXPECT_FLOAT_EQ(p.f2, 1.0f);
  EXPECT_FLOAT_EQ(LNZ_BYINDEX(2)->FAKTOR1_AKT, 0.0f);
  EXPECT_FLOAT_EQ(LNZ_BYINDEX(2)->WE_AKT, 0.8f);

  // An unknown land use leaves every output as it was.
  Params untouched;
  EXPECT_FALSE(params(3, 5, untouched));
  EXPECT_EQ(untouched.maxintc, -1.0f);
  EXPECT_EQ(untouched.shift, -99);
}

TEST_F(LandUseValues, StaticLookUpsAndCropFactor) {
  cycle(9, 0.0f, 0.0f);
  land_uses({{1, 1.2, 70.0, 4.0, 0, 0, 9, 0, 0, 2, 0.5, 30.0}});
  EXPECT_FLOAT_EQ(LNZ_GET(1), 30.0f);
  EXPECT_FLOAT_EQ(LNZ_GET(5), 0.0f);
  EXPECT_FLOAT_EQ(LNZ_GETWE(1), 1.2f);
  EXPECT_FLOAT_EQ(LNZ_GETWE(5), 0.0f);
  double we = -1.0;
  EXPECT_EQ(LNZ_GETWE_DBLE(1, we), static_cast<double>(1.2f));
  EXPECT_EQ(we, static_cast<double>(1.2f));
  EXPECT_EQ(LNZ_GETBDSHIFT(1), 2);
  EXPECT_EQ(LNZ_GETBDSHIFT(5), 0);
  float w = 0, b = 0, l = 0, k = 0;
  ASSERT_TRUE(LNZ_GETSTATIC(1, w, b, l, &k));
  EXPECT_FLOAT_EQ(w, 1.2f);
  EXPECT_FLOAT_EQ(b, 70.0f);
  EXPECT_FLOAT_EQ(l, 4.0f);
  EXPECT_FLOAT_EQ(k, 30.0f);
  EXPECT_FALSE(LNZ_GETSTATIC(5, w, b, l));
  // A crop coefficient of 0 at the date leaves the value; a factor multiplies.
  EXPECT_DOUBLE_EQ(LNZ_APPLYFACTOR(1, 6, 1, 1, 3.0), 3.0);
  EXPECT_FLOAT_EQ(LNZ_BYINDEX(1)->FAKTOR1_AKT, 1.0f);
  const double f = 0.5;
  EXPECT_DOUBLE_EQ(LNZ_APPLYFACTOR(1, 6, 1, 1, 3.0, &f), 1.5);
  EXPECT_DOUBLE_EQ(LNZ_APPLYFACTOR(5, 6, 1, 1, 3.0), 3.0);
}

TEST_F(LandUseValues, SimilarComparesRelativeDifferencesStrictly) {
  // 3: root depth 10 % above that of 1 (relative difference 0.1/1.05);
  // 4: zeros everywhere.
  land_uses({{1, 1.0, 50.0, 2.0}, {2, 1.0, 50.0, 2.0}, {3, 1.1, 50.0, 2.0}, {4, 0.0, 0.0, 0.0}});
  const struct {
    int32_t a, b;
    double tol;
    bool similar;
  } cases[] = {
      {1, 1, 1e-6, true},
      {1, 1, 0.0, false},
      {1, 2, 1e-3, true},
      {1, 3, 0.09, false},
      {1, 3, 0.1, true},
      {4, 4, 1e-3, true},
      {1, 4, 1.0, false},
      {1, 9, 1.0, false},
  };
  for (const auto& c : cases) EXPECT_EQ(LNZ_SIMILAR(c.a, c.b, c.tol), c.similar) << c.a << " " << c.b << " " << c.tol;
}

TEST_F(LandUseValues, MergeWorksOnTheRunsCopySoEveryRunStartsFromTheValuesAsRead) {
  land_uses({{1, 1.0, 40.0, 2.0}, {2, 2.0, 80.0, 4.0}});
  for (int run = 0; run < 2; ++run) {
    ASSERT_TRUE(LNZ_RUN_START());
    ASSERT_TRUE(LNZ_MERGE(1, 2));
    float we = 0, bedgrad = 0, lai = 0;
    ASSERT_TRUE(LNZ_GETSTATIC(1, we, bedgrad, lai));
    EXPECT_FLOAT_EQ(we, 1.5f) << run;
    EXPECT_FLOAT_EQ(bedgrad, 60.0f) << run;
    EXPECT_FLOAT_EQ(lai, 3.0f) << run;
    Params p;
    ASSERT_TRUE(params(1, 6, p));
    EXPECT_FLOAT_EQ(p.lai, 3.0f);
    EXPECT_FLOAT_EQ(p.we, 1.5f);
    EXPECT_FLOAT_EQ(LNZ_GETWE(2), 2.0f);
    EXPECT_FLOAT_EQ(LNZ_BYINDEX(1)->WE, 1.0f);  // the record stays as read
  }
  EXPECT_FALSE(LNZ_MERGE(1, 9));
}

// The hydrotopes of one land use share its values within a pass of a step,
// but each gets the values of its own run copy and of the date it asks, and
// a cycle changed between steps (a parameter update) counts from the next
// step on.
TEST_F(LandUseValues, ValuesSharedWithinAPassFollowInputsDateAndStep) {
  cycle(7, 0.5f, 0.5f);  // coverage factor
  cycle(9, 0.6f, 1.2f);  // crop coefficient: 0.6 from January, 1.2 from May
  land_uses({{1, 1.0, 80.0, 2.0, 7, 0, 9}});
  ASSERT_TRUE(LNZ_RUN_START());
  RunContext& ctx = run_context_fill();
  ctx.step_no = 1;
  ctx.pass = 1;
  LNZ_RECORD& r = *LNZ_BYINDEX(1);
  const auto ask = [&](const LnzRunValues& v, int32_t month, Params& p) {
    LNZ_GETPARAMS(r, v, month, 15, 3, p.maxintc, p.lai, p.bedgrad, p.f1, p.f2, p.shift, p.ptaw, p.we, &p.kst);
  };
  Params p;
  ask({1.0f, 2.0f, 80.0f}, 5, p);
  EXPECT_FLOAT_EQ(p.bedgrad, 40.0f);  // 80 * 0.5
  EXPECT_FLOAT_EQ(p.f1, 1.2f);
  ask({1.0f, 2.0f, 60.0f}, 5, p);  // a merged copy of the same land use
  EXPECT_FLOAT_EQ(p.bedgrad, 30.0f);
  ask({1.0f, 2.0f, 60.0f}, 3, p);  // another date in the same pass
  EXPECT_FLOAT_EQ(p.f1, 0.6f);
  EXPECT_FLOAT_EQ(r.FAKTOR1_AKT, 0.6f);

  // The crop coefficient of May becomes 2.0 before the next step.
  ask({1.0f, 2.0f, 60.0f}, 5, p);
  const std::vector<int32_t> set{0, 1};
  const std::vector<double> values{0.6, 2.0};
  ASSERT_TRUE(JGG_SETVALUES(9, 2, set, values));
  ctx.step_no = 2;
  ask({1.0f, 2.0f, 60.0f}, 5, p);
  EXPECT_FLOAT_EQ(p.f1, 2.0f);
  EXPECT_FLOAT_EQ(r.FAKTOR1_AKT, 2.0f);
  // A repeated pass of the step evaluates again as well.
  ASSERT_TRUE(JGG_SETVALUES(9, 2, set, std::vector<double>{0.6, 3.0}));
  ctx.pass = 2;
  ask({1.0f, 2.0f, 60.0f}, 5, p);
  EXPECT_FLOAT_EQ(p.f1, 3.0f);
  run_context_reset();
}

// The step's form names the land use's slot, which it keeps from the run's
// start: the values are those of the date, the slot of another land use or
// none keeps nothing and gives them as well.
TEST_F(LandUseValues, TheSlotFormGivesTheDatesValuesWhateverTheSlot) {
  cycle(7, 0.5f, 0.5f);  // coverage factor
  cycle(9, 0.6f, 1.2f);  // crop coefficient: 0.6 from January, 1.2 from May
  land_uses({{1, 1.0, 80.0, 2.0, 7, 0, 9}, {2, 3.0, 50.0, 4.0}});
  ASSERT_TRUE(LNZ_RUN_START());
  RunContext& ctx = run_context_fill();
  ctx.step_no = 1;
  ctx.pass = 1;
  LNZ_RECORD& r = *LNZ_BYINDEX(1);
  r.KST = 25.0f;
  r.PTAW = 0.4f;
  const struct {
    size_t slot;
    int32_t month;
    float bedgrad, f1;
  } cases[] = {
      {0, 5, 40.0f, 1.2f},    // its own slot: 80 * 0.5, May
      {0, 5, 40.0f, 1.2f},    // taken again
      {0, 3, 40.0f, 0.6f},    // another date
      {1, 5, 40.0f, 1.2f},    // the other land use's slot
      {1, 5, 40.0f, 1.2f},
      {1000, 3, 40.0f, 0.6f},  // beyond the container
  };
  for (const auto& c : cases) {
    LnzDateParams p;
    LNZ_GETPARAMS(r, c.slot, LnzRunValues{1.0f, 2.0f, 80.0f}, LnzDate{c.month, 15, 3}, p);
    EXPECT_FLOAT_EQ(p.bedgrad, c.bedgrad) << c.slot << " " << c.month;
    EXPECT_FLOAT_EQ(p.faktor1, c.f1) << c.slot << " " << c.month;
    EXPECT_FLOAT_EQ(r.FAKTOR1_AKT, c.f1) << c.slot << " " << c.month;
    EXPECT_FLOAT_EQ(p.lai, 2.0f);
    EXPECT_FLOAT_EQ(p.we, 1.0f);
    EXPECT_FLOAT_EQ(p.kst, 25.0f);
    EXPECT_FLOAT_EQ(p.ptaw, 0.4f);
  }
  // The other land use's own values are its own after a foreign ask.
  LnzDateParams q;
  LNZ_GETPARAMS(*LNZ_BYINDEX(2), 1, LnzRunValues{3.0f, 4.0f, 50.0f}, LnzDate{5, 15, 3}, q);
  EXPECT_FLOAT_EQ(q.bedgrad, 50.0f);
  EXPECT_FLOAT_EQ(q.faktor1, 1.0f);
  EXPECT_FLOAT_EQ(q.lai, 4.0f);
  run_context_reset();
}

// The kept values of a land use's slot are taken again only for the same
// key: a change of any one of its eleven parts (the date's month, day and
// weekday, the run values' bits, the five cycle numbers) evaluates again.
// The kept coverage is marked -7 before each ask; the evaluation gives
// 80 * 0.5 = 40.
TEST_F(LandUseValues, AnyPartOfTheKeptKeyChangedEvaluatesAgain) {
  cycle(7, 0.5f, 0.5f);
  cycle(9, 0.6f, 1.2f);
  land_uses({{1, 1.0, 80.0, 2.0, 7, 0, 9}});
  ASSERT_TRUE(LNZ_RUN_START());
  RunContext& ctx = run_context_fill();
  ctx.step_no = 1;
  ctx.pass = 1;
  LNZ_RECORD& r = *LNZ_BYINDEX(1);
  const LnzRunValues v{1.0f, 2.0f, 80.0f};
  const LnzDate date{5, 15, 3};
  LnzDateParams p;
  LNZ_GETPARAMS(r, 0, v, date, p);
  ASSERT_FLOAT_EQ(p.bedgrad, 40.0f);
  ASSERT_FALSE(land_use_values_state().date_values.empty());
  LnzDateValues& kept = land_use_values_state().date_values[0];
  ASSERT_TRUE(kept.kept);
  const auto next = [](float x) { return std::nextafter(x, 1e9f); };
  const struct {
    const char* part;
    void (*change)(LnzDateValues&, float (*)(float));
  } parts[] = {
      {"none", [](LnzDateValues&, float (*)(float)) {}},
      {"month", [](LnzDateValues& k, float (*)(float)) { ++k.date.month; }},
      {"day", [](LnzDateValues& k, float (*)(float)) { ++k.date.day; }},
      {"weekday", [](LnzDateValues& k, float (*)(float)) { ++k.date.weekday; }},
      {"WE", [](LnzDateValues& k, float (*n)(float)) { k.in.WE = n(k.in.WE); }},
      {"LAI", [](LnzDateValues& k, float (*n)(float)) { k.in.LAI = n(k.in.LAI); }},
      {"BEDGRAD", [](LnzDateValues& k, float (*n)(float)) { k.in.BEDGRAD = n(k.in.BEDGRAD); }},
      {"LAI cycle", [](LnzDateValues& k, float (*)(float)) { ++k.cycles[0]; }},
      {"BEDGRAD cycle", [](LnzDateValues& k, float (*)(float)) { ++k.cycles[1]; }},
      {"FAKTOR1 cycle", [](LnzDateValues& k, float (*)(float)) { ++k.cycles[2]; }},
      {"FAKTOR2 cycle", [](LnzDateValues& k, float (*)(float)) { ++k.cycles[3]; }},
      {"WE cycle", [](LnzDateValues& k, float (*)(float)) { ++k.cycles[4]; }},
  };
  for (const auto& c : parts) {
    kept.values.bedgrad = -7.0f;
    c.change(kept, next);
    LNZ_GETPARAMS(r, 0, v, date, p);
    EXPECT_FLOAT_EQ(p.bedgrad, c.change == parts[0].change ? -7.0f : 40.0f) << c.part;
    EXPECT_FLOAT_EQ(p.faktor1, 1.2f) << c.part;
    // Taken again now: the key is that of the ask once more.
    kept.values.bedgrad = -7.0f;
    LNZ_GETPARAMS(r, 0, v, date, p);
    EXPECT_FLOAT_EQ(p.bedgrad, -7.0f) << c.part;
  }
  run_context_reset();
}

TEST_F(LandUseValues, KfFactorsOfLayerAndMonth) {
  SoilCalibrationState& c = soil_calibration_state();
  c.BF_FAKTOR_KF = {2.0f, 0.5f, 3.0f};
  c.BF_FAKTOR_KF2JGG[6] = 1.2;
  c.BF_FAKTOR_KFINT = {0.25f, 4.0f, 9.0f};
  c.BF_FAKTOR_KF1INTJGG[0] = 2.0;
  const struct {
    int32_t layer, month;
    float kf, kfint;
  } cases[] = {
      {2, 7, 0.6f, 4.0f},
      {1, 1, 2.0f, 0.5f},
      {3, 2, 3.0f, 1.0f},
      {0, 7, 1.0f, 1.0f},
      {4, 7, 1.0f, 1.0f},
      {1, 0, 1.0f, 1.0f},
      {2, 13, 1.0f, 1.0f},
  };
  for (const auto& k : cases) {
    EXPECT_FLOAT_EQ(BF_GETKFFAKTOR(k.layer, k.month), k.kf) << k.layer << "/" << k.month;
    EXPECT_FLOAT_EQ(BF_GETKFINTFAKTOR(k.layer, k.month), k.kfint) << k.layer << "/" << k.month;
  }
}

TEST_F(LandUseValues, PercolationStartOfTheKindsClass) {
  // Defaults 0.4, 0.7, 0.75 for classes 1..3; kinds 4..6 are classes 1..3.
  const struct {
    int32_t kind;
    float x;
  } cases[] = {{1, 0.4f}, {2, 0.7f}, {3, 0.75f}, {4, 0.4f}, {5, 0.7f}, {6, 0.75f}, {0, 0.0f}, {7, 0.0f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(BF_GET_FKT_STARTX(c.kind), c.x) << c.kind;
  int32_t k = 0;
  bool upper = false;
  BF_SOILCLASS(5, k, &upper);
  EXPECT_EQ(k, 2);
  EXPECT_TRUE(upper);
  BF_SOILCLASS(3, k, &upper);
  EXPECT_EQ(k, 3);
  EXPECT_FALSE(upper);
}

}  // namespace
}  // namespace qx
