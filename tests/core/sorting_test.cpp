/*
 * Checks the index sorts, the look-ups and the minimum/maximum scans against small arrays worked
 * out by hand. The sorts reorder the keys in place and fill a parallel index array, some also a
 * position array; these indices count from 1. Counts are passed apart from the arrays, and several
 * cases hand over one that is zero, negative or larger than the array. The gap scan carries a
 * replacement value from one call to the next, so its calls depend on the order in which they
 * stand.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "core/array_scans.h"
#include "core/missing_values.h"
#include "core/sorting.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

TEST(SortIndex, SmallCasesAndPositions) {
  {
    std::vector<double> keys = {3, 1, 2}, pos(3);
    std::vector<int32_t> idx(3);
    // IDX names the old place of each key: 1 stood second, 2 third and 3 first, hence 2, 3, 1. The
    // positions are (k-1)/(n-1) and run from 0 to 1.
    EXPECT_EQ(SORT_INDEX_DOUBLE_POS(3, pos, keys, idx), 3);
    EXPECT_EQ(keys, (std::vector<double>{1, 2, 3}));
    EXPECT_EQ(idx, (std::vector<int32_t>{2, 3, 1}));
    EXPECT_EQ(pos, (std::vector<double>{0.0, 0.5, 1.0}));
  }
  {
    std::vector<float> keys = {2, 1};
    std::vector<double> pos(2);
    std::vector<int32_t> idx(2);
    // This variant forms positions as k/n, so two keys give 1/2 and 2/2 and the first is not 0.
    EXPECT_EQ(SORT_INDEX_DBLE(2, pos, keys, idx), 2);
    EXPECT_EQ(idx, (std::vector<int32_t>{2, 1}));
    EXPECT_EQ(pos, (std::vector<double>{0.5, 1.0}));
    keys = {5, 5};
    SORT_INDEX_DBLE(2, pos, keys, idx);
    EXPECT_EQ(idx, (std::vector<int32_t>{1, 2}));
  }
  {
    std::vector<double> keys = {9}, pos = {-1};
    std::vector<int32_t> idx = {0};
    // (k-1)/(n-1) would be 0/0 for a single key; the position is then 1.
    EXPECT_EQ(SORT_INDEX_DOUBLE_POS(1, pos, keys, idx), 1);
    EXPECT_EQ(idx[0], 1);
    EXPECT_EQ(pos[0], 1.0);
    // The marker 77 shows that a count of zero leaves the index array untouched.
    idx[0] = 77;
    EXPECT_EQ(SORT_INDEX_XY(0, keys, idx), 0);
    EXPECT_EQ(idx[0], 77);
    EXPECT_EQ(SORT_INDEX_XY(-4, keys, idx), 0);
  }
  {
    // Positions (k-1)/(n-1) formed in single precision.
    std::vector<double> keys = {0, 1, 2, 3}, pos(4);
    std::vector<int32_t> idx(4);
    SORT_INDEX_DOUBLE_POS(4, pos, keys, idx);
    // The quotient is rounded to float before it is widened, so a comparison with 1.0 / 3.0 in
    // double would fail.
    EXPECT_EQ(pos[1], static_cast<double>(1.0f / 3.0f));
  }
}

// The keys come out ascending and IDX says where each came from.
template <typename K>
void check_sorted_permutation(const std::vector<K>& before, const std::vector<K>& after,
                              const std::vector<int32_t>& idx) {
  for (size_t k = 0; k < after.size(); ++k) {
    // The index counts from 1 and the vector from 0, hence the -1.
    EXPECT_EQ(after[k], before[static_cast<size_t>(idx[k] - 1)]);
    if (k > 0) {
      EXPECT_LE(after[k - 1], after[k]);
    }
  }
}

TEST(SortIndex, LongerArraysOfEveryKeyType) {
  const std::vector<double> d0 = {5, -1, 3, 3, 9, 0, 2, 8, 3, -7, 4};
  std::vector<double> d = d0;
  std::vector<int32_t> idx(d.size());
  EXPECT_EQ(SORT_INDEX_XY(static_cast<int32_t>(d.size()), d, idx), 11);
  // The key 3 occurs three times, so the relation between keys and index is checked and no fixed
  // order of the equal keys is demanded.
  check_sorted_permutation(d0, d, idx);

  const std::vector<float> f0 = {4, 3, 2, 1, 0};
  std::vector<float> f = f0;
  std::vector<int32_t> fi(5);
  SORT_INDEX_REAL(5, f, fi);
  EXPECT_EQ(fi, (std::vector<int32_t>{5, 4, 3, 2, 1}));

  const std::vector<int32_t> i0 = {7, 7, 1, 7, 1, 0};
  std::vector<int32_t> iv = i0, ii(6);
  SORT_INDEX_INT(6, iv, ii);
  check_sorted_permutation(i0, iv, ii);

  // Equal keys keep the order in which the passes leave them: (2, 1, 1)
  // with n = 3 has the single gap 1: 2>1 swap, then 2>1 swap.
  std::vector<int32_t> e = {2, 1, 1}, ei(3);
  // The index follows the same swaps: (1, 2, 3) becomes (2, 1, 3), then (2, 3, 1).
  SORT_INDEX_INT(3, e, ei);
  EXPECT_EQ(ei, (std::vector<int32_t>{2, 3, 1}));
}

TEST(SortIndex, NaNNeverMovesAndCountIsBounded) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> keys = {3, nan, 1};
  std::vector<int32_t> idx(3);
  EXPECT_EQ(SORT_INDEX_REAL(3, keys, idx), 3);
  // Each comparison with NaN is false, so a swap made only on "greater" leaves it in place. The
  // order of 3 and 1 around it is not asserted.
  EXPECT_TRUE(std::isnan(keys[1]));
  // n above the arrays' sizes sorts only what is there.
  std::vector<float> k2 = {2, 1};
  std::vector<int32_t> i2(2);
  EXPECT_EQ(SORT_INDEX_REAL(1000, k2, i2), 2);
  EXPECT_EQ(k2, (std::vector<float>{1, 2}));
}

// A result of 1 can mean a match at the first element or no match at all: 2.5, 9, -9 and NaN give
// 1 just as 1.0 does. Callers must compare the element itself to tell these apart. Only a count of
// zero or less gives 0. Values match within a small tolerance, as 4 - 5e-7 finds element 4.
TEST(FindSorted, TableOfCases) {
  const std::vector<double> a = {1, 2, 3, 4};
  struct Case { int32_t n; double v; int32_t k; };
  const Case cases[] = {
      {4, 3.0, 3}, {4, 4.0, 4}, {4, 1.0, 1}, {4, 2.0, 2}, {4, 2.5, 1}, {4, 1 + 5e-7, 1},
      {4, 4 - 5e-7, 4}, {4, 9.0, 1}, {4, -9.0, 1}, {1, 99.0, 1}, {0, 1.0, 0}, {-1, 1.0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(FIND_SORTED_DOUBLE(c.n, a, c.v), c.k) << c.n << " " << c.v;
  const std::vector<float> f = {1, 2, 3, 4, 5};
  EXPECT_EQ(FIND_SORTED_REAL(5, f, 5.0f), 5);
  EXPECT_EQ(FIND_SORTED_REAL(5, f, 2.0000005f), 2);
  EXPECT_EQ(FIND_SORTED_REAL(5, f, 2.5f), 1);
  EXPECT_EQ(FIND_SORTED_REAL(5, f, std::numeric_limits<float>::quiet_NaN()), 1);
  EXPECT_EQ(FIND_SORTED_REAL(50, f, 4.0f), 4);

  const std::vector<int32_t> ix = {4, 7, 7};
  // Of equal values the first place counts, so 7 gives 2 and not 3. A missing value gives 0 here,
  // unlike the 1 of the sorted look-up.
  EXPECT_EQ(FIND_INT(3, ix, 7), 2);
  EXPECT_EQ(FIND_INT(3, ix, 5), 0);
  EXPECT_EQ(FIND_INT(0, ix, 4), 0);
  EXPECT_EQ(FIND_INT(-2, ix, 4), 0);
  EXPECT_EQ(FIND_INT(9, ix, 7), 2);
}

TEST(ArrayMinmaxGaps, ModesAndTheKeptReplacement) {
  // The replacement value outlives a call; the fresh job keeps earlier tests from influencing the
  // results below.
  test::fresh_job();
  float lo = 0, hi = 0;
  const float M = MISSING_VALUE;
  ARRAY_MINMAX_GAPS(0, MISSING_VALUE_WIDE, 1.0f, 0, {}, lo, hi);
  // With no value scanned, the limits keep their starting values, low above high, which a caller
  // can recognise as an empty range. Mode 4 ends the same way when the first element is a gap.
  EXPECT_EQ(lo, 1e15f);
  EXPECT_EQ(hi, -1e15f);
  const std::vector<float> first_missing = {M, 5};
  ARRAY_MINMAX_GAPS(4, MISSING_VALUE_WIDE, 1.0f, 2, first_missing, lo, hi);
  EXPECT_EQ(lo, 1e15f);
  EXPECT_EQ(hi, -1e15f);
  const std::vector<float> v = {M, 5, M, 3};
  // In mode 2 a gap takes the last value before it, and a leading gap counts as 0. The low is
  // therefore 0, and the high is 5 x 2 = 10.
  ARRAY_MINMAX_GAPS(2, -9999.999, 2.0f, 4, v, lo, hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 10.0f);
  // The replacement (5, from the last call) is kept: mode 1 uses it.
  const std::vector<float> w = {M, 1};
  ARRAY_MINMAX_GAPS(1, MISSING_VALUE_WIDE, 1.0f, 2, w, lo, hi);
  EXPECT_EQ(lo, 1.0f);
  EXPECT_EQ(hi, 5.0f);
  // Cancel keeps what was found before the gap.
  const std::vector<float> c = {2, 8, M, 100};
  // Mode 4 stops at the gap, so the 100 behind it does not raise the high.
  ARRAY_MINMAX_GAPS(4, MISSING_VALUE_WIDE, 1.0f, 4, c, lo, hi);
  EXPECT_EQ(lo, 2.0f);
  EXPECT_EQ(hi, 8.0f);
  // A caller's own error value, and n bounded by the array.
  const std::vector<float> e = {-1, 4};
  // The leading gap again counts as 0, not as the 5 that mode 1 used; otherwise the low would be 4
  // and the high 5.
  ARRAY_MINMAX_GAPS(2, -1.0, 1.0f, 9, e, lo, hi);
  EXPECT_EQ(lo, 0.0f);
  EXPECT_EQ(hi, 4.0f);
  array_scan_reset();
  EXPECT_EQ(array_scan_state().kept_replacement, 0.0f);
}

TEST(ArrayXyMinmax, ScaledCumulativeAndReplaced) {
  const std::vector<double> xin = {3, 1, 2};
  std::vector<double> x(3);
  std::vector<float> y(3);
  double xlo = 0, xhi = 0;
  float ylo = 0, yhi = 0;
  ARRAY_XY_MINMAX(MISSING_VALUE, 0, 2.0f, true, xlo, xhi, ylo, yhi, 3, xin,
                  std::vector<float>{1, 2, 3}, x, y);
  // Each value is scaled and then added to the running sum: 2, 2 + 4 = 6, 6 + 6 = 12. The y limits
  // come from these sums, not from the input.
  EXPECT_EQ(y, (std::vector<float>{2, 6, 12}));
  EXPECT_EQ(x, xin);
  EXPECT_EQ(ylo, 2.0f);
  EXPECT_EQ(yhi, 12.0f);
  EXPECT_EQ(xlo, 1.0);
  EXPECT_EQ(xhi, 3.0);
  ARRAY_XY_MINMAX(MISSING_VALUE, 7, 1.0f, false, xlo, xhi, ylo, yhi, 3, xin,
                  std::vector<float>{MISSING_VALUE, -2, 3}, x, y);
  // The replacement 7 is written to the output and takes part in the limits, so it becomes the
  // high.
  EXPECT_EQ(y, (std::vector<float>{7, -2, 3}));
  EXPECT_EQ(ylo, -2.0f);
  EXPECT_EQ(yhi, 7.0f);
  ARRAY_XY_MINMAX(MISSING_VALUE, 7, 1.0f, false, xlo, xhi, ylo, yhi, 0, xin,
                  std::vector<float>{1, 2, 3}, x, y);
  EXPECT_EQ(xlo, 1e15);
  EXPECT_EQ(yhi, -1e15f);
}

}  // namespace
}  // namespace qx
