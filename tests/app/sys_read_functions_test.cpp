// The set-up step that turns function requests into functions.
#include <cstdio>

#include "app/sim_hooks.h"
#include "app/sys_read_functions.h"
#include "app_fixture.h"
#include "model/functions.h"
#include "model/storage_curves.h"

namespace qx::test {
namespace {

// Builds a blank-filled line of 85 characters with fields at fixed zero-based positions: X in 49
// to 58, Y in 60 to 67, the date in 74 to 84. An empty `fktkng` leaves the type digit blank too,
// and a day of 0 the date.
std::string line(std::string_view kensys, std::string_view fktkng, int type, double x, double y, int day = 0,
                 int month = 0) {
  std::string l(85, ' ');
  l.replace(3, kensys.size(), kensys);
  l.replace(32, fktkng.size(), fktkng);
  if (!fktkng.empty()) l[38] = static_cast<char>('0' + type);
  char num[32];
  std::snprintf(num, sizeof num, "%10.7g", x);
  // The later columns stay in place only while the number prints in 10 characters; -1.234567e-05
  // would take 13 and push Y and the date to the right.
  l.replace(49, 10, num);
  std::snprintf(num, sizeof num, "%8.3f", y);
  l.replace(60, 8, num);
  if (day != 0) {
    std::snprintf(num, sizeof num, "%2d.%2d 00:00", day, month);
    l.replace(74, 11, num);
  }
  return l + "\n";
}

// One statement T001 <key> of type 3 with the given points, one variant per list.
std::string statement(std::string_view key, const std::vector<std::vector<std::pair<double, double>>>& variants) {
  std::string t;
  int month = 1;
  for (const auto& v : variants) {
    // Only the very first point carries the keys, and the first point of each variant the date
    // that sets it apart: 1 January, then 1 February. The first list must not be empty, or no line
    // names the function.
    for (size_t j = 0; j < v.size(); ++j)
      t += line(j == 0 && month == 1 ? "T001" : "", j == 0 && month == 1 ? key : "", 3, v[j].first, v[j].second,
                j == 0 ? 1 : 0, j == 0 ? month : 0);
    ++month;
  }
  return t;
}

// One function request, by default a plain look-up of Q01. A `curve` other than 0 builds from that
// curve definition, without a file; `ref` is what the last X is compared with under `lmax`.
struct Req {
  const char* key = "Q01";
  bool lvol = false, lmax = false, lsame = false;
  double ref = 0.0;
  int32_t curve = 0;
};

class ReadFunctionsTest : public SetupTest {
 protected:
  // A null `fkt` stands for a job without a function file: HAS_FKT is false and unit 23 is not
  // connected. A failed ASSERT leaves only this helper, and the calling test goes on.
  void run(const std::string* fkt, const std::vector<Req>& reqs) {
    std::remove((path_ + "Sys.err").c_str());  // of an earlier case
    for (const Req& r : reqs) {
      const int32_t slot = FKTTMP_CREATE();
      ASSERT_GT(slot, 0);
      ASSERT_TRUE(FKTTMP_SET(slot, 0, r.curve, 3, false, r.ref, true, r.lsame, r.lvol, r.lmax, "T001", r.key));
    }
    sys().HAS_FKT = fkt != nullptr;
    if (fkt) {
      const std::string p = dir_.write("Sys.FKT", *fkt);
      ASSERT_EQ(unit_connect_keywords(23, p, "OLD", "READ", "", "", ""), UnitError::None);
    }
    error_ = false;
    SYS_READFKT(1, 23, error_, warning_);
  }
};

std::vector<std::pair<double, double>> rising(int n) {
  std::vector<std::pair<double, double>> v;
  for (int j = 0; j < n; ++j) v.emplace_back(j, j);
  return v;
}

TEST_F(ReadFunctionsTest, ChecksOfTheVariants) {
  struct Case {
    const char* name;
    std::string fkt;
    Req req;
    std::vector<int> messages;
    double first_x, last_x;  // of variant 1 as stored
  };
  // 5e-7 and 2e-6 lie on either side of the limit for a first X of 0: the one is stored as 0, the
  // other reported and kept. 2304 comes up both where X falls from 0 to -1 and where 0 repeats. Of
  // 250 points the first 200 stay, hence a last X of 199.
  const std::vector<Case> cases = {
      {"sound", statement("Q01", {{{0, 0}, {1, 2}}}), {}, {}, 0, 1},
      // |0.999 · 1000 − 1000| = 1
      {"last X not the maximum", statement("Q01", {{{0, 0}, {0.999, 2}}}), {.lmax = true, .ref = 1000}, {2312}, 0, 0.999},
      {"last X within the tolerance", statement("Q01", {{{0, 0}, {0.9999999, 2}}}), {.lmax = true, .ref = 1}, {}, 0, 1},
      {"first X almost 0", statement("Q01", {{{5e-7, 0}, {1, 2}}}), {.lvol = true}, {}, 0, 1},
      {"first X not 0", statement("Q01", {{{2e-6, 0}, {1, 2}}}), {.lvol = true}, {2301}, 2e-6, 1},
      {"negative volume", statement("Q01", {{{0, 0}, {-1, -2}, {3, 1}}}), {.lvol = true}, {2302, 2303, 2304}, 0, 3},
      {"equal X", statement("Q01", {{{0, 0}, {0, 2}}}), {}, {2304}, 0, 0},
      {"different counts", statement("Q01", {rising(10), rising(12)}), {.lsame = true}, {2311}, 0, 9},
      {"too many points", statement("Q01", {rising(250)}), {}, {2300}, 0, 199},
      {"missing", statement("Q02", {{{0, 0}}}), {}, {2327, 2307}, -1, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    run(&c.fkt, {c.req});
    EXPECT_EQ(errors(), c.messages);
    EXPECT_EQ(error_, !c.messages.empty());
    if (c.first_x < 0) {
      EXPECT_EQ(FKT_COUNTNEW(), 0);
      continue;
    }
    // Faulty points are reported but the function is still stored; only the request without a
    // statement leaves none.
    ASSERT_EQ(FKT_COUNTNEW(), 1);
    const FKTRecord& f = *FKT_GETREC(1);
    EXPECT_NEAR(f.VAR[0].X.front(), c.first_x, 1e-12);
    EXPECT_NEAR(f.VAR[0].X.back(), c.last_x, 1e-6);
  }
}

TEST_F(ReadFunctionsTest, FirstErrorStopsTheCreationButNotTheLookUps) {
  const std::string fkt = statement("Q01", {{{0, 0}, {1, 1}}}) + statement("Q03", {{{0, 0}, {1, 1}}});
  // Q03 is in the file but follows two failed requests, so the count stays 1. Q04 is still looked
  // up, which gives the second pair of messages.
  run(&fkt, {{.key = "Q01"}, {.key = "Q02"}, {.key = "Q04"}, {.key = "Q03"}});
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), (std::vector<int>{2327, 2307, 2327, 2307}));
  EXPECT_EQ(FKT_COUNTNEW(), 1);
  EXPECT_EQ(FKTTMP_COUNT(), 0);  // the requests are released
}

TEST_F(ReadFunctionsTest, WithoutAFunctionFile) {
  // Nothing registered: nothing happens.
  run(nullptr, {});
  EXPECT_FALSE(error_);
  EXPECT_EQ(FKT_COUNT(), 0);
  // A curve request is built, a file request is reported.
  reset();
  std::vector<float> w;
  std::vector<double> v, a;
  for (int i = 0; i < 100; ++i) w.push_back(100.0f + i), v.push_back(10.0 * i), a.push_back(i);
  const int32_t c = FKNLTMP_CREATE();
  ASSERT_TRUE(FKNLTMP_SET(c, false, 0.0, 100, w, v, a));
  run(nullptr, {{.key = "ABG", .curve = c}, {.key = "Q02"}});
  EXPECT_TRUE(error_);
  EXPECT_EQ(errors(), (std::vector<int>{2327, 2307}));
  ASSERT_EQ(FKT_COUNTNEW(), 1);
  const FKTRecord& f = *FKT_GETREC(1);
  EXPECT_EQ(f.NVAR, 1);
  EXPECT_EQ(f.MMTT[0], DATE_JOIN(1990, 1, 1, 0, 0));
  // 100 points thinned for 26: every 4th from the first (1, 5, ..., 97), then the last
  ASSERT_EQ(f.NSTZ[0], 26);
  EXPECT_EQ(f.VAR[0].X[1], 40.0);
  EXPECT_EQ(f.VAR[0].X[25], 990.0);
  EXPECT_EQ(f.VAR[0].Y[25], 99.0);
  // Thinning affects the function only; the curve keeps its 100 points.
  EXPECT_EQ(FKNL_NPOINTS(1), 100);
  // A curve definition without points ends the step as a failure.
  reset();
  // The count of 0 decides here, as the three vectors still hold 100 values each.
  ASSERT_TRUE(FKNLTMP_SET(FKNLTMP_CREATE(), false, 0.0, 0, w, v, a));
  run(nullptr, {{.key = "ABG", .curve = 1}});
  EXPECT_TRUE(error_);
  EXPECT_EQ(FKT_COUNTNEW(), 0);
}

TEST_F(ReadFunctionsTest, EveryRunStartsFromTheFunctionsOfTheSetUp) {
  const std::string fkt = statement("Q01", {{{0, 0}, {1, 2}}});
  run(&fkt, {{}});
  ASSERT_FALSE(error_);
  SimHooks hooks;
  register_functions(hooks);
  for (int r = 0; r < 2; ++r) {
    // Restoring has to come before the update: at X = 1 the stored Y of 2 becomes 2 · 3 = 6 in
    // both rounds, while scaling the already scaled function again would give 18.
    hooks.FKT_RESTORE();
    FKT_SCALE(1, 1.0f, 3.0f, 0);  // an update of the run
    ASSERT_TRUE(hooks.FKT_START(DATE_JOIN(1990, 1, 1, 0, 0)));
    EXPECT_FLOAT_EQ(FKT_EVAL(1, false, 1.0f, 0.0f), 6.0f) << r;
  }
}

}  // namespace
}  // namespace qx::test
