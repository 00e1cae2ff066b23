#include "model/storage_curves.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "model_fixture.h"
#include "support/message_numbers.h"

namespace qx {
namespace {

class StorageCurves : public test::ModelTest {
 protected:
  // Definition `slot` with the points given, then built into curve `slot`.
  void define(bool with_factor, double factor, std::vector<float> wsp, std::vector<double> vol,
              std::vector<double> area) {
    const int32_t slot = FKNLTMP_CREATE();
    ASSERT_GT(slot, 0);
    ASSERT_TRUE(FKNLTMP_SET(slot, with_factor, factor, static_cast<int32_t>(wsp.size()), wsp, vol, area));
  }
  void build() {
    const int32_t n = FKNLTMP_COUNT();
    ASSERT_TRUE(FKNL_ALLOCATE(n));
    for (int32_t i = 1; i <= n; ++i) ASSERT_TRUE(FKNL_FROMTMP(i));
  }
  // A curve of n points: level i, volume 10·i, area i.
  void define_long(int32_t n) {
    std::vector<float> w;
    std::vector<double> v, a;
    for (int32_t i = 1; i <= n; ++i) {
      w.push_back(static_cast<float>(i));
      v.push_back(10.0 * i);
      a.push_back(i);
    }
    define(false, 0.0, w, v, a);
  }
};

TEST_F(StorageCurves, LevelVolumeAndAreaLookUps) {
  define(false, 1000.0, {100, 102, 104}, {0, 50, 150}, {0, 30, 70});
  define(true, 1000.0, {100, 102, 104}, {0, 50, 150}, {0, 30, 70});
  build();
  EXPECT_EQ(FKNL_WSP_AT_VOL(1, 25), 101.0f);
  EXPECT_EQ(FKNL_WSP_AT_VOL(1, 150), 104.0f);
  EXPECT_EQ(FKNL_WSP_AT_VOL(1, 250), 106.0f);  // last segment extended
  EXPECT_EQ(FKNL_WSP_AT_VOL(1, -5), 100.0f);   // the level at 1e-6, in single precision
  EXPECT_EQ(FKNL_WSP_AT_VOL(1, 0), 100.0f);
  EXPECT_EQ(FKNL_VOL_AT_WSP(1, 103), 100.0);
  EXPECT_EQ(FKNL_VOL_AT_WSP(1, 99), 0.0);  // -25 floored
  EXPECT_EQ(FKNL_AREA_AT_VOL(1, 100), 50.0);
  // The factor acts only when switched on; it is delivered either way.
  EXPECT_EQ(FKNL_GETFACTOR(1), 1000.0);
  EXPECT_EQ(FKNL_VOL_AT_WSP(2, 103), 100000.0);
  EXPECT_EQ(FKNL_WSP_AT_VOL(2, 25000), 101.0f);
  // The stored volumes stay unfactored.
  EXPECT_EQ(FKNL_GETPTR(2)->VOL[2], 150.0);
  // No curve behind an id: no value.
  EXPECT_EQ(FKNL_WSP_AT_VOL(3, 25), 0.0f);
}

TEST_F(StorageCurves, CopiesWholeAndThinned) {
  define_long(8000);
  define_long(100);
  build();
  std::vector<float> w(27);
  std::vector<double> v(27), a(27);
  ASSERT_EQ(FKNL_GETCURVE(1, w, v, a, 26), 27);
  // s = round(8000/26 = 307.7) = 308: points 1, 309, ..., 1 + 25·308 = 7701, then 8000.
  for (int32_t p = 0; p < 26; ++p) EXPECT_EQ(w[static_cast<size_t>(p)], 1.0f + 308.0f * p);
  EXPECT_EQ(w[26], 8000.0f);
  EXPECT_EQ(v[26], 80000.0);
  // s = round(100/26 = 3.85) = 4: 1, 5, ..., 97, then 100.
  ASSERT_EQ(FKNL_GETCURVE(2, w, v, a, 26), 26);
  EXPECT_EQ(w[24], 97.0f);
  EXPECT_EQ(w[25], 100.0f);
  std::vector<float> w100(100);
  std::vector<double> v100(100), a100(100);
  EXPECT_EQ(FKNL_GETCURVE(2, w100, v100, a100, 300), 100);
  EXPECT_EQ(FKNL_GETCURVE(2, w100, v100, a100), 100);
  EXPECT_EQ(w100[99], 100.0f);
}

TEST_F(StorageCurves, CopiesNeverWriteBeyondTheCallersArrays) {
  define_long(8000);
  build();
  // Exactly sized arrays: the sanitizer reports any write beyond them.
  std::vector<float> w(200);
  std::vector<double> v(200);
  EXPECT_EQ(FKNL_GETWSPVOL(1, w, v), 200);
  EXPECT_EQ(w[199], 200.0f);
  std::vector<float> w26(26);
  std::vector<double> v26(26), a26(26);
  EXPECT_EQ(FKNL_GETCURVE(1, w26, v26, a26, 26), 26);  // the 27th point has no room
  EXPECT_EQ(w26[25], 7701.0f);
  EXPECT_EQ(FKNL_GETCURVE(1, w26, v26, a26), 26);
}

TEST_F(StorageCurves, ExtendTableAppendsTheExtrapolationPoint) {
  int32_t n = 2, m = 2;
  std::array<double, 3> X{0, 10, 0}, Y{0, 5, 0}, M{0, 0.5, 0};
  FKT_EXTEND_TABLE(n, m, X, Y, M);
  EXPECT_EQ(n, 3);
  EXPECT_EQ(m, 3);
  EXPECT_EQ(X[2], 100.0);
  EXPECT_EQ(Y[2], 50.0);
  EXPECT_EQ(M[2], 0.5);
  n = m = 2;
  X = {0, 10, 0}, Y = {10, 5, 0}, M = {0, -0.5, 0};
  FKT_EXTEND_TABLE(n, m, X, Y, M);
  EXPECT_EQ(Y[2], 0.0);  // -40 replaced
  EXPECT_DOUBLE_EQ(M[2], -5.0 / 90.0);
  // A last point at 0 below 0: the new point lies on it, floored at 0, and
  // the slope over that zero-width segment is 0.
  n = m = 2;
  X = {-10, 0, 0}, Y = {10, -5, 0}, M = {0, -1.5, 0};
  FKT_EXTEND_TABLE(n, m, X, Y, M);
  EXPECT_EQ(Y[2], 0.0);
  EXPECT_EQ(M[2], 0.0);
  // No room for the point: nothing changes.
  std::array<double, 2> X2{0, 10}, Y2{0, 5}, M2{0, 0.5};
  n = m = 2;
  FKT_EXTEND_TABLE(n, m, X2, Y2, M2);
  EXPECT_EQ(n, 2);
}

TEST_F(StorageCurves, DefinitionsCountsAndFailures) {
  EXPECT_EQ(FKNLTMP_COUNT(), 0);
  define(false, 0, {1, 2}, {0, 10}, {0, 1});
  const int32_t empty = FKNLTMP_CREATE();
  ASSERT_EQ(empty, 2);
  ASSERT_TRUE(FKNLTMP_SET(empty, false, 0, 0, {}, {}, {}));
  EXPECT_EQ(FKNLTMP_COUNT(), 2);
  EXPECT_EQ(FKNLTMP_NPOINTS(1), 2);
  ASSERT_TRUE(FKNL_ALLOCATE(2));
  // A definition without points builds nothing and takes no slot.
  EXPECT_FALSE(FKNL_FROMTMP(2));
  EXPECT_EQ(storage_curve_state().FKNLCONT.ID(1), 0);
  EXPECT_TRUE(FKNL_FROMTMP(1));
  EXPECT_EQ(FKNL_NPOINTS(1), 2);
  EXPECT_EQ(storage_curve_state().NFKNLNEW, 1);
  // More points than a curve holds are refused.
  std::vector<float> w(8001);
  std::vector<double> v(8001);
  EXPECT_FALSE(FKNLTMP_SET(empty, false, 0, 8001, w, v, v));
  // No free slot: message 50.
  ASSERT_TRUE(FKNL_ALLOCATE(0));
  EXPECT_FALSE(FKNL_FROMTMP(1));
  EXPECT_EQ(FKNL_FREESLOT(), 0);
  fknltmp_free();
  EXPECT_EQ(FKNLTMP_COUNT(), 0);
  unit_table_reset();
  EXPECT_EQ(test::message_numbers(err_), (std::vector<int>{50, 50}));
  EXPECT_EQ(FKNL_MAXPOINTS(), 8000);
}

}  // namespace
}  // namespace qx
