// The reservoir's step: the outlets, the content and the volume sums, the
// release evaluation of each function (sequences, held functions, limits),
// repeated passes, the commit and the balance over a sequence of steps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "elements/reservoir/reservoir_run_fixture.h"
#include "core/unit_table.h"
#include "elements/structures/structures.h"
#include "model/cycles.h"
#include "model/run_error.h"
#include "model/storage_solver.h"

namespace qx {
namespace {

class ReservoirStep : public test::ReservoirRunTest {
 protected:
  static constexpr double kCap = 1e7;
  // The structures file of one weir of 10 m, mu 0.6, without controls.
  void hya_weir_file(const std::string& crest = "108.0") {
    std::string crest_field(7 - crest.size(), ' ');
    crest_field += crest;
    open(HYA_FILE_UNIT, "Sys.HYA", "     1      0     1     1 " + crest_field + "  10.0  0.6\r\n");
    int32_t nwer = 0, nror = 0, npow = 0;
    ASSERT_EQ(HYA_COUNT(HYA_FILE_UNIT, nwer, nror, npow), 1);
    ASSERT_TRUE(HYA_ALLOCATE(1) && HWER_ALLOCATE(1));
    bool error = false, warning = false;
    ASSERT_TRUE(HYA_READ(HYA_FILE_UNIT, error, warning));
  }
  // A reservoir filled to 90 % whose one release is that weir.
  TFKT_RECORD& weir_spillway() {
    hya_weir_file();
    reservoir(kCap, 0.9 * kCap, 1);
    TalFunctionInput f = release(1, "QUE", 0.0f, 0);
    f.SKALTYP = TAL_SOURCE_WEIR;
    f.HYAID = 1;
    return function(f);
  }
  // A constant release of 3 m3/s evaluated every 10 days from 1 January
  // 1990, so that it holds its previous discharge between evaluations.
  TFKT_RECORD& held_release() {
    tables({constant(kCap)});
    TalFunctionInput f = release(1, "QAA", 3.0f, 1);
    f.QABMODE = TAL_EVAL_INTERVAL;
    f.QABUNIT = 4;
    f.QABNSTEP = 10;
    f.date = "01.01.1990 00:00";
    return function(f);
  }
};

TEST_F(ReservoirStep, AReservoirNotComputedPassesItsInflow) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 0);
  r.LAKTIV = false;
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 3.5f));
  EXPECT_EQ(q_, (std::array<float, 3>{3.5f, 0.0f, 0.0f}));
  EXPECT_EQ(qt_, (std::array<float, 3>{}));
  EXPECT_EQ(r.VOLTAL[0], 5e6);
  EXPECT_EQ(r.QZU, 3.5f);
}

TEST_F(ReservoirStep, WithoutFunctionsTheInflowIsStored) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 0);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 2.0f));
  EXPECT_EQ(q_, (std::array<float, 3>{}));
  EXPECT_EQ(qt_, (std::array<float, 3>{}));
  EXPECT_DOUBLE_EQ(r.VOLTAL[0], 5e6 + 3600.0 * 2.0);
  EXPECT_NEAR(r.VOLZU[0], 7.2, 1e-6);  // thousand m3, summed in single precision
}

// 1.0 and 0.5 m3/s to outlet 1, 0.25 m3/s to no outlet; rain "NIQ" of
// 0.001 m3/s per hectare on 100 ha (+0.1 m3/s) into the content.
TEST_F(ReservoirStep, OutletsAddTheirFunctionsAndTheSumsKeepTheirKinds) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 4);
  tables({constant(kCap)});
  function(surface(1, "NIQ", 0.001f, 1));
  function(release(2, "QAA", 1.0f, 1));
  function(release(3, "QAB", 0.5f, 1));
  TalFunctionInput lost = release(4, "QAC", 0.25f, 1);
  lost.IABNR = 0;
  TFKT_RECORD& qac = function(lost);
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 1.0f));
  EXPECT_FLOAT_EQ(q_[0], 1.5f);
  EXPECT_EQ(q_[1], 0.0f);
  EXPECT_EQ(qt_, (std::array<float, 3>{}));
  EXPECT_FLOAT_EQ(r.QOUT[0], 1.5f);
  EXPECT_DOUBLE_EQ(qac.QFKT[1], 0.25);
  // The rate per hectare is a single-precision value: 1e-7 relative.
  EXPECT_NEAR(TFKT_GET(r.FUNID[0])->QFKT[1], 0.1, 1e-8);  // positive discharge of the rain
  // 3600 (1 + 0.1 - 1.75) m3.
  EXPECT_NEAR(r.VOLTAL[0], 5e6 - 3600.0 * 0.65, 1e-4);
  EXPECT_NEAR(r.VOLAB[0], -3.6 * 1.75, 1e-9);
  EXPECT_NEAR(r.VOLSURFACE[0], 0.36, 1e-7);
}

// 1.0 m3/s to outlet 1, 0.5 to outlet 2, 0.25 and 0.125 to outlet 3: the
// record holds all three sums, a hand-over of two entries takes the first
// two, and the second list stays 0.
TEST_F(ReservoirStep, EachOutletSumsItsFunctionsAndAShortHandOverTakesTheFirst) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 4);
  tables({constant(kCap)});
  const std::array<std::pair<float, int32_t>, 4> releases = {{{1.0f, 1}, {0.5f, 2}, {0.25f, 3}, {0.125f, 3}}};
  for (size_t k = 0; k < releases.size(); ++k) {
    TalFunctionInput f = release(static_cast<int32_t>(k) + 1, "QA" + std::string(1, static_cast<char>('A' + k)),
                                 releases[k].first, 1);
    f.IABNR = releases[k].second;
    function(f);
  }
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 1.0f));
  for (size_t o = 0; o < 3; ++o) {
    const float expected = std::array<float, 3>{1.0f, 0.5f, 0.375f}[o];
    EXPECT_FLOAT_EQ(q_[o], expected) << o;
    EXPECT_FLOAT_EQ(r.QOUT[o], expected) << o;
  }
  EXPECT_EQ(qt_, (std::array<float, 3>{}));
  std::array<float, 2> q2 = {-1.0f, -1.0f}, qt2 = {-1.0f, -1.0f};
  in_.REPEAT = true;
  ASSERT_TRUE(TAL_STEP(1, in_, q2, qt2));
  EXPECT_FLOAT_EQ(q2[0], 1.0f);
  EXPECT_FLOAT_EQ(q2[1], 0.5f);
  EXPECT_EQ(qt2, (std::array<float, 2>{}));
  EXPECT_FLOAT_EQ(r.QOUT[2], 0.375f);
  // 3600 (1 - 1.875) m3.
  EXPECT_NEAR(r.VOLTAL[0], 5e6 - 3600.0 * 0.875, 1e-4);
}

TEST_F(ReservoirStep, AFunctionWithoutTableStopsTheStepBeforeTheSolver) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 1);
  function(release(1, "QAA", 1.0f, 0));
  ASSERT_TRUE(start());
  EXPECT_FALSE(step(1, 1.0f));
  EXPECT_EQ(errors(), std::vector<int>{2241});
  EXPECT_EQ(r.VOLTAL[0], 5e6);
}

// A sequence of 1.0, 2.0 holds its last value after its end.
TEST_F(ReservoirStep, AShortSequenceHoldsItsLastValue) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  TalFunctionInput f = release(1, "QAA", 1.0f, 1);
  f.SKALTYP = TAL_SOURCE_SEQUENCE;
  const std::vector<float> seq{1.0f, 2.0f};
  f.sequence = seq;
  function(f);
  ASSERT_TRUE(start());
  const float expected[] = {1.0f, 2.0f, 2.0f, 2.0f};
  for (int32_t n = 1; n <= 4; ++n) {
    ASSERT_TRUE(full_step(n, 0.0f));
    EXPECT_FLOAT_EQ(q_[0], expected[n - 1]) << n;
  }
  // An empty sequence releases nothing.
  TFKT_GET(r.FUNID[0])->NQAB = 0;
  TFKT_GET(r.FUNID[0])->QAB.clear();
  ASSERT_TRUE(full_step(5, 0.0f));
  EXPECT_EQ(q_[0], 0.0f);
}

// Evaluated once a day on hourly steps: the value of the sequence (the step
// number) at steps 1 and 25, held in between.
TEST_F(ReservoirStep, AFunctionOfADailyIntervalHoldsFor23Steps) {
  reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  TalFunctionInput f = release(1, "QAA", 1.0f, 1);
  f.SKALTYP = TAL_SOURCE_SEQUENCE;
  std::vector<float> seq;
  for (int k = 1; k <= 30; ++k) seq.push_back(static_cast<float>(k));
  f.sequence = seq;
  f.QABMODE = TAL_EVAL_INTERVAL;
  f.QABUNIT = 4;
  f.QABNSTEP = 1;
  f.date = "01.01.1990 00:00";
  function(f);
  ASSERT_TRUE(start());
  for (int32_t n = 1; n <= 26; ++n) {
    ASSERT_TRUE(full_step(n, 0.0f));
    const float expected = n >= 25 ? 25.0f : 1.0f;
    EXPECT_NEAR(q_[0], expected, 1e-5) << n;
  }
}

// Held below 0.1 % of the capacity (1e4 m3), a previous discharge of 1 m3/s
// drains dS/dt = -S / 1e4: from 5000 m3 to 5000 exp(-0.36) in the hour, a
// mean of 5000 (1 - exp(-0.36)) / 3600 m3/s.
TEST_F(ReservoirStep, AHeldFunctionScalesWithTheContentBelowATenthPercent) {
  TAL_RECORD& r = reservoir(kCap, 5000.0, 1);
  TFKT_RECORD& fk = held_release();
  ASSERT_TRUE(start());
  fk.QFKT[2] = 1.0;  // the discharge of the step before
  ASSERT_TRUE(step(2, 0.0f));
  const double mean = 5000.0 * (1.0 - std::exp(-3600.0 / (kCap * static_cast<double>(0.001f)))) / 3600.0;
  EXPECT_NEAR(q_[0], mean, 1e-4 * mean);
  EXPECT_NEAR(r.VOLTAL[0], 5000.0 - 3600.0 * mean, 0.5);
}

// The held table follows from the capacity alone: kept (with its
// generation) while the capacity stays, formed anew when it changes. From
// 5000 m3 a previous discharge of 1 m3/s drains dS/dt = -S / x2 with x2 =
// 0.1 % of the capacity: a mean of 5000 (1 - exp(-3600 / x2)) / 3600 m3/s,
// x2 = 1e4 and then 2e4 m3.
TEST_F(ReservoirStep, AHeldFunctionsTableFollowsTheCapacity) {
  TAL_RECORD& r = reservoir(kCap, 5000.0, 1);
  TFKT_RECORD& fk = held_release();
  ASSERT_TRUE(start());
  fk.QFKT[2] = 1.0;
  const auto mean = [](double cap) {
    return 5000.0 * (1.0 - std::exp(-3600.0 / (cap * static_cast<double>(0.001f)))) / 3600.0;
  };
  const TalWork& w = tal_work();
  ASSERT_TRUE(step(2, 0.0f));
  EXPECT_NEAR(q_[0], mean(kCap), 1e-4 * mean(kCap));
  const uint64_t kept = w.table_generation[0];
  EXPECT_NE(kept, 0u);
  ASSERT_TRUE(step(2, 0.0f));
  EXPECT_NEAR(q_[0], mean(kCap), 1e-4 * mean(kCap));
  EXPECT_EQ(w.table_generation[0], kept);
  r.VOLMAX = 2.0 * kCap;
  ASSERT_TRUE(step(2, 0.0f));
  EXPECT_NEAR(q_[0], mean(2.0 * kCap), 1e-4 * mean(2.0 * kCap));
  EXPECT_NE(w.table_generation[0], kept);
  EXPECT_EQ(w.XHOLD[0][1], 2.0 * kCap * static_cast<double>(0.001f));
  EXPECT_EQ(w.XHOLD[0][2], 2.0 * kCap);
}

// Evaluated by a daily cycle that is 0 from 0 to 5 o'clock: at night the
// release holds its previous discharge (1, the value of the first step,
// held until 06:00, when step 7 gives 7); on daily steps the daily cycle
// does not count and every step is evaluated.
TEST_F(ReservoirStep, AFunctionOfCyclesHoldsAtNight) {
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_TGG(), 1));
  std::vector<float> hours(24, 1.0f);
  for (size_t h = 0; h < 6; ++h) hours[h] = 0.0f;
  ASSERT_TRUE(TGG_CREATE(GG_FREESLOT(GG_KIND_TGG()), 3, 23, hours));  // hours 0 to 23
  reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  TalFunctionInput f = release(1, "QAA", 1.0f, 1);
  f.SKALTYP = TAL_SOURCE_SEQUENCE;
  std::vector<float> seq;
  for (int k = 1; k <= 30; ++k) seq.push_back(static_cast<float>(k));
  f.sequence = seq;
  f.QABMODE = TAL_EVAL_CYCLES;
  f.QABTGG = 3;
  f.date = "01.01.1990 00:00";
  function(f);
  ASSERT_TRUE(start());
  // Step n is at hour n - 1; step 1 is evaluated as the first of the run.
  const float expected[] = {1, 1, 1, 1, 1, 1, 7, 8};
  for (int32_t n = 1; n <= 8; ++n) {
    ASSERT_TRUE(full_step(n, 0.0f));
    EXPECT_NEAR(q_[0], expected[n - 1], 1e-5) << n;
  }
  in_.DT = 86400;
  in_.HOUR = 2;
  in_.FIRST = false;
  in_.STEPNO = 9;
  ASSERT_TRUE(TAL_STEP(1, in_, q_, qt_));
  EXPECT_NEAR(q_[0], 9.0f, 1e-5);
}

// A weir of 10 m, mu 0.6, crest 108 mNN as the spillway: its table starts
// with the empty reservoir and the crest (8e6 m3), then rows up to the level
// at the capacity and one point beyond. At 109 mNN (9e6 m3) it discharges
// 2/3 mu b sqrt(2g) h^1.5 at h = 1 m; the content falls in the hour, so the
// mean lies a little below.
TEST_F(ReservoirStep, AWeirSpillwayReleasesByItsTable) {
  TFKT_RECORD& fk = weir_spillway();
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  ASSERT_GT(fk.structure_slot, 0);
  const TalStructureTable& t = reservoir_state().structure_tables[static_cast<size_t>(fk.structure_slot - 1)];
  // 2e6 m3 between the crest and the capacity: ln 14.5, 14 rows.
  EXPECT_EQ(t.n, 2 + 14 + 1);
  EXPECT_NEAR(t.X[1], 0.8 * kCap, 1.0);
  const double q_109 = 2.0 / 3.0 * 0.6 * 10.0 * std::sqrt(19.62);
  EXPECT_LT(q_[0], q_109);
  EXPECT_GT(q_[0], 0.95 * q_109);
  // The table is kept while its inputs stay; a repeated pass gives the same.
  const std::array<float, 3> first = q_;
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_EQ(q_, first);
}

// The weir's crest lowered between passes, by the crest update and by a
// structures file read again: each pass builds its table from the crest it
// finds (the storage curve rises linearly from 100 mNN, empty, to 110 mNN at
// 1e7 m3, so the crest's row lies at 7e6 and 6e6 m3), and the lower crest
// releases more.
TEST_F(ReservoirStep, AWeirTableFollowsItsCrestBetweenPasses) {
  TFKT_RECORD& fk = weir_spillway();
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 0.0f));
  const float at_108 = q_[0];
  ASSERT_GT(fk.structure_slot, 0);
  const TalStructureTable& t = reservoir_state().structure_tables[static_cast<size_t>(fk.structure_slot - 1)];
  ASSERT_TRUE(HYA_SETWEHRKANTE(1, "HYA_WEHRKANTE", 107.0f));
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_NEAR(t.X[1], 0.7 * kCap, 1.0);
  const float at_107 = q_[0];
  EXPECT_GT(at_107, at_108);
  HYA_FREE();
  unit_disconnect(HYA_FILE_UNIT);
  hya_weir_file("106.0");
  ASSERT_TRUE(step(1, 0.0f, true));
  EXPECT_NEAR(t.X[1], 0.6 * kCap, 1.0);
  EXPECT_GT(q_[0], at_107);
}

// A weir whose crest is not below the level at the capacity cannot release
// within the reservoir: the step fails with the run error -40 and a log
// ERROR naming the reservoir and the function.
TEST_F(ReservoirStep, AWeirAboveTheCapacityFailsTheStep) {
  hya_weir_file("111.0");
  reservoir(kCap, 0.9 * kCap, 1);
  TalFunctionInput f = release(1, "QUE", 0.0f, 0);
  f.SKALTYP = TAL_SOURCE_WEIR;
  f.HYAID = 1;
  function(f);
  ASSERT_TRUE(start());
  EXPECT_FALSE(step(1, 0.0f));
  EXPECT_EQ(SIM_ERRCODE(), -40);
  EXPECT_EQ(log_errors({"Reservoir T001, function QUE", "-40"}), 1);
}

// With the reservoir test output on, a pass writes the inflow entry before
// and after the release evaluation and each function's table under its
// header: the constant release of a capacity of 1e7 m3.
TEST_F(ReservoirStep, TheTestOutputShowsTheTables) {
  reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  function(release(1, "QAA", 2.0f, 1));
  ASSERT_TRUE(start());
  const std::string name = dir_.file("TSTTAL.TMP");
  ASSERT_EQ(unit_connect(9955, name, unit_request_write()), UnitError::None);
  run_context_fill().tal_test_unit = 9955;
  ASSERT_TRUE(step(1, 1.0f));
  run_context_fill().tal_test_unit = 0;
  unit_disconnect(9955);
  const std::string text = test::TempDir::read(name);
  EXPECT_NE(text.find("T001 vor TAL_SKAL"), std::string::npos) << text;
  EXPECT_NE(text.find("T001 nach TAL_SKAL"), std::string::npos) << text;
  EXPECT_NE(text.find("fktT001 QAA\n"
                      "           0.000           0.000           0.000\n"
                      "       10000.000           1.000           0.000\n"
                      "    10000000.000           1.000           0.000\n"),
            std::string::npos)
      << text;
}

// A release of 2 m3/s under a limit of 0.3 m3/s runs at 0.3 m3/s when the
// limit's minimum is below that and not at all when it is above.
TEST_F(ReservoirStep, ALimitedReleaseBelowItsMinimumDoesNotRun) {
  struct Case {
    float minimum, released;
  } cases[] = {{0.2f, 0.3f}, {0.5f, 0.0f}};
  for (const Case& c : cases) {
    fresh_case();
    TAL_RECORD& r = reservoir(kCap, 5e6, 1);
    tables({constant(kCap), {{0.0, kCap}, {0.3, 0.3}}});
    TalFunctionInput f = release(1, "QAA", 2.0f, 1);
    const int32_t g = limit(2, c.minimum);
    f.IGRZ = g;
    function(f);
    ASSERT_TRUE(start());
    ASSERT_TRUE(step(1, 0.0f)) << c.minimum;
    EXPECT_NEAR(q_[0], c.released, 1e-6) << c.minimum;
    EXPECT_NEAR(r.VOLTAL[0], 5e6 - 3600.0 * c.released, 1e-3) << c.minimum;
  }
}

TEST_F(ReservoirStep, ALimitNotOfTheReservoirFailsTheStepNamingTheFunction) {
  reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  TalFunctionInput f = release(1, "QAA", 2.0f, 1);
  f.IGRZ = 3;
  function(f);
  ASSERT_TRUE(start());
  EXPECT_FALSE(step(1, 0.0f));
  EXPECT_EQ(log_errors({"Reservoir T001, function QAA", "limit"}), 1);
}

// A repeated pass of the same step starts again from the start of the step.
TEST_F(ReservoirStep, ARepeatedPassChangesNothing) {
  TAL_RECORD& r = reservoir(kCap, 2e4, 2);
  tables({{{0.0, 1e4, kCap}, {0.0, 0.5, 1.0}}});
  function(surface(1, "EPQ", 0.0005f, 1));
  function(release(2, "QAA", 4.0f, 1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(full_step(1, 1.0f));
  ASSERT_TRUE(step(2, 1.5f));
  const TAL_RECORD first = r;
  const std::array<float, 3> q = q_;
  ASSERT_TRUE(step(2, 1.5f, true));
  EXPECT_EQ(q_, q);
  EXPECT_EQ(r.VOLTAL, first.VOLTAL);
  EXPECT_EQ(r.VOLZU, first.VOLZU);
  EXPECT_EQ(r.VOLAB, first.VOLAB);
  EXPECT_EQ(r.VOLSURFACE, first.VOLSURFACE);
}

// A negative additional discharge that takes the whole previous discharge
// leaves a target of 0: the release stops for the step.
TEST_F(ReservoirStep, ATargetOfZeroOnARepeatedPassStopsTheRelease) {
  reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  TFKT_RECORD& f = function(release(1, "QAA", 2.0f, 1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(full_step(1, 0.0f));  // QFKT entry 2 becomes 2 m3/s
  f.QR[1] = -static_cast<float>(f.QFKT[2] / 3600.0);
  ASSERT_TRUE(step(2, 0.0f, true));
  EXPECT_EQ(q_[0], 0.0f);
}

// The commit makes the step's values the previous ones.
TEST_F(ReservoirStep, TheCommitAdvancesThePairs) {
  TAL_RECORD& r = reservoir(kCap, 5e6, 1);
  tables({constant(kCap)});
  TFKT_RECORD& f = function(release(1, "QAA", 2.0f, 1));
  ASSERT_TRUE(start());
  ASSERT_TRUE(step(1, 1.0f));
  f.LastUpDate[1] = 123.0;
  f.QR[1] = 0.5f;
  ASSERT_TRUE(TAL_STATE_WRITE(1, false));
  EXPECT_EQ(r.VOLTAL[1], r.VOLTAL[0]);
  EXPECT_EQ(r.VOLZU[1], r.VOLZU[0]);
  EXPECT_EQ(r.VOLAB[1], r.VOLAB[0]);
  EXPECT_EQ(r.QZULAST, 1.0f);
  EXPECT_FLOAT_EQ(r.QOUTLAST[0], 2.0f);
  EXPECT_EQ(f.QFKT[2], 2.0);
  EXPECT_EQ(f.LastUpDate[2], 123.0);
  EXPECT_EQ(f.QR[2], 0.5f);
}

// Over two days of changing inflow, rain, evaporation and a release that
// empties the reservoir into the part below 0.1 % of its capacity, the
// content changes by what came in and what the sums took out, and the
// release sum is what the outlet carried. Where evaporation would take more
// than the content, it takes the content and no more (the rain is not cut).
TEST_F(ReservoirStep, TheBalanceClosesOverASequenceOfSteps) {
  const double cap = 1e6;
  TAL_RECORD& r = reservoir(cap, 3e4, 3, 20.0);
  tables({constant(cap), {{0.0, cap}, {20.0, 20.0}}});
  function(surface(1, "NIQ", 0.002f, 2));
  function(surface(2, "EPQ", 0.004f, 2));
  function(release(3, "QAA", 1.0f, 1));
  ASSERT_TRUE(start());
  double inflow = 0.0, outflow = 0.0;
  for (int32_t n = 1; n <= 48; ++n) {
    const float qin = n < 10 ? 0.2f * static_cast<float>(n) : 0.1f;
    ASSERT_TRUE(full_step(n, qin)) << n;
    inflow += 3600.0 * static_cast<double>(qin);
    outflow += 3600.0 * static_cast<double>(q_[0]);
    EXPECT_GE(r.VOLTAL[0], 0.0) << n;
  }
  EXPECT_LT(r.VOLTAL[0], 0.001 * cap);  // it drained into the lowest part
  EXPECT_NEAR(r.VOLTAL[0], 3e4 + inflow + 1000.0 * (r.VOLAB[0] + r.VOLSURFACE[0]), 1e-6);
  EXPECT_NEAR(-1000.0 * r.VOLAB[0], outflow, 0.05);  // the outlet in single precision
  EXPECT_NEAR(1000.0 * r.VOLZU[0], inflow, 1e-2);
}

}  // namespace
}  // namespace qx
