// The function records and table records a reservoir keeps from pass to
// pass: they follow every change of the numbers they were found by and of
// the function module's container.
#include <gtest/gtest.h>

#include <string>
#include <utility>

#include "elements/reservoir/reservoir_run_fixture.h"

namespace qx::test {
namespace {

constexpr double kLinkCap = 1e6;

class ReservoirLinks : public ReservoirRunTest {
 protected:
  // T001 with QAA 12 m3/s and QAB 1.5 m3/s over table 1.
  TAL_RECORD& two_releases(const std::vector<TalTable>& xy) {
    TAL_RECORD& r = reservoir(kLinkCap, 5e5, 2);
    tables(xy);
    function(release(1, "QAA", 12.0f, 1));
    function(release(2, "QAB", 1.5f, 1));
    return r;
  }
  // Half the release above 0.1 % of the capacity.
  static TalTable half() { return {{0.0, 0.001 * kLinkCap, kLinkCap}, {0.0, 0.5, 0.5}}; }
  double q(int32_t j) { return TFKT_GET(TAL_GET(1)->FUNID[static_cast<size_t>(j - 1)])->QFKT[1]; }
};

// The records follow the FUNID list and its length; a number with no
// record gives none, and its record once it is made.
TEST_F(ReservoirLinks, TheFunctionRecordsFollowTheirNumbers) {
  TAL_RECORD& r = two_releases({constant(kLinkCap)});
  std::span<TFKT_RECORD* const> F = tal_function_records(r);
  ASSERT_EQ(F.size(), 2u);
  EXPECT_EQ(F[0], TFKT_GET(r.FUNID[0]));
  EXPECT_EQ(F[1], TFKT_GET(r.FUNID[1]));
  EXPECT_EQ(F[0]->QM, 12.0f);

  std::swap(r.FUNID[0], r.FUNID[1]);
  F = tal_function_records(r);
  EXPECT_EQ(F[0]->QM, 1.5f);
  EXPECT_EQ(F[1]->QM, 12.0f);

  // Slots 1 and 2 of the 20 are taken: the last one is free.
  const int32_t free_slot = reservoir_state().TFKTCONT.capacity();
  ASSERT_EQ(TFKT_GET(free_slot), nullptr);
  r.FUNID[1] = free_slot;
  EXPECT_EQ(tal_function_records(r)[1], nullptr);
  reservoir_state().TFKTCONT.CREATE(free_slot)->QM = 7.0f;
  F = tal_function_records(r);
  ASSERT_NE(F[1], nullptr);
  EXPECT_EQ(F[1]->QM, 7.0f);

  r.NFUN = 1;
  EXPECT_EQ(tal_function_records(r).size(), 1u);
}

// Each of twelve functions follows its number, beyond the first eight as
// well; a number beyond the count is not one of the links until the count
// takes it in.
TEST_F(ReservoirLinks, TheRecordsOfTwelveFunctionsFollowTheirNumbers) {
  TAL_RECORD& r = reservoir(kLinkCap, 5e5, 12);
  for (int32_t j = 1; j <= 12; ++j) function(release(j, "R" + std::to_string(j + 10), static_cast<float>(j), 0));
  const int32_t other = reservoir_state().TFKTCONT.capacity();
  ASSERT_EQ(TFKT_GET(other), nullptr);
  reservoir_state().TFKTCONT.CREATE(other)->QM = 99.0f;
  for (const size_t k : {0, 7, 8, 11}) {
    const int32_t was = r.FUNID[k];
    r.FUNID[k] = other;
    std::span<TFKT_RECORD* const> F = tal_function_records(r);
    ASSERT_EQ(F.size(), 12u);
    EXPECT_EQ(F[k]->QM, 99.0f) << k;
    r.FUNID[k] = was;
    F = tal_function_records(r);
    EXPECT_EQ(F[k]->QM, static_cast<float>(k + 1)) << k;
  }
  r.FUNID[12] = other;
  EXPECT_EQ(tal_function_records(r).size(), 12u);
  r.NFUN = 13;
  const std::span<TFKT_RECORD* const> F = tal_function_records(r);
  ASSERT_EQ(F.size(), 13u);
  EXPECT_EQ(F[11]->QM, 12.0f);
  EXPECT_EQ(F[12]->QM, 99.0f);
}

// A table record is kept per function for its number while the function
// module's container stays; made anew, the new records are found (and
// none for a number the new one lacks).
TEST_F(ReservoirLinks, TheTableRecordsFollowTheFunctionModule) {
  TAL_RECORD& r = two_releases({constant(kLinkCap), half()});
  EXPECT_EQ(tal_function_table(r, 0, 2), FKT_GETREC(2));
  EXPECT_EQ(tal_function_table(r, 1, 1), FKT_GETREC(1));
  EXPECT_EQ(tal_function_table(r, 1, 1), FKT_GETREC(1));
  EXPECT_EQ(tal_function_table(r, 2, 0), nullptr);
  EXPECT_EQ(tal_function_table(r, 2, 3), nullptr);
  EXPECT_EQ(tal_function_table(r, TAL_NFUN_MAX, 1), nullptr);

  functions_reset();
  tables({half()});
  EXPECT_EQ(tal_function_table(r, 0, 2), nullptr);
  const FKTRecord* t = tal_function_table(r, 1, 1);
  ASSERT_EQ(t, FKT_GETREC(1));
  EXPECT_EQ(t->YAKT[1], 0.5);
}

// A pass after the function module was made anew reads the new tables:
// QAA 12 m3/s over the full table, then 12 x 0.5 = 6 m3/s over the half
// one (the content stays far above 0.1 % of the capacity: 5e5 m3 less at
// most 3600 s x 13.5 m3/s per step).
TEST_F(ReservoirLinks, APassReadsTheTablesOfTheFunctionModuleMadeAnew) {
  two_releases({constant(kLinkCap)});
  ASSERT_TRUE(start());
  ASSERT_TRUE(full_step(1, 5.0f));
  EXPECT_NEAR(q(1), 12.0, 1e-9);
  EXPECT_NEAR(q(2), 1.5, 1e-9);
  functions_reset();
  tables({half()});
  ASSERT_TRUE(full_step(2, 5.0f));
  EXPECT_NEAR(q(1), 6.0, 1e-9);
  EXPECT_NEAR(q(2), 0.75, 1e-9);
}

}  // namespace
}  // namespace qx::test
