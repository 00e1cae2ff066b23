// The phases of a storage call on numbers: the interval of every function
// at a volume and the line dS/dt = C1 - C2 S within the common interval.
#include <gtest/gtest.h>

#include <cmath>

#include "model/storage_solver.h"
#include "model_fixture.h"

namespace qx {
namespace {

using test::Fun;
using test::kind_choices;
using test::Storage;

class StoragePhases : public test::ModelTest {
 protected:
  static StorageTerms terms_of(const Storage& s) {
    StorageTerms t;
    t.load_flag = s.load;
    t.NB = s.NB;
    t.VORZZREI = s.VORZZREI;
    t.NFUN = s.nfun();
    t.ANZSTZ = s.ANZSTZ;
    t.VORZFUN = s.VORZFUN;
    t.tables = &s.tables;
    t.BELA = s.BELA;
    t.BELAX = s.BELAX;
    return t;
  }
};

TEST_F(StoragePhases, IntervalsAndLineOfTwoFunctions) {
  // Load 3; f1 through (0, 0), (10, 1), (30, 2) with flow scale 2, slopes
  // 0.1 and 0.05; f2 through (0, 0.2), (500, 4), slope 0.0076. Both out.
  Storage s({3.0}, {Fun{{0, 0}, {10, 1}, {30, 2}}, Fun{{0, 0.2}, {500, 4}}}, {-1, -1});
  s.BELA[1] = 2.0;
  const StorageTerms t = terms_of(s);
  int32_t limit = 0;
  storage_intervals(t, 12.0, limit);
  const StorageSolverState& st = storage_solver_state();
  // At 12: f1 in its second segment 10..30 with slope 2 0.05 = 0.1, f2 in
  // 0..500; the common interval 10..30.
  EXPECT_EQ(st.LAM[0], 3);
  EXPECT_EQ(st.LAM[1], 2);
  EXPECT_EQ(st.GRENUN[0], 10.0);
  EXPECT_EQ(st.GRENOB[0], 30.0);
  EXPECT_DOUBLE_EQ(st.MAKFUN[0], 0.1);
  EXPECT_DOUBLE_EQ(st.MAKFUN[1], 0.0076);
  EXPECT_EQ(st.RANDUN, 10.0);
  EXPECT_EQ(st.RANDOB, 30.0);
  EXPECT_EQ(limit, 0);

  // At RANDUN 10: f1 = 2 1 = 2, f2 = 0.2 + 10 0.0076 = 0.276.
  // C1 = 3 - (2 - 0.1 10) - (0.276 - 0.0076 10) = 1.8, C2 = 0.1 + 0.0076.
  // Check at S = 12: 1.8 - 0.1076 12 = 0.5088 = 3 - 2 (1.1) - 0.2912.
  storage_line(t, true, 3.0);
  EXPECT_DOUBLE_EQ(st.FUNGUN[0], 2.0);
  EXPECT_DOUBLE_EQ(st.FUNGUN[1], 0.276);
  EXPECT_NEAR(st.C1, 1.8, 1e-12);
  EXPECT_NEAR(st.C2, 0.1076, 1e-12);
}

TEST_F(StoragePhases, IntervalEdges) {
  // Below the first point: the first segment, reported. Empty (at most
  // 1e-6): the first segment, not reported. A one-point function: a
  // constant over the whole axis.
  struct Case {
    double S;
    int32_t limit;
  };
  for (const Case& c : {Case{5.0, -1}, Case{1e-7, 0}}) {
    Storage s({}, {Fun{{10, 1}, {100, 2}}}, {-1});
    int32_t limit = 0;
    storage_intervals(terms_of(s), c.S, limit);
    EXPECT_EQ(storage_solver_state().LAM[0], 2) << c.S;
    EXPECT_EQ(storage_solver_state().GRENUN[0], 10.0) << c.S;
    EXPECT_EQ(limit, c.limit) << c.S;
  }
  Storage one({}, {Fun{{0, 1.5}}}, {-1});
  int32_t limit = 0;
  storage_intervals(terms_of(one), 7.0, limit);
  storage_line(terms_of(one), true, 0.0);
  const StorageSolverState& st = storage_solver_state();
  EXPECT_EQ(st.LAM[0], 1);
  EXPECT_EQ(st.MAKFUN[0], 0.0);
  EXPECT_EQ(st.FUNGUN[0], 1.5);
  EXPECT_LT(st.RANDUN, -1e14);
  EXPECT_GT(st.RANDOB, 1e14);
  EXPECT_EQ(st.C1, -1.5);
  EXPECT_EQ(st.C2, 0.0);
}

TEST_F(StoragePhases, ASlopeWhoseSquareVanishesCountsForSomeKindsOnly) {
  // Slope 1e-8: its square 1e-16 is below 1e-15. Catchment cascades and
  // basins (2, 5) integrate it as a constant rate; reaches, reservoirs and
  // soil layers (3, 10, 20) keep it.
  for (int32_t kind : {2, 5, 3, 10, 20}) {
    Storage s({}, {Fun{{0, 0}, {1e6, 1e-2}}}, {-1});
    int32_t limit = 0;
    storage_intervals(terms_of(s), 100.0, limit);
    storage_line(terms_of(s), kind_choices({.kind = kind}).slope_square_test, 0.0);
    const bool kept = kind == 3 || kind == 10 || kind == 20;
    EXPECT_NEAR(storage_solver_state().C2, kept ? 1e-8 : 0.0, 1e-20) << kind;
  }
}

}  // namespace
}  // namespace qx
