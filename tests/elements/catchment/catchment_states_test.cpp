// A catchment outside its time step: the end-of-step commit, its block in the
// system-state file, the updates "BF0" and "QBASIS", the scenario marks and
// the accessors.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "elements/catchment/catchment_fixture.h"
#include "elements/catchment/catchment_results.h"
#include "elements/catchment/catchment_states.h"
#include "elements/catchment/catchment_step.h"
#include "elements/hydrotope/crop_water.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "tests/core/lane_values.h"
#include "network/element_container.h"
#include "network/system_state_file.h"

namespace {

using namespace qx;
using qx::test::CatchmentTest;
using qx::test::design_storm_input;
using qx::test::EzgText;
using qx::test::hourly_june_step;
using qx::test::step_catchment;
using qx::test::TempDir;

// Every single-precision and double-precision value the block holds, by
// reference, in no particular order.
void for_each_block_value(EZG_RECORD& r, const std::function<void(float&)>& f4,
                          const std::function<void(double&)>& f8) {
  for (auto& o : r.QEZG)
    for (float& v : o) f4(v);
  for (FloatPair* p : {&r.HN, &r.ETpot, &r.Del, &r.SumHN, &r.SumREG, &r.Sbas, &r.Sint, &r.Sint2, &r.HVAU, &r.VWERT,
                       &r.r4Irr})
    for (float& v : *p) f4(v);
  for (DoublePair* p : {&r.ETa, &r.Inc, &r.Bof, &r.Runoff, &r.Inf, &r.Int, &r.Int2, &r.Exx, &r.UiS})
    for (double& v : *p) f8(v);
  for (DoublePair& p : r.BALANCE)
    for (double& v : p) f8(v);
  for (Float3Pair* a : {&r.SVAB, &r.SUNVAB})
    for (auto& e : *a)
      for (float& v : e) f4(v);
  for (Float53Pair* a : {&r.UFFLA, &r.UFVG})
    for (auto& s : *a)
      for (auto& c : s)
        for (float& v : c) f4(v);
  for (Float5Pair* a : {&r.UFINT, &r.UFINT2, &r.UFBAS, &r.UFBAS2, &r.UFZUURB, &r.UFZUNAT, &r.UFZUINT, &r.UFZUINT2,
                        &r.UFZUBAS, &r.UFZUBAS2})
    for (auto& e : *a)
      for (float& v : e) f4(v);
}

// Distinct values that need every digit of their type: k + 1/7.
void fill_block_values(EZG_RECORD& r) {
  int k = 0;
  for_each_block_value(
      r, [&](float& v) { v = static_cast<float>(++k) + 1.0f / 7.0f; },
      [&](double& v) { v = static_cast<double>(++k) * 1000.0 + 1.0 / 7.0; });
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// The name field of a value line, without trailing blanks.
std::string name_of(const std::string& line) {
  std::string n = line.substr(0, std::min<size_t>(17, line.size()));
  while (!n.empty() && n.back() == ' ') n.pop_back();
  return n;
}

std::vector<double> values_of(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line.size() > 17 ? line.substr(17) : "");
  for (double v; in >> v;) out.push_back(v);
  return out;
}

class CatchmentStates : public CatchmentTest {
 protected:
  void TearDown() override {
    FILE_CLOSE(STATE_UNIT);
    CatchmentTest::TearDown();
  }
  // One catchment A001 read from the data file.
  EZG_RECORD& catchment(EzgText t = EzgText{}) {
    t.key = "A001";
    setup_file({t.line()});
    EXPECT_TRUE(read("A001")) << error_text();
    return *EZG_GET(1);
  }
  // The block of catchment 1 written to a new file; the file's lines.
  std::vector<std::string> write_block(const std::string& name = "state.abz") {
    const std::string path = dir_.write(name, "");
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(STATE_UNIT, path, 3), 1);
    EXPECT_TRUE(EZG_STATE_IO(1));
    FILE_CLOSE(STATE_UNIT);
    return lines_of(TempDir::read(path));
  }
  bool read_block(const std::string& name = "state.abz") {
    STATE_MODE_READ();
    EXPECT_EQ(STATE_OPEN(STATE_UNIT, dir_.file(name), 1), 1);
    const bool ok = EZG_STATE_IO(1);
    FILE_CLOSE(STATE_UNIT);
    return ok;
  }
  static constexpr int32_t STATE_UNIT = 222;
};

TEST_F(CatchmentStates, CommitCopiesEveryNewHalfToTheOldOne) {
  EZG_RECORD& r = catchment();
  fill_block_values(r);
  for (size_t d = 0; d < r.VRG.size(); ++d) r.VRG[d] = static_cast<float>(d) + 0.5f;
  ASSERT_TRUE(EZG_STATE_WRITE(1, false, 0.0, 0.0));

  // Old half = new half for every pair the step computes from its old half.
  for (size_t j = 0; j < 3; ++j) EXPECT_EQ(r.QEZG[j][1], r.QEZG[j][0]) << "QEZG " << j;
  for (const FloatPair* p : {&r.HN, &r.ETpot, &r.Del, &r.SumHN, &r.SumREG, &r.VWERT, &r.HVAU, &r.Sbas, &r.Sint,
                             &r.Sint2, &r.r4Irr})
    EXPECT_EQ((*p)[1], (*p)[0]);
  for (const DoublePair* p : {&r.ETa, &r.Inc, &r.Bof, &r.Runoff, &r.Inf, &r.Int, &r.Int2, &r.Exx, &r.UiS})
    EXPECT_EQ((*p)[1], (*p)[0]);
  for (const DoublePair& p : r.BALANCE) EXPECT_EQ(p[1], p[0]);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.SVAB[i][1], r.SVAB[i][0]);
    EXPECT_EQ(r.SUNVAB[i][1], r.SUNVAB[i][0]);
  }
  for (size_t s = 0; s < 5; ++s) {
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(r.UFFLA[s][c][1], r.UFFLA[s][c][0]) << s << c;
    EXPECT_EQ(r.UFVG[s][0][1], r.UFVG[s][0][0]) << s;
    for (const Float5Pair* a : {&r.UFINT, &r.UFINT2, &r.UFBAS, &r.UFBAS2}) EXPECT_EQ((*a)[s][1], (*a)[s][0]) << s;
  }
  for (size_t e = 0; e < 3; ++e)
    for (const Float5Pair* a : {&r.UFZUNAT, &r.UFZUINT, &r.UFZUINT2, &r.UFZUBAS, &r.UFZUBAS2})
      EXPECT_EQ((*a)[e][1], (*a)[e][0]) << e;
  EXPECT_EQ(r.UFZUURB[0][1], r.UFZUURB[0][0]);
  // The daily sums of the antecedent precipitation have their committed copy.
  EXPECT_EQ(r.VRGOLD, r.VRG);

  // A second commit with nothing computed in between changes nothing.
  const EZG_RECORD before = r;
  ASSERT_TRUE(EZG_STATE_WRITE(1, false, 0.0, 0.0));
  EXPECT_EQ(r.UFBAS2[4], before.UFBAS2[4]);
  EXPECT_EQ(r.BALANCE[20], before.BALANCE[20]);
}

// Both forms of the commit (several pairs per register where the processor
// has AVX, pair by pair through the list) give the same bits in every value
// the record keeps in halves, committed or not (the second and third
// cascade column of UFVG, the storages beyond the third of an inflow record
// and the deep base-flow storage stay), over values of the seeded generator.
TEST_F(CatchmentStates, BothFormsOfTheCommitMoveTheSameBits) {
  EZG_RECORD& r = catchment();
  const auto each_value = [&](const std::function<void(float&)>& f4, const std::function<void(double&)>& f8) {
    for_each_block_value(r, f4, f8);
    for (FloatPair* p : {&r.WIN, &r.Sbas2})
      for (float& v : *p) f4(v);
    for (float& v : r.VRG) f4(v);
    for (float& v : r.VRGOLD) f4(v);
  };
  const auto bits = [&] {
    std::vector<uint64_t> out;
    each_value([&](float& v) { out.push_back(lane_values::fbits(v)); },
               [&](double& v) { out.push_back(lane_values::dbits(v)); });
    return out;
  };
  lane_values::Values gen;
  for (int round = 0; round < 200; ++round) {
    each_value([&](float& v) { v = gen.next_float(); }, [&](double& v) { v = gen.next_double(); });
    const std::vector<uint64_t> before = bits();
    std::vector<std::vector<uint64_t>> after;
    for (const bool wide : {false, true}) {
      if (wide && !ezg_commit_use_wide(true)) GTEST_SKIP() << "no AVX on this processor";
      ezg_commit_use_wide(wide);
      size_t k = 0;
      each_value([&](float& v) { std::memcpy(&v, &before[k++], sizeof v); },
                 [&](double& v) { std::memcpy(&v, &before[k++], sizeof v); });
      const FloatPair sbas2 = r.Sbas2;
      const Float53Pair ufvg = r.UFVG;
      const Float5Pair ufzubas = r.UFZUBAS;
      ASSERT_TRUE(EZG_STATE_WRITE(1, false, 0.0, 0.0));
      after.push_back(bits());
      // What stays keeps its bits; a moved pair's old half has its new one's.
      for (size_t h = 0; h < 2; ++h) ASSERT_EQ(lane_values::fbits(r.Sbas2[h]), lane_values::fbits(sbas2[h]));
      for (size_t i = 0; i < 5; ++i)
        for (size_t c = 1; c < 3; ++c) ASSERT_EQ(lane_values::fbits(r.UFVG[i][c][1]), lane_values::fbits(ufvg[i][c][1]));
      for (size_t i = 3; i < 5; ++i) ASSERT_EQ(lane_values::fbits(r.UFZUBAS[i][1]), lane_values::fbits(ufzubas[i][1]));
      ASSERT_EQ(lane_values::dbits(r.BALANCE[20][1]), lane_values::dbits(r.BALANCE[20][0]));
      ASSERT_EQ(lane_values::fbits(r.UFBAS2[4][1]), lane_values::fbits(r.UFBAS2[4][0]));
    }
    ezg_commit_use_wide(true);
    ASSERT_EQ(after[0].size(), after[1].size());
    for (size_t k = 0; k < after[0].size(); ++k) ASSERT_EQ(after[0][k], after[1][k]) << "value " << k;
  }
}

TEST_F(CatchmentStates, IndexOutsideTheCatchmentsIsNoCatchment) {
  catchment();
  for (int32_t idx : {0, 2, -1}) {
    EXPECT_TRUE(EZG_STATE_WRITE(idx, true, 0.0, 0.0)) << idx;
    EXPECT_TRUE(EZG_STATE_IO(idx)) << idx;
    EXPECT_EQ(EZG_GETQ(idx, 1, 1), 0.0f) << idx;
    EXPECT_EQ(EZG_GETAREA(idx), 0.0f) << idx;
    EXPECT_FALSE(EZG_CWRPENDING(idx)) << idx;
    const std::array<double, 1> v = {80.0};
    EXPECT_EQ(EZG_SETPARAM(idx, "BF0", "", 1, v), 0) << idx;
  }
  EXPECT_TRUE(log_entries().empty());
}

TEST_F(CatchmentStates, BlockLayout) {
  EZG_RECORD& r = catchment();
  r.QEZG = {{{1.0f, 10.0f}, {2.0f, 20.0f}, {3.0f, 30.0f}}};
  for (size_t s = 0; s < 5; ++s)
    for (size_t c = 0; c < 3; ++c) r.UFFLA[s][c] = {static_cast<float>(10 * (c + 1) + s + 1), -1.0f};
  for (size_t s = 0; s < 5; ++s) r.UFZUNAT[s] = {static_cast<float>(s + 1), static_cast<float>(s + 11)};
  r.BALANCE[0] = {4.0, 5.0};  // Nied, the first sum of the block
  const std::vector<std::string> lines = write_block();

  // Block line, then one name per line: the 3 x 2 tables and pairs of
  // arrays on two lines, each (5, 3) half on three lines (one per cascade).
  std::vector<std::string> want = {"[A001]", "Qezg", "Qezg"};
  for (const char* n : {"HN", "ETpot", "ETa", "Inc", "Del", "Bof", "Runoff", "Inf", "Int", "Int2", "Exx", "UiS",
                        "SumHN", "SumREG", "Sbas", "Sint", "Sint2", "HVAU", "VWERT"})
    want.emplace_back(n);
  const std::vector<std::pair<const char*, int>> tables = {
      {"SVAB", 2}, {"SUNVAB", 2}, {"UFFLA", 6}, {"UFZUNAT", 2}, {"UFVG", 6}, {"UFZUURB", 2}, {"UFINT", 2}, {"UFZUINT", 2}, {"UFINT2", 2}, {"UFZUINT2", 2}, {"UFBAS", 2}, {"UFZUBAS", 2}, {"UFBAS2", 2}, {"UFZUBAS2", 2}};
  for (const auto& [n, count] : tables) want.insert(want.end(), static_cast<size_t>(count), n);
  for (const char* n : {"Nied", "DurchNied", "DurchNiedUrb", "ETp", "ETa", "ETa_INTC", "ETa_Urb", "ETa_Nat",
                        "DepLoss", "Excess", "RunoffNat", "RunoffUrb", "Infil", "Int", "Exx", "hNBrutto",
                        "hNSnowAkk", "hNSnowAb", "Irrig", "Upstream", "UiS", "r4Irr", "WIN"})
    want.emplace_back(n);
  ASSERT_EQ(lines.size(), want.size());  // 81 lines
  EXPECT_EQ(lines[0], want[0]);
  for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(name_of(lines[i]), want[i]) << "line " << i + 1;

  // Qezg: the new outflows of outlets 1 to 3, then the old ones.
  EXPECT_EQ(values_of(lines[1]), (std::vector<double>{1.0, 2.0, 3.0}));
  EXPECT_EQ(values_of(lines[2]), (std::vector<double>{10.0, 20.0, 30.0}));
  // The new half of UFFLA (lines 27 to 29): cascade c holds 10c + 1 ... 10c + 5.
  EXPECT_EQ(values_of(lines[26]), (std::vector<double>{11, 12, 13, 14, 15}));
  EXPECT_EQ(values_of(lines[28]), (std::vector<double>{31, 32, 33, 34, 35}));
  EXPECT_EQ(values_of(lines[29]), (std::vector<double>(5, -1.0)));
  // UFZUNAT: the five new values, then the five old ones.
  EXPECT_EQ(values_of(lines[32]), (std::vector<double>{1, 2, 3, 4, 5}));
  EXPECT_EQ(values_of(lines[33]), (std::vector<double>{11, 12, 13, 14, 15}));
  // A pair: the new value first.
  EXPECT_EQ(values_of(lines[58]), (std::vector<double>{4.0, 5.0}));
}

TEST_F(CatchmentStates, BlockRoundTripRestoresBothHalves) {
  EZG_RECORD& r = catchment();
  fill_block_values(r);
  const EZG_RECORD saved = r;
  write_block();

  for_each_block_value(
      r, [](float& v) { v = 0.0f; }, [](double& v) { v = 0.0; });
  r.VRG[0] = 5.0f;  // not in the block: stays as it is
  r.Sbas2 = {6.0f, 7.0f};
  ASSERT_TRUE(read_block());
  EXPECT_FALSE(STATE_ERROR());

  EZG_RECORD expected = saved;
  std::vector<float> want4, got4;
  std::vector<double> want8, got8;
  for_each_block_value(
      expected, [&](float& v) { want4.push_back(v); }, [&](double& v) { want8.push_back(v); });
  for_each_block_value(
      r, [&](float& v) { got4.push_back(v); }, [&](double& v) { got8.push_back(v); });
  // Single precision comes back unchanged, double precision to the 14
  // significant digits of its written form.
  EXPECT_EQ(got4, want4);
  ASSERT_EQ(got8.size(), want8.size());
  for (size_t i = 0; i < got8.size(); ++i) EXPECT_NEAR(got8[i], want8[i], std::abs(want8[i]) * 1e-13) << i;
  EXPECT_EQ(r.VRG[0], 5.0f);
  EXPECT_EQ(r.Sbas2, (FloatPair{6.0f, 7.0f}));
}

TEST_F(CatchmentStates, BlockOfAnotherElementIsRefused) {
  EZG_RECORD& r = catchment();
  r.HN = {3.0f, 4.0f};
  write_block();
  r.KENSYS = "B002";
  r.HN = {0.0f, 0.0f};
  EXPECT_FALSE(read_block());
  EXPECT_EQ(r.HN, (FloatPair{0.0f, 0.0f}));  // nothing further read
  EXPECT_TRUE(errors().empty());

  // A file that ends before the block: the end of the file is reported once.
  dir_.write("empty.abz", "");
  EXPECT_FALSE(read_block("empty.abz"));
  EXPECT_EQ(errors(), (std::vector<int>{9005}));
}

TEST_F(CatchmentStates, HydrotopeBlocksFollowOnlyWhereTheHydrotopesRun) {
  const struct {
    int32_t option;
    bool soil;
    int32_t nefl;
    bool blocks;
  } cases[] = {
      {1, false, 2, false},  // option 1 never
      {2, true, 0, false},   // soil model but no hydrotopes
      {2, false, 2, false},  // hydrotopes without the soil model
      {2, true, 2, true},
      {3, false, 2, true},
  };
  for (const auto& c : cases) {
    SetUp();
    EZG_RECORD& r = catchment();
    r.LOSSOPTION = c.option;
    r.WITHSOIL = c.soil;
    r.NEFL = c.nefl;
    r.EFLFIRST = 1;
    const std::vector<std::string> lines = write_block("state" + std::to_string(c.option) + ".abz");
    // The hydrotope blocks are headed "[A001EFL<slot>]" after the catchment's 81 lines.
    ASSERT_GE(lines.size(), 81u);
    if (c.blocks) {
      ASSERT_EQ(lines.size(), 83u) << c.option;
      EXPECT_EQ(lines[81], "[A001EFL1]");
      EXPECT_EQ(lines[82], "[A001EFL2]");
    } else {
      EXPECT_EQ(lines.size(), 81u) << c.option << c.soil << c.nefl;
    }
    TearDown();
  }
}

TEST_F(CatchmentStates, StateDateWritesTheBlockAfterTheCommit) {
  EZG_RECORD& r = catchment();
  r.UFBAS[0] = {2.5f, 1.0f};
  const std::string path = dir_.write("state.abz", "");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(STATE_UNIT, path, 3), 1);
  ASSERT_TRUE(EZG_STATE_WRITE(1, true, 0.0, 0.0));
  FILE_CLOSE(STATE_UNIT);
  const std::vector<std::string> lines = lines_of(TempDir::read(path));
  ASSERT_EQ(lines.size(), 81u);
  EXPECT_EQ(lines[0], "[A001]");
  // Line 51 is the first UFBAS line: the committed value is in both halves.
  ASSERT_EQ(name_of(lines[50]), "UFBAS");
  EXPECT_EQ(values_of(lines[50])[0], 2.5);
  EXPECT_EQ(values_of(lines[51])[0], 2.5);
}

// --- Updates ------------------------------------------------------------------------

class CatchmentUpdates : public CatchmentStates {
 protected:
  // A001: 100 ha, 20 % sealed, base-flow constants 100 h and 200 h, 1-hour steps.
  EZG_RECORD& base_catchment(bool deep) {
    EZG_RECORD& r = catchment();
    run_context_fill().dtsec = 3600;
    r.Aezg = 100.0f;
    r.VG = 0.2f;
    r.kBAS = 100.0f;
    r.kBAS2 = 200.0f;
    r.WITHBAS2 = deep;
    r.BetaBasis = 0.3f;
    for (auto& s : r.UFBAS) s = {9.0f, 9.0f};
    for (auto& s : r.UFBAS2) s = {9.0f, 9.0f};
    r.QBASSET = r.QBAS2SET = false;
    return r;
  }
  int32_t update(const char* key, double value) {
    const std::array<double, 1> v = {value};
    return EZG_SETPARAM(1, key, "", 1, v);
  }
  static std::string entry(const std::string& parameter, const std::string& value, const std::string& unit) {
    return "PROGRESS; - ---Update - A001 - " + parameter + ": aktualisiert zu > " + value + " " + unit;
  }
  static void expect_cascade(const Float5Pair& uf, float want, const char* what) {
    for (const FloatPair& s : uf) {
      EXPECT_FALSE(std::isnan(s[0])) << what;
      EXPECT_NEAR(s[0], want, 1e-4f * std::max(want, 1e-3f)) << what;
      EXPECT_EQ(s[1], s[0]) << what;
    }
  }
};

TEST_F(CatchmentUpdates, InitialSoilMoisture) {
  EZG_RECORD& r = catchment();
  r.BFAnf_EZG = 0.5;
  r.BF0SET = false;
  // Keys compare case included; trailing blanks do not count.
  EXPECT_EQ(update("bf0", 80.0), 0);
  EXPECT_EQ(update("XYZ", 80.0), 0);
  EXPECT_EQ(r.BFAnf_EZG, 0.5);
  EXPECT_FALSE(r.BF0SET);
  EXPECT_TRUE(log_entries().empty());

  EXPECT_EQ(update("BF0  ", 80.0), 0);
  EXPECT_EQ(r.BFAnf_EZG, static_cast<double>(0.8f));
  EXPECT_TRUE(r.BF0SET);
  // The percent as handed in, F15.3.
  EXPECT_EQ(log_entries(), (std::vector<std::string>{entry("Anfangsbodenfeuchte", "         80.000", "[% von FK]")}));
}

TEST_F(CatchmentUpdates, BaseFlowSplitsIntoTheDeepPart) {
  EZG_RECORD& r = base_catchment(true);
  EXPECT_EQ(update("QBASIS", 10.0), 0);
  // Deep share 0.3: 7 and 3 l/(s km2). Over 1 km2, 7 l/s are 25.2 m3 in an
  // hour, spread over the unsealed 0.8 km2: 0.0315 mm per step; 3 l/(s km2)
  // give 0.0135 mm.
  expect_cascade(r.UFBAS, 0.0315f, "UFBAS");
  expect_cascade(r.UFBAS2, 0.0135f, "UFBAS2");
  EXPECT_TRUE(r.QBASSET);
  EXPECT_TRUE(r.QBAS2SET);
  EXPECT_EQ(log_entries(), (std::vector<std::string>{entry("Basisabfluss", "          7.000", "[l/s*km2]"),
                                                     entry("Basisabfluss(tief)", "          3.000", "[l/s*km2]")}));
}

TEST_F(CatchmentUpdates, BaseFlowCases) {
  const struct {
    const char* name;
    bool deep;
    float share_multiplier;
    float kbas, kbas2;
    float ufbas, ufbas2;  // expected storages [mm per step]
    bool deep_set;
  } cases[] = {
      // Without the deep part all 10 l/(s km2) go to the base flow: 0.045 mm;
      // the deep cascade keeps its 9.
      {"no deep part", false, 1.0f, 100.0f, 200.0f, 0.045f, 9.0f, false},
      // 0.3 x 5 is limited to 1: the base part is 0.
      {"share above 1", true, 5.0f, 100.0f, 200.0f, 0.0f, 0.045f, true},
      // Storage constants of 0 take the depth itself, no NaN.
      {"zero constants", true, 1.0f, 0.0f, 0.0f, 0.0315f, 0.0135f, true},
  };
  for (const auto& c : cases) {
    SetUp();
    EZG_RECORD& r = base_catchment(c.deep);
    catchment_state().cal.GWShare = c.share_multiplier;
    r.kBAS = c.kbas;
    r.kBAS2 = c.kbas2;
    update("QBASIS", 10.0);
    expect_cascade(r.UFBAS, c.ufbas, c.name);
    expect_cascade(r.UFBAS2, c.ufbas2, c.name);
    EXPECT_TRUE(r.QBASSET) << c.name;
    EXPECT_EQ(r.QBAS2SET, c.deep_set) << c.name;
    EXPECT_EQ(log_entries().size(), c.deep ? 2u : 1u) << c.name;
    TearDown();
  }
}

// --- Scenario marks and accessors ----------------------------------------------------

TEST_F(CatchmentStates, ScenarioMarks) {
  EZG_RECORD& r = catchment();
  EXPECT_EQ(EZG_SETSCE(1, "IsSCE", true), 1);
  EXPECT_TRUE(r.IsSCE);
  EXPECT_EQ(EZG_SETSCEID(1, "SCEID", 17), 1);
  EXPECT_EQ(r.SCEID, 17);
  const struct {
    int32_t idx;
    const char* key;
  } refused[] = {{1, "isSCE"}, {1, "SCEID"}, {0, "IsSCE"}, {2, "IsSCE"}};
  for (const auto& c : refused) EXPECT_EQ(EZG_SETSCE(c.idx, c.key, false), -1) << c.idx << c.key;
  EXPECT_TRUE(r.IsSCE);
  EXPECT_EQ(EZG_SETSCEID(1, "IsSCE", 3), -1);
  EXPECT_EQ(EZG_SETSCEID(2, "SCEID", 3), -1);
  EXPECT_EQ(r.SCEID, 17);
}

TEST_F(CatchmentStates, OutflowsAndArea) {
  EZG_RECORD& r = catchment();
  r.QEZG = {{{1.5f, 0.5f}, {2.5f, 0.25f}, {3.5f, 0.125f}}};
  const struct {
    int32_t outlet, level;
    float want;
  } cases[] = {{1, 1, 1.5f}, {2, 1, 2.5f}, {3, 1, 3.5f}, {1, 2, 0.5f}, {3, 2, 0.125f}, {0, 1, 0.0f}, {4, 1, 0.0f}, {1, 3, 0.0f}};
  for (const auto& c : cases) EXPECT_EQ(EZG_GETQ(1, c.outlet, c.level), c.want) << c.outlet << "," << c.level;
  EXPECT_EQ(EZG_NOUTLETS(), 3);
  r.Aezg = 123.5f;
  EXPECT_EQ(EZG_GETAREA(1), 123.5f);
}

// --- A catchment with hydrotopes -------------------------------------------------------

class CatchmentWithHydrotopes : public qx::test::HydrotopeCatchmentTest {
 protected:
  // Catchment A001 of mode 3 with two hydrotopes.
  EZG_RECORD& catchment() {
    two_hydrotopes("A001", 1);
    EzgText t;
    t.key = "A001";
    t.mode = "3";
    EXPECT_TRUE(read_one_catchment(t)) << error_text();
    EZG_RECORD& r = *EZG_GET(1);
    EXPECT_EQ(r.NEFL, 2);
    return r;
  }
};

TEST_F(CatchmentWithHydrotopes, CropWaterAsksForAFurtherPass) {
  const EZG_RECORD& r = catchment();
  EFL_RECORD& h = *EFL_GET(r.EFLFIRST);
  // Without crop-water objects every hydrotope is ready.
  run_context_fill().crop = 1;
  EXPECT_FALSE(EZG_CWRPENDING(1));
  // A crop-water object without irrigation has not settled.
  h.PTRCWR.push_back(std::make_unique<CWR_RECORD>());
  EXPECT_TRUE(EZG_CWRPENDING(1));
  // With the crop-water setting 0 (or less) no catchment asks.
  for (int32_t crop : {0, -1}) {
    run_context_fill().crop = crop;
    EXPECT_FALSE(EZG_CWRPENDING(1)) << crop;
  }
}

TEST_F(CatchmentWithHydrotopes, InitialSoilMoistureReachesTheHydrotopes) {
  const EZG_RECORD& r = catchment();
  EFL_RECORD& h = *EFL_GET(r.EFLFIRST);
  h.IEFLVAL = r.EFLFIRST;
  h.LACTIVE = true;
  h.HRUKIND = 2;
  h.WP[0] = 100.0f;
  h.FK[0] = 300.0f;
  h.GPV[0] = 450.0f;
  const std::array<double, 1> v = {80.0};
  EXPECT_EQ(EZG_SETPARAM(1, "BF0", "", 1, v), 0);
  // 80 % of the field capacity 300 mm/m, below 0.95 of the pore volume.
  EXPECT_NEAR(h.BF[0][0], 240.0, 1e-4);
  EXPECT_EQ(h.BF[0][1], h.BF[0][0]);
  EXPECT_EQ(r.BFAnf_EZG, static_cast<double>(0.8f));
}

// --- Commit between time steps ------------------------------------------------------

// Catchment A001 of option 1 on design-storm input: 20 mm in the first hour,
// nothing after; every component to outlet 1.
class CatchmentCommitThenStep : public CatchmentStates {
 protected:
  void SetUp() override {
    CatchmentStates::SetUp();
    hourly_june_step(run_context_fill());
  }
  EZG_RECORD& storm_catchment() {
    EzgText t;
    t.mode = "1";
    EZG_RECORD& r = catchment(t);
    design_storm_input(r, 20.0f, 0.0f);
    r.VMULD = r.UNVMULD = {};
    return r;
  }
  bool step(int32_t step_no, int32_t pass) {
    RunContext& c = run_context_fill();
    c.step_no = step_no;
    c.first_step = step_no == 1;
    c.pass = pass;
    c.repeated = pass > 1;
    return step_catchment(1, components_, element_, args_);
  }
  static std::vector<double> block_values(EZG_RECORD& r) {
    std::vector<double> v;
    for_each_block_value(
        r, [&](float& x) { v.push_back(x); }, [&](double& x) { v.push_back(x); });
    return v;
  }
  std::array<float, 7> components_{};
  ElementStepArgs args_;
  ELEMENT_RECORD element_;
};

TEST_F(CatchmentCommitThenStep, NextStepStartsFromTheCommittedValues) {
  EZG_RECORD& r = storm_catchment();
  ASSERT_TRUE(step(1, 1));
  ASSERT_GT(r.QEZG[0][0], 0.0f);
  ASSERT_TRUE(EZG_STATE_WRITE(1, false, 0.0, 0.0));
  const EZG_RECORD after_first = r;

  ASSERT_TRUE(step(2, 1));
  const std::vector<double> first_pass = block_values(r);
  const float q_first_pass = args_.outflows[0];
  // A dry step drains the storages committed by the first: storage 1 of the
  // natural cascade 2 falls from its committed outflow S to S e.
  const float s = after_first.UFFLA[0][1][0];
  ASSERT_GT(s, 1e-6f);
  EXPECT_FLOAT_EQ(r.UFFLA[0][1][0], s * r.CASC_E[EZG_CASC_NAT1 + 1]);
  EXPECT_EQ(r.UFFLA[0][1][1], s);
  EXPECT_GT(r.QEZG[0][0], 0.0f);
  EXPECT_EQ(r.QEZG[0][1], after_first.QEZG[0][0]);

  // Further passes of the same step give the first pass's values, bit for bit.
  for (int32_t pass : {2, 3}) {
    ASSERT_TRUE(step(2, pass));
    EXPECT_EQ(block_values(r), first_pass) << pass;
    EXPECT_EQ(args_.outflows[0], q_first_pass) << pass;
  }
}

// --- State vector ----------------------------------------------------------------------

class CatchmentStateValues : public CatchmentStates {
 protected:
  // Slot 100 + k for the k-th code of the list, 0 for every other key.
  static void slots(const std::vector<std::string>& codes) {
    CatchmentResultState& s = catchment_result_state();
    s.state_slot.fill(0);
    for (size_t k = 0; k < codes.size(); ++k)
      for (size_t key = 0; key < EZG_KEY_CODES.size(); ++key)
        if (EZG_KEY_CODES[key] == codes[k]) s.state_slot[key] = static_cast<int32_t>(100 + k);
  }
};

const std::vector<std::string> kAllStates = {"1ZU", "NIE", "NEF", "TEM", "ETP", "ETA", "INC", "DEL", "SCH", "BOF",
                                             "EXC", "INF", "UIS", "INT", "ITT", "EXX", "QOB", "QUO", "QNO", "QIN",
                                             "QIT", "QBA", "QGW", "1AB", "2AB", "3AB", "IAQ", "IDQ"};

TEST_F(CatchmentStateValues, CountsNamesAndValuesAgree) {
  const struct {
    const char* what;
    std::vector<std::string> codes;
    int32_t nqab;
    int32_t want;
  } cases[] = {
      // 28 codes, of which 2AB and 3AB need further outlets.
      {"one outlet", kAllStates, 0, 26},
      {"two outlets", kAllStates, 1, 27},
      {"three outlets", kAllStates, 2, 28},
      // A state table without 1ZU: one code less.
      {"no 1ZU", std::vector<std::string>(kAllStates.begin() + 1, kAllStates.end()), 2, 27},
      // Result keys that are no state values of a catchment are never named.
      {"result keys only", {"SNA", "SNE", "STA"}, 2, 0},
  };
  for (const auto& c : cases) {
    SetUp();
    EZG_RECORD& r = catchment();
    r.NQAB = c.nqab;
    slots(c.codes);
    std::array<StateName, STATE_VECTOR_SIZE> names{};
    names.fill(StateName("XXX"));
    std::array<float, STATE_VECTOR_SIZE> values{};
    values.fill(-1.0f);
    EXPECT_EQ(EZG_NSTATE(1), c.want) << c.what;
    EXPECT_EQ(EZG_STATENAMES(1, names), c.want) << c.what;
    EXPECT_EQ(EZG_STATEVALUES(1, values), c.want) << c.what;
    int32_t named = 0;
    for (size_t k = 0; k < c.codes.size(); ++k) {
      const StateName& n = names[99 + k];
      if (n.view() == "XXX") continue;
      ++named;
      EXPECT_EQ(n.view(), c.codes[k]) << c.what;
    }
    EXPECT_EQ(named, c.want) << c.what;
    EXPECT_EQ(names[98].view(), "XXX") << c.what;  // other slots untouched
    EXPECT_EQ(values[98], -1.0f) << c.what;
    TearDown();
  }
  EXPECT_EQ(EZG_NSTATE(0), 0);
}

TEST_F(CatchmentStateValues, ValuesOfTheStep) {
  EZG_RECORD& r = catchment();
  r.NQAB = 2;
  slots(kAllStates);
  r.Q1ZU = 1.5f;
  r.HN = {2.0f, -9.0f};
  r.NEF = 3.0f;
  r.TEM = 4.0f;
  r.ETpot = {5.0f, -9.0f};
  r.ETa = {0.1, -9.0};  // double, handed on in single precision
  r.Inc = {6.0, -9.0};
  r.Del = {7.0f, -9.0f};
  SNOW_GET(r.SNOWID)->SCHNEEH[0] = 8.0f;
  r.Bof = {9.0, -9.0};
  r.Runoff = {10.0, -9.0};
  r.Inf = {11.0, -9.0};
  r.UiS = {12.0, -9.0};
  r.Int = {13.0, -9.0};
  r.Int2 = {14.0, -9.0};
  r.Exx = {15.0, -9.0};
  r.QOB = 16.0f;
  r.QUO = 17.0f;
  r.QNO = 18.0f;
  r.QIN = 19.0f;
  r.QIT = 20.0f;
  r.QBA = 21.0f;
  r.QGW = 22.0f;
  r.QEZG = {{{23.0f, -9.0f}, {24.0f, -9.0f}, {25.0f, -9.0f}}};
  std::array<float, STATE_VECTOR_SIZE> values{};
  ASSERT_EQ(EZG_STATEVALUES(1, values), 28);
  const std::vector<float> want = {1.5f, 2.0f, 3.0f, 4.0f, 5.0f, 0.1f, 6.0f, 7.0f, 8.0f, 9.0f,
                                   10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f, 17.0f, 18.0f, 19.0f,
                                   20.0f, 21.0f, 22.0f, 23.0f, 24.0f, 25.0f, 0.0f, 0.0f};  // no hydrotopes: IAQ, IDQ 0
  EXPECT_EQ(std::vector<float>(values.begin() + 99, values.begin() + 127), want);
}

}  // namespace
