/*
 * Drives the shared container of network elements through its slot-based calls and checks what
 * comes back, including at the edges of each range. The fixture sends error messages to a file in
 * a temporary folder, and build() allocates one slot per listed element, so an element's 1-based
 * place in the list is the slot number that outlets and expectations use. Tests then fill records
 * through ELEM_GET and compare them with the accessors' results. The container is state outside
 * the fixture, so a test needing a second network calls element_reset() first.
 */
#include "network/element_container.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/messages.h"
#include "core/unit_table.h"
#include "network/kind_traits.h"
#include "support/fresh_job.h"
#include "support/message_numbers.h"
#include "support/temp_dir.h"

namespace qx {
namespace {

// One element: key, kind, object index and outlets (1-based, 0 none).
struct E {
  std::string key;
  int32_t ksys = 0;
  int32_t idobj = 0;
  std::array<int32_t, 3> iab{};
};

class ElementContainer : public test::FreshJobTest {
 protected:
  void SetUp() override {
    FreshJobTest::SetUp();
    err_ = dir_.file("Sys.err");
    msg_set_file_names(err_, dir_.file("Sys.wrn"));
    MSG_SET_UNITS(7, 8);
  }
  // Flushes unit 7 before reading, since the numbers are taken from the file on disk. They add up
  // over a test: a second fault gives {50, 50}, not {50}.
  std::vector<int> messages() {
    unit_flush(7);
    return test::message_numbers(err_);
  }
  static void build(const std::vector<E>& es) {
    // A failed ASSERT leaves only build(), not the calling test, so later expectations would still
    // run.
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(es.size())));
    const std::array<int32_t, 8> izu{};
    const std::array<ElementKey, 3> absys{};
    for (const E& e : es) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "name", e.key, e.ksys, 0, 0, 0, false, false, izu, e.iab, absys));
      // The object index is no argument of ELEM_CREATE, so it is set on the finished record; the
      // component links and ELEM_PASSDOWN report it.
      ELEM_GET(slot)->IDOBJ = e.idobj;
    }
  }
  test::TempDir dir_;
  std::string err_;
};

TEST_F(ElementContainer, InflowSlotsTheWalkFollowsByKind) {
  // The position is the kind number: kinds 0, 6 and 9 have no slots to follow, the others all
  // eight of IZU.
  const int32_t expected[] = {0, 8, 8, 8, 8, 8, 0, 8, 8, 0, 8};
  for (int32_t k = 0; k <= 10; ++k) EXPECT_EQ(ELEM_NZU(k), expected[k]) << k;
  for (int32_t k : {-1, 11, 12, 99}) EXPECT_EQ(ELEM_NZU(k), 0) << k;
}

TEST_F(ElementContainer, AllocationWithoutSlotsOrOverAnExistingOneFails) {
  ASSERT_TRUE(ELEM_ALLOCATE(0));
  // Allocating no slots succeeds; the fault, message 50, comes only when a slot is asked for.
  EXPECT_EQ(ELEM_NEWID(), 0);
  EXPECT_EQ(messages(), std::vector<int>{50});

  element_reset();
  build({{"A1", KSYS_EZG, 1, {}}});
  EXPECT_EQ(ELEM_COUNT(), 1);
  // The records of the first allocation still exist.
  EXPECT_FALSE(ELEM_ALLOCATE(3));
  // The refused allocation also sets the count to 0, so A1 can no longer be reached although its
  // record exists. The second 50 below comes from this refusal.
  EXPECT_EQ(ELEM_COUNT(), 0);
  EXPECT_EQ(ELEM_GET(1), nullptr);
  EXPECT_EQ(messages(), (std::vector<int>{50, 50}));
}

TEST_F(ElementContainer, KeysAreFoundWithoutTrailingBlanksButWithTheirCase) {
  build({{"A1", KSYS_EZG, 1, {}}, {"S1", KSYS_TRS, 1, {}}});
  EXPECT_EQ(ELEM_FIND("A1"), 1);
  EXPECT_EQ(ELEM_FIND("A1  "), 1);
  EXPECT_EQ(ELEM_FIND("a1"), 0);
  EXPECT_EQ(ELEM_KEY(1).full(), "A1  ");
  for (int32_t i : {0, 3, -1}) EXPECT_EQ(ELEM_KEY(i).full(), "    ") << i;
}

// An outlet into a catchment carries the catchment's object index; one into
// a routing reach carries 0.
TEST_F(ElementContainer, ComponentLinksNameOnlyDownstreamCatchments) {
  build({{"A1", KSYS_EZG, 5, {2, 3, 0}}, {"S1", KSYS_TRS, 6, {}}, {"A2", KSYS_EZG, 7, {9, 0, 0}}});
  ELEM_SETCOMPLINKS();
  // Outlet 1 leads to S1, a reach, so its object index 6 is not taken; outlet 2 leads to A2, a
  // catchment, and gives 7.
  EXPECT_EQ(ELEM_GET(1)->RKOMPAB_IDOBJ, (std::array<int32_t, 3>{0, 7, 0}));
  EXPECT_EQ(ELEM_GET(3)->RKOMPAB_IDOBJ, (std::array<int32_t, 3>{0, 0, 0}));  // 9 is no element
}

TEST_F(ElementContainer, FlowAccessorsGiveZeroOutsideTheirRanges) {
  build({{"A1", KSYS_EZG, 1, {}}, {"S1", KSYS_TRS, 1, {}}});
  ELEMENT_RECORD* r = ELEM_GET(2);
  for (size_t j = 0; j < 2; ++j)
    for (size_t k = 0; k < 3; ++k) {
      // The digits spell the 1-based indices: level 2, outlet 3 holds 23. A mixed-up index
      // therefore shows in the value.
      r->QQAB[j][k] = static_cast<float>(10 * (j + 1) + k + 1);
      r->QTAB[j][k] = static_cast<float>(100 * (j + 1) + k + 1);
    }
  for (size_t c = 0; c < 7; ++c)
    for (size_t k = 0; k < 3; ++k) r->RKOMPAB[c][k] = static_cast<float>(1000 * (c + 1) + k + 1);
  EXPECT_EQ(ELEM_GETQQAB(2, 2, 3), 23.0f);
  EXPECT_EQ(ELEM_GETQTAB(2, 1, 2), 102.0f);
  EXPECT_EQ(ELEM_GETRKOMPAB(2, 7, 1), 7001.0f);
  EXPECT_EQ(ELEM_QQAB_OF(r, 1, 1), 11.0f);
  EXPECT_EQ(ELEM_QTAB_OF(r, 2, 3), 203.0f);
  // Element, time level, outlet and component out of range.
  const struct {
    int32_t i, j, k;
  } bad[] = {{0, 1, 1}, {3, 1, 1}, {-1, 1, 1}, {2, 0, 1}, {2, 3, 1}, {2, 1, 0}, {2, 1, 4}};
  // Every cell filled above is nonzero, so a 0 cannot come from a wrong but filled cell of element
  // 2.
  for (const auto& b : bad) {
    SCOPED_TRACE(testing::Message() << b.i << " " << b.j << " " << b.k);
    EXPECT_EQ(ELEM_GETQQAB(b.i, b.j, b.k), 0.0f);
    EXPECT_EQ(ELEM_GETQTAB(b.i, b.j, b.k), 0.0f);
  }
  for (int32_t i : {0, 3, -1}) EXPECT_EQ(ELEM_GETRKOMPAB(i, 1, 1), 0.0f) << i;
  EXPECT_EQ(ELEM_GETRKOMPAB(2, 1, 4), 0.0f);
  EXPECT_EQ(ELEM_GETRKOMPAB(2, 0, 1), 0.0f);
  EXPECT_EQ(ELEM_GETRKOMPAB(2, 8, 1), 0.0f);
  EXPECT_EQ(ELEM_QQAB_OF(nullptr, 1, 1), 0.0f);
  EXPECT_EQ(ELEM_QTAB_OF(nullptr, 1, 1), 0.0f);
}

// A reset leaves the records in place but counts none; a capacity set
// without allocating restarts the count and bounds the free-slot search.
TEST_F(ElementContainer, ResetAndSetMaxCountFromZero) {
  build({{"A1", KSYS_EZG, 1, {}}, {"S1", KSYS_TRS, 1, {}}});
  ELEM_RESET();
  EXPECT_EQ(ELEM_COUNT(), 0);
  EXPECT_EQ(ELEM_GET(1), nullptr);
  EXPECT_EQ(element_state().ELEM_MAX, 0);
  EXPECT_FALSE(ELEM_ALLOCATE(2));  // nothing was released

  element_reset();
  ASSERT_TRUE(ELEM_ALLOCATE(3));
  const std::array<int32_t, 8> izu{};
  const std::array<int32_t, 3> iab{};
  const std::array<ElementKey, 3> absys{};
  ASSERT_TRUE(ELEM_CREATE(ELEM_NEWID(), 1, 1, "x", "A1", KSYS_EZG, 0, 0, 0, false, false, izu, iab, absys));
  EXPECT_TRUE(ELEM_SETMAX(1));
  EXPECT_EQ(ELEM_COUNT(), 0);
  // The search stops at the capacity of 1, although three slots were allocated and two are free.
  // This gives the second 50; the first came from the refused allocation above.
  EXPECT_EQ(ELEM_NEWID(), 0);  // slot 1 is taken, the capacity is 1
  EXPECT_EQ(messages(), (std::vector<int>{50, 50}));
}

TEST_F(ElementContainer, PassDownListsTheObjectsOfOneKindInOutletOrder) {
  build({{"S1", KSYS_TRS, 3, {2, 3, 0}}, {"B1", KSYS_BEK, 4, {}}, {"S2", KSYS_TRS, 9, {}},
         {"S3", KSYS_TRS, 5, {3, 7, 1}}});
  std::array<int32_t, 3> down{1, 1, 1};
  // Outlets into a basin and a reach: the reach first.
  EXPECT_EQ(ELEM_PASSDOWN(1, KSYS_TRS, down), 1);
  // The array starts as ones, so the zeros show that unused entries are cleared.
  EXPECT_EQ(down, (std::array<int32_t, 3>{9, 0, 0}));
  EXPECT_EQ(ELEM_PASSDOWN(1, KSYS_BEK, down), 1);
  EXPECT_EQ(down, (std::array<int32_t, 3>{4, 0, 0}));
  // An outlet to no element counts nothing.
  EXPECT_EQ(ELEM_PASSDOWN(4, KSYS_TRS, down), 2);
  // Outlets 3, 7 and 1 give 9, nothing and 3; the hits are packed to the front without a gap for
  // the missing element 7.
  EXPECT_EQ(down, (std::array<int32_t, 3>{9, 3, 0}));
  for (int32_t i : {0, 5, -2}) {
    down = {1, 1, 1};
    EXPECT_EQ(ELEM_PASSDOWN(i, KSYS_TRS, down), 0) << i;
    EXPECT_EQ(down, (std::array<int32_t, 3>{})) << i;
  }
}

}  // namespace
}  // namespace qx
