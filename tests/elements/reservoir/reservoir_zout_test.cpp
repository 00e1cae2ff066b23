// The reservoir's look-ups by number as the system makes them within a
// step (the record, its content and level, its result values): each
// follows every change of what it reads.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <initializer_list>

#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run_fixture.h"

namespace qx::test {
namespace {

class ReservoirLookUps : public ReservoirRunTest {
 protected:
  // Reservoir `ital` of capacity `cap` [m3] holding `start`, on storage
  // curve 1 (100 mNN empty to 110 mNN full).
  static bool make(bool create, int32_t ital, double cap, double start) {
    TalCreateInput c;
    c.VOLMAX = cap;
    c.VOLSTART = start;
    c.FKNLID = 1;
    if (!TAL_CREATE(create, ital, ital, c, "T00" + std::to_string(ital))) return false;
    TAL_INITVOL(ital);
    return true;
  }
  static void curve() {
    ASSERT_TRUE(FKNL_ALLOCATE(1));
    const std::array<float, 2> wsp{100.0f, 110.0f};
    const std::array<double, 2> vol{0.0, 1.0}, a{100.0, 100.0};
    ASSERT_TRUE(FKNL_CREATE(1, true, 1e6, 2, wsp, vol, a));
  }
};

// Three slots, created 1, 3, 2: a reservoir is seen only once as many are
// created as its number says, the content read by number is that of the
// record asked for, also when the numbers alternate, and a look-up made
// just before a refill, a new allocation or the release of every record
// gives the record as it is afterwards (the refilled one, none, none).
TEST_F(ReservoirLookUps, RecordByNumberFollowsAllocationCreationAndRelease) {
  curve();
  ASSERT_TRUE(TAL_ALLOCATE(3));
  ASSERT_TRUE(make(true, 1, 1e6, 100000.0));
  ASSERT_TRUE(make(true, 3, 1e6, 300000.0));
  EXPECT_EQ(TAL_GET(0), nullptr);
  EXPECT_EQ(TAL_GET(-1), nullptr);
  EXPECT_EQ(TAL_GET(2), nullptr);  // not created
  EXPECT_EQ(TAL_GET(3), nullptr);  // two created so far
  ASSERT_NE(TAL_GET(1), nullptr);
  EXPECT_EQ(TAL_GET(1), TAL_GET(1));
  EXPECT_EQ(TAL_GET(3), nullptr);
  ASSERT_TRUE(make(true, 2, 1e6, 200000.0));
  TAL_INITVOL(3);  // not seen when it was made
  for (int32_t round = 0; round < 2; ++round)
    for (int32_t i : {3, 1, 2, 2, 3}) {
      EXPECT_EQ(TAL_GETVOL(i, 0.0f), 100000.0 * i) << i;
      // 100 mNN + 10 m x content / 1e6 m3
      double V = 100000.0 * i;
      EXPECT_FLOAT_EQ(TAL_GETWSP(i, V), 100.0f + static_cast<float>(i)) << i;
      EXPECT_EQ(TAL_GET(i)->TALNR, i);
    }

  // Refilled in place: the same slot with the new record's values.
  EXPECT_EQ(TAL_GETVOL(2, 0.0f), 200000.0);
  ASSERT_TRUE(make(false, 2, 1e6, 450000.0));
  EXPECT_EQ(TAL_GETVOL(2, 0.0f), 450000.0);
  double V = 450000.0;
  EXPECT_FLOAT_EQ(TAL_GETWSP(2, V), 104.5f);

  // A new allocation holds no reservoir until one is created.
  EXPECT_NE(TAL_GET(2), nullptr);
  ASSERT_TRUE(TAL_ALLOCATE(2));
  EXPECT_EQ(TAL_GET(2), nullptr);
  EXPECT_EQ(TAL_GETVOL(2, 0.0f), 0.0);
  ASSERT_TRUE(make(true, 1, 1e6, 700000.0));
  EXPECT_EQ(TAL_GETVOL(1, 0.0f), 700000.0);
  EXPECT_EQ(TAL_GET(2), nullptr);
  ASSERT_TRUE(make(true, 2, 1e6, 800000.0));
  EXPECT_EQ(TAL_GETVOL(2, 0.0f), 800000.0);

  // Released: nothing left to give.
  EXPECT_NE(TAL_GET(2), nullptr);
  EXPECT_EQ(TAL_FREE(), 0);
  EXPECT_EQ(TAL_GET(2), nullptr);
  EXPECT_EQ(TAL_GET(1), nullptr);
  EXPECT_EQ(TAL_GETVOL(2, 0.0f), 0.0);
  V = 1.0;
  EXPECT_EQ(TAL_GETWSP(2, V), 0.0f);
}

// The result values of 1e6 m3 holding 120 000 m3 (VOL 120 thousand m3, WSP
// 100 + 10 x 0.12 = 101.2 mNN, WSA 100 ha), inflow 2.5 m3/s and three
// functions of 0.5, 1.5 and 2.5 m3/s, in every room from none to more than
// all: the count is always of all, what fits is written and nothing
// beyond. Then each input changes: content 250 000 m3 (250, 102.5 mNN),
// inflow 4, a function's discharge 9, a function moved to another record
// (7), one function less, and other keys selected.
TEST_F(ReservoirLookUps, ResultValuesInEveryRoomAndAfterEachChange) {
  TAL_RECORD& r = reservoir(1e6, 120000.0, 3);
  r.VOLTAL = {120000.0, 110000.0};
  r.QZU = 2.5f;
  std::array<TFKT_RECORD*, 3> f{};
  for (int32_t j = 1; j <= 3; ++j) {
    f[static_cast<size_t>(j - 1)] = &function(release(j, "QA" + std::to_string(j), 1.0f, 0));
    f[static_cast<size_t>(j - 1)]->QFKT[1] = 0.5 + (j - 1);
  }
  reservoir_state().state_slot = {1, 2, 3, 0, 0, 0, 4, 0, 0, 0};
  reservoir_state().out_flag.fill(true);
  const auto expect = [](std::initializer_list<float> want, const char* what) {
    const size_t n = want.size();
    for (size_t room = 0; room <= n + 1; ++room) {
      std::array<float, 12> v;
      v.fill(-7.0f);
      ASSERT_EQ(TAL_OUTVALUES(1, std::span<float>(v.data(), room)), static_cast<int32_t>(n)) << what << room;
      size_t k = 0;
      for (float w : want) {
        if (k < room) {
          EXPECT_FLOAT_EQ(v[k], w) << what << " room " << room << " value " << k;
        }
        ++k;
      }
      for (k = std::min(room, n); k < v.size(); ++k) EXPECT_EQ(v[k], -7.0f) << what << room << " " << k;
    }
  };
  expect({120.0f, 101.2f, 100.0f, 2.5f, 0.5f, 1.5f, 2.5f}, "start");
  r.VOLTAL[0] = 250000.0;
  expect({250.0f, 102.5f, 100.0f, 2.5f, 0.5f, 1.5f, 2.5f}, "content");
  ASSERT_TRUE(tal_keep_level_area(r, r.VOLTAL[0]));  // as the step's end keeps them
  expect({250.0f, 102.5f, 100.0f, 2.5f, 0.5f, 1.5f, 2.5f}, "kept");
  r.VOLTAL[0] = 300000.0;
  expect({300.0f, 103.0f, 100.0f, 2.5f, 0.5f, 1.5f, 2.5f}, "content after keep");
  r.QZU = 4.0f;
  expect({300.0f, 103.0f, 100.0f, 4.0f, 0.5f, 1.5f, 2.5f}, "inflow");
  f[1]->QFKT[1] = 9.0;
  expect({300.0f, 103.0f, 100.0f, 4.0f, 0.5f, 9.0f, 2.5f}, "discharge");
  // A new record for function 3 (its identifier replaces the old one).
  const int32_t before = r.FUNID[2];
  TFKT_RECORD& other = function(release(3, "QAX", 1.0f, 0));
  other.QFKT[1] = 7.0;
  ASSERT_NE(r.FUNID[2], before);
  ASSERT_EQ(TFKT_GET(r.FUNID[2]), &other);
  expect({300.0f, 103.0f, 100.0f, 4.0f, 0.5f, 9.0f, 7.0f}, "function record");
  r.NFUN = 2;
  expect({300.0f, 103.0f, 100.0f, 4.0f, 0.5f, 9.0f}, "fewer functions");
  reservoir_state().out_flag = {true, false, false, true, true, true, true, true, true, true};
  expect({300.0f, 4.0f, 0.5f, 9.0f}, "VOL and 1ZU");
  reservoir_state().state_slot = {0, 2, 3, 0, 0, 0, 4, 0, 0, 0};
  expect({4.0f, 0.5f, 9.0f}, "1ZU without a slot for VOL");
}

}  // namespace
}  // namespace qx::test
