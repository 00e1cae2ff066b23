#include "model/storage_route_line.h"

#include <gtest/gtest.h>

#include <cmath>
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

// A storage of a few intervals, each with its own line dS/dt = C1 - C2 S,
// for the sub-step engine: the volume moved is tracked as the sum of the
// sub-steps' constant and exponential parts.
struct IntervalTank {
  struct Interval {
    double lower, upper, C1, C2;
  };
  std::vector<Interval> intervals;
  int32_t dt;
  double capacity = 1e9;
  int32_t lines = 0, left = 0;

  void form_line(StorageSubstepRun& r) {
    const Interval* in = &intervals.back();
    for (const Interval& i : intervals) {
      if (r.S < i.upper) {
        in = &i;
        break;
      }
    }
    r.RANDUN = in->lower;
    r.RANDOB = in->upper;
    r.C1 = in->C1;
    r.C2 = in->C2;
    ++lines;
  }
  void add_constant(double, bool) {}
  bool constant_turned(int32_t, int32_t, double) { return false; }
  StorageRouteLine line(const StorageSubstepRun& r) {
    return StorageRouteLine{.C1 = r.C1, .C2 = r.C2, .q = r.C1 / r.C2, .inverse = 1.0 / r.C2};
  }
  double boundtime(StorageRouteLine& l, const StorageSubstepRun& r, double b, int32_t& fail) {
    return storage_route_boundtime_search(l, b, r.S, dt, fail);
  }
  StorageSubstepPlain hooks() { return {}; }
  void slope_dropped() {}
  void exponential_end(StorageRouteLine& l, StorageSubstepRun& r, double tau, bool reached, double B) {
    storage_exponential_volumes(*this, l, r, tau, reached, B);
  }
  void left_interval() { ++left; }
  void add_line(double, double) {}
  void no_line() {}
  bool overflows(double S) const { return S >= capacity; }
};

// The engine over a whole step: the end volume against the closed form of
// each sub-step by hand, the sub-steps taken and how the step ended.
TEST(StorageSubsteps, IntegratesAStepInItsIntervals) {
  // STORAGE_NUDGE_UP(10, 1e-6): 10 plus the single-precision 1e-6.
  const double past_10 = 10.0 + STORAGE_EPS6;
  struct Case {
    const char* what;
    std::vector<IntervalTank::Interval> intervals;
    int32_t dt, L, M;
    double S0, capacity;
    StorageSubstepsEnd end;
    double S_end;
    int32_t substeps;
  } cases[] = {
      // dS/dt = 0.05 - 0.001 S from 10: S(1000) = 50 - 40 e^-1, short of
      // the bound 100.
      {"one exponential sub-step", {{0.0, 100.0, 0.05, 0.001}}, 1000, 5, 3, 10.0, 1e9,
       StorageSubstepsEnd::step_end, 50.0 - 40.0 * std::exp(-1.0), 1},
      // +1 per s from 5 reaches 10 after 5 s, is nudged past it and goes
      // on at +0.5 per s for the 15 s left: 7.5 more.
      {"a constant rate over a bound", {{0.0, 10.0, 1.0, 0.0}, {10.0, 100.0, 0.5, 0.0}}, 20, 5, 3, 5.0, 1e9,
       StorageSubstepsEnd::step_end, past_10 + 7.5, 2},
      // Inflow equals outflow: the volume stays.
      {"steady", {{0.0, 100.0, 0.0, 0.0}}, 20, 5, 3, 42.0, 1e9, StorageSubstepsEnd::step_end, 42.0, 1},
      {"empty under a net outflow", {{0.0, 100.0, -1.0, 0.0}}, 20, 5, 3, 0.0, 1e9, StorageSubstepsEnd::empty,
       0.0, 1},
      // L = 1, M = 1: a second sub-step is one too many.
      {"the limit of sub-steps", {{0.0, 10.0, 1.0, 0.0}, {10.0, 100.0, 0.5, 0.0}}, 20, 1, 1, 5.0, 1e9,
       StorageSubstepsEnd::limit, 10.0, 2},
      // The bound 10 is reached and overflows a capacity of 10.
      {"an overflow", {{0.0, 10.0, 1.0, 0.0}, {10.0, 100.0, 0.5, 0.0}}, 20, 5, 3, 5.0, 10.0,
       StorageSubstepsEnd::overflow, 10.0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    IntervalTank tank{.intervals = c.intervals, .dt = c.dt, .capacity = c.capacity};
    StorageSubstepRun run{.S = c.S0, .S_end = c.S0};
    EXPECT_EQ(storage_substeps(tank, run, c.dt, c.L, c.M), c.end);
    EXPECT_NEAR(run.S_end, c.S_end, 1e-9);
    EXPECT_EQ(run.substeps, c.substeps);
    EXPECT_EQ(tank.left, 0);
  }
}

}  // namespace
}  // namespace qx
