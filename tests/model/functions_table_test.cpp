// Containers, current tables, evaluation and look-ups of the functions.
#include <algorithm>
#include <cstdint>
#include <cmath>
#include <sstream>

#include "functions_fixture.h"
#include "support/message_numbers.h"

namespace qx::test {
namespace {

// The tests drive the function module from outside: they fill its container, start it at a date,
// step it on in time, and compare the current tables, single evaluations and written files with
// numbers worked out by hand. A variant's points become the current table (XAKT, YAKT, MAKT, with
// NAKT places in use), which the evaluation then reads. The module's state is shared, so a test
// with several cases calls functions_reset() before it makes the next functions. Function and
// variant numbers count from 1, while the record's vectors count from 0.
constexpr double kEps6 = static_cast<double>(1e-6f);

// m[k] is the slope of the piece that ends at point k, so m[0] is 0. The last place is the
// extrapolation point at ten times the last X.
struct TableCase {
  const char* name;
  TestFunction function;
  std::vector<double> x, y, m;  // expected current table with its extrapolation point
};

TEST_F(FunctionsTest, CurrentTableOfOneVariant) {
  TestFunction lin{.variants = {{1, 1, {0, 10}, {0, 5}}}};
  TestFunction dec{.variants = {{1, 1, {0, 10}, {10, 5}}}};
  // A step curve holds Y up to the next X, so each jump takes an extra point kEps6 before it: two
  // points become four places with the extrapolation point.
  TestFunction step{.variants = {{1, 1, {0, 10}, {1, 2}}}, .linear = false};
  TestFunction one{.variants = {{1, 1, {4}, {3}}}};
  // X is a share of xfaktor: 0.5 * 500 = 250, and the slope is 1 / 250 = 0.004.
  TestFunction rel{.variants = {{1, 1, {0, 0.5, 1}, {0, 1, 2}}}, .lxfaktor = true, .xfaktor = 500};
  // X 1.0 twice, as a relative curve read with its appended point has it.
  TestFunction twice{.variants = {{1, 1, {0, 1, 1}, {0, 4, 4.04}}}};
  const double steep = 1.0 / kEps6;  // (2 - 1) / (10 - (10 - 1e-6))
  const std::vector<TableCase> cases = {
      {"linear", lin, {0, 10, 100}, {0, 5, 50}, {0, 0.5, 0.5}},
      // (100, -40) floors at 0: slope (0 - 5) / 90
      {"decreasing", dec, {0, 10, 100}, {10, 5, 0}, {0, -0.5, -5.0 / 90.0}},
      {"step", step, {0, 10 - kEps6, 10, 100}, {1, 1, 2, 2 + steep * 90}, {0, 0, steep, steep}},
      {"one point", one, {4, 40}, {3, 3}, {0, 0}},
      {"relative x", rel, {0, 250, 500, 5000}, {0, 1, 2, 20}, {0, 0.004, 0.004, 0.004}},
      {"zero width", twice, {0, 1, 1, 10}, {0, 4, 4.04, 4.04}, {0, 4, 0, 0}},
  };
  for (const TableCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Without the reset the former case's function would still be in the container, and id 1 would
    // not be this case's.
    functions_reset();
    make({c.function});
    ASSERT_TRUE(FKT_START(day1990(3, 1)));
    std::vector<double> X(400), Y(400), M(400);
    // The return value counts the places in use, extrapolation point included; the vectors
    // themselves are longer.
    ASSERT_EQ(FKT_GETAKTTABLE(1, X, Y, M), static_cast<int32_t>(c.x.size()));
    for (size_t k = 0; k < c.x.size(); ++k) {
      EXPECT_NEAR(X[k], c.x[k], 1e-9) << k;
      // The tolerance grows with the value because the step case extrapolates to about 9e7: the
      // rounding of 10 - 1e-6 alone moves that result by far more than 1e-9.
      EXPECT_NEAR(Y[k], c.y[k], std::fabs(c.y[k]) * 1e-6 + 1e-9) << k;
      EXPECT_NEAR(M[k], c.m[k], std::fabs(c.m[k]) * 1e-6 + 1e-12) << k;
    }
  }
}

// Y rises from 0 to 181 over the 181 days from 1 January to 1 July, so an interpolated Y can be
// read as days. Variants run round the year: before the first key the last variant of the year
// before holds. Interpolation changes Y but not the variant number, which stays that of the key
// last passed.
TEST_F(FunctionsTest, VariantChoiceAndWeightsInTime) {
  struct Case {
    const char* name;
    int32_t m1, d1, m2, d2;
    DATE_VALUE date;
    bool interpol;
    int32_t variant;
    double y;  // Y of the first point: variant 1 has 0, variant 2 has 181
  };
  const std::vector<Case> cases = {
      {"March takes variant 1", 1, 1, 7, 1, day1990(3, 10), false, 1, 0},
      {"September takes variant 2", 1, 1, 7, 1, day1990(9, 10), false, 2, 181},
      {"1 July exactly", 1, 1, 7, 1, day1990(7, 1), false, 2, 181},
      {"before the first key", 3, 1, 9, 1, day1990(1, 15), false, 2, 181},
      // 1 January to 1 April: 90 days of 181
      {"1 April interpolated", 1, 1, 7, 1, day1990(4, 1), true, 1, 90},
      // 1 September 1990 to 15 January 1991: 136 days of 181, towards 1 March 1991
      {"15 January interpolated", 3, 1, 9, 1, day1990(1, 15), true, 2, 181 + (0 - 181) * 136.0 / 181.0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    functions_reset();
    make({{.variants = {{c.m1, c.d1, {0, 10}, {0, 1}}, {c.m2, c.d2, {0, 10}, {181, 182}}},
           .interpol_time = c.interpol}});
    ASSERT_TRUE(FKT_START(c.date));
    EXPECT_EQ(rec(1).IVARAKT, c.variant);
    EXPECT_NEAR(rec(1).YAKT[0], c.y, 1e-9);
  }
}

// The key date itself belongs to the new variant: 30 June still gives Y 0, 1 July gives 5.
TEST_F(FunctionsTest, StepRebuildsOnlyOnAChangeOfVariant) {
  make({{.variants = {{1, 1, {0, 10}, {0, 1}}, {7, 1, {0, 10}, {5, 6}}}}});
  ASSERT_TRUE(FKT_START(day1990(6, 30)));
  EXPECT_EQ(rec(1).YAKT[0], 0.0);
  ASSERT_TRUE(FKT_STEP("", day1990(7, 1), dir_.path().string() + "/"));
  EXPECT_EQ(rec(1).IVARAKT, 2);
  EXPECT_EQ(rec(1).YAKT[0], 5.0);
}

// Every write of a current table gives it a generation no table had
// before, also after a reset of the module; a step that keeps the table
// keeps its generation.
TEST_F(FunctionsTest, EveryWriteOfACurrentTableGivesItANewGeneration) {
  // The second function has a single variant and serves as the control: 1 July rewrites the first
  // table and must leave the second alone.
  const std::vector<TestFunction> two = {{.variants = {{1, 1, {0, 10}, {0, 1}}, {7, 1, {0, 10}, {5, 6}}}},
                                         {.variants = {{1, 1, {0, 10}, {0, 2}}}}};
  make(two);
  ASSERT_TRUE(FKT_START(day1990(6, 30)));
  // Taken as copies, since the next steps may overwrite the records.
  const uint64_t g1 = rec(1).AKTGEN, g2 = rec(2).AKTGEN;
  EXPECT_NE(g1, 0u);
  EXPECT_NE(g2, 0u);
  EXPECT_NE(g1, g2);
  // One hour on, still in variant 1: neither table is written.
  ASSERT_TRUE(FKT_STEP("", day1990(6, 30, 1), dir_.path().string() + "/"));
  EXPECT_EQ(rec(1).AKTGEN, g1);
  EXPECT_EQ(rec(2).AKTGEN, g2);
  ASSERT_TRUE(FKT_STEP("", day1990(7, 1), dir_.path().string() + "/"));
  const uint64_t g3 = rec(1).AKTGEN;
  // Larger than both earlier numbers, not just than g1: the functions draw from one common count.
  EXPECT_GT(g3, std::max(g1, g2));
  EXPECT_EQ(rec(2).AKTGEN, g2);
  functions_reset();
  make(two);
  ASSERT_TRUE(FKT_START(day1990(6, 30)));
  // A reader that remembered a generation from before the reset can therefore not take a new table
  // for the one it knew.
  EXPECT_GT(rec(1).AKTGEN, g3);
  EXPECT_GT(rec(2).AKTGEN, g3);
}

// The record container's generation moves on, to a number it never had,
// whenever the container is made, freed or reset; tables written into its
// records leave it as it is.
TEST_F(FunctionsTest, TheRecordGenerationMovesWithTheContainerOnly) {
  const std::vector<TestFunction> one = {{.variants = {{1, 1, {0, 10}, {0, 1}}}}};
  std::vector<uint64_t> seen{fkt_records_generation()};
  make(one);  // FKT_ALLOCATE
  seen.push_back(fkt_records_generation());
  ASSERT_TRUE(FKT_START(day1990(6, 30)));
  ASSERT_TRUE(FKT_STEP("", day1990(7, 1), dir_.path().string() + "/"));
  // Start and step have written current tables by now, yet the container's number is the one it
  // got when made.
  EXPECT_EQ(fkt_records_generation(), seen.back());
  FKT_FREE();
  seen.push_back(fkt_records_generation());
  functions_reset();
  seen.push_back(fkt_records_generation());
  make(one);
  seen.push_back(fkt_records_generation());
  // Strictly rising over all five readings, so the reset right after the free also counts,
  // although no container was left.
  for (size_t k = 1; k < seen.size(); ++k) EXPECT_GT(seen[k], seen[k - 1]) << k;
}

// The step switches the variant of a function that got its second one
// after an earlier step (the first variant's Y 1 at X 10, the second's 6
// from 1 July).
TEST_F(FunctionsTest, TheStepFollowsAFunctionGivenVariantsLater) {
  make({{.variants = {{1, 1, {0, 10}, {0, 1}}}}});
  const std::string path = dir_.path().string() + "/";
  ASSERT_TRUE(FKT_START(day1990(6, 30)));
  // This step sees the function with one variant only; what it finds here must not decide the
  // later step.
  ASSERT_TRUE(FKT_STEP("", day1990(6, 30, 1), path));
  EXPECT_EQ(rec(1).YAKT[1], 1.0);
  // The count has to be raised by its own call, since FKT_SETTABLE fills a variant's points
  // without changing the number of variants.
  FKT_SETNVARIANTS(1, 2);
  FKT_SETMMTT(1, 2, day1990(7, 1));
  const std::vector<double> x{0, 10}, y{5, 6};
  ASSERT_TRUE(FKT_SETTABLE(1, 2, 2, x, y));
  ASSERT_TRUE(FKT_STEP("", day1990(7, 1, 1), path));
  EXPECT_EQ(rec(1).YAKT[1], 6.0);
}

// The current table grows with the variant that needs more points and keeps
// its places when a shorter one follows; the readers of the table (the
// reservoirs and basins) take its size as the number of places they may read.
TEST_F(FunctionsTest, CurrentTableGrowsWithTheLongerVariant) {
  make({{.variants = {{1, 1, {0, 10}, {0, 1}}, {7, 1, {0, 10, 20, 30}, {0, 1, 2, 3}}}}});
  ASSERT_TRUE(FKT_START(day1990(6, 30)));
  // Two points and the extrapolation point at 10 x 10 = 100 on the slope 0.1.
  ASSERT_EQ(rec(1).NAKT, 3);
  EXPECT_GE(rec(1).XAKT.size(), 3u);
  EXPECT_NEAR(rec(1).YAKT[2], 10.0, 1e-9);
  ASSERT_TRUE(FKT_STEP("", day1990(7, 1), dir_.path().string() + "/"));
  // Four points and the extrapolation point at 300: 3 + 0.1 * 270 = 30.
  ASSERT_EQ(rec(1).NAKT, 5);
  // These stop the test on failure, because the checks below read index 4.
  ASSERT_GE(rec(1).XAKT.size(), 5u);
  ASSERT_GE(rec(1).YAKT.size(), 5u);
  ASSERT_GE(rec(1).MAKT.size(), 5u);
  EXPECT_NEAR(rec(1).XAKT[4], 300.0, 1e-9);
  EXPECT_NEAR(rec(1).YAKT[4], 30.0, 1e-9);
  EXPECT_NEAR(rec(1).MAKT[4], 0.1, 1e-12);
  // Between the points at 20 and 30: 2 + 0.1 * 5 = 2.5.
  EXPECT_NEAR(FKT_EVAL(1, false, 25.0f, 0.0f), 2.5f, 1e-6f);
  // Back to the first variant: three points, the five places stay.
  ASSERT_TRUE(FKT_STEP("", day1990(3, 1), dir_.path().string() + "/"));
  // NAKT alone tells how many places are valid; the vectors' size only says how many may be read.
  EXPECT_EQ(rec(1).NAKT, 3);
  EXPECT_GE(rec(1).XAKT.size(), 5u);
  EXPECT_NEAR(FKT_EVAL(1, false, 5.0f, 0.0f), 0.5f, 1e-6f);
}

// Two slots are allocated and one is filled. FKT_NEW succeeds; the gap shows only at the start,
// which returns false and leaves the error code.
TEST_F(FunctionsTest, StartFailsWhenASlotGotNoFunction) {
  ASSERT_TRUE(FKT_ALLOCATE(2));
  const std::vector<double> mmtt = {day1990(1, 1)};
  ASSERT_TRUE(FKT_NEW(FKT_FREESLOT(), 1, 0, 0, false, 0, 3, true, false, 1, mmtt, false, "T001", "Q01"));
  EXPECT_FALSE(FKT_START(day1990(1, 1)));
  EXPECT_EQ(SIM_ERRCODE(), -8);
}

TEST_F(FunctionsTest, EvaluationOfACurrentTable) {
  // The variant only provides a record; its current table is then written by hand, so the
  // evaluation is tested apart from the building of tables.
  make({{.variants = {{1, 1, {0}, {0}}}}});
  FKTRecord& f = *FKT_GETREC(1);
  f.NAKT = 3;
  // MAKT gets its places but no slopes here: the expected values follow from the points alone.
  for (std::vector<double>* t : {&f.XAKT, &f.YAKT, &f.MAKT}) t->resize(3);
  f.XAKT[0] = 0, f.XAKT[1] = 10, f.XAKT[2] = 20;
  f.YAKT[0] = 1, f.YAKT[1] = 2, f.YAKT[2] = 4;
  struct Case {
    float x;
    bool lproz;
    float r;
    bool lquot;
    float y;
  };
  // Outside the points the end values hold: -5 gives 1 and 100 gives 4. With lproz the X are
  // percentages on top of r: 50 * (1 + 10 / 100) = 55. With lquot the result is the last Y over
  // the last X, not the value at 7 over 7.
  const std::vector<Case> cases = {
      {-5, false, 0, false, 1}, {0, false, 0, false, 1}, {5, false, 0, false, 1.5f}, {15, false, 0, false, 3}, {20, false, 0, false, 4}, {100, false, 0, false, 4}, {52.5f, true, 50, false, 1.5f},  // X become 50, 55, 60
      {7, false, 0, true, 0.2f},                                                                                                                                                                     // 4 / 20
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(FKT_EVAL(1, c.lproz, c.x, c.r, c.lquot), c.y) << c.x;
  // A single point gives its Y for every x; the two further places are still there but no longer
  // count.
  f.NAKT = 1;
  EXPECT_FLOAT_EQ(FKT_EVAL(1, false, 50, 0), 1.0f);
  // Ids outside the container give neutral results.
  EXPECT_EQ(FKT_EVAL(0, false, 1, 0), 0.0f);
  EXPECT_EQ(FKT_EVAL(2, false, 1, 0), 0.0f);
  // An unknown function gives -1 here, not the 0 of the other look-ups.
  EXPECT_EQ(FKT_GETNVARIANTS(2), -1);
  EXPECT_EQ(FKT_GETKIND(2), 0);
  EXPECT_EQ(FKT_GETNSTZ0(2), 0);
}

TEST_F(FunctionsTest, ScalingAndTheSetUpCopy) {
  const TestVariant v{1, 1, {1, 2}, {3, 4}};
  make({{.variants = {v, {5, 1, {1, 2}, {3, 4}}, {9, 1, {1, 2}, {3, 4}}}}});
  // The last argument picks the variant, counted from 1, so 2 changes VAR[1] only: X 2 * 2 = 4, Y
  // 3 * 10 = 30.
  FKT_SCALE(1, 2.0f, 10.0f, 2);
  EXPECT_EQ(rec(1).VAR[0].X[1], 2.0);
  EXPECT_EQ(rec(1).VAR[1].X[1], 4.0);
  EXPECT_EQ(rec(1).VAR[1].Y[0], 30.0);
  // Variant 0 means all of them. Variant 2 was doubled before, so its first X is now 1 * 2 * 2 =
  // 4, the others' 2.
  FKT_SCALE(1, 2.0f, 1.0f, 0);
  for (int v = 0; v < 3; ++v) EXPECT_EQ(rec(1).VAR[static_cast<size_t>(v)].X[0], v == 1 ? 4.0 : 2.0);
  // A run scales the set-up's points, never the previous run's.
  functions_reset();
  make({{.variants = {v}}});
  FKT_KEEP_SETUP();
  for (int run = 0; run < 2; ++run) {
    // Without the restore the second run would scale the first run's result and get 8 instead of
    // 4.
    FKT_RESTORE();
    FKT_SCALE(1, 2.0f, 1.0f, 0);
    EXPECT_EQ(rec(1).VAR[0].X[1], 4.0) << run;
  }
  FKT_SCALE(5, 2.0f, 2.0f, 0);  // no such function: nothing happens
}

TEST_F(FunctionsTest, LookUps) {
  make({{.kensys = "T001", .fktkng = "Q01", .variants = {{3, 1, {0}, {0}}, {7, 1, {0}, {0}}, {11, 1, {0}, {0}}}},
        {.kensys = "T002", .fktkng = "Y01", .variants = {{1, 1, {0}, {0}}}},
        {.kensys = "T001", .fktkng = "Q01", .variants = {{1, 1, {0}, {0}}}},
        {.kensys = "T003", .fktkng = "yQY", .variants = {{1, 1, {0}, {0}}}}});
  // Functions 1 and 3 carry the same keys; the first one is found.
  EXPECT_EQ(FKT_FIND("T001", "Q01"), 1);
  EXPECT_EQ(FKT_FIND("T002", "Y01"), 2);
  EXPECT_EQ(FKT_FIND("T002", "Q01"), 0);
  EXPECT_EQ(FKT_GETKIND(2), 2);
  // "Y01" above is kind 2, "yQY" is not: neither a small y in front nor a Y further back makes
  // that kind.
  EXPECT_EQ(FKT_GETKIND(4), 1);
  EXPECT_EQ(FKT_FINDBYIDFKTTMP(3), 3);
  EXPECT_EQ(FKT_FINDBYIDFKTTMP(9), 0);
  struct Case {
    DATE_VALUE date;
    int32_t variant;
  };
  // 15 February lies before the first key of 1 March, so the variant of 1 November still holds.
  for (const Case& c : {Case{day1990(4, 15), 1}, Case{day1990(7, 1), 2}, Case{day1990(2, 15), 3},
                        Case{day1990(12, 30), 3}})
    EXPECT_EQ(FKT_VARIANT_AT_DATE(1, c.date), c.variant);
  EXPECT_EQ(FKT_VARIANT_AT_DATE(9, day1990(1, 1)), 0);
}

TEST_F(FunctionsTest, SetTableRefusesWhatARecordCannotHold) {
  make({{.variants = {{1, 1, {0, 1}, {0, 1}}}}});
  // Long enough for the largest count asked below, so 201 points are refused for the record's
  // limit and not for short input.
  std::vector<double> x(201, 1.0);
  EXPECT_FALSE(FKT_SETTABLE(1, 367, 2, x, x));
  EXPECT_FALSE(FKT_SETTABLE(1, 0, 2, x, x));
  EXPECT_FALSE(FKT_SETTABLE(1, 1, 201, x, x));
  EXPECT_FALSE(FKT_SETTABLE(1, 1, 0, x, x));
  EXPECT_FALSE(FKT_SETTABLE(2, 1, 2, x, x));
  // The refused calls left the two points in place.
  EXPECT_EQ(rec(1).NSTZ[0], 2);
  EXPECT_EQ(rec(1).VAR[0].X[1], 1.0);
  // Both limits at once, variant 366 and 200 points, are still accepted.
  EXPECT_TRUE(FKT_SETTABLE(1, 366, 200, x, x));
  EXPECT_EQ(FKT_GETNVARIANTS(1), 1);
}

TEST_F(FunctionsTest, RequestLists) {
  EXPECT_EQ(FKTTMP_COUNT(), 0);
  EXPECT_EQ(FKNLTMP_CREATE(), 1);
  EXPECT_EQ(FKTTMP_CREATE(), 1);  // allocated with the curve definitions
  ASSERT_TRUE(FKTTMP_SET(1, 0, 2, 4, true, 1000.0, true, false, true, false, "S001", "ABG"));
  int32_t idfknl = 0, typ = 0;
  // Each flag starts as the opposite of what was stored, so one that FKTTMP_GET left unwritten
  // would fail the check.
  bool lx = false, ls = false, lt = true, lp = false, lr = true;
  double xf = 0;
  FixedText<4> k;
  FixedText<3> f;
  EXPECT_EQ(FKTTMP_GET(1, idfknl, typ, lx, xf, ls, lt, lp, lr, k, f), 0);
  EXPECT_EQ(idfknl, 2);
  EXPECT_EQ(typ, 4);
  EXPECT_TRUE(lx && ls && lp && !lt && !lr);
  EXPECT_EQ(xf, 1000.0);
  EXPECT_EQ(k.view(), "S001");
  EXPECT_EQ(f.view(), "ABG");
  // Fills the list to its last slot; the next request gets 0 and a message, and the count stays at
  // the limit.
  for (int32_t i = 2; i <= FKTTMP_SLOTS; ++i) ASSERT_EQ(FKTTMP_CREATE(), i);
  EXPECT_EQ(FKTTMP_CREATE(), 0);
  EXPECT_EQ(FKTTMP_COUNT(), FKTTMP_SLOTS);
  EXPECT_NE(errors().find(std::to_string(MSG_NO_MEMORY)), std::string::npos);
  FKTTMP_FREE();
  EXPECT_EQ(FKTTMP_COUNT(), 0);
  // Freeing the function requests empties the list of curve definitions too.
  EXPECT_EQ(FKNLTMP_COUNT(), 0);
}

TEST_F(FunctionsTest, EmptyContainer) {
  // Zero functions is a valid container; only the request for a slot fails, with 0 and a message.
  EXPECT_TRUE(FKT_ALLOCATE(0));
  EXPECT_EQ(FKT_FREESLOT(), 0);
  EXPECT_NE(errors().find(std::to_string(MSG_NO_MEMORY)), std::string::npos);
  FKT_FREE();
  EXPECT_EQ(FKT_COUNT(), 0);
}

TEST_F(FunctionsTest, PrintLayout) {
  make({{.kensys = "T001", .fktkng = "Q01", .variants = {{1, 1, {0, 0.5, 1}, {0, 2, 4}}, {7, 1, {0, 1}, {1, 2}}}, .lxfaktor = true, .xfaktor = 100}});
  const std::string file = dir_.file("print.txt");
  ASSERT_EQ(unit_connect(61, file, unit_request_write()), UnitError::None);
  EXPECT_TRUE(FKT_PRINT(61, 1, "Release of T001"));
  // Disconnected before reading, so that the buffered lines are in the file.
  unit_disconnect(61);
  std::istringstream in(TempDir::read(file));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  // Three points, a separating line and two points.
  ASSERT_EQ(lines.size(), 6u);
  for (const std::string& l : lines) {
    // Stops here on a short line, since the next check reads up to column 87.
    ASSERT_EQ(l.size(), 87u) << l;
    for (size_t col : {2, 9, 31, 41, 73, 87}) EXPECT_EQ(l[col - 1], '|') << l;
  }
  EXPECT_EQ(lines[0], " | T001 |Release of T001      | Q01   3 |             0.000    0.000    | 01.01 00:00 |");
  // X is printed as stored, 0.5, without xfaktor; the variant listing multiplies it.
  EXPECT_EQ(lines[1].substr(49, 19), "     0.500    2.000");
  EXPECT_EQ(lines[3], " |      |                     |-<->---+-|-<---->-<-------->-<------>----|-++.++-++:++-|");
  EXPECT_EQ(lines[4], " |      |                     |         |             0.000    1.000    | 01.07 00:00 |");
}

TEST_F(FunctionsTest, VariantListing) {
  make({{.variants = {{1, 1, {0, 0.5}, {0, 2}}, {7, 1, {1}, {3}}}, .lxfaktor = true, .xfaktor = 100}});
  const std::string file = dir_.file("variants.txt");
  ASSERT_TRUE(FKT_WRITEVARIANTS(62, file, 1));
  // The listing connects its unit itself and must have released it again.
  EXPECT_FALSE(unit_is_connected(62));
  // X times XFAKTOR: 0.5 · 100 = 50
  EXPECT_EQ(TempDir::read(file), file + "\n" +
                                     "  1     2 01.01.1990 00:00\n"
                                     "        0.000        0.000\n"
                                     "       50.000        2.000\n"
                                     "  2     1 01.07.1990 00:00\n"
                                     "      100.000        3.000\n");
}

TEST_F(FunctionsTest, DebugFilesUseUnitsOfTheirOwn) {
  make({{.kensys = "T001", .fktkng = "Q01", .variants = {{1, 1, {0, 10}, {0, 5}}}, .aktout = true}});
  // A unit of another module stays untouched.
  const std::string other = dir_.file("other.txt");
  ASSERT_EQ(unit_connect(9999, other, unit_request_write()), UnitError::None);
  ASSERT_TRUE(FKT_START(day1990(1, 1)));
  const std::string path = dir_.path().string() + "/";
  // The folder as the run holds it, blanks to the end of its field: the
  // file is named from the folder without them.
  const std::string held = path + std::string(40, ' ');
  ASSERT_TRUE(FKT_STEP("01.01.1990 00:00", day1990(1, 1), held));
  // The table has not changed, yet the step writes its block again.
  ASSERT_TRUE(FKT_STEP("01.01.1990 01:00", day1990(1, 1, 1), held));
  EXPECT_TRUE(unit_is_connected(9999));
  // Closes the module's own units, which also completes the file for reading below.
  FKT_CLOSEUNITS();
  EXPECT_FALSE(unit_is_connected(fkt_debug_unit(1)));
  // The 3 counts the places of the current table: two points and the extrapolation point at 100
  // with 5 + 0.5 * 90 = 50.
  const std::string block =
      " \n"
      "     3 01.01.1990 00:00\n"
      "                     0.000        0.000\n"
      "                    10.000        5.000\n"
      "                   100.000       50.000\n";
  const std::string text = TempDir::read(path + "T001Q01.AktFKT");
  EXPECT_EQ(text.substr(0, block.size()), block);
  // The second block differs only in its time text, which has the same length, so the file is
  // exactly two blocks long.
  EXPECT_EQ(text.size(), 2 * block.size());
}

}  // namespace
}  // namespace qx::test
