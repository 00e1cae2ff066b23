/*
 * Checks the helpers that allocate, resize and grow index-ranged arrays, and the conversions
 * between water depth, discharge and volume. The array tests start from a UtilArray, call one
 * helper and read back bounds, extent and contents, since the helpers differ in what they keep and
 * what they clear. The helpers come in variants per element type, and the tests call several of
 * them so that each kind of default value is seen. The conversion test mixes exact and tolerant
 * comparisons, because the order of single-precision steps is part of the expected result.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "core/arrays.h"
#include "core/units_convert.h"

namespace qx {
namespace {

TEST(UtilAlloc, RangesForPositiveZeroAndNegative) {
  struct Case { int32_t n; int32_t lb, ub, extent; };
  // A count of 0 still gives one element, at index 0, while a negative count gives the empty range
  // 1..0, which nevertheless counts as allocated.
  const Case cases[] = {{5, 1, 5, 5}, {0, 0, 0, 1}, {-3, 1, 0, 0}, {1, 1, 1, 1}};
  for (const Case& c : cases) {
    UtilArray<double> a;
    EXPECT_TRUE(UTIL_ALLOC_ARRAY8(c.n, a)) << c.n;
    EXPECT_TRUE(a.allocated());
    EXPECT_EQ(a.lb(), c.lb);
    EXPECT_EQ(a.ub(), c.ub);
    EXPECT_EQ(a.extent(), c.extent);
  }
  UtilArray<FixedText<4>> t;
  EXPECT_TRUE(UTIL_ALLOC_ARRAYC(2, t));
  EXPECT_EQ(t[2].full(), "    ");
  UtilArray<bool> b;
  EXPECT_TRUE(UTIL_ALLOC_ARRAY4A(3, b));
  EXPECT_FALSE(b[3]);
  UtilArray<int32_t> i;
  i.allocate(2);
  i[1] = 9;
  EXPECT_TRUE(UTIL_ALLOC_ARRAY4B(2, i));
  EXPECT_EQ(i[1], 0);  // the old contents are dropped
}

TEST(UtilResize, KeepsWhatFitsAndZeroesTheRest) {
  UtilArray<float> a;
  ASSERT_TRUE(UTIL_ALLOC_ARRAY4C(5, a));
  for (int32_t k = 1; k <= 5; ++k) a[k] = static_cast<float>(k);
  ASSERT_TRUE(UTIL_RESIZE_ARRAY4C(3, a));
  EXPECT_EQ(a.ub(), 3);
  EXPECT_EQ(a[3], 3.0f);
  ASSERT_TRUE(UTIL_RESIZE_ARRAY4C(7, a));
  EXPECT_EQ(a.ub(), 7);
  EXPECT_EQ(a[3], 3.0f);
  EXPECT_EQ(a[4], 0.0f);
  EXPECT_EQ(a[7], 0.0f);
  // Resizing to 0 follows the same rule as allocating 0: the lower bound moves from 1 to 0 and one
  // element remains.
  ASSERT_TRUE(UTIL_RESIZE_ARRAY4C(0, a));
  EXPECT_EQ(a.lb(), 0);
  EXPECT_EQ(a.extent(), 1);
  UtilArray<bool> fresh;
  EXPECT_TRUE(UTIL_RESIZE_ARRAY4A(2, fresh));
  EXPECT_EQ(fresh.ub(), 2);
  UtilArray<int32_t> i;
  EXPECT_TRUE(UTIL_RESIZE_ARRAY4B(-1, i));
  EXPECT_EQ(i.extent(), 0);
  UtilArray<double> d;
  d.allocate(1);
  d[1] = 4;
  EXPECT_TRUE(UTIL_RESIZE_ARRAY8(2, d));
  EXPECT_EQ(d[1], 4.0);
}

TEST(UtilGrow, DoublesExactAndClearsTheTail) {
  UtilArray<int32_t> a;
  EXPECT_EQ(UTIL_GROW_ARRAY4(0, a), 0);
  EXPECT_FALSE(a.allocated());
  // The return value is the count asked for, not the capacity: 5 comes back although the array now
  // reaches to 10.
  EXPECT_EQ(UTIL_GROW_ARRAY4(5, a), 5);
  EXPECT_EQ(a.ub(), 10);
  UtilArray<int32_t> e;
  EXPECT_EQ(UTIL_GROW_ARRAY4(5, e, true), 5);
  EXPECT_EQ(e.ub(), 5);

  UtilArray<int32_t> b;
  b.allocate(4);
  for (int32_t k = 1; k <= 4; ++k) b[k] = k + 4;
  EXPECT_EQ(UTIL_GROW_ARRAY4(6, b), 6);
  EXPECT_EQ(b.lb(), 1);
  EXPECT_EQ(b.ub(), 12);
  EXPECT_EQ(b[4], 8);
  for (int32_t k = 5; k <= 12; ++k) EXPECT_EQ(b[k], 0);
  for (int32_t k = 1; k <= 12; ++k) b[k] = 1;
  // Two elements fit into the twelve, so the bounds stay, but everything behind element 2 is
  // cleared.
  EXPECT_EQ(UTIL_GROW_ARRAY4(2, b), 2);
  EXPECT_EQ(b.ub(), 12);
  EXPECT_EQ(b[2], 1);
  EXPECT_EQ(b[3], 0);
  EXPECT_EQ(UTIL_GROW_ARRAY4(0, b), 0);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b.ub(), 12);
  EXPECT_EQ(UTIL_GROW_ARRAY4(-1, b), 0);  // refused, the array stays
  EXPECT_EQ(b.ub(), 12);

  UtilArray<double> empty;
  // An allocated array without elements grows like a new one: 3 asked for gives 2 * 3 = 6.
  empty.allocate(-1);
  EXPECT_EQ(UTIL_GROW_ARRAY8(3, empty), 3);
  EXPECT_EQ(empty.ub(), 6);
  UtilArray<float> f;
  EXPECT_EQ(UTIL_GROW_ARRAY4C(1, f), 1);
  EXPECT_EQ(f.ub(), 2);
  UtilArray<bool> l;
  EXPECT_EQ(UTIL_GROW_ARRAY4A(2, l, true), 2);
  EXPECT_EQ(l.ub(), 2);
  // A doubled request beyond the index range fails rather than wrapping.
  UtilArray<bool> huge;
  // The request is 1073741825; twice that is 2147483650, above the int32_t maximum of 2147483647.
  EXPECT_EQ(UTIL_GROW_ARRAY4A(1 << 30 | 1, huge), 0);
  EXPECT_FALSE(huge.allocated());
}

TEST(UnitConvert, DepthDischargeVolume) {
  // 1 mm on 1 ha is 0.001 m * 10000 m² = 10 m³, and over 3600 s about 0.00278 m³/s. The exact
  // comparison fixes the order of the float operations.
  EXPECT_EQ(UNIT_MM_TO_M3S(1.0f, 3600, 1.0f), (1.0f / 1000.0f) * 10000.0f / 3600.0f);
  EXPECT_FLOAT_EQ(UNIT_MM_TO_M3S(1.0f, 3600, 1.0f), 0.0027777778f);
  const float q = UNIT_MM_TO_M3S(1.0f, 3600, 1.0f);
  EXPECT_FLOAT_EQ(UNIT_M3S_TO_MM(q, 3600, 1.0f), 1.0f);
  EXPECT_EQ(UNIT_MM_TO_M3S_DBLE(1.0, 3600, 1.0f), static_cast<float>(0.001 * 10000.0 / 3600.0));
  EXPECT_FLOAT_EQ(UNIT_M3S_TO_MM_DBLE(static_cast<double>(q), 3600, 1.0f), 1.0f);
  // 100 mm on 1 ha are 1000 m³; on 10 ha 10000 m³.
  EXPECT_EQ(UNIT_MM_TO_1000M3(100.0f, 1.0f), 1.0f);
  EXPECT_EQ(UNIT_MM_TO_1000M3(100.0f, 10.0f), 10.0f);
  EXPECT_EQ(UNIT_MM_TO_1000M3_DBLE(100.0, 10.0f), 10.0f);
  EXPECT_EQ(UNIT_MM_TO_M3S(0, 86400, 5), 0.0f);
  EXPECT_EQ(UNIT_MM_TO_M3S_DBLE(0, 86400, 5), 0.0f);
  EXPECT_EQ(UNIT_M3S_TO_MM(0, 86400, 5), 0.0f);
  EXPECT_EQ(UNIT_M3S_TO_MM_DBLE(0, 86400, 5), 0.0f);
  EXPECT_EQ(UNIT_MM_TO_1000M3(0, 5), 0.0f);
  EXPECT_EQ(UNIT_MM_TO_1000M3_DBLE(0, 5), 0.0f);
  EXPECT_TRUE(std::isinf(UNIT_MM_TO_M3S(1, 0, 1)));
  // The area in m² is formed in single precision before widening.
  const float area = 0.3f;
  EXPECT_EQ(UNIT_MM_TO_1000M3_DBLE(7.0, area),
            static_cast<float>(7.0 / 1000.0 * static_cast<double>((area * 100.0f) * 100.0f) / 1000.0));
}

}  // namespace
}  // namespace qx
