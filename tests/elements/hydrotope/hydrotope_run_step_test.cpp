// The hydrotope time step of a catchment without flow network: repeated
// passes, sub-areas, skipped slots and the running sums.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <utility>
#include <fstream>
#include <sstream>
#include <vector>

#include "core/console.h"
#include "core/file_units.h"

#include "elements/hydrotope/hydrotope_fixture.h"
#include "elements/hydrotope/hydrotope_pairs.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/soil/soil_types.h"
#include "model/cycles.h"
#include "network/run_context.h"

namespace qx::test {
namespace {

HruText line(const std::string& key, const std::string& share, int lnz) {
  HruText h;
  h.key = key;
  h.share = share;
  h.lnz = lnz;
  return h;
}

class HydrotopeStep : public HydrotopeTest {
 protected:
  // Catchment A001 with hydrotopes of 40 % (land use 1) and 60 % (land use 2)
  // on soil profile 1, started at 0.8 of field capacity.
  void catchment() {
    hydrotope_run_reset();
    load(efl13({settings_line("A001", 0, 1, 0)}, {hru_line(line("A001", "40.0", 1)), hru_line(line("", "60.0", 2))}));
    ASSERT_TRUE(aggregate("A001"));
    run_context_fill().dtsec = 3600;
    EflStartArgs s = hydrotope_start_args("A001", 0.8, false, {1.0f, 2.0f, 3.0f});
    ASSERT_TRUE(EFL_START(s));
    ASSERT_EQ(s.nhru, 2);
    first_ = s.ifirst;
  }
  EflStepArgs step() {
    EflStepArgs a = june_step_args("A001", first_, 2, 3600, "20200615 12:00:00");
    a.smuld = {1.0f, 2.0f, 3.0f};
    a.pbrutto = 4.0;
    a.pnet = 4.0f;
    a.epot = 0.3f;
    return a;
  }
  int32_t first_ = 0;
};

// Soil moisture, storages, step values and sums of a record, as bytes.
std::vector<double> record_values(const EFL_RECORD& h) {
  std::vector<double> v = {h.INTC[0], h.ETINTC, h.RUNOFF, h.EXCESS, h.ETACT, h.EVASOIL, h.TRANSP, h.INFIL,
                           h.DINT1, h.DINT2, h.DBAS1, h.DBAS2, h.BFSUM, h.SUMMENIED[0], h.SUMMEETA[0],
                           h.SUMMERUNOFF[0], h.SUMMEDURCHNIED[0], h.SUMMEINT[0], h.SUMMEEXX[0]};
  for (const auto& b : h.BF) v.push_back(b[0]);
  return v;
}

TEST_F(HydrotopeStep, ARepeatedPassGivesTheSameResult) {
  catchment();
  EflStepArgs a = step();
  ASSERT_TRUE(EFL_STEP(a));
  const auto h1 = record_values(*EFL_GET(first_)), h2 = record_values(*EFL_GET(first_ + 1));
  const double runoff = a.sumrunoff, eta = a.sumeta, bf = a.sumbf;
  EflStepArgs b = step();
  b.first_pass = false;
  ASSERT_TRUE(EFL_STEP(b));
  EXPECT_EQ(std::memcmp(record_values(*EFL_GET(first_)).data(), h1.data(), h1.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(record_values(*EFL_GET(first_ + 1)).data(), h2.data(), h2.size() * sizeof(double)), 0);
  EXPECT_EQ(b.sumrunoff, runoff);
  EXPECT_EQ(b.sumeta, eta);
  EXPECT_EQ(b.sumbf, bf);
  // The running sums count the step once: start 0 + PBRUTTO, PNET, EP.
  const EFL_RECORD& h = *EFL_GET(first_);
  EXPECT_DOUBLE_EQ(h.SUMMEHNBRUTTO[0], 4.0);
  EXPECT_DOUBLE_EQ(h.SUMMENIED[0], 4.0);
  EXPECT_NEAR(h.SUMMEETP[0], 0.3, 1e-7);
  // Water of the hydrotope: ETACT is its three parts.
  EXPECT_DOUBLE_EQ(h.ETACT, h.ETINTC + h.EVASOIL + h.TRANSP);
  // The soil statistics weight both hydrotopes: mean moisture between theirs.
  EXPECT_GT(a.sumbf, 0.0);
}

// The start leaves in each computed record where its three layers'
// objects lie (the set-up makes them one after the other behind it), and
// 0 where they do not lie in the layers' order; the step's results do
// not depend on it.
TEST_F(HydrotopeStep, TheLayerHintNamesTheObjectsOfTheLayers) {
  catchment();
  for (int32_t i = first_; i <= first_ + 1; ++i) {
    const EFL_RECORD& h = *EFL_GET(i);
    ASSERT_NE(h.LAYER_HINT, 0) << i;
    const uintptr_t at = reinterpret_cast<uintptr_t>(&h) + static_cast<uintptr_t>(intptr_t{h.LAYER_HINT});
    for (size_t l = 0; l < 3; ++l)
      EXPECT_EQ(at + l * sizeof(BODSCH_RECORD), reinterpret_cast<uintptr_t>(BODSCH_GET(h.BODSCHID[l]))) << i << l;
  }
  EflStepArgs a = step();
  ASSERT_TRUE(EFL_STEP(a));
  const auto with_hint = record_values(*EFL_GET(first_));
  // Layers 2 and 3 named in the other order: no hint.
  EFL_RECORD& h = *EFL_GET(first_);
  std::swap(h.BODSCHID[1], h.BODSCHID[2]);
  EflStartArgs s = hydrotope_start_args("A001", 0.8, false, {1.0f, 2.0f, 3.0f});
  ASSERT_TRUE(EFL_START(s));
  EXPECT_EQ(h.LAYER_HINT, 0);
  EXPECT_NE(EFL_GET(first_ + 1)->LAYER_HINT, 0);
  // In their own order again, with the hint taken away: the same bits.
  std::swap(h.BODSCHID[1], h.BODSCHID[2]);
  ASSERT_TRUE(EFL_START(s));
  h.LAYER_HINT = 0;
  EflStepArgs b = step();
  ASSERT_TRUE(EFL_STEP(b));
  EXPECT_EQ(std::memcmp(record_values(h).data(), with_hint.data(), with_hint.size() * sizeof(double)), 0);
}

// A step of two hours after a step of one hour (its repeated pass, which
// starts from the same state) gives the bits of a two-hour step alone: the
// interception storage's decay over the step is that of its own length.
// The one-hour step leaves other values (its decay is e^-1, not e^-2).
TEST_F(HydrotopeStep, AStepAfterOneOfAnotherLengthGivesWhatItGivesAlone) {
  catchment();
  EflStepArgs alone = step();
  alone.dt = 7200;
  ASSERT_TRUE(EFL_STEP(alone));
  const auto a1 = record_values(*EFL_GET(first_)), a2 = record_values(*EFL_GET(first_ + 1));
  fresh();
  catchment();
  EflStepArgs hour = step();
  ASSERT_TRUE(EFL_STEP(hour));
  const auto h1 = record_values(*EFL_GET(first_));
  EflStepArgs two = step();
  two.dt = 7200;
  two.first_pass = false;
  ASSERT_TRUE(EFL_STEP(two));
  EXPECT_NE(h1[0], a1[0]);  // the interception storage
  EXPECT_EQ(std::memcmp(record_values(*EFL_GET(first_)).data(), a1.data(), a1.size() * sizeof(double)), 0);
  EXPECT_EQ(std::memcmp(record_values(*EFL_GET(first_ + 1)).data(), a2.data(), a2.size() * sizeof(double)), 0);
  EXPECT_EQ(two.sumrunoff, alone.sumrunoff);
  EXPECT_EQ(two.sumetintc, alone.sumetintc);
  EXPECT_EQ(two.sumbf, alone.sumbf);
}

// The step that brings each hydrotope's depressions up to date in its turn
// gives what the sweep over the range before it gives: the depressions
// hold min(capacity, max(0, 0.5 + min(1.0, 0.8) - 0.1)) = 1, 1.2 and 1.2 mm
// (capacities 1, 2 and 3 mm), and the 4 mm of the step then meet them. A
// hydrotope that fails ends the step, and the one after it is still brought
// up to date.
TEST_F(HydrotopeStep, TheStepUpdatesTheDepressionsAsASweepBeforeIt) {
  catchment();
  for (int32_t s = first_; s < first_ + 2; ++s) {
    EFL_RECORD& h = *EFL_GET(s);
    for (auto& c : h.SUNVAB) c = {9.0f, 0.5f};
    h.DEPIN = {0.0f, 0.8f};
  }
  const std::array<float, 3> expected = {1.0f, 0.5f + 0.8f - 0.1f, 0.5f + 0.8f - 0.1f};
  EFL_SUMDEPRESSION(2, first_, 1.0f, 0.1f, step().smuld);
  EflStepArgs a = step();
  ASSERT_TRUE(EFL_STEP(a));
  std::vector<std::vector<double>> swept;
  for (int32_t s = first_; s < first_ + 2; ++s) {
    for (size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(EFL_GET(s)->SUNVAB[j][0], expected[j]) << s << " " << j;
    swept.push_back(record_values(*EFL_GET(s)));
  }
  EXPECT_GT(a.sumretain, 0.0);  // the depressions took some of the step's water

  const auto spoil = [this] {
    for (int32_t s = first_; s < first_ + 2; ++s)
      for (auto& c : EFL_GET(s)->SUNVAB) c[0] = 9.0f;
  };
  spoil();
  EflStepArgs b = step();
  b.depressions = true;
  b.depression_water = 1.0f;
  b.depression_evap = 0.1f;
  ASSERT_TRUE(EFL_STEP(b));
  for (int32_t s = first_; s < first_ + 2; ++s) {
    const std::vector<double> v = record_values(*EFL_GET(s));
    const std::vector<double>& w = swept[static_cast<size_t>(s - first_)];
    EXPECT_EQ(std::memcmp(v.data(), w.data(), v.size() * sizeof(double)), 0) << s;
    for (size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(EFL_GET(s)->SUNVAB[j][0], expected[j]) << s << " " << j;
  }
  EXPECT_EQ(b.sumrunoff, a.sumrunoff);
  EXPECT_EQ(b.sumretain, a.sumretain);

  // The first hydrotope's soil step refuses a record without layers.
  spoil();
  EFL_GET(first_)->NLAYER = 0;
  EflStepArgs c = step();
  c.depressions = true;
  c.depression_water = 1.0f;
  c.depression_evap = 0.1f;
  EXPECT_FALSE(EFL_STEP(c));
  for (int32_t s = first_; s < first_ + 2; ++s)
    for (size_t j = 0; j < 3; ++j) EXPECT_FLOAT_EQ(EFL_GET(s)->SUNVAB[j][0], expected[j]) << s << " " << j;
}

// Subsurface water from upstream catchments enters the layers only when the
// soils are interconnected; otherwise the catchment routes it past the soil
// and the hydrotope's balance must not count it as an input.
TEST_F(HydrotopeStep, UpstreamLayerWaterCountsOnlyWhereTheLayersTakeIt) {
  catchment();
  struct Case {
    bool interconnected;
    double booked;  // 1.0 + 2.0 + 0.5 mm, or nothing
  };
  for (const Case c : {Case{false, 0.0}, Case{true, 3.5}}) {
    SCOPED_TRACE(c.interconnected);
    EflStepArgs a = step();
    a.soil_interconnected = c.interconnected;
    a.quplayer = {1.0, 2.0, 0.5};
    ASSERT_TRUE(EFL_STEP(a));
    const EFL_RECORD& h = *EFL_GET(first_);
    EXPECT_NEAR(h.SUMMEUIS[0] - h.SUMMEUIS[1], c.booked, 1e-12);
    // The soil balance of the step closes either way: start water + inputs
    // - outputs = end water.
    double w0 = 0.0;
    for (size_t l = 0; l < static_cast<size_t>(h.NLAYER); ++l) w0 += static_cast<double>(h.DICKE[l]) * h.BF[l][1];
    const double in = h.INFIL + (h.SUMMEUIS[0] - h.SUMMEUIS[1]);
    const double out = h.EVASOIL + h.TRANSP + h.DINT1 + h.DINT2 + h.DBAS1 + h.DBAS2 + h.EXCESS;
    EXPECT_NEAR(w0 + in - out, h.BFSUM, 1e-3);
  }
}

// A catchment without a flow network, test output or console lines takes
// the step's plain form; console lines take the general one. Both give the
// same bits, with the depressions brought up to date in the step and with
// the first slot skipped.
TEST_F(HydrotopeStep, ThePlainAndTheGeneralFormGiveTheSameBits) {
  catchment();
  for (const bool skip_first : {false, true}) {
    EFL_GET(first_)->LACTIVE = !skip_first;
    std::array<std::vector<std::vector<double>>, 2> v;
    std::array<std::vector<double>, 2> sums;
    for (const bool general : {false, true}) {
      std::ostringstream console;
      console_redirect(console, false);
      EflStepArgs a = step();
      a.simstepmsg = general;
      a.depressions = true;
      a.depression_water = 1.0f;
      a.depression_evap = 0.1f;
      const bool ok = EFL_STEP(a);
      console_reset();
      ASSERT_TRUE(ok);
      EXPECT_EQ(console.str().size(), general ? 2u * 36 : 0u);
      for (int32_t s = first_; s < first_ + 2; ++s) v[general].push_back(record_values(*EFL_GET(s)));
      sums[general] = {a.sumrunoff, a.sumexcess, a.sumeta, a.sumetintc, a.sumbf, a.suminfil, a.sumretain,
                       a.sumint1, a.sumint2, a.sumbas, a.dexcess, a.bflayer[0][2], a.bflayer[2][3]};
    }
    for (size_t i = 0; i < 2; ++i)
      EXPECT_EQ(std::memcmp(v[0][i].data(), v[1][i].data(), v[0][i].size() * sizeof(double)), 0) << i;
    EXPECT_EQ(std::memcmp(sums[0].data(), sums[1].data(), sums[0].size() * sizeof(double)), 0) << skip_first;
  }
  EFL_GET(first_)->LACTIVE = true;
}

// Without layer statistics the step leaves the catchment's as they were and
// gives every other value with the same bits.
TEST_F(HydrotopeStep, WithoutLayerStatisticsTheRestKeepsItsBits) {
  catchment();
  std::array<std::vector<std::vector<double>>, 2> v;
  std::array<std::vector<double>, 2> sums;
  for (const bool statistics : {true, false}) {
    EflStepArgs a = step();
    a.layer_statistics = statistics;
    for (auto& row : a.bflayer) row = {7.0, 7.0, 7.0, 7.0};
    ASSERT_TRUE(EFL_STEP(a));
    for (size_t l = 0; l < 3; ++l)
      for (size_t k = 0; k < 4; ++k) {
        if (statistics)
          EXPECT_NE(a.bflayer[l][k], 7.0) << l << " " << k;
        else
          EXPECT_EQ(a.bflayer[l][k], 7.0) << l << " " << k;
      }
    for (int32_t s = first_; s < first_ + 2; ++s) v[statistics].push_back(record_values(*EFL_GET(s)));
    sums[statistics] = {a.sumrunoff, a.sumexcess, a.sumeta, a.sumetintc, a.sumbf,
                        a.suminfil, a.sumretain, a.sumint1, a.sumint2,  a.sumbas, a.dexcess};
  }
  for (size_t i = 0; i < 2; ++i)
    EXPECT_EQ(std::memcmp(v[0][i].data(), v[1][i].data(), v[0][i].size() * sizeof(double)), 0) << i;
  EXPECT_EQ(std::memcmp(sums[0].data(), sums[1].data(), sums[0].size() * sizeof(double)), 0);
}

// Both halves of every two-level value of a record's list, the linear
// storages included.
struct PairValues {
  std::vector<double> v;
  template <typename T>
  void pair(std::string_view, StatePair<T>& p, PairUse = {}) {
    v.push_back(static_cast<double>(p[0]));
    v.push_back(static_cast<double>(p[1]));
  }
  template <typename T, size_t N>
  void pairs(std::string_view, std::array<StatePair<T>, N>& a, PairUse = {}) {
    for (StatePair<T>& p : a) pair("", p);
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view, std::array<std::array<StatePair<T>, C>, N>& a, PairUse = {}) {
    for (auto& row : a)
      for (StatePair<T>& p : row) pair("", p);
  }
  template <typename T>
  void split(std::string_view, T& now, T& old, PairUse = {}) {
    v.push_back(static_cast<double>(now));
    v.push_back(static_cast<double>(old));
  }
  template <typename H>
  void hook(H&&) {}
};
std::vector<double> pair_values(EFL_RECORD& h) {
  PairValues f;
  EflStatePairs::fields(h, f, false, true);
  return f.v;
}
// The values of pair_values written back in the same order.
struct PairSet {
  const std::vector<double>& v;
  size_t i = 0;
  template <typename T>
  void pair(std::string_view, StatePair<T>& p, PairUse = {}) {
    p[0] = static_cast<T>(v[i++]);
    p[1] = static_cast<T>(v[i++]);
  }
  template <typename T, size_t N>
  void pairs(std::string_view, std::array<StatePair<T>, N>& a, PairUse = {}) {
    for (StatePair<T>& p : a) pair("", p);
  }
  template <typename T, size_t N, size_t C>
  void grid(std::string_view, std::array<std::array<StatePair<T>, C>, N>& a, PairUse = {}) {
    for (auto& row : a)
      for (StatePair<T>& p : row) pair("", p);
  }
  template <typename T>
  void split(std::string_view, T& now, T& old, PairUse = {}) {
    now = static_cast<T>(v[i++]);
    old = static_cast<T>(v[i++]);
  }
  template <typename H>
  void hook(H&&) {}
};
void set_pair_values(EFL_RECORD& h, const std::vector<double>& v) {
  PairSet f{v};
  EflStatePairs::fields(h, f, false, true);
}

// The step that moves each hydrotope on right after its own step leaves the
// records as the step followed by the catchment's commit does, in both
// forms of the commit; a slot of another kind in the range, which the
// step does not compute, or the general form leave the commit to the
// catchment.
TEST_F(HydrotopeStep, MovingOnInTheStepEqualsTheCommitAfterIt) {
  struct Case {
    bool wide;
    bool other_kind;  // the second slot is of kind 1
    bool general;     // console lines: the step's general form
  };
  catchment();
  // Every run starts from the values as the start left them.
  const std::array<std::vector<double>, 2> start = {pair_values(*EFL_GET(first_)), pair_values(*EFL_GET(first_ + 1))};
  for (const Case c : {Case{true, false, false}, Case{false, false, false}, Case{true, true, false},
                       Case{true, false, true}}) {
    SCOPED_TRACE(testing::Message() << c.wide << c.other_kind << c.general);
    efl_commit_use_wide(c.wide);
    std::array<std::vector<double>, 2> v;
    for (const bool in_step : {false, true}) {
      for (int32_t s = 0; s < 2; ++s) set_pair_values(*EFL_GET(first_ + s), start[static_cast<size_t>(s)]);
      EFL_GET(first_ + 1)->HRUKIND = c.other_kind ? 1 : 2;
      const int32_t iezg = EFL_GET(first_)->IEZG;
      ASSERT_GT(iezg, 0);
      std::ostringstream console;
      console_redirect(console, false);
      EflStepArgs a = step();
      a.simstepmsg = c.general;
      a.commit_iezg = in_step ? iezg : 0;
      const bool ok = EFL_STEP(a);
      console_reset();
      ASSERT_TRUE(ok);
      EXPECT_EQ(a.committed, in_step && !c.other_kind && !c.general);
      if (!a.committed) EFL_COMMIT(iezg, false, first_, 2, {.linear_storages = false});
      for (int32_t s = first_; s < first_ + 2; ++s) {
        const std::vector<double> p = pair_values(*EFL_GET(s));
        v[in_step].insert(v[in_step].end(), p.begin(), p.end());
      }
      v[in_step].insert(v[in_step].end(), {a.sumrunoff, a.sumexcess, a.sumeta, a.sumbf, a.sumbas});
    }
    ASSERT_EQ(v[0].size(), v[1].size());
    EXPECT_EQ(std::memcmp(v[0].data(), v[1].data(), v[0].size() * sizeof(double)), 0);
  }
  efl_commit_use_wide(true);
}

TEST_F(HydrotopeStep, InactiveAndOtherKindSlotsAreSkipped) {
  catchment();
  EFL_RECORD& h2 = *EFL_GET(first_ + 1);
  h2.HRUKIND = 1;
  const auto before = record_values(h2);
  EflStepArgs a = step();
  a.sumrunoff = 7.0;
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_EQ(record_values(h2), before);
  // Both skipped: outputs cleared, SUMRUNOFF and DRETAIN as the caller left them.
  EFL_GET(first_)->LACTIVE = false;
  EflStepArgs b = step();
  b.sumrunoff = 7.0;
  b.dretain = 5.0;
  b.sumeta = 3.0;
  ASSERT_TRUE(EFL_STEP(b));
  EXPECT_EQ(b.sumrunoff, 7.0);
  EXPECT_EQ(b.dretain, 5.0);
  EXPECT_EQ(b.sumeta, 0.0);
  EFL_GET(first_)->LACTIVE = true;
}

TEST_F(HydrotopeStep, TwoEqualSubAreasGiveTheWholeHydrotope) {
  catchment();
  EflStepArgs a = step();
  ASSERT_TRUE(EFL_STEP(a));
  const EFL_RECORD& h = *EFL_GET(first_);
  const auto whole = record_values(h);
  const float etcrop_whole = h.ETCROP;
  // The same step again from the same start, computed in two halves.
  EFL_RECORD& r = *EFL_GET(first_);
  r.NCWR = 2;
  for (int j = 0; j < 2; ++j) {
    auto g = std::make_unique<CWR_RECORD>();
    g->SHARE = 0.5f;
    g->INTSTORE = r.INTC;
    for (size_t l = 0; l < g->BF.size(); ++l) g->BF[l] = r.BF[l];
    r.PTRCWR.push_back(std::move(g));
  }
  EflStepArgs b = step();
  ASSERT_TRUE(EFL_STEP(b));
  const auto halves = record_values(r);
  ASSERT_EQ(halves.size(), whole.size());
  for (size_t i = 0; i < whole.size(); ++i) EXPECT_NEAR(halves[i], whole[i], 1e-9) << i;
  EXPECT_EQ(etcrop_whole, 0.3f);  // the whole hydrotope: EPOT
}

TEST_F(HydrotopeStep, DebugLinesOfTheStep) {
  catchment();
  EFL_SETSYSTEM({dir_.path().string() + "/", "Sys", false, true});
  std::ostringstream console;
  console_redirect(console, false);
  EflStepArgs a = step();
  a.simstepmsg = true;
  ASSERT_TRUE(EFL_STEP(a));
  console_reset();
  FILE_CLOSE(EFL_TESTUNIT);
  // One console line per slot: "+", 17 blanks, the key in 8 columns, "-EFL"
  // and the position in 6 (column 1, the line control, is not shown).
  EXPECT_EQ(console.str(), std::string(17, ' ') + "A001    -EFL     1\n" + std::string(17, ' ') + "A001    -EFL     2\n");
  std::ifstream in(dir_.file("TSTEFL.TMP"));
  std::string line, last;
  std::vector<std::string> steps;
  while (std::getline(in, line))
    if (line.rfind(" A001 ", 0) == 0) steps.push_back(line);
  ASSERT_EQ(steps.size(), 2u);
  // " A001", the position in 4, then 15 fields of 11 characters.
  ASSERT_EQ(steps[1].size(), 1u + 4 + 1 + 4 + 15 * 11);
  EXPECT_EQ(steps[1].substr(0, 10), " A001    2");
  const EFL_RECORD& h = *EFL_GET(first_ + 1);
  const auto field = [&](int i) { return std::stod(steps[1].substr(10 + 11 * static_cast<size_t>(i), 11)); };
  // W0 the start water: 0.8 FK 110 mm/m on 0.3 + 0.5 + 1.0 m = 158.4 mm.
  EXPECT_NEAR(field(0), 158.4, 1e-4);
  EXPECT_NEAR(field(13), h.BFSUM, 1e-5);
  // The soil layers' balance closes: E = 0 within the printed digits.
  EXPECT_NEAR(field(14), 0.0, 2e-5);
}

// The land-use values of a date are taken again on the other steps of the
// day, and a change of what they come from is seen at once: the crop
// coefficient of land use 1 follows a step cycle, 0.6 from 1 January and
// 1.2 from 1 May, and the evaluation leaves the current coefficient in the
// land use.
TEST_F(HydrotopeStep, LandUseValuesOfTheDayFollowEveryChange) {
  cycles_reset();
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 1));
  const std::vector<int32_t> days{1, 1}, months{1, 5};
  ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), 9, 2, 2, days, months, std::vector<float>{0.6f, 1.2f}));
  catchment();
  LNZ_RECORD* lnz = LNZ_BYINDEX(LNZ_INDEX(1));
  ASSERT_NE(lnz, nullptr);
  lnz->FAKTOR1_JGG = 9;
  EflStepArgs a = step();
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_FLOAT_EQ(lnz->FAKTOR1_AKT, 1.2f);
  const std::vector<double> june = record_values(*EFL_GET(first_));

  // The next step of the day: the same values, and the current coefficient
  // written again.
  lnz->FAKTOR1_AKT = 0.0f;
  a = step();
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_FLOAT_EQ(lnz->FAKTOR1_AKT, 1.2f);
  EXPECT_EQ(record_values(*EFL_GET(first_)), june);

  // An update of the cycle within the day: 2.0 from 1 May.
  const std::vector<int32_t> set{0, 1};
  ASSERT_TRUE(JGG_SETVALUES(9, 2, set, std::vector<double>{0.6, 2.0}));
  a = step();
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_FLOAT_EQ(lnz->FAKTOR1_AKT, 2.0f);
  EXPECT_NE(record_values(*EFL_GET(first_)), june);

  // Another day (15 April), the land use's cycle taken away, and back.
  a = step();
  a.month = 4;
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_FLOAT_EQ(lnz->FAKTOR1_AKT, 0.6f);
  lnz->FAKTOR1_JGG = 0;
  lnz->FAKTOR1_AKT = -1.0f;
  a = step();
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_FLOAT_EQ(lnz->FAKTOR1_AKT, -1.0f);  // no cycle: not written
  lnz->FAKTOR1_JGG = 9;
  a = step();
  ASSERT_TRUE(EFL_STEP(a));
  EXPECT_FLOAT_EQ(lnz->FAKTOR1_AKT, 2.0f);
  cycles_reset();
}

// A hydrotope takes the land-use values it took last again only while
// what they come from is as it was: after a change the step gives the
// bits of a step that looks the values up anew (its kept values emptied),
// and they differ from those before the change. The changes, in turn: the
// land use's depletion fraction, its leaf-area cycle (1.5 the year round)
// and that cycle's values (2.5 the year round).
TEST_F(HydrotopeStep, LandUseValuesTakenAgainFollowEveryChange) {
  cycles_reset();
  ASSERT_TRUE(GG_ALLOCATE(GG_KIND_JGG(), 1));
  const std::vector<int32_t> days{1, 1}, months{1, 7};
  ASSERT_TRUE(JGG_CREATE(GG_FREESLOT(GG_KIND_JGG()), 9, 2, 2, days, months, std::vector<float>{1.5f, 1.5f}));
  struct Case {
    const char* change;
    void (*make)(LNZ_RECORD&);
  };
  const Case cases[] = {
      {"depletion fraction", [](LNZ_RECORD& r) { r.PTAW = 0.9f; }},
      {"leaf-area cycle", [](LNZ_RECORD& r) { r.LAI_JGG = 9; }},
      {"the cycle's values",
       [](LNZ_RECORD&) {
         const std::vector<int32_t> set{1, 1};  // both points set
         EXPECT_TRUE(JGG_SETVALUES(9, 2, set, std::vector<double>{2.5, 2.5}));
       }},
  };
  catchment();
  HydrotopeRunState& run = hydrotope_run_state();
  const size_t i = static_cast<size_t>(first_);
  ASSERT_LT(i, run.land_use_record.size());
  ASSERT_NE(run.land_use_record[i].record, nullptr);
  run_context_fill().step_no = 1;
  // The record's values and the depletion fraction it took.
  const auto values = [&] {
    std::vector<double> v = record_values(*EFL_GET(first_));
    v.push_back(EFL_GET(first_)->PTAW);
    return v;
  };
  const auto step_anew = [&] {
    run.land_use_record[i].pass = 0;
    EflStepArgs a = step();
    EXPECT_TRUE(EFL_STEP(a));
    return values();
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const std::vector<double> before = step_anew();
    ASSERT_NE(run.land_use_record[i].pass, 0u);  // the values are kept
    c.make(*run.land_use_record[i].record);
    EflStepArgs a = step();
    ASSERT_TRUE(EFL_STEP(a));
    const std::vector<double> taken = values();
    EXPECT_EQ(taken, step_anew());
    EXPECT_NE(taken, before);
  }
  run_context_fill().step_no = 0;
  cycles_reset();
}

// The catchment's layer statistics after a step: per layer the area-weighted
// moisture, water (moisture times thickness), (BF - WP) / (FK - WP) and
// (BF - WP) / (GPV - WP), each ratio clamped to 0..1 and 1 or 0 by BF > WP
// where its span is zero. The first hydrotope's third layer has FK = WP, the
// second's first layer a GPV below its moisture (ratio 1 of GPV) and its
// second layer a WP above it (ratio 0 of both): formed here from the
// records' moisture at the end of the step.
TEST_F(HydrotopeStep, TheLayerStatisticsWeightEachRatioByTheShare) {
  catchment();
  EFL_RECORD& h1 = *EFL_GET(first_);
  EFL_RECORD& h2 = *EFL_GET(first_ + 1);
  ASSERT_EQ(h1.NLAYER, 3);
  ASSERT_EQ(h2.NLAYER, 3);
  EflStepArgs a = step();
  ASSERT_TRUE(EFL_STEP(a));
  h1.FK[2] = h1.WP[2];
  h2.GPV[0] = static_cast<float>(h2.BF[0][0]) - 5.0f;
  h2.WP[1] = static_cast<float>(h2.BF[1][0]) + 5.0f;
  for (auto& row : a.bflayer) row = {0.0, 0.0, 0.0, 0.0};
  for (EFL_RECORD* h : {&h1, &h2}) {
    h->BF[0][1] = h->BF[0][0];
    h->BF[1][1] = h->BF[1][0];
    h->BF[2][1] = h->BF[2][0];
  }
  // The step of the records as they are now: a dry hour keeps the moisture
  // but for the evaporation; the sums use the moisture the step ends with.
  a.pbrutto = 0.0;
  a.pnet = 0.0f;
  a.epot = 0.0f;
  ASSERT_TRUE(EFL_STEP(a));
  const auto ratio = [](double bf, float lo, float hi) {
    if (hi == lo) return bf > lo ? 1.0 : 0.0;
    const double r = (bf - lo) / static_cast<double>(hi - lo);
    return r < 0.0 ? 0.0 : r > 1.0 ? 1.0 : r;
  };
  std::array<std::array<double, 4>, 3> expected{};
  for (const EFL_RECORD* h : {&h1, &h2}) {
    const double share = h->AEFRAC;
    for (size_t l = 0; l < 3; ++l) {
      const double bf = h->BF[l][0];
      expected[l][0] += share * bf;
      expected[l][1] += share * bf * h->DICKE[l];
      expected[l][2] += share * ratio(bf, h->WP[l], h->FK[l]);
      expected[l][3] += share * ratio(bf, h->WP[l], h->GPV[l]);
    }
  }
  EXPECT_EQ(ratio(h1.BF[2][0], h1.WP[2], h1.FK[2]), h1.BF[2][0] > h1.WP[2] ? 1.0 : 0.0);
  EXPECT_EQ(ratio(h2.BF[0][0], h2.WP[0], h2.GPV[0]), 1.0);
  EXPECT_EQ(ratio(h2.BF[1][0], h2.WP[1], h2.FK[1]), 0.0);
  for (size_t l = 0; l < 3; ++l)
    for (size_t k = 0; k < 4; ++k) EXPECT_DOUBLE_EQ(a.bflayer[l][k], expected[l][k]) << l << " " << k;
}

}  // namespace
}  // namespace qx::test
