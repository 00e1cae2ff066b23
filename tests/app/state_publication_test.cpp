// The state vector of the current element as the set-up sizes it and as the
// element pass and the start conditions publish every element into it: what
// the controls before an element, the objectives after it and the controls
// after a start see. The shipped catalogue gives the slots ("1ZU" 1, "1AB"
// 2, "VOL" 14).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/test_paths.h"
#include "app/element_pass.h"
#include "app/run_state.h"
#include "app/sim_hooks.h"
#include "app/start_conditions.h"
#include "app/sys_read_state.h"
#include "app/sys_release.h"
#include "app_fixture.h"
#include "core/domain_catalogue.h"
#include "network/element_inflow.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {
namespace {

// What a reader saw of the published vector at one element.
struct Seen {
  std::string at;
  float inflow, outflow, volume, function2;
  int32_t functions;
  bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << s.at << ": 1ZU " << s.inflow << " 1AB " << s.outflow << " VOL " << s.volume << " Q02 "
            << s.function2 << " n " << s.functions;
}

Seen seen(const std::string& at) {
  std::array<double, ZUST_FUNCTIONS_MAX> q{};
  std::array<FixedText<3>, ZUST_FUNCTIONS_MAX> k{};
  return {at, ZUST_GETBYKEY("1ZU"), ZUST_GETBYKEY("1AB"), ZUST_GETBYKEY("VOL"), ZUST_GETBYKEY("Q02"),
          ZUST_GETFKT(q, k)};
}

constexpr float kNone = -9999.0f;  // Q02 when no element has published it

// The state-vector slots the stand-in kinds write, resolved once, and the
// fixture's count of their state-value calls.
struct PublicationSlots {
  int32_t s1ab = 0, s1zu = 0, svol = 0;
};
PublicationSlots g_publication_slots;
int32_t* g_publication_calls = nullptr;

class StatePublication : public test::SetupTest {
 protected:
  void SetUp() override {
    test::SetupTest::SetUp();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(ZUST_ALLOCATE(0));
    SimJobState& job = sim_job_state();
    job.Path = path_;
    job.System = "Sys";
    job.base_name = path_ + "Sys";
    sys().SIMBEGINN = "20010101 00:00:00";
    sys().SIMENDE = "20010102 00:00:00";
    sys().DTSEC = 3600;
    sys().DTMIN = 60;
    // E1 (inflow, 2 m3/s) -> T1 (reservoir, half its inflow, volume 500 m3,
    // two release functions) -> P1 (junction, no step). Their state values
    // at the slots the kinds resolve once.
    g_publication_slots = {ZUST_FINDKEY("1AB"), ZUST_FINDKEY("1ZU"), ZUST_FINDKEY("VOL")};
    g_publication_calls = &state_values_;
    ElementKindTable& t = element_kind_table();
    t.ein.STEP = [](int32_t, ElementStepArgs& a) {
      a.outflows = {2.0f, 0.0f, 0.0f};
      return true;
    };
    t.ein.STATEVALUES = [](int32_t, std::span<float> v) {
      ++*g_publication_calls;
      v[static_cast<size_t>(g_publication_slots.s1ab - 1)] = 2.0f;
      return 1;
    };
    t.tal.START = [](int32_t, const ElementStartArgs&) { return true; };
    t.tal.STEP = [](int32_t, ElementStepArgs& a) {
      a.outflows = {0.5f * a.inflow, 0.0f, 0.0f};
      return true;
    };
    t.tal.STATEVALUES = [](int32_t, std::span<float> v) {
      ++*g_publication_calls;
      const auto& s = g_publication_slots;
      v[static_cast<size_t>(s.s1zu - 1)] = ELEM_GET(2)->QQZU[0];
      v[static_cast<size_t>(s.s1ab - 1)] = 0.5f * ELEM_GET(2)->QQZU[0];
      v[static_cast<size_t>(s.svol - 1)] = 500.0f;
      return 3;
    };
    static constexpr StorageOps reservoir_functions{
        .NFUN = [](int32_t) { return 2; },
        .GETFUNQ = [](int32_t, int32_t& count, std::span<StateName> keys, std::span<double> q) {
      keys[0] = "Q01";
      keys[1] = "Q02";
      q[0] = 1.5;
      q[1] = 2.5;
      count = 2;
      return 2;
    }};
    t.tal.storage = &reservoir_functions;
    ASSERT_TRUE(ELEM_ALLOCATE(3));
    const std::array<ElementKey, 3> absys{};
    const struct {
      const char* key;
      int32_t ksys;
      std::array<int32_t, 8> izu;
      std::array<int32_t, 3> iab;
    } es[] = {{"E1", KSYS_EIN, {}, {2, 0, 0}}, {"T1", KSYS_TAL, {1}, {3, 0, 0}}, {"P1", KSYS_P, {2}, {}}};
    for (int32_t n = 1; n <= 3; ++n) {
      const auto& e = es[n - 1];
      ASSERT_TRUE(ELEM_CREATE(n, n, n, "x", e.key, e.ksys, 0, 0, 0, false, false, e.izu, e.iab, absys));
      ELEM_GET(n)->IDOBJ = 1;
    }
    sys().NELEM = 3;
    settings().max_iteration = 1;
  }
  bool step() {
    bool iteration = false;
    return SYS_STEP(1, 0.0, "01.01.2001 00:00", 1, 1, false, iteration);
  }
  static std::string key() { return std::string(element_pass_state().AKTELEM.view()); }

  int32_t state_values_ = 0;
};

// Before an element the vector still holds the element before, with this
// element's inflow; after it, the element's own values and functions,
// nothing but zeros for an element without a step.
TEST_F(StatePublication, ControlsAndObjectivesSeeEachElementPublished) {
  sys().DO_CONTROL = true;
  sys().DO_OBJECTIVE = true;
  std::vector<Seen> before, after;
  SimHooks& h = sim_hooks();
  h.KTR_PRESTEP = [&](bool, bool, int32_t, float, std::span<float>, std::span<float>) {
    before.push_back(seen(key()));
    return true;
  };
  h.ZIEL_EVAL = [&](int32_t, float, std::string_view, const qx::StepCalendar&, float) {
    after.push_back(seen(key()));
    return true;
  };
  ASSERT_TRUE(step());
  EXPECT_EQ(before, (std::vector<Seen>{{"E1", 0.0f, 0.0f, 0.0f, kNone, 0},
                                       {"T1", 2.0f, 2.0f, 0.0f, kNone, 0},
                                       {"P1", 1.0f, 1.0f, 500.0f, 2.5f, 2}}));
  EXPECT_EQ(after, (std::vector<Seen>{{"E1", 0.0f, 2.0f, 0.0f, kNone, 0},
                                      {"T1", 2.0f, 1.0f, 500.0f, 2.5f, 2},
                                      {"P1", 0.0f, 0.0f, 0.0f, kNone, 0}}));
}

// Without controls, objectives and balances nothing reads the published
// vector: no element is published (the vector keeps its cleared values) and
// the kinds' state values are not asked for; the flows are as always.
TEST_F(StatePublication, WithoutReadersNothingIsPublished) {
  ASSERT_TRUE(step());
  EXPECT_EQ(seen("end"), (Seen{"end", 0.0f, 0.0f, 0.0f, kNone, 0}));
  EXPECT_EQ(state_values_, 0);
  EXPECT_FLOAT_EQ(ELEM_GET(3)->QQZU[0], 1.0f);
}

// The start conditions publish every element after its start, before the
// controls see it.
TEST_F(StatePublication, StartConditionsPublishEveryElement) {
  sys().DO_CONTROL = true;
  std::vector<Seen> after;
  sim_hooks().KTR_POSTSTEP = [&](bool, bool, int32_t i, float, std::span<float>, std::span<float>) {
    after.push_back(seen(std::string(ELEM_GET(i)->KENSYS.view())));
    return true;
  };
  ASSERT_TRUE(SYS_STARTCOND(1));
  // E1 has no start of its own: nothing but zeros. T1's inflow is 0 at the start.
  EXPECT_EQ(after, (std::vector<Seen>{{"E1", 0.0f, 0.0f, 0.0f, kNone, 0},
                                      {"T1", 0.0f, 0.0f, 500.0f, 2.5f, 2},
                                      {"P1", 0.0f, 0.0f, 0.0f, kNone, 0}}));
  // Released with the system, after the element records.
  SYS_DEALLOCATE(1);
  EXPECT_FALSE(ZUST_INUSE());
  EXPECT_EQ(ZUST_FINDKEY("VOL"), 0);
}

// The set-up step: its two console lines, then the vector for the
// substances, each with its code (an inactive substance keeps its slot too);
// a failed allocation sets the error flag.
TEST_F(StatePublication, SetUpStepSizesTheVectorForTheSubstances) {
  console_.str("");
  bool error = false;
  const std::array<FixedText<4>, 2> two = {"NO3", "PO4"};
  SYS_READSTATE(error, two);
  EXPECT_FALSE(error);
  EXPECT_EQ(console_.str(), std::string(15, ' ') + "       Reading System State       \n" + std::string(15, ' ') +
                                "   -------------------------------\n");
  const StateVectorState& s = state_vector_state();
  EXPECT_EQ(s.NSUBST, 2);
  EXPECT_EQ(s.M_CSTOFF[0].view(), "NO3");
  EXPECT_EQ(s.M_CSTOFF[1].view(), "PO4");
  EXPECT_EQ(ZUST_FINDKEY("VOL"), 14);

  SYS_READSTATE(error);
  EXPECT_FALSE(error);
  EXPECT_EQ(s.NSUBST, 0);
  EXPECT_TRUE(s.M_R4STOFF2D.empty());

  std::vector<FixedText<4>> many(51, FixedText<4>("S"));
  SYS_READSTATE(error, many);
  EXPECT_TRUE(error);
  EXPECT_FALSE(ZUST_INUSE());
}

}  // namespace
}  // namespace qx
