// The reservoir's tables: structure-table rows, the merge of a release
// with its limit, the surface functions and the storage-curve look-ups.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "elements/reservoir/reservoir_run_fixture.h"

namespace qx {
namespace {

class ReservoirTables : public test::ReservoirRunTest {};

// Rows for the content between two levels: 1 below 1 m3, else the
// truncated natural logarithm within 1..18. On a curve of 1e9 m3 over 100
// to 110 mNN, a level difference d gives d * 1e8 m3.
TEST_F(ReservoirTables, TableStepsFollowTheLogarithmOfTheContent) {
  reservoir(1e9, 1e6, 0);
  struct Case {
    float L1, L2;
    int32_t rows;
  } cases[] = {
      {100.0f, 100.0f, 1},   // 0 m3
      {105.0f, 100.0f, 1},   // below 1 m3: -5e8 m3
      {100.0f, 100.5f, 17},  // 5e7 m3: ln = 17.7
      {100.0f, 110.0f, 18},  // 1e9 m3: ln = 20.7, at most 18
  };
  for (const Case& c : cases) EXPECT_EQ(TAL_TABLESTEPS(1, c.L1, c.L2), c.rows) << c.L1 << " " << c.L2;
  // Contents of exactly 2, 10 and 1e6 m3 on a curve of 1e8 m3 per metre
  // cannot be met by single-precision levels: take them on a curve of 1e3 m3
  // (1e2 m3 per metre) and of 1e7 m3.
  reservoir_reset();
  storage_curve_reset();
  reservoir(1000.0, 100.0, 0);
  EXPECT_EQ(TAL_TABLESTEPS(1, 100.0f, 100.02f), 1);  // 2 m3: ln 2 = 0.69
  EXPECT_EQ(TAL_TABLESTEPS(1, 100.0f, 100.1f), 2);   // 10 m3: ln 10 = 2.30
  reservoir_reset();
  storage_curve_reset();
  reservoir(1e7, 100.0, 0);
  EXPECT_EQ(TAL_TABLESTEPS(1, 100.0f, 101.0f), 13);  // 1e6 m3: ln = 13.8
}

struct MergeCase {
  const char* what;
  std::vector<double> xf, yf, xg, yg;
  double F;
  std::vector<double> x, y, m;
};

// The lower envelope of the scaled function and the limit; a crossing is
// found only in the function segment that holds the limit segment's right
// end.
TEST_F(ReservoirTables, MergeGivesTheLowerEnvelope) {
  const MergeCase cases[] = {
      {"crossing", {0, 100}, {0, 10}, {0, 100}, {5, 5}, 1.0, {0, 50, 100}, {0, 5, 5}, {0, 0.1, 0}},
      {"crossing left of the limit segment's function segment", {0, 50, 100}, {0, 10, 10}, {0, 100}, {6, 6}, 1.0,
       {0, 50, 100}, {0, 6, 6}, {0, 0.12, 0}},
      // Scaled by 2: (0, 0), (100, 20) under 5 crosses at 25.
      {"scaled function", {0, 100}, {0, 10}, {0, 100}, {5, 5}, 2.0, {0, 25, 100}, {0, 5, 5}, {0, 0.2, 0}},
      // A limit ending at 50 goes on along its last segment (slope 0.2):
      // 22 at 100; its line crosses 0.1 x at -20, outside the segment.
      {"limit extended", {0, 100}, {0, 10}, {0, 50}, {2, 12}, 1.0, {0, 50, 100}, {0, 5, 10}, {0, 0.1, 0.1}},
      // A limit that starts at 20 holds its first value below: 3 at 0.
      {"limit starting later", {0, 100}, {0, 10}, {20, 100}, {3, 3}, 1.0, {0, 20, 30, 100}, {0, 2, 3, 3},
       {0, 0.1, 0.1, 0}},
  };
  for (const MergeCase& c : cases) {
    std::vector<double> mg(c.xg.size(), 0.0);
    for (size_t k = 1; k < c.xg.size(); ++k) mg[k] = (c.yg[k] - c.yg[k - 1]) / (c.xg[k] - c.xg[k - 1]);
    std::vector<double> X(400), Y(400), M(400);
    const int32_t n = TAL_MERGETABLE(c.F, static_cast<int32_t>(c.xf.size()), c.xf.data(), c.yf.data(),
                                     static_cast<int32_t>(c.xg.size()), c.xg.data(), c.yg.data(), mg.data(), X.data(),
                                     Y.data(), M.data());
    ASSERT_EQ(n, static_cast<int32_t>(c.x.size())) << c.what;
    for (size_t k = 0; k < c.x.size(); ++k) {
      EXPECT_DOUBLE_EQ(X[k], c.x[k]) << c.what << " " << k;
      EXPECT_NEAR(Y[k], c.y[k], 1e-12) << c.what << " " << k;
      EXPECT_NEAR(M[k], c.m[k], 1e-12) << c.what << " " << k;
    }
  }
}

TEST_F(ReservoirTables, MergeFailsWithoutPointsOrBeyond400) {
  std::vector<double> X(400), Y(400), M(400);
  const std::vector<double> xf{0, 100}, yf{0, 10};
  EXPECT_EQ(TAL_MERGETABLE(1.0, 2, xf.data(), yf.data(), 0, xf.data(), yf.data(), yf.data(), X.data(), Y.data(),
                           M.data()),
            0);
  // 300 function points and 200 limit points of other contents: 500.
  std::vector<double> x3(300), y3(300), x2(200), y2(200, 1.0), m2(200, 0.0);
  for (size_t k = 0; k < 300; ++k) x3[k] = static_cast<double>(k), y3[k] = 0.0;
  for (size_t k = 0; k < 200; ++k) x2[k] = 0.5 + static_cast<double>(k);
  EXPECT_EQ(TAL_MERGETABLE(1.0, 300, x3.data(), y3.data(), 200, x2.data(), y2.data(), m2.data(), X.data(), Y.data(),
                           M.data()),
            0);
}

// A limited function's merged table is kept while the factor and both
// tables stay the same, and merged afresh when any of them moves.
TEST_F(ReservoirTables, MergedTableKeptUntilAnInputMoves) {
  ReservoirState& s = reservoir_state();
  s.merged_tables.emplace_back();
  TFKT_RECORD f;
  f.merge_slot = 1;
  std::vector<double> xf{0, 100}, yf{0, 10}, xg{0, 100}, yg{5, 5}, mg{0, 0};
  const auto merged = [&](double F) {
    return tal_merged_table(f, F, 2, xf.data(), yf.data(), 2, xg.data(), yg.data(), mg.data());
  };
  // (0, 0), (100, 10) under 5 crosses at 50; scaled by 2 at 25.
  const TalMergedTable* t = merged(1.0);
  ASSERT_NE(t, nullptr);
  ASSERT_EQ(t->c, 3);
  EXPECT_DOUBLE_EQ(t->XNEU[1], 50.0);
  EXPECT_EQ(merged(1.0), t);
  EXPECT_DOUBLE_EQ(t->XNEU[1], 50.0);
  ASSERT_NE(merged(2.0), nullptr);
  EXPECT_DOUBLE_EQ(t->XNEU[1], 25.0);
  // The limit lowered to 4 (same factor 2): the crossing moves to 20.
  yg = {4, 4};
  ASSERT_NE(merged(2.0), nullptr);
  EXPECT_DOUBLE_EQ(t->XNEU[1], 20.0);
  EXPECT_DOUBLE_EQ(t->YNEU[2], 4.0);
  // The function's top raised to 16 (factor 1): the crossing at 25.
  yf = {0, 16};
  ASSERT_NE(merged(1.0), nullptr);
  EXPECT_DOUBLE_EQ(t->XNEU[1], 25.0);
  // A function without a merged table of its own, or a merge that fails.
  TFKT_RECORD none;
  EXPECT_EQ(tal_merged_table(none, 1.0, 2, xf.data(), yf.data(), 2, xg.data(), yg.data(), mg.data()), nullptr);
  EXPECT_EQ(tal_merged_table(f, 1.0, 2, xf.data(), yf.data(), 0, xg.data(), yg.data(), mg.data()), nullptr);
}

// With the tables' generations the merge is kept while both tables stay at
// their places and generations; a new generation, another place or an
// unknown generation (0) has the points compared or merged afresh.
// (0, 0), (100, 10) under 5 crosses at 50; (0, 0), (100, 16) under 5 at
// 31.25 and under 4 at 25.
TEST_F(ReservoirTables, MergedTableKeptByTheTablesGenerations) {
  ReservoirState& s = reservoir_state();
  s.merged_tables.emplace_back();
  TFKT_RECORD f;
  f.merge_slot = 1;
  std::vector<double> xf{0, 100}, yf{0, 10}, xg{0, 100}, yg{5, 5}, mg{0, 0};
  std::vector<double> xf2 = xf, yf2 = yf;
  const auto merged = [&](const std::vector<double>& x, const std::vector<double>& y, uint64_t gf, uint64_t gg) {
    return tal_merged_table(f, 1.0, 2, x.data(), y.data(), 2, xg.data(), yg.data(), mg.data(), gf, gg);
  };
  const TalMergedTable* t = merged(xf, yf, 7, 9);
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->XNEU[1], 50.0);
  const uint64_t g = t->generation;
  struct Case {
    const char* what;
    const std::vector<double>* x;
    const std::vector<double>* y;
    uint64_t gf, gg;
    std::vector<double> yf, yg;  // the points before the call
    double crossing;
    bool kept;
  };
  const Case cases[] = {
      {"same places and generations", &xf, &yf, 7, 9, {0, 10}, {5, 5}, 50.0, true},
      {"the function's table at another place, same points", &xf2, &yf2, 7, 9, {0, 10}, {5, 5}, 50.0, true},
      {"the function raised under a new generation", &xf, &yf, 8, 9, {0, 16}, {5, 5}, 31.25, false},
      {"the limit lowered under a new generation", &xf, &yf, 8, 10, {0, 16}, {4, 4}, 25.0, false},
      {"another place of other points, the same generation", &xf2, &yf2, 8, 10, {0, 10}, {4, 4}, 40.0, false},
      {"no generation known, the same points", &xf2, &yf2, 0, 0, {0, 10}, {4, 4}, 40.0, true},
      {"no generation known, other points", &xf, &yf, 0, 0, {0, 16}, {5, 5}, 31.25, false},
  };
  uint64_t last = g;
  for (const Case& c : cases) {
    (c.x == &xf ? yf : yf2) = c.yf;
    yg = c.yg;
    const TalMergedTable* u = merged(*c.x, *c.y, c.gf, c.gg);
    ASSERT_EQ(u, t) << c.what;
    EXPECT_DOUBLE_EQ(u->XNEU[1], c.crossing) << c.what;
    EXPECT_EQ(u->generation == last, c.kept) << c.what;
    last = u->generation;
  }
}

// Evaporation "EPQ" of 0.001 m3/s per hectare on 100 ha over 3600 s takes
// 360 m3: 1000 m3 leave 640 m3; of 100 m3 the deficit of 260 m3 lowers the
// rate by 260/3600 m3/s and the content ends at 0.
TEST_F(ReservoirTables, SurfaceEvaporationAndItsDeficit) {
  TAL_RECORD& r = reservoir(1e6, 1000.0, 1, 100.0);
  function(surface(1, "EPQ", 0.001f, 0));
  const std::vector<double> fak{0.001};
  struct Case {
    double V, VNEU, prozmit;
  } cases[] = {{1000.0, 640.0, -0.1}, {100.0, 0.0, -(0.1 - 260.0 / 3600.0)}};
  for (const Case& c : cases) {
    double VNEU = -1.0;
    std::vector<double> p(1, 99.0);
    TAL_SURFACE(r, 3600, fak, c.V, VNEU, p);
    EXPECT_NEAR(VNEU, c.VNEU, 1e-9) << c.V;
    EXPECT_NEAR(p[0], c.prozmit, 1e-12) << c.V;
  }
}

// The surface functions are those whose flags are set, at places across
// the flags' bytes (functions 1, 9, 17 and 20 of 20): each takes 100 ha
// times its factor 0.001 j m3/s for function j, the others nothing. Of 20
// functions: 5e6 - 3600 * 0.1 * (1 + 9 + 17 + 20) = 4,983,080 m3; of 17 the
// flag of function 20 lies beyond them: 5e6 - 3600 * 0.1 * 27 = 4,990,280.
TEST_F(ReservoirTables, SurfaceFunctionsAreThoseFlagged) {
  TAL_RECORD& r = reservoir(1e7, 5e6, 0, 100.0);
  const auto w = std::make_unique<TalWork>();
  std::vector<double> fak(TAL_NFUN_MAX);
  for (size_t j = 0; j < fak.size(); ++j) {
    fak[j] = 0.001 * static_cast<double>(j + 1);
    r.KENFUN[j] = "EPQ";
  }
  for (const size_t j : {0, 8, 16, 19}) w->surface[j] = true;
  struct Case {
    int32_t nfun;
    double VNEU;
  } cases[] = {{20, 4983080.0}, {17, 4990280.0}};
  for (const Case& c : cases) {
    r.NFUN = c.nfun;
    std::vector<double> p(TAL_NFUN_MAX, 99.0);
    double VNEU = -1.0;
    tal_surface(r, *w, 3600, fak, 5e6, VNEU, p);
    EXPECT_NEAR(VNEU, c.VNEU, 1e-6) << c.nfun;
    for (size_t j = 0; j < p.size(); ++j) {
      const bool taken = w->surface[j] && static_cast<int32_t>(j) < c.nfun;
      EXPECT_NEAR(p[j], taken ? -100.0 * fak[j] : 99.0, 1e-12) << c.nfun << " " << j;
    }
  }
}

TEST_F(ReservoirTables, CurveLookUps) {
  reservoir(1000.0, 500.0, 0);
  start();
  double v = -5.0;
  EXPECT_FLOAT_EQ(TAL_GETWSP(1, v), 100.0f);  // the level at 1e-6 m3
  EXPECT_EQ(v, 1e-6);
  EXPECT_DOUBLE_EQ(TAL_GETVOL(1, 0.0f), 500.0);  // the current content
  EXPECT_NEAR(TAL_GETVOL(1, 105.0f), 500.0, 1e-3);
  EXPECT_EQ(TAL_GETVOL(2, 105.0f), 0.0);
}

// The level and the area kept from the last look-up serve the same content
// only: another content is read anew, and a run's start forgets them, so a
// curve read again for the next run is the one looked up.
TEST_F(ReservoirTables, CurveLookUpsKeptForTheSameContentWithinARun) {
  reservoir(1000.0, 500.0, 0);  // 100 mNN empty to 110 mNN full, 100 ha
  ASSERT_TRUE(start());
  double half = 500.0, quarter = 250.0;
  EXPECT_FLOAT_EQ(TAL_GETWSP(1, half), 105.0f);
  EXPECT_FLOAT_EQ(TAL_GETWSP(1, half), 105.0f);
  EXPECT_FLOAT_EQ(TAL_GETWSP(1, quarter), 102.5f);
  EXPECT_DOUBLE_EQ(TAL_GETAREA(1, 500.0), 100.0);
  // The curve of the next run: 200 to 220 mNN, 40 ha empty to 80 ha full.
  const std::array<float, 2> wsp{200.0f, 220.0f};
  const std::array<double, 2> vol{0.0, 1.0}, area{40.0, 80.0};
  ASSERT_TRUE(FKNL_CREATE(1, true, 1000.0, 2, wsp, vol, area));
  ASSERT_TRUE(start());
  EXPECT_FLOAT_EQ(TAL_GETWSP(1, half), 210.0f);
  EXPECT_DOUBLE_EQ(TAL_GETAREA(1, 500.0), 60.0);
  EXPECT_DOUBLE_EQ(TAL_GETAREA(1, 250.0), 50.0);
}

}  // namespace
}  // namespace qx
