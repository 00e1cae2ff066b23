// Objectives: the objectives file, the penalty tables, the evaluation per
// pass and the accessors.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tests/model/objective_fixture.h"

namespace qx::test {
namespace {

bool has(const std::vector<int>& v, int n) { return std::find(v.begin(), v.end(), n) != v.end(); }

// Two records of T001, one of S002, a comment line that repeats T001 right
// after T001's records: the comment is neither counted nor read, and the
// chain of T001 ends at its second objective.
TEST_F(ObjectiveTest, RecordsAreCountedAndReadElementByElement) {
  ZieRec c;
  c.col1 = '*';
  ZieRec s;
  s.key = "s002";  // lower case matches the element's key
  s.zust = "QQQ";
  s.aktiv = ' ';
  zie_file({zie_line(ZieRec{}), zie_line(ZieRec{}), zie_line(c), zie_line(s)});
  int32_t m = -1;
  EXPECT_EQ(ZIEL_COUNT(24, m), 3);
  EXPECT_EQ(m, 0);
  ASSERT_TRUE(ZIEL_ALLOCATE(3, m));
  bool error = false, warning = false;
  int32_t kind = 0;
  ASSERT_TRUE(ZIEL_READ(24, kind, "T001", error, warning, false, false, false));
  EXPECT_EQ(kind, 10);
  kind = 0;
  ASSERT_TRUE(ZIEL_READ(24, kind, "S002", error, warning, false, false, false));
  EXPECT_EQ(kind, 3);
  EXPECT_FALSE(error);
  ASSERT_EQ(ZIEL_NUMBER(), 3);
  EXPECT_EQ(ZIEL_FINDFIRST("T001"), 1);
  EXPECT_TRUE(ZIEL_HASNEXT(1));
  EXPECT_FALSE(ZIEL_HASNEXT(2));  // the looked-ahead comment line carries "T001"
  EXPECT_EQ(ZIEL_FINDFIRST("S002"), 3);
  EXPECT_FALSE(ZIEL_HASNEXT(3));
  EXPECT_FALSE(ZIEL_GET(3)->LAKTIV);
  EXPECT_EQ(ZIEL_GETSYSZUST(3), std::string_view("QQQ"));
  // "VOL" is judged in thousand m3: its calculation factor is 1000.
  EXPECT_FLOAT_EQ(ZIEL_GET(1)->CALCFACTOR, 1000.0f);
  EXPECT_EQ(ZIEL_GETBASEKEY(1), std::string_view("VOL"));
  EXPECT_TRUE(ZIEL_START("           :     "));
}

// The long layout reads the iteration flag and the substance code; the
// short one takes columns 104 on as the file name and never iterates.
TEST_F(ObjectiveTest, LayoutsDifferInTheirLastColumns) {
  ZieRec r;
  r.liter = 'j';
  zie_file({zie_line(r, true)}, "1.1");
  bool error = false, warning = false;
  ASSERT_TRUE(read_all({"T001"}, error, warning));
  EXPECT_TRUE(ZIEL_GET(1)->LITER);
  objectives_reset();
  zie_file({zie_line(r, true)}, "1.0");
  ASSERT_TRUE(read_all({"T001"}, error, warning));
  EXPECT_FALSE(ZIEL_GET(1)->LITER);
  EXPECT_FALSE(error);
}

// The checks of a record, each with its message.
TEST_F(ObjectiveTest, FaultyRecordsWriteTheirMessages) {
  const struct {
    const char* what;
    ZieRec rec;
    int error;    // 0: read without error
    int warning;  // 0: none expected
  } cases[] = {
      {"lower above upper", [] { ZieRec r; r.soll1 = "10"; r.soll2 = "5"; return r; }(), 2406, 0},
      {"negative target", [] { ZieRec r; r.soll1 = "-1"; return r; }(), 0, 2400},
      {"zero weight", [] { ZieRec r; r.gew2 = "0"; return r; }(), 0, 2401},
      {"lower kind 5", [] { ZieRec r; r.fkt1 = 5; return r; }(), 2401, 0},
      {"upper kind 1", [] { ZieRec r; r.fkt2 = 1; return r; }(), 2401, 0},
      {"negative exponent", [] { ZieRec r; r.expo1 = "-1"; return r; }(), 2402, 0},
      // Kinds 4 and 5 take the root 1/EXPO: an exponent of 0 is refused.
      {"root kind without exponent", [] { ZieRec r; r.fkt2 = 5; r.expo2 = "0"; return r; }(), 2402, 0},
      {"negative weight", [] { ZieRec r; r.gew1 = "-1"; return r; }(), 2403, 0},
      {"zero deviation", [] { ZieRec r; r.abw2 = "0"; return r; }(), 2404, 0},
      {"state of another kind", [] { ZieRec r; r.zust = "QOB"; return r; }(), 2405, 0},
      {"annual cycle without file", [] { ZieRec r; r.jgg2 = 3; return r; }(), 157, 0},
      {"substance unknown", [] { ZieRec r; r.stoff = "NO3"; return r; }(), 2407, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ModelTest::reset();
    std::remove(err_.c_str());
    std::remove(dir_.file("Sys.wrn").c_str());
    objectives_reset();
    zie_file({zie_line(c.rec)});
    bool error = false, warning = false;
    const bool ok = read_all({"T001"}, error, warning);
    EXPECT_EQ(ok, c.error == 0);
    EXPECT_EQ(error, c.error != 0);
    EXPECT_EQ(ZIEL_NUMBER(), c.error == 0 ? 1 : 0);
    if (c.error != 0) {
      EXPECT_TRUE(has(error_numbers(), c.error));
    }
    if (c.warning != 0) {
      EXPECT_TRUE(has(warning_numbers(), c.warning));
    }
  }
}

// A key whose first letter names no kind.
TEST_F(ObjectiveTest, KeyWithoutKindLetterIsRefused) {
  ZieRec r;
  r.key = "P001";
  zie_file({zie_line(r)});
  bool error = false, warning = false;
  EXPECT_FALSE(read_all({"P001"}, error, warning));
  EXPECT_TRUE(has(error_numbers(), 2102));
}

// The penalty table of an upper kind 99: free-format points; a one-character
// line is skipped, a line that does not read is dropped.
TEST_F(ObjectiveTest, PenaltyTableIsReadFromItsFile) {
  const std::string table = dir_.write("t001.pen", "* points\r\n5.0 12\r\nx\r\nabc def\r\n600, 50\r\n");
  ZieRec r;
  r.fkt2 = 99;
  r.file = table;
  zie_file({zie_line(r)});
  int32_t m = 0;
  EXPECT_EQ(ZIEL_COUNT(24, m), 1);
  EXPECT_EQ(m, 1);
  bool error = false, warning = false;
  ASSERT_TRUE(read_all({"T001"}, error, warning));
  const ZFKT_RECORD* t = ZFKT_GET(1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->NWERT, 2);
  EXPECT_EQ(t->IZIEL, 1);
  EXPECT_FLOAT_EQ(t->X[0], 5.0f);
  EXPECT_FLOAT_EQ(t->Y[0], 12.0f);
  EXPECT_FLOAT_EQ(t->X[1], 600.0f);
  EXPECT_FLOAT_EQ(t->Y[1], 50.0f);
  EXPECT_TRUE(ZIEL_GET(1)->LMAXTAB);
  // Halfway between the points: (12 + 50) / 2.
  EXPECT_FLOAT_EQ(ZFKT_VALUE(1, 302.5f), 31.0f);
}

// Tables that cannot serve fail the reading with a log ERROR naming the
// element and the file.
TEST_F(ObjectiveTest, UnusableTablesFailWithALogError) {
  std::string many;
  for (int k = 1; k <= 28; ++k) many += std::to_string(k) + " 1\r\n";
  const struct {
    const char* what;
    const char* content;  // nullptr: no file
  } cases[] = {
      {"missing file", nullptr},
      {"more than 27 points", many.c_str()},
      {"one point", "1 2\r\n"},
      {"X not rising", "1 2\r\n1 3\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    objectives_reset();
    const std::string name = dir_.file("bad.pen");
    std::remove(name.c_str());
    if (c.content != nullptr) dir_.write("bad.pen", c.content);
    ZieRec r;
    r.fkt2 = 99;
    r.file = name;
    zie_file({zie_line(r)});
    bool error = false, warning = false;
    EXPECT_FALSE(read_all({"T001"}, error, warning));
    EXPECT_TRUE(error);
    const std::string log = log_text();
    const size_t p = log.rfind(";ERROR;");
    ASSERT_NE(p, std::string::npos);
    EXPECT_NE(log.find("T001", p), std::string::npos);
    EXPECT_NE(log.find(name, p), std::string::npos);
  }
}

// Objectives counted but never created (an element not in the network)
// fail the start with a log ERROR giving both counts.
TEST_F(ObjectiveTest, StartFailsWhenObjectivesWereNotCreated) {
  ZieRec other;
  other.key = "T009";
  zie_file({zie_line(ZieRec{}), zie_line(other)});
  bool error = false, warning = false;
  ASSERT_TRUE(read_all({"T001"}, error, warning));
  EXPECT_FALSE(ZIEL_START("           :     "));
  const std::string log = log_text();
  const size_t p = log.rfind(";ERROR;");
  ASSERT_NE(p, std::string::npos);
  EXPECT_NE(log.find("2 records counted", p), std::string::npos);
  EXPECT_NE(log.find("1 taken", p), std::string::npos);
}

// The penalty functions at their reference points (tolerance 0.001).
TEST_F(EvalTest, PenaltyPointsOfEveryKind) {
  const struct {
    const char* what;
    int fkt1;
    float soll1;
    int fkt2;
    float soll2;
    float abw, expo, weight;  // of the violated bound
    int bound;                // the violated bound
    float A, Q;
    float points;  // FUNKWERT of the bound after the pass
  } cases[] = {
      // T' = 999, (1/10)^2 * 10^2 * 3
      {"kind 1", 1, 1000.0f, 2, 2000.0f, 10.0f, 2.0f, 3.0f, 1, 989.0f, 0.0f, 3.0f},
      // T' = 1001, (1/10)^2 * 20^2 * 0.5
      {"kind 2", 1, 0.0f, 2, 1000.0f, 10.0f, 2.0f, 0.5f, 2, 1021.0f, 0.0f, 2.0f},
      // d = 2.5 < 10: (1/10)^(1/2) * 2.5^(1/2), no weight
      {"kind 4", 4, 1000.0f, 2, 2000.0f, 10.0f, 2.0f, 7.0f, 1, 996.5f, 0.0f, 0.5f},
      // d = 20 >= 10: (1/10)^2 * 20^2, no weight
      {"kind 5", 1, 0.0f, 5, 1000.0f, 10.0f, 2.0f, 7.0f, 2, 1021.0f, 0.0f, 4.0f},
      // |60 - 50| / 50 = 0.2, excess 0.1: (1/0.05) * 0.1, no weight
      {"kind 3", 1, 0.0f, 3, 0.1f, 0.05f, 1.0f, 7.0f, 2, 60.0f, 50.0f, 2.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    objectives_reset();
    allocate(1);
    ZIEL_RECORD& z = add("S001", c.fkt1, c.soll1, c.fkt2, c.soll2);
    const size_t g = static_cast<size_t>(c.bound - 1);
    z.ABW[g] = c.abw;
    z.EXPO[g] = c.expo;
    z.GEWICHT[g] = c.weight;
    ASSERT_TRUE(ZIEL_START("           :     "));
    pass("S001", c.A, c.Q);
    EXPECT_NEAR(z.FUNKWERT[g][0], c.points, 1e-4f);
    EXPECT_FLOAT_EQ(z.FUNKWERT[1 - g][0], 0.0f);
    EXPECT_NEAR(z.STRAFWERT, c.points, 1e-4f);
    EXPECT_TRUE(z.LVERLETZT);
    EXPECT_EQ(z.DATUM[0], std::string_view("20010101 01:00"));
  }
}

// The largest deviation is measured against the violated bound: 989 below
// targets 1000 and 2000 lies 10 below 999 (not 1013 below 2002).
TEST_F(EvalTest, LargestDeviationAgainstTheViolatedBound) {
  allocate(1);
  ZIEL_RECORD& z = add("S001", 1, 1000.0f, 2, 2000.0f);
  ASSERT_TRUE(ZIEL_START("           :     "));
  pass("S001", 989.0f);
  EXPECT_NEAR(z.MAXWERT[0], 10.0f, 1e-3f);
}

// A relative band with no inflow is not evaluated: its sum stays.
TEST_F(EvalTest, RelativeBandWithoutInflowKeepsItsSum) {
  allocate(1);
  ZIEL_RECORD& z = add("S001", 1, 0.0f, 3, 0.1f);
  ASSERT_TRUE(ZIEL_START("           :     "));
  z.FUNKWERT[1] = {7.0f, 5.0f};
  pass("S001", 60.0f, 0.0f);
  EXPECT_FLOAT_EQ(z.FUNKWERT[1][0], 7.0f);
  EXPECT_FALSE(z.LVERLETZT);
}

// Kind 99: the table value at a new largest deviation replaces the sum.
TEST_F(EvalTest, TablePenaltyOnlyAtANewLargestDeviation) {
  allocate(1);
  ASSERT_TRUE(ZIEL_ALLOCATE(1, 1));
  ZIEL_RECORD& z = add("S001", 1, 0.0f, 99, 500.0f);
  ZFKT_RECORD* t = objective_state().ZFKTCONT.CREATE(1);
  t->IZIEL = 1;
  t->NWERT = 2;
  t->X[0] = 500.0f;
  t->X[1] = 600.0f;
  t->Y[1] = 50.0f;
  ASSERT_TRUE(ZIEL_START("           :     "));
  pass("S001", 580.0f);  // T' = 500.5, deviation 79.5, table 40
  EXPECT_FLOAT_EQ(z.FUNKWERT[1][0], 40.0f);
  EXPECT_FLOAT_EQ(z.MAXWERT[0], 79.5f);
  ASSERT_TRUE(ZIEL_SAVESTEP());
  pass("S001", 560.0f, 0.0f, "20010101 02:00:00");  // deviation 59.5
  EXPECT_FLOAT_EQ(z.FUNKWERT[1][0], 40.0f);
  EXPECT_FLOAT_EQ(z.MAXWERT[0], 79.5f);
  EXPECT_EQ(z.DATUM[0], std::string_view("20010101 01:00"));
}

// Three passes of one step whose last violates nothing: the points return
// to the previous step's; the first pass's largest deviation stays.
TEST_F(EvalTest, RepeatedPassesCountTheStepOnce) {
  allocate(1);
  ZIEL_RECORD& z = add("S001", 1, 1000.0f, 2, 2000.0f);
  z.ABW[0] = 10.0f;
  z.EXPO[0] = 2.0f;
  ASSERT_TRUE(ZIEL_START("           :     "));
  pass("S001", 989.0f);  // 1 point
  ASSERT_TRUE(ZIEL_SAVESTEP());
  pass("S001", 979.0f, 0.0f, "20010101 02:00:00");  // 4 points: 1 + 4
  EXPECT_NEAR(z.FUNKWERT[0][0], 5.0f, 1e-4f);
  pass("S001", 989.0f, 0.0f, "20010101 02:00:00");  // 1 + 1
  EXPECT_NEAR(z.FUNKWERT[0][0], 2.0f, 1e-4f);
  pass("S001", 1000.0f, 0.0f, "20010101 02:00:00");
  EXPECT_NEAR(z.FUNKWERT[0][0], 1.0f, 1e-4f);
  EXPECT_NEAR(z.MAXWERT[0], 20.0f, 1e-3f);
  EXPECT_FALSE(z.LVERLETZT);
}

// Iteration requests: an active violated objective with LITER asks; an
// inactive one never does. The chain stays within the element.
TEST_F(EvalTest, IterationRequestsAndTheChainOfAnElement) {
  allocate(3);
  ZIEL_RECORD& a = add("S001", 1, 1000.0f, 2, 2000.0f);
  ZIEL_RECORD& b = add("S001", 1, 1000.0f, 2, 2000.0f);
  ZIEL_RECORD& c = add("S002", 1, 1000.0f, 2, 2000.0f);
  a.LNEXT = true;
  b.LNEXT = true;  // wrongly set: the next slot is another element's
  b.LAKTIV = false;
  b.LITER = true;
  ASSERT_TRUE(ZIEL_START("           :     "));
  pass("S001", 500.0f);
  EXPECT_TRUE(a.LVERLETZT);
  EXPECT_FALSE(b.LVERLETZT);
  EXPECT_FLOAT_EQ(c.FUNKWERT[0][0], 0.0f);
  EXPECT_FALSE(ZIEL_ANYACTIVE());
  a.LITER = true;
  pass("S001", 500.0f);
  EXPECT_TRUE(ZIEL_ANYACTIVE());
  pass("S001", 1500.0f);
  EXPECT_FALSE(ZIEL_ANYACTIVE());
}

// The accessors by keys and by slot.
TEST_F(EvalTest, AccessorsByKeysAndBySlot) {
  allocate(2);
  ZIEL_RECORD& a = add("T001", 1, 3.0f, 2, 8.0f);
  ZIEL_RECORD& b = add("T001", 1, 4.0f, 2, 9.0f);
  a.LNEXT = true;
  b.SYSZUST = "VOL";
  b.STRAFWERT = 6.5f;
  bool found = false;
  EXPECT_FLOAT_EQ(ZIEL_GETSOLLBYKEY("T001", "VOL", 1, found), 4.0f);
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(ZIEL_GETSOLLBYKEY("T001", "VOL", 3, found), 0.0f);
  EXPECT_TRUE(found);
  EXPECT_FLOAT_EQ(ZIEL_GETSOLLBYKEY("T001", "WSP", 1, found), 0.0f);
  EXPECT_FALSE(found);
  EXPECT_FLOAT_EQ(ZIEL_GETPENALTYBYKEY("T001", "VOL"), 6.5f);
  EXPECT_FLOAT_EQ(ZIEL_GETPENALTYBYKEY("S001", "VOL"), 0.0f);
  EXPECT_FLOAT_EQ(ZIEL_GETSOLLWERT(1, 2), 8.0f);
  EXPECT_FLOAT_EQ(ZIEL_GETSOLLWERT(3, 1), 0.0f);
  EXPECT_EQ(ZIEL_GETSOLLTYPE(2, 2), 2);
  EXPECT_EQ(ZIEL_GETSOLLTYPE(2, 0), 0);
  EXPECT_TRUE(ZIEL_GETSYSZUST(0).view().empty());
}

}  // namespace
}  // namespace qx::test

namespace qx::test {
namespace {

// The sums over the active objectives, set by hand: weights 2 and 0.5 on
// step points 3 and 4 give 2*3 + 0.5*4 = 8; the inactive one counts for
// nothing. ZIEL_FIRSTFKT is the first table of objective 1.
TEST_F(EvalTest, PenaltySumsAndFirstTable) {
  EXPECT_EQ(ZIEL_FIRSTFKT(), 0);
  EXPECT_EQ(ZIEL_PENALTYSUM(), 0.0f);
  allocate(3);
  ZIEL_RECORD& a = add("A001", 4, 1.0f, 0, 0.0f);
  a.GEWICHT = {2.0f, 0.5f};
  a.FUNKWERT = {{{3.0f, 99.0f}, {4.0f, 99.0f}}};
  a.STRAFWERT = 1.25f;
  ZIEL_RECORD& b = add("A002", 0, 1.0f, 0, 0.0f);
  b.FUNKWERT = {{{1.0f, 0.0f}, {0.0f, 0.0f}}};
  b.STRAFWERT = 0.5f;
  ZIEL_RECORD& off = add("A003", 0, 1.0f, 0, 0.0f);
  off.LAKTIV = false;
  off.FUNKWERT = {{{100.0f, 0.0f}, {100.0f, 0.0f}}};
  off.STRAFWERT = 100.0f;
  EXPECT_EQ(ZIEL_FIRSTFKT(), 4);
  EXPECT_EQ(ZIEL_PENALTYSUM(), 9.0f);        // 8 + 1*1
  EXPECT_EQ(ZIEL_STEPPENALTYSUM(), 1.75f);   // 1.25 + 0.5
}

// Releasing the penalty tables leaves the objectives.
TEST_F(EvalTest, TablesAreReleasedAlone) {
  ASSERT_TRUE(ZIEL_ALLOCATE(1, 2));
  add("A001", 1, 1.0f, 0, 0.0f);
  ZFKT_FREE();
  EXPECT_FALSE(objective_state().ZFKTCONT.allocated());
  EXPECT_NE(ZIEL_GET(1), nullptr);
}

// The single steps: the table container alone, the first free slot, and a
// record created in a slot; a full container or a slot outside writes
// message 50 with the container's text.
TEST_F(ObjectiveTest, SlotsAreReservedAndFilledOneStepAtATime) {
  ASSERT_TRUE(ZIEL_ALLOCATE(2, 0));
  EXPECT_FALSE(objective_state().ZFKTCONT.allocated());
  ASSERT_TRUE(ZFKT_ALLOCATE(1));
  EXPECT_EQ(objective_state().ZFKTCONT.capacity(), 1);
  EXPECT_EQ(ZIEL_NEWSLOT(), 1);
  EXPECT_EQ(ZIEL_GET(1), nullptr);  // reserved, not yet created
  ASSERT_NE(ZIEL_CREATE(1), nullptr);
  EXPECT_EQ(ZIEL_NUMBER(), 1);
  EXPECT_EQ(ZIEL_NEWSLOT(), 2);
  EXPECT_EQ(ZIEL_NEWSLOT(), 0);
  EXPECT_EQ(ZIEL_CREATE(3), nullptr);
  EXPECT_EQ(ZFKT_NEWSLOT(), 1);
  ASSERT_NE(ZFKT_CREATE(1), nullptr);
  EXPECT_NE(ZFKT_GET(1), nullptr);
  EXPECT_EQ(ZFKT_NEWSLOT(), 0);
  EXPECT_EQ(ZFKT_CREATE(0), nullptr);
  EXPECT_EQ(error_numbers(), (std::vector<int>{50, 50, 50, 50}));
  const std::string text = errors();
  EXPECT_NE(text.find("ZIEL"), std::string::npos) << text;
  EXPECT_NE(text.find("ZFKT"), std::string::npos) << text;
}

}  // namespace
}  // namespace qx::test
