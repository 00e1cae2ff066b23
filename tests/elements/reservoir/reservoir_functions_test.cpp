// The reservoir's limit, surface-function, release-function and
// dependent-release records: their checks with messages, what they are
// stored with, their function references and the release sequences.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/reservoir/reservoir_fixture.h"
#include "model/functions.h"

namespace {

using namespace qx;
using qx::test::ReservoirTest;
using qx::test::TalRelease;
using qx::test::TalSurface;
using test::tal_limit;
using test::tal_release;
using test::tal_surface;

// Checks the function-related records of a reservoir by writing small fixed-column files, reading
// them with TAL_READ through the fixture's read(), and comparing messages and stored records.
// Tests of rejected input list the expected message numbers in the order they are reported; tests
// of accepted input follow the identifiers from the reservoir record to its limits, functions and
// function references. SetUp must come first, then changes to in_, the pool, the files and last
// the read, since SetUp resets in_ and read() takes its reservoir number from the pool.
class ReservoirFunctions : public ReservoirTest {};

// A G limit must have pointer 0 and a Z limit must name a limit that stands earlier in the file.
// The last case shows that reading goes on after a wrong limit, so both messages appear in record
// order.
TEST_F(ReservoirFunctions, LimitChecks) {
  const struct {
    const char* name;
    std::vector<std::string> limits;
    std::vector<int> errors;
  } cases[] = {
      {"G with a pointer", {tal_limit("3", "GAA", "1"), tal_limit("4", "GAB", "1", "3")}, {2220}},
      {"Z without one", {tal_limit("3", "ZAA", "1", "0")}, {2221}},
      {"pointer to no earlier limit", {tal_limit("3", "ZAA", "1", "4"), tal_limit("4", "GAB", "1")}, {2218}},
      {"pointer to itself", {tal_limit("3", "ZAA", "1", "3")}, {2218}},
      {"both wrong, both reported", {tal_limit("3", "ZAA", "1", "0"), tal_limit("4", "GAB", "1", "3")}, {2221, 2220}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case needs empty message files and a fresh pool, so the fixture is set up and torn down
    // inside the loop. The framework also calls both around the whole test, so SetUp runs twice
    // before the first case and TearDown twice after the last; both must bear that.
    SetUp();
    // The pool has room for one reservoir, and read() takes a new number at every call, so one
    // read per SetUp is the limit here.
    ASSERT_TRUE(TAL_ALLOCATE(1));
    std::vector<std::string> records = c.limits;
    records.push_back(tal_release({}));
    // The counts are given as surface functions, releases, limits, dependent releases, while the
    // records follow the curve as limits, surface functions, releases, dependent releases. The
    // limit count must match the case's list, or the reader would take a record for one of another
    // kind.
    one_reservoir(0, 1, static_cast<int>(c.limits.size()), 0, records);
    EXPECT_FALSE(read());
    EXPECT_EQ(errors(), c.errors);
    TearDown();
  }
}

// Also covers a negative limit value, stored as its magnitude with a warning, and lower-case
// letters in the code and the J/N switches.
TEST_F(ReservoirFunctions, LimitsStoredWithTheIdentifierOfTheNamedLimit) {
  // Ids 10 and 20 lie beyond the five limits of the pool: the pointer
  // becomes the identifier of the limit it names.
  ASSERT_TRUE(TAL_ALLOCATE(1));
  one_reservoir(0, 1, 2, 0,
                {tal_limit("10", "gaa", "-2.5", "0", "j", "J", "2"), tal_limit("20", "ZAB", "4", "10"), tal_release({})});
  ASSERT_TRUE(read()) << error_text();
  EXPECT_EQ(warnings(), std::vector<int>{2208});
  EXPECT_NE(warning_text().find(" is the Min-Value < Null!. Was set to >=Null."), std::string::npos);
  EXPECT_NE(warning_text().find("GAA "), std::string::npos);
  const TGRZ_RECORD& a = *grz(1);
  const TGRZ_RECORD& b = *grz(2);
  EXPECT_EQ(a.GRZWERT, 2.5f);
  EXPECT_EQ(a.CKNG.view(), "GAA");
  EXPECT_EQ(a.GRZNR, 1);
  // A G limit, whose pointer in the file is 0, refers to itself: it holds its own identifier 1.
  // The second limit names id 10 and gets the same 1, the identifier of that limit and not the 10
  // of the file.
  EXPECT_EQ(a.ZEIGID, 1);
  EXPECT_EQ(b.GRZNR, 2);
  EXPECT_EQ(b.ZEIGID, 1);
  EXPECT_EQ(a.LFKTJN, (std::array<bool, 2>{true, true}));
  EXPECT_EQ(a.GRZCODE, 2);
  // The limit's table from the function file: X from 0 to 1 of the capacity.
  const FKTTMPRecord& q = *FKTTMP_GETPTR(a.FKTID);
  // Zero here means the table is not taken from the storage curve; a surface function's reference
  // holds the curve's identifier instead.
  EXPECT_EQ(q.IDFKNL, 0);
  EXPECT_EQ(q.FKTTYP, 2);
  EXPECT_TRUE(q.LXFAKTOR);
  // The file gives the capacity as 1000 in thousands of m3, so relative X values are scaled by
  // 1000 * 1000 = 1e6 m3.
  EXPECT_EQ(q.XFAKTOR, 1e6);
  EXPECT_TRUE(q.LPOSITIV);
  EXPECT_TRUE(q.LXRELATIV);
  EXPECT_EQ(q.KENSYS.view(), "T001");
  EXPECT_EQ(q.FKTKNG.view(), "GAA");
}

// Source 1 is a constant amount converted from mm/d, and a series number given with it is dropped.
// Source 2 keeps the amount unconverted as well as its series number, except in a forecast run,
// where it is stored as source 1 without a series and the amount stays 8640. Number 2201 occurs
// both as a warning (amount zero) and as an error (source 3), so the two lists are compared
// separately.
TEST_F(ReservoirFunctions, SurfaceFunctions) {
  // 8640 mm/d on one hectare: 8640 * 100 * 100 / 86400000 = 1 m3/s.
  const struct {
    const char* name;
    TalSurface s;
    bool forecast;
    int32_t source, series;
    float qm;
    std::vector<int> errors, warnings;
  } cases[] = {
      {"mm per day", {.source = "1", .amount = "8640", .series = "5"}, false, 1, 0, 1.0f, {}, {}},
      {"series", {.source = "2", .amount = "8640", .series = "17"}, false, 2, 17, 8640.0f, {}, {}},
      {"forecast", {.source = "2", .amount = "8640", .series = "17"}, true, 1, 0, 8640.0f, {}, {}},
      {"negative", {.source = "2", .amount = "-3", .series = "17"}, false, 2, 17, 3.0f, {}, {2200}},
      {"zero", {.source = "1", .amount = "0"}, false, 1, 0, 0.0f, {}, {2201}},
      {"source 3", {.source = "3", .amount = "1"}, false, 0, 0, 0.0f, {2201}, {}},
      {"no series number", {.source = "2", .amount = "1"}, false, 0, 0, 0.0f, {2203}, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // Set after SetUp, which puts a default TalReadInput in place and would wipe the flag.
    in_.forecast_run = c.forecast;
    ASSERT_TRUE(TAL_ALLOCATE(1));
    // The second surface function has a lower-case code and a fraction of 1.5; it is expected as
    // EPQ with the fraction cut to 1, and the cut adds no warning to the case's list.
    one_reservoir(2, 1, 0, 0, {tal_surface(c.s), tal_surface({.code = "epq", .fraction = "1.5"}), tal_release({})});
    EXPECT_EQ(read(), c.errors.empty());
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warnings(), c.warnings);
    if (c.errors.empty()) {
      EXPECT_EQ(fkt(1)->SKALTYP, c.source);
      EXPECT_EQ(fkt(1)->ZRENR, c.series);
      EXPECT_FLOAT_EQ(fkt(1)->QM, c.qm);
      EXPECT_EQ(fkt(1)->FKTTYP, TAL_FKTTYP_SURFACE);
      // The sign with which the function enters the balance: NIQ adds water, EPQ takes it away.
      EXPECT_EQ(tal()->VORZ[0], 1);
      EXPECT_EQ(tal()->VORZ[1], -1);
      EXPECT_EQ(tal()->KENFUN[1].view(), "EPQ");
      EXPECT_EQ(fkt(2)->FAKTOR, 1.0f);
      // The surface table comes from the storage curve.
      EXPECT_EQ(FKTTMP_GETPTR(fkt(1)->FKTID)->IDFKNL, tal()->FKNLID);
      // The surface table's X values are not scaled by the capacity, unlike those of limits and
      // releases.
      EXPECT_FALSE(FKTTMP_GETPTR(fkt(1)->FKTID)->LXFAKTOR);
    }
    TearDown();
  }
}

// Each release refers to one kind of cycle, series or structure while the input says the system
// has none. Message 157 must name the section of the kind that is absent, which tells the five
// cases apart.
TEST_F(ReservoirFunctions, CyclesAndFilesTheSystemLacks) {
  const struct {
    const char* name;
    TalRelease r;
    std::string section;
  } cases[] = {
      {"weekly", {.wgg = "1"}, "WGG "}, {"annual", {.jgg = "1"}, "JGG "}, {"daily", {.tgg = "1"}, "TGG "},
      {"series", {.source = "2", .series = "4"}, "FIL "}, {"structure", {.source = "4", .hya = "2"}, "HYA "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The control flag has_ktr stays true, because a control that is absent has its own message,
    // 2243, tested with the release checks.
    in_.has_jgg = in_.has_wgg = in_.has_tgg = in_.has_ext = in_.has_hya = false;
    ASSERT_TRUE(TAL_ALLOCATE(1));
    one_reservoir(0, 1, 0, 0, {tal_release(c.r)});
    EXPECT_FALSE(read());
    EXPECT_EQ(errors(), std::vector<int>{157});
    EXPECT_NE(error_text().find("*. " + c.section), std::string::npos) << error_text();
    TearDown();
  }
}

TEST_F(ReservoirFunctions, ReleaseChecks) {
  const struct {
    const char* name;
    TalRelease r;
    std::vector<int> errors;
    // Must occur in the error text; an empty string is found in any text, so those cases test the
    // number alone.
    std::string text;
  } cases[] = {
      {"mode 4", {.mode = "4", .unit = "4", .nstep = "1", .date = "01.01.2001 00:00"}, {2236}, "  4\n"},
      {"unit 7", {.mode = "1", .unit = "7", .nstep = "1", .date = "01.01.2001 00:00"}, {2237}, "  7\n"},
      {"no units per step", {.mode = "1", .unit = "4", .nstep = "0", .date = "01.01.2001 00:00"}, {2238}, ""},
      {"date", {.mode = "1", .unit = "4", .nstep = "1", .date = "31.02.2001 00:00"}, {2239}, ""},
      {"target", {.target = "X001"}, {2208}, " in the flow network!"},
      {"function mode", {.fktcode = "7"}, {2313}, ""},
      {"control", {.ktr = "3"}, {2243}, ""},
      {"structure", {.source = "3"}, {2240}, ""},
      {"series", {.source = "2"}, {2203}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    // The control case is recognised by its expected message, as its release record alone is not
    // wrong: it fails only when the system has no controls. This reads the first entry, so every
    // case here must list at least one error.
    if (c.errors[0] == 2243) in_.has_ktr = false;
    ASSERT_TRUE(TAL_ALLOCATE(1));
    one_reservoir(0, 1, 0, 0, {tal_release(c.r)});
    EXPECT_FALSE(read());
    EXPECT_EQ(errors(), c.errors);
    EXPECT_NE(error_text().find(c.text), std::string::npos) << error_text();
    TearDown();
  }
}

TEST_F(ReservoirFunctions, ReleasesAsStored) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  // P002 stands at outlets 2 and 3, so the lower-case target p002 of the first release has two
  // candidates.
  in_.outflow_keys = {FixedText<4>("ZPG1"), FixedText<4>("P002"), FixedText<4>("P002")};
  // The file holds no sequence, yet the read succeeds: the release of source 0 is inactive, and
  // only active ones need their values.
  qab_file({});
  one_reservoir(0, 4, 0, 0,
                {tal_release({.target = "p002", .code = "qaa", .amount = "-2", .mode = "1", .unit = "1", .nstep = "3",
                              .date = "01.10.2000 07:00", .zfkt = "101.5"}),
                 tal_release({.code = "QAB", .source = "0", .limit = "0", .active = "n", .jgg = "1"}),
                 tal_release({.code = "QAC", .source = "5", .l1 = "N", .fktcode = "4", .hya = "2"}),
                 tal_release({.code = "QAD", .source = "1", .series = "8", .mode = "2", .unit = "5", .nstep = "1",
                              .date = "01.10.2000 07:00"})},
                "1.4");
  ASSERT_TRUE(read()) << error_text();
  EXPECT_EQ(warnings(), std::vector<int>{2200});
  const TFKT_RECORD& a = *fkt(1);
  EXPECT_EQ(a.IABNR, 3);  // the highest outlet of the key
  EXPECT_EQ(a.QM, 2.0f);
  EXPECT_EQ(a.CKNG.view(), "QAA");
  EXPECT_EQ(a.ZFKT, 101.5f);
  // Unit 1, years, leaves the unit letter blank, whereas unit 5 of the fourth release gives h.
  EXPECT_EQ(a.QABUNITCH, ' ');
  // The file's day.month.year is stored as year, month and day without dots: 01.10.2000 becomes
  // 20001001.
  EXPECT_EQ(a.QABDATE.view(), "20001001 07:00");
  EXPECT_EQ(a.FKTTYP, TAL_FKTTYP_RELEASE);
  EXPECT_TRUE(a.LAKTIV);
  // Inactive of source 0: no sequence read, source 1 and amount 0.
  const TFKT_RECORD& b = *fkt(2);
  EXPECT_FALSE(b.LAKTIV);
  EXPECT_EQ(b.SKALTYP, 1);
  EXPECT_EQ(b.QM, 0.0f);
  // The record names annual cycle 1, which is dropped together with the sequence.
  EXPECT_EQ(b.JGGID, 0);
  EXPECT_EQ(b.NQAB, 0);
  // The record asks for function mode 1; a release of source 0 gets 6 whatever it says, active or
  // not.
  EXPECT_EQ(b.FKTCODE, 6);
  // A structure's release has no function reference and fixed switches.
  const TFKT_RECORD& c = *fkt(3);
  EXPECT_EQ(c.FKTID, 0);
  EXPECT_EQ(c.HYAID, 2);
  // The record has N for both switches, so the first one is overridden.
  EXPECT_EQ(c.LFKTJN, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(c.FKTCODE, 4);
  const TFKT_RECORD& d = *fkt(4);
  EXPECT_EQ(d.ZRENR, 0);  // source 1 takes no series
  EXPECT_EQ(d.QABUNITCH, 'h');
  EXPECT_EQ(d.QABMODE, 2);
  const FKTTMPRecord& q = *FKTTMP_GETPTR(d.FKTID);
  EXPECT_EQ(q.FKTTYP, 1);
  EXPECT_EQ(q.XFAKTOR, 1e6);
  EXPECT_TRUE(q.LXFAKTOR);
  EXPECT_TRUE(q.LINTERPOLSTZ);
  EXPECT_FALSE(q.LINTERPOLTIME);
}

// A line with key and code begins a sequence and blank ones continue it until the next key. The
// value -9999.999 repeats the one before it, so 5, 3, -9999.999 is stored as 5, 3, 3.
TEST_F(ReservoirFunctions, ReleaseSequences) {
  ASSERT_TRUE(TAL_ALLOCATE(1));
  qab_file({test::qab_line("T001", "QAA", "5.0"), test::qab_line("", "", "3.0"), test::qab_line("", "", "-9999.999"),
            test::qab_line("T001", "QAB", "7.0"), test::qab_line("", "", "8.0")});
  one_reservoir(0, 2, 0, 0, {tal_release({.source = "0", .fktcode = "1"}), tal_release({.code = "QAB", .source = "0"})});
  ASSERT_TRUE(read()) << error_text();
  EXPECT_EQ(fkt(1)->QAB, (std::vector<float>{5.0f, 3.0f, 3.0f}));
  EXPECT_EQ(fkt(1)->NQAB, 3);
  // The record's amount of 3 is replaced by 1, leaving the sequence values unscaled.
  EXPECT_EQ(fkt(1)->QM, 1.0f);
  EXPECT_EQ(fkt(1)->FKTCODE, 6);
  EXPECT_EQ(fkt(1)->LFKTJN, (std::array<bool, 2>{true, false}));
  EXPECT_EQ(fkt(2)->QAB, (std::vector<float>{7.0f, 8.0f}));
  // The file is left at its start, so the next sequence can be searched from the top whatever the
  // order of releases.
  EXPECT_EQ(unit_line_pos(TAL_QAB_UNIT), 0u);
}

TEST_F(ReservoirFunctions, ReleasesThatWouldReadBeyondTheirTables) {
  // An active release of source 0 without values, or with more than the
  // sequence holds, and a limit reference naming no limit, once read
  // beyond their tables in every step.
  std::vector<std::string> long_sequence = {test::qab_line("T001", "QAA", "1")};
  // One value plus TAL_NQAB_MAX more makes 1 + 366 = 367, one above what a release can hold.
  for (int i = 0; i < TAL_NQAB_MAX; ++i) long_sequence.push_back(test::qab_line("", "", "2"));
  const struct {
    const char* name;
    bool with_qab;
    std::vector<std::string> qab;
    TalRelease r;
    std::vector<int> errors;
    // Texts that a single ERROR entry of the log must contain together. These cases raise no
    // numbered message, so their error list is empty although the read fails.
    std::vector<std::string> log;
  } cases[] = {
      {"no file", false, {}, {.source = "0"}, {157}, {}},
      {"no sequence", true, {test::qab_line("T002", "QAA", "1")}, {.source = "0"}, {}, {"Sys.QAB", "T001", "QAA"}},
      {"367 values", true, long_sequence, {.source = "0"}, {}, {"Sys.QAB", "T001", "QAA", "366"}},
      {"limit 9", true, {}, {.limit = "9"}, {}, {"Sys.TAL", "T001", "QAA", "9"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    // Without this call the sequence unit has no file at all, which gives message 157; a file
    // lacking the sequence is reported in the log instead.
    if (c.with_qab) qab_file(c.qab);
    one_reservoir(0, 1, 1, 0, {tal_limit("3", "GAA", "1"), tal_release(c.r)});
    EXPECT_FALSE(read());
    EXPECT_EQ(errors(), c.errors);
    if (c.errors == std::vector<int>{157}) {
      EXPECT_NE(error_text().find("*. QAB "), std::string::npos);
    } else {
      EXPECT_EQ(log_errors(c.log), 1);
    }
    TearDown();
  }
  // 366 values fit.
  SetUp();
  ASSERT_TRUE(TAL_ALLOCATE(1));
  // Back to 366 values for the upper bound itself. The case above holds its own copy of the list
  // and is not changed by this.
  long_sequence.pop_back();
  qab_file(long_sequence);
  one_reservoir(0, 1, 0, 0, {tal_release({.source = "0"})});
  ASSERT_TRUE(read()) << error_text();
  EXPECT_EQ(fkt(1)->NQAB, 366);
}

TEST_F(ReservoirFunctions, LimitReferenceComparesTheIdAsWritten) {
  // Eleven limit slots are taken already: the limits of ids 7 and 12 get
  // identifiers 12 and 13, and a release naming 7 is bounded by 12.
  ASSERT_TRUE(TAL_ALLOCATE(3));
  // Uses up identifiers 1 to 11 so that file ids and pool identifiers overlap. The pool is
  // allocated for three reservoirs because one has only five limits and thirteen are needed.
  for (int i = 0; i < 11; ++i) ASSERT_GT(reservoir_state().TGRZCONT.NEWID(), 0);
  one_reservoir(0, 2, 2, 0,
                {tal_limit("7", "GAA", "1"), tal_limit("12", "GAB", "1"), tal_release({.limit = "7"}),
                 tal_release({.code = "QAB", .limit = "12"})});
  ASSERT_TRUE(read()) << error_text();
  EXPECT_EQ(tal()->GRZID[0], 12);
  EXPECT_EQ(tal()->GRZID[1], 13);
  EXPECT_EQ(fkt(1)->IGRZ, 12);
  // File id 12 is also the pool identifier of the limit with id 7. A lookup that mixed up the two
  // would give 12 here instead of 13.
  EXPECT_EQ(fkt(2)->IGRZ, 13);
}

// The record's own code is the controlling release and the list names the releases it acts on. A
// release that is controlled may not control its controller, nor may one control itself, and each
// unknown name is reported, once as controller and once in a list.
TEST_F(ReservoirFunctions, DependentReleases) {
  using test::tal_dependent;
  const struct {
    const char* name;
    std::vector<std::string> records;
    std::vector<int> errors, warnings;
  } cases[] = {
      {"second on the first's function", {tal_dependent("QAA", "1", "1", {"QAB"}), tal_dependent("QAB", "1", "1", {"QAA"})}, {2235}, {}},
      {"on itself", {tal_dependent("QAA", "1", "1", {"QAA"})}, {2242}, {}},
      {"unknown function", {tal_dependent("QZZ", "1", "1", {}), tal_dependent("QAA", "1", "1", {"QZZ"})}, {2222, 2222}, {}},
      {"volume above the capacity", {tal_dependent("QAA", "1", "1001", {})}, {2223}, {}},
      {"negative values", {tal_dependent("QAA", "-1", "-2", {"qab"}, "1")}, {}, {2209, 2209}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    ASSERT_TRUE(TAL_ALLOCATE(1));
    std::vector<std::string> records = {tal_release({}), tal_release({.code = "QAB"})};
    records.insert(records.end(), c.records.begin(), c.records.end());
    // The surface function first, then the releases and dependent releases.
    std::vector<std::string> all = {test::tal_main({}), test::tal_count("T001", 1, 2, 0, static_cast<int>(c.records.size()))};
    for (const std::string& l : test::tal_curve()) all.push_back(l);
    all.push_back(tal_surface({}));
    all.insert(all.end(), records.begin(), records.end());
    tal_file("1.8", all);
    EXPECT_EQ(read(), c.errors.empty()) << error_text();
    EXPECT_EQ(errors(), c.errors);
    EXPECT_EQ(warnings(), c.warnings);
    if (c.errors.empty()) {
      const TABH_RECORD& a = *TAL_GETABHREC(tal()->ABHID[0]);
      // Functions are numbered with the surface function first, so QAA is 2 and QAB is 3; the
      // unused places of the list stay 0.
      EXPECT_EQ(a.FUNNR, 2);
      EXPECT_EQ(a.IFUNABH, (std::array<int32_t, 4>{3, 0, 0, 0}));
      // The volume limit -2 loses its sign and is converted from thousands of m3: 2 * 1000 = 2000
      // m3. The negative discharge becomes 1 likewise, which makes the two warnings 2209.
      EXPECT_EQ(a.ABHWERT, 2000.0);
      EXPECT_EQ(a.ABHQM, 1.0f);
      EXPECT_EQ(a.ABHP3, 1);
    }
    TearDown();
  }
}

}  // namespace

namespace {

using namespace qx;

// Separate fixture name for tests with more than one reservoir in the pool, where reservoir
// numbers and the identifiers of their records can differ.
class ReservoirSlots : public qx::test::ReservoirTest {};

// The failed read still uses up reservoir number 1 but takes no limit or dependent release, so the
// second reservoir sits in slot 2 while its records have identifier 1.
TEST_F(ReservoirSlots, AReservoirAfterOneThatFailedKeepsItsRecords) {
  // The first reservoir is not in the file; the second, in slot 2, has
  // limits and dependent releases of its own.
  ASSERT_TRUE(TAL_ALLOCATE(2));
  std::vector<std::string> lines = {test::tal_main({.key = "T002"}), test::tal_count("T002", 0, 1, 1, 1)};
  for (const std::string& l : test::tal_curve()) lines.push_back(l);
  lines.push_back(test::tal_limit("1", "GAA", "1"));
  lines.push_back(test::tal_release({}));
  lines.push_back(test::tal_dependent("QAA", "1", "1", {}));
  tal_file("1.8", lines);
  EXPECT_FALSE(read("T001"));
  // The flag is handed to TAL_READ by reference and would otherwise carry the first failure into
  // the second read.
  error_ = false;
  ASSERT_TRUE(read("T002")) << error_text();
  const TAL_RECORD& t = *reservoir_state().TALCONT.GET(2);
  EXPECT_EQ(t.GRZID[0], 1);
  EXPECT_EQ(t.ABHID[0], 1);
}

}  // namespace
