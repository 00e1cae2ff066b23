#include "network/element_inflow.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "core/messages.h"
#include "network/element_container.h"
#include "support/fresh_job.h"

namespace qx {
namespace {

// One element of a hand-made network: inflow slots and outlets (1-based
// element numbers, 0 unused) and the current outflows per outlet.
struct Node {
  std::array<int32_t, 8> izu{};
  std::array<int32_t, 3> iab{};
  std::array<float, 3> q{};
};

class ElementInflow : public test::FreshJobTest {
 protected:
  // Creates the records; the second outflow and the components follow from q
  // so that every summed quantity differs.
  void build(const std::vector<Node>& nodes) {
    element_reset();
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(nodes.size())));
    const std::array<ElementKey, 3> absys{};
    for (size_t j = 0; j < nodes.size(); ++j) {
      const int32_t n = static_cast<int32_t>(j + 1);
      ASSERT_TRUE(ELEM_CREATE(n, n, n, "x", "P" + std::to_string(n), 9, 0, 0, 0, false, false,
                              nodes[j].izu, nodes[j].iab, absys));
      ELEMENT_RECORD* e = ELEM_GET(n);
      for (size_t k = 0; k < 3; ++k) {
        e->QQAB[0][k] = nodes[j].q[k];
        e->QTAB[0][k] = 10.0f * nodes[j].q[k];
        for (size_t c = 0; c < 7; ++c) e->RKOMPAB[c][k] = static_cast<float>(c + 1) * nodes[j].q[k];
      }
    }
  }
};

// The planned sums equal ELEM_SUMINFLOW for every element: several outlets
// into one element, links that no outlet answers, links to missing
// elements, negative outflows clamped after each upstream element.
TEST_F(ElementInflow, PlannedSumsEqualTheLookUps) {
  const std::vector<Node> nodes = {
      {{}, {5, 7, 0}, {2.5f, 1.5f, 0}},
      {{}, {5, 5, 6}, {1.0f, 4.0f, 7.0f}},         // two outlets into 5
      {{}, {5, 0, 0}, {-9.0f, 0, 0}},              // negative, clamped
      {{}, {6, 0, 0}, {3.0f, 0, 0}},               // linked by 5, drains to 6
      {{3, 1, 2, 4, 9, -1, 5, 0}, {6, 0, 0}, {}},  // 9 missing, 5 itself
      {{2, 5, 4, 0, 0, 0, 0, 0}, {}, {}},
      {{4, 1}, {}, {}},  // 4 does not drain here but clamps a negative start
  };
  build(nodes);
  ASSERT_TRUE(inflow_plan_update());
  const InflowPlan& plan = inflow_plan();
  for (float gw : {1.5f, -4.0f, 0.0f}) {
    for (int32_t i = 1; i <= 7; ++i) {
      ELEMENT_RECORD& e = *ELEM_GET(i);
      std::array<float, ELEM_NZU_MAX> want_parts{}, got_parts{};
      ELEM_SUMINFLOW(e, i, want_parts, gw);
      const ELEMENT_RECORD want = e;
      SCOPED_TRACE(testing::Message() << "element " << i << " gw " << gw);
      // With and without the inflow parts.
      for (std::array<float, ELEM_NZU_MAX>* parts : {&got_parts, static_cast<decltype(&got_parts)>(nullptr)}) {
        got_parts.fill(99.0f);
        e.QQZU[0] = e.QTZU[0] = 99.0f;
        e.RKOMPZU.fill(99.0f);
        inflow_sum_planned(plan, e, i, parts, gw);
        EXPECT_EQ(e.QQZU[0], want.QQZU[0]);
        EXPECT_EQ(e.QTZU[0], want.QTZU[0]);
        EXPECT_EQ(e.RKOMPZU, want.RKOMPZU);
        if (parts) {
          EXPECT_EQ(got_parts, want_parts);
        }
      }
    }
  }
  // Element 5: -9 from 3 clamped to 0, 2.5 from 1, 1 + 4 from 2.
  EXPECT_EQ(ELEM_GET(5)->QQZU[0], 7.5f);
  // Element 6: outlet 3 of 2 (7), element 5 (no outflow), element 4 (3).
  EXPECT_EQ(ELEM_GET(6)->QQZU[0], 10.0f);
}

// A plan follows the network: a new allocation, a record created again and
// a reset with a new network all make it rebuild.
TEST_F(ElementInflow, PlanIsRebuiltWhenTheNetworkChanges) {
  auto inflow_of = [](int32_t i) {
    EXPECT_TRUE(inflow_plan_update());
    std::array<float, ELEM_NZU_MAX> parts{};
    ELEMENT_RECORD& e = *inflow_plan().records[static_cast<size_t>(i - 1)];
    inflow_sum_planned(inflow_plan(), e, i, &parts, 0.0f);
    return e.QQZU[0];
  };
  build({{{}, {3, 0, 0}, {1.0f, 0, 0}}, {{}, {3, 0, 0}, {2.0f, 0, 0}}, {{1, 2}, {}, {}}});
  EXPECT_EQ(inflow_of(3), 3.0f);

  // Element 2 created again, now draining nowhere.
  const std::array<int32_t, 8> izu{};
  const std::array<int32_t, 3> iab{};
  const std::array<ElementKey, 3> absys{};
  ASSERT_TRUE(ELEM_CREATE(2, 2, 2, "x", "P2", 9, 0, 0, 0, false, false, izu, iab, absys));
  EXPECT_EQ(inflow_of(3), 1.0f);

  // The same shape and sizes after a reset, other links.
  build({{{}, {0, 0, 0}, {1.0f, 0, 0}}, {{}, {3, 3, 0}, {2.0f, 5.0f, 0}}, {{1, 2}, {}, {}}});
  EXPECT_EQ(inflow_of(3), 7.0f);

  // Fewer elements.
  build({{{}, {2, 0, 0}, {4.0f, 0, 0}}, {{1}, {}, {}}});
  EXPECT_EQ(inflow_of(2), 4.0f);
  EXPECT_EQ(inflow_plan().records.size(), 2u);

  ELEM_FREE();
  ASSERT_TRUE(inflow_plan_update());
  EXPECT_TRUE(inflow_plan().records.empty());
}

// The plan keeps where each link's values lie, not the values: a change of
// any summed value of a linked outlet after the plan was built shows in the
// next sum, and the outlets not linked and the previous step's values never
// do. Element 3 takes outlet 2 of element 1 and outlet 1 of element 2; the
// values not linked are 100, so any of them read shows.
TEST_F(ElementInflow, EachValueOfALinkedOutletIsReadAtEverySum) {
  build({{{}, {0, 3, 0}, {100.0f, 0, 100.0f}}, {{}, {3, 0, 0}, {0, 100.0f, 100.0f}}, {{1, 2}, {}, {}}});
  for (int32_t u : {1, 2}) {
    ELEMENT_RECORD& r = *ELEM_GET(u);
    r.QQAB[1] = r.QTAB[1] = {100.0f, 100.0f, 100.0f};
    for (auto& c : r.RKOMPAB) c = {100.0f, 100.0f, 100.0f};
  }
  ELEM_GET(1)->QTAB[0][1] = 0.0f;
  ELEM_GET(2)->QTAB[0][0] = 0.0f;
  for (auto& c : ELEM_GET(1)->RKOMPAB) c[1] = 0.0f;
  for (auto& c : ELEM_GET(2)->RKOMPAB) c[0] = 0.0f;
  ASSERT_TRUE(inflow_plan_update());
  ELEMENT_RECORD& e = *ELEM_GET(3);
  const struct {
    int32_t up;
    size_t k;
  } links[] = {{1, 1}, {2, 0}};
  for (const auto& l : links) {
    ELEMENT_RECORD& r = *ELEM_GET(l.up);
    // Value 0: the inflow; 1: the second inflow; 2..8: the components.
    for (size_t v = 0; v < 9; ++v) {
      SCOPED_TRACE(testing::Message() << "element " << l.up << " value " << v);
      float& in = v == 0 ? r.QQAB[0][l.k] : v == 1 ? r.QTAB[0][l.k] : r.RKOMPAB[v - 2][l.k];
      in = 2.5f;
      std::array<float, ELEM_NZU_MAX> parts{};
      inflow_sum_planned(inflow_plan(), e, 3, &parts, 0.0f);
      EXPECT_EQ(e.QQZU[0], v == 0 ? 2.5f : 0.0f);
      EXPECT_EQ(parts[static_cast<size_t>(l.up - 1)], v == 0 ? 2.5f : 0.0f);
      EXPECT_EQ(e.QTZU[0], v == 1 ? 2.5f : 0.0f);
      for (size_t c = 0; c < 7; ++c) EXPECT_EQ(e.RKOMPZU[c], v == c + 2 ? 2.5f : 0.0f) << "component " << c;
      in = 0.0f;
    }
  }
}

// The cases of the hand-over, each through ELEM_SUMINFLOW and the plan.
TEST_F(ElementInflow, GroundwaterClampTwoOutletsAndTheEndOfTheInflowList) {
  const struct {
    const char* what;
    std::vector<Node> nodes;
    int32_t i;
    float gw;
    float inflow;
    std::array<float, ELEM_NZU_MAX> parts;
  } cases[] = {
      // -5 + 3 clamps to 0 after the first upstream element, + 4 gives 4.
      {"clamped after each", {{{}, {3, 0, 0}, {3.0f, 0, 0}}, {{}, {3, 0, 0}, {4.0f, 0, 0}}, {{1, 2}, {}, {}}},
       3, -5.0f, 4.0f, {3.0f, 4.0f}},
      {"no upstream element", {{{}, {}, {}}}, 1, -1.0f, -1.0f, {}},
      {"two outlets", {{{}, {2, 2, 0}, {1.5f, 2.5f, 0}}, {{1}, {}, {}}}, 2, 0.0f, 4.0f, {2.5f}},
      {"list ends at 0",
       {{}, {}, {{}, {4, 0, 0}, {1.0f, 0, 0}}, {{3, 0, 5}, {}, {}}, {{}, {4, 0, 0}, {2.0f, 0, 0}}},
       4, 0.0f, 1.0f, {1.0f}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    build(c.nodes);
    ELEMENT_RECORD& e = *ELEM_GET(c.i);
    std::array<float, ELEM_NZU_MAX> parts{};
    ELEM_SUMINFLOW(e, c.i, parts, c.gw);
    EXPECT_EQ(e.QQZU[0], c.inflow);
    EXPECT_EQ(parts, c.parts);
    ASSERT_TRUE(inflow_plan_update());
    e.QQZU[0] = 99.0f;
    parts.fill(99.0f);
    inflow_sum_planned(inflow_plan(), e, c.i, &parts, c.gw);
    EXPECT_EQ(e.QQZU[0], c.inflow);
    EXPECT_EQ(parts, c.parts);
  }
}

}  // namespace
}  // namespace qx
