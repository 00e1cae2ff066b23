#include "model/storage_route_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace qx {
namespace {

// Hooks that answer every turn and every bound as a case says, and count
// what the search asked.
struct ScriptedHooks {
  StorageSubstepTurn turn = StorageSubstepTurn::plain;
  bool jump_at_bound = false;
  int32_t looked = 0;
  void sides(int32_t) { ++looked; }
  StorageSubstepTurn turned(int32_t, double) { return turn; }
  bool arrived(int32_t, double) { return jump_at_bound; }
};

// The search on scripted times of the bound: RANDOB 10 above, RANDUN 2
// below, a step of 3600 s of which T = 600 s are gone (3000 s left), L = 1
// (so at most 3 turns). A time of -2 stands for a failed search of the
// bound's time.
TEST(StorageSubstepBound, FollowsTheTimesOfTheBounds) {
  struct Case {
    const char* what;
    std::vector<double> times;  // what boundtime answers, call by call
    StorageSubstepTurn turn;
    bool jump_at_bound;
    StorageSubstepEnd end;
    int32_t calls;
    double tau;
    bool reached;
    double B;
    int32_t direction;
    bool reversed;
  } cases[] = {
      {"the bound within the rest", {1000.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 1, 1000.0, true, 10.0, 1, false},
      // 2600 + 600 < 3600: still within the step.
      {"the bound just within", {2600.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 1, 2600.0, true, 10.0, 1, false},
      // 3000 + 600 = 3600: the sub-step ends with the step, 3600 - 600.
      {"the bound at the step's end", {3000.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 1, 3000.0, false, 10.0, 1, false},
      {"the bound beyond the step", {5000.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 1, 3000.0, false, 10.0, 1, false},
      {"a negative time tries the other bound", {-1.0, 500.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 2, 500.0, true, 2.0, -1, true},
      {"a time of 0 turns and stops", {0.0, 500.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 1, 0.0, false, 10.0, -1, true},
      // Four negative times: three turns are allowed, the fourth ends the
      // search with a sub-step of no length, the direction turned 4 times.
      {"more than 3 L turns", {-1.0, -1.0, -1.0, -1.0, 500.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::found, 4, 0.0, false, 2.0, 1, true},
      {"no time found", {-2.0}, StorageSubstepTurn::plain, false, StorageSubstepEnd::failed, 1, -9.0, false, 10.0, 1, false},
      {"a retry goes on after a time of 0", {0.0, 700.0}, StorageSubstepTurn::retry, false, StorageSubstepEnd::found, 2, 700.0, true, 2.0, -1, true},
      {"a jump at a turn", {-1.0, 700.0}, StorageSubstepTurn::jumped, false, StorageSubstepEnd::jumped, 1, -9.0, false, 10.0, -1, true},
      {"a jump at the bound", {700.0}, StorageSubstepTurn::plain, true, StorageSubstepEnd::jumped, 1, 700.0, true, 10.0, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    size_t calls = 0;
    const auto boundtime = [&](double, int32_t& fail) {
      const double t = c.times[calls++];
      fail = t == -2.0 ? 1 : 0;
      return t;
    };
    int32_t direction = 1;
    bool reversed = false, reached = false;
    double tau = -9.0, B = 0.0;
    ScriptedHooks hooks{c.turn, c.jump_at_bound};
    const StorageSubstepEnd end =
        storage_substep_bound(boundtime, 1, 10.0, 2.0, 600.0, 3600, direction, reversed, tau, reached, B, hooks);
    EXPECT_EQ(end, c.end);
    EXPECT_EQ(static_cast<int32_t>(calls), c.calls);
    EXPECT_EQ(tau, c.tau);
    EXPECT_EQ(reached, c.reached);
    EXPECT_EQ(B, c.B);
    EXPECT_EQ(direction, c.direction);
    EXPECT_EQ(reversed, c.reversed);
    // Every time found (not a failed search) is looked at once.
    EXPECT_EQ(hooks.looked, c.end == StorageSubstepEnd::failed ? 0 : c.calls);
  }
}

}  // namespace
}  // namespace qx
