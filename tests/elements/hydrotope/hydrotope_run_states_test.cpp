// The end-of-step commit of the hydrotopes, their state blocks, the
// start-moisture update and the crop-water values of a catchment.
#include <gtest/gtest.h>

#include <algorithm>

#include <filesystem>
#include <limits>

#include "core/unit_table.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"
#include "network/module_objects.h"
#include "network/system_state_file.h"

namespace qx::test {
namespace {

class HydrotopeStates : public HydrotopeTest {
 protected:
  void SetUp() override {
    HydrotopeTest::SetUp();
    StateRecordOps& io = state_record_ops();
    io.STATE_BLOCK = [](std::string_view key, FixedText<17>& text) { return STATE_BLOCK(key, text); };
    io.STATE_ERROR = [] { return STATE_ERROR(); };
  }
  void TearDown() override {
    state_record_ops() = StateRecordOps{};
    HydrotopeTest::TearDown();
  }
  // n records of catchment 1 with `layers` layers of WP 100, FK 300, GPV 450.
  void records(int32_t n, int32_t layers = 3) {
    ASSERT_TRUE(build_records(n, [n](EflLine& a, int32_t i) {
      a.aefrac = 1.0f / static_cast<float>(n);
      a.hruid = i;
    }));
    for (int32_t i = 1; i <= n; ++i) {
      EFL_RECORD& h = *EFL_GET(i);
      h.NLAYER = layers;
      h.IEFLVAL = i;
      uniform_layers(h, layers);
    }
    catchment_one_slots(n);
  }
  void sub_areas(EFL_RECORD& h, int32_t n) {
    h.NCWR = n;
    h.ICWR = 1;
    for (int32_t j = 0; j < n; ++j) {
      h.PTRCWR.push_back(std::make_unique<CWR_RECORD>());
      h.PTRCWR.back()->SHARE = 1.0f / static_cast<float>(n);
    }
  }
};

TEST_F(HydrotopeStates, CommitMovesEveryLayerAndTheSubAreas) {
  records(2, 6);
  EFL_RECORD& h = *EFL_GET(1);
  sub_areas(h, 3);
  EFL_GET(2)->LACTIVE = false;
  for (size_t l = 0; l < 6; ++l) h.BF[l] = {100.0 + static_cast<double>(l), 1.0};
  h.INTC = {2.0, 0.0};
  h.SUMMERUNOFF = {5.0, 4.0};
  h.SUNVAB[2] = {3.0f, 0.0f};
  h.DEPIN = {0.5f, 0.0f};
  h.UF_BAS2[4] = {7.0f, 0.0f};
  h.WL_M = {1.5f, 1.0f};
  h.PTRCWR[1]->bf(3, 1) = 42.0;
  h.PTRCWR[2]->bf(6, 1) = 43.0;  // a profile layer below the root zone
  EFL_GET(2)->BF[0] = {9.0, 1.0};
  const std::vector<int32_t> turns = {2, 3, 1, 2};
  for (int32_t t : turns) {
    ASSERT_TRUE(EFL_STATE_WRITE(1, "A001", false, false, 1, 2));
    EXPECT_EQ(h.ICWR, t);
  }
  for (size_t l = 0; l < 6; ++l) EXPECT_EQ(h.BF[l][1], 100.0 + static_cast<double>(l)) << l;
  EXPECT_EQ(h.INTC[1], 2.0);
  EXPECT_EQ(h.SUMMERUNOFF[1], 5.0);
  EXPECT_EQ(h.SUNVAB[2][1], 3.0f);
  EXPECT_EQ(h.DEPIN[1], 0.5f);
  EXPECT_EQ(h.UF_BAS2[4][1], 7.0f);
  EXPECT_EQ(h.WL_M[1], 1.5f);
  EXPECT_EQ(h.PTRCWR[1]->bf(3, 2), 42.0);
  EXPECT_EQ(h.PTRCWR[2]->bf(6, 2), 43.0);
  EXPECT_EQ(EFL_GET(2)->BF[0][1], 1.0);  // inactive: untouched
  EXPECT_TRUE(EFL_STATE_WRITE(1, "A001", false, false, 1, 0));
}

TEST_F(HydrotopeStates, BlocksAreWrittenAndReadBack) {
  records(12);
  // Slot 7 of catchment A012 with two crop-water objects; slot 8 inactive.
  EFL_RECORD& h = *EFL_GET(7);
  sub_areas(h, 2);
  EFL_GET(8)->LACTIVE = false;
  for (size_t l = 0; l < 6; ++l) h.BF[l] = {10.0 + static_cast<double>(l), 20.0 + static_cast<double>(l)};
  h.PTRCWR[0]->bf(1, 1) = 123.25;
  h.PTRCWR[1]->bf(6, 2) = -4.5;
  h.INTC = {0.125, 0.25};
  h.SUMMEUIS = {1.0e-3, 2.0e5};
  h.SUNVAB[1] = {1.5f, 2.5f};
  h.DEPIN = {0.75f, 1.25f};
  const EFL_RECORD saved_bf = [&] {
    EFL_RECORD c;
    c.BF = h.BF;
    c.INTC = h.INTC;
    c.SUMMEUIS = h.SUMMEUIS;
    c.SUNVAB = h.SUNVAB;
    c.DEPIN = h.DEPIN;
    return c;
  }();
  const std::string path = dir_.write("state.txt", "");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(222, path, 3), 1);
  ASSERT_TRUE(EFL_STATE_IO(1, "A012", 7, 2));
  FILE_CLOSE(222);
  const std::string text = TempDir::read(path);
  // 1 + 2 BF + 4 BFcwr + 1 Intc + 16 sums + 2 SUNVAB + 1 DEPIN + 2 CWR, then
  // slot 8's line.
  std::vector<std::string> lines;
  for (size_t p = 0, q; (q = text.find('\n', p)) != std::string::npos; p = q + 1) {
    std::string l = text.substr(p, q - p);
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  ASSERT_EQ(lines.size(), 30u);
  EXPECT_EQ(lines[0], "[A012EFL7]");
  EXPECT_EQ(lines[1].substr(0, 17), "BF               ");
  EXPECT_EQ(lines[1].size(), 17u + 6 * 21);
  // Each value: a blank, then 20 columns holding the 19 characters of ES20.13.
  EXPECT_EQ(lines[1].substr(17),
            "  1.0000000000000E+01  1.1000000000000E+01  1.2000000000000E+01  1.3000000000000E+01"
            "  1.4000000000000E+01  1.5000000000000E+01");
  EXPECT_EQ(lines[3].substr(0, 5), "BFcwr");
  EXPECT_EQ(lines[7].substr(0, 4), "Intc");
  EXPECT_EQ(lines[8].substr(0, 7), "SumNied");
  EXPECT_EQ(lines[23].substr(0, 6), "SumUiS");
  EXPECT_EQ(lines[24].substr(0, 6), "SUNVAB");
  EXPECT_EQ(lines[26].substr(0, 5), "DEPIN");
  EXPECT_EQ(lines[27], "[CWR]");
  EXPECT_EQ(lines[28], "[CWR]");
  EXPECT_EQ(lines[29], "[A012EFL8]");

  // Read back into cleared values.
  h.BF = {};
  h.INTC = {};
  h.SUMMEUIS = {};
  h.SUNVAB = {};
  h.DEPIN = {};
  h.PTRCWR[0]->bf(1, 1) = 0.0;
  h.PTRCWR[1]->bf(6, 2) = 0.0;
  state_file_reset();
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(222, path, 1), 1);
  EXPECT_TRUE(EFL_STATE_IO(1, "A012", 7, 2));
  FILE_CLOSE(222);
  EXPECT_EQ(h.BF, saved_bf.BF);
  EXPECT_EQ(h.INTC, saved_bf.INTC);
  EXPECT_EQ(h.SUMMEUIS, saved_bf.SUMMEUIS);
  EXPECT_EQ(h.SUNVAB, saved_bf.SUNVAB);
  EXPECT_EQ(h.DEPIN, saved_bf.DEPIN);
  EXPECT_EQ(h.PTRCWR[0]->bf(1, 1), 123.25);
  EXPECT_EQ(h.PTRCWR[1]->bf(6, 2), -4.5);

  // A block of another name ends the transfer.
  state_file_reset();
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(222, path, 1), 1);
  EXPECT_FALSE(EFL_STATE_IO(1, "A012", 8, 1));
  FILE_CLOSE(222);

  // A bad value line sets the error status: false, also for a hydrotope
  // without crop-water objects.
  state_file_reset();
  STATE_MODE_WRITE();
  const std::string path9 = dir_.write("state9.txt", "");
  ASSERT_EQ(STATE_OPEN(222, path9, 3), 1);
  ASSERT_TRUE(EFL_STATE_IO(1, "A012", 9, 1));
  FILE_CLOSE(222);
  std::string bad = TempDir::read(path9);
  bad.replace(bad.find("SumExx "), 7, "SumExy ");
  const std::string bad_path = dir_.write("bad.txt", bad);
  clear_messages();
  state_file_reset();
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(222, bad_path, 1), 1);
  EXPECT_FALSE(EFL_STATE_IO(1, "A012", 9, 1));
  FILE_CLOSE(222);
}

// The running sums in the order of the block.
constexpr std::array<Sums2 EFL_RECORD::*, 16> BLOCK_SUMS = {
    &EFL_RECORD::SUMMENIED,       &EFL_RECORD::SUMMEDURCHNIED,   &EFL_RECORD::SUMMEETP,
    &EFL_RECORD::SUMMEETA,        &EFL_RECORD::SUMMEETA_INTC,    &EFL_RECORD::SUMMEINFIL,
    &EFL_RECORD::SUMMERUNOFF,     &EFL_RECORD::SUMMEEXCESS,      &EFL_RECORD::SUMMEINT,
    &EFL_RECORD::SUMMEEXX,        &EFL_RECORD::SUMMEHNBRUTTO,    &EFL_RECORD::SUMMEHNSCHNEEAKK,
    &EFL_RECORD::SUMMEHNSCHNEEAB, &EFL_RECORD::SUMMEIRR,         &EFL_RECORD::SUMMEUPSTREAM,
    &EFL_RECORD::SUMMEUIS};

// In both forms of the commit (the wide one where the processor has it).
TEST_F(HydrotopeStates, CommitMovesEveryStateValueOfTheRecord) {
  records(1, 4);
  EFL_RECORD& h = *EFL_GET(1);
  for (const bool wide : {false, true}) {
    const bool wide_taken = efl_commit_use_wide(wide);
    SCOPED_TRACE(wide_taken ? "wide" : "pair by pair");
    h.CSPTR = std::make_unique<EFL_CSTABLE>();
    hydrotope_run_state().committed.assign(2, {});
    // Current halves k = 1, 2, ... in turn, committed halves -1.
    double k = 0.0;
    for (auto& p : h.BF) p = {++k, -1.0};
    h.INTC = {++k, -1.0};
    for (auto sum : BLOCK_SUMS) h.*sum = {++k, -1.0};
    for (auto& p : h.SUNVAB) p = {static_cast<float>(++k), -1.0f};
    h.DEPIN = {static_cast<float>(++k), -1.0f};
    h.WL_M = {static_cast<float>(++k), -1.0f};
    for (Linear5x2* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2})
      for (auto& p : *uf) p = {static_cast<float>(++k), -1.0f};
    h.CSPTR->STORAGE = {++k, -1.0};
    h.QINT1 = 2.5f;
    h.CSPTR->QINF = 0.25f;

    // Without a flow network the flow path's storage and the flows of a
    // repeated pass stay; with one they move on too.
    for (bool network : {false, true}) {
      ASSERT_TRUE(EFL_STATE_WRITE(1, "A001", network, false, 1, 1));
      for (size_t l = 0; l < 6; ++l) EXPECT_EQ(h.BF[l][1], l < 4 ? h.BF[l][0] : -1.0) << l;  // 4 layers
      EXPECT_EQ(h.INTC[1], h.INTC[0]);
      for (auto sum : BLOCK_SUMS) EXPECT_EQ((h.*sum)[1], (h.*sum)[0]) << (h.*sum)[0];
      for (const auto& p : h.SUNVAB) EXPECT_EQ(p[1], p[0]);
      EXPECT_EQ(h.DEPIN[1], h.DEPIN[0]);
      EXPECT_EQ(h.WL_M[1], h.WL_M[0]);
      for (const Linear5x2* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2})
        for (const auto& p : *uf) EXPECT_EQ(p[1], p[0]) << p[0];
      EXPECT_EQ(h.CSPTR->STORAGE[1], network ? h.CSPTR->STORAGE[0] : -1.0) << network;
      EXPECT_EQ(hydrotope_run_state().committed[1].QINT1, network ? 2.5f : 0.0f) << network;
      EXPECT_EQ(hydrotope_run_state().committed[1].QINF, network ? 0.25f : 0.0f) << network;
    }
  }
  efl_commit_use_wide(true);
}

TEST_F(HydrotopeStates, ACommitWithoutTheLinearStoragesMovesEverythingElse) {
  // The catchment's commit of hydrotopes without a flow network leaves the
  // linear storages out (only the network's routing changes them): their
  // halves stay as they were, every other value moves on as with them.
  records(1, 3);
  EFL_RECORD& h = *EFL_GET(1);
  for (bool storages : {false, true}) {
    double k = 0.0;
    for (auto& p : h.BF) p = {++k, -1.0};
    h.INTC = {++k, -1.0};
    for (auto sum : BLOCK_SUMS) h.*sum = {++k, -1.0};
    h.DEPIN = {static_cast<float>(++k), -1.0f};
    h.WL_M = {static_cast<float>(++k), -1.0f};
    for (Linear5x2* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2})
      for (auto& p : *uf) p = {static_cast<float>(++k), -1.0f};
    EFL_COMMIT(1, false, 1, 1, {.linear_storages = storages});
    for (size_t l = 0; l < 3; ++l) EXPECT_EQ(h.BF[l][1], h.BF[l][0]) << l;
    EXPECT_EQ(h.INTC[1], h.INTC[0]);
    for (auto sum : BLOCK_SUMS) EXPECT_EQ((h.*sum)[1], (h.*sum)[0]) << (h.*sum)[0];
    EXPECT_EQ(h.DEPIN[1], h.DEPIN[0]);
    EXPECT_EQ(h.WL_M[1], h.WL_M[0]);
    for (const Linear5x2* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2})
      for (const auto& p : *uf) EXPECT_EQ(p[1], storages ? p[0] : -1.0f) << storages << " " << p[0];
  }
}

// The commit of a slot range, with and without looking ahead, moves on the
// records of the range's active slots of the catchment and no other: of
// seven slots, 3 belongs to another catchment, 5 is inactive and 6 keeps
// its values in record 7 (whose own slot is inactive). By hand: the range
// 1..7 moves records 1, 2, 4 and 7; the range 2..6 moves 2, 4 and 7. A
// range reaching past the slots moves what lies inside them: 0..8 as 1..7,
// 6..10 record 7 only (slot 6), 8..10 nothing.
TEST_F(HydrotopeStates, ACommitMovesTheActiveSlotsOfItsRangeOnly) {
  records(7);
  EFL_GET(3)->IEZG = 2;
  EFL_GET(5)->LACTIVE = false;
  EFL_GET(6)->IEFLVAL = 7;
  EFL_GET(7)->LACTIVE = false;
  struct Case {
    int32_t first, count;
    std::vector<int32_t> moved;
  };
  for (const Case& c : {Case{1, 7, {1, 2, 4, 7}}, Case{2, 5, {2, 4, 7}}, Case{0, 9, {1, 2, 4, 7}},
                        Case{6, 5, {7}}, Case{8, 3, {}}})
    for (const bool ahead : {false, true}) {
      for (int32_t i = 1; i <= 7; ++i) EFL_GET(i)->BF[0] = {static_cast<double>(i), -1.0};
      EFL_COMMIT(1, false, c.first, c.count, {.linear_storages = false, .fetch_ahead = ahead});
      for (int32_t i = 1; i <= 7; ++i) {
        const bool moved = std::find(c.moved.begin(), c.moved.end(), i) != c.moved.end();
        EXPECT_EQ(EFL_GET(i)->BF[0][1], moved ? i : -1.0) << c.first << " " << ahead << " record " << i;
      }
    }
}

TEST_F(HydrotopeStates, TheStartEmptiesTheStateValuesAndFillsTheDepressions) {
  records(1, 3);
  EFL_RECORD& h = *EFL_GET(1);
  sub_areas(h, 2);
  h.ICWR = 2;
  h.CSPTR = std::make_unique<EFL_CSTABLE>();
  h.INTC = {1.0, 2.0};
  for (auto sum : BLOCK_SUMS) h.*sum = {3.0, 4.0};
  h.DEPIN = {5.0f, 6.0f};
  for (Linear5x2* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2})
    for (auto& p : *uf) p = {7.0f, 8.0f};
  h.CSPTR->STORAGE = {9.0, 10.0};
  for (auto& cw : h.PTRCWR) cw->VOL = {11.0, 12.0};
  EflStartArgs a = hydrotope_start_args("A001", 0.5, true, {2.0f, 4.0f, 8.0f});
  a.unvfrac = 0.25f;
  ASSERT_TRUE(EFL_START(a));
  EXPECT_EQ(h.INTC, (Sums2{0.0, 0.0}));
  for (auto sum : BLOCK_SUMS) EXPECT_EQ(h.*sum, (Sums2{0.0, 0.0}));
  EXPECT_EQ(h.DEPIN, (std::array<float, 2>{0.0f, 0.0f}));
  for (const Linear5x2* uf : {&h.UF_NAT, &h.UF_INT1, &h.UF_INT2, &h.UF_BAS1, &h.UF_BAS2})
    for (const auto& p : *uf) EXPECT_EQ(p, (std::array<float, 2>{0.0f, 0.0f}));
  EXPECT_EQ(h.CSPTR->STORAGE, (Sums2{0.0, 0.0}));
  // The depressions hold (1 - 0.25) of their capacities: 1.5, 3 and 6 mm.
  EXPECT_EQ(h.SUNVAB[0], (std::array<float, 2>{1.5f, 1.5f}));
  EXPECT_EQ(h.SUNVAB[1], (std::array<float, 2>{3.0f, 3.0f}));
  EXPECT_EQ(h.SUNVAB[2], (std::array<float, 2>{6.0f, 6.0f}));
  // The soil and the sub-areas' root zone at half the field capacity of
  // 300 mm/m; the sub-areas' volumes emptied, the turn back to the first.
  for (size_t l = 0; l < 3; ++l) {
    EXPECT_NEAR(h.BF[l][0], 150.0, 1e-9) << l;
    EXPECT_NEAR(h.BF[l][1], 150.0, 1e-9) << l;
    for (const auto& cw : h.PTRCWR) EXPECT_NEAR(cw->BF[l][1], 150.0, 1e-9) << l;
  }
  for (const auto& cw : h.PTRCWR) EXPECT_EQ(cw->VOL, (Sums2{0.0, 0.0}));
  EXPECT_EQ(h.ICWR, 1);
}

TEST_F(HydrotopeStates, AFileWithoutTheDepressionInflowReadsTheLargestValue) {
  records(2);
  EFL_RECORD& h = *EFL_GET(1);
  sub_areas(h, 2);
  h.PTRCWR[1]->bf(2, 1) = 77.5;
  h.SUNVAB[2] = {0.5f, 1.5f};
  h.DEPIN = {0.75f, 1.25f};
  EFL_GET(2)->INTC = {0.125, 0.375};
  EFL_GET(2)->DEPIN = {2.0f, 3.0f};
  const std::string path = dir_.write("state.txt", "");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(222, path, 3), 1);
  ASSERT_TRUE(EFL_STATE_IO(1, "A001", 1, 2));
  FILE_CLOSE(222);
  // The file as written before the line was kept: both DEPIN lines left out.
  std::string text = TempDir::read(path);
  for (size_t p; (p = text.find("DEPIN")) != std::string::npos;) text.erase(p, text.find('\n', p) + 1 - p);
  const std::string old_path = dir_.write("old.txt", text);
  for (EFL_RECORD* r : {EFL_GET(1), EFL_GET(2)}) {
    r->INTC = {};
    r->SUNVAB = {};
    r->DEPIN = {};
  }
  h.PTRCWR[1]->bf(2, 1) = 0.0;
  state_file_reset();
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(222, old_path, 1), 1);
  EXPECT_TRUE(EFL_STATE_IO(1, "A001", 1, 2));
  FILE_CLOSE(222);
  constexpr float kMax = std::numeric_limits<float>::max();
  for (EFL_RECORD* r : {EFL_GET(1), EFL_GET(2)}) EXPECT_EQ(r->DEPIN, (std::array<float, 2>{kMax, kMax}));
  // What stands before and after the missing line reads as written: the
  // sub-areas' moisture and blocks, the second hydrotope's block.
  EXPECT_EQ(h.PTRCWR[1]->bf(2, 1), 77.5);
  EXPECT_EQ(h.SUNVAB[2], (std::array<float, 2>{0.5f, 1.5f}));
  EXPECT_EQ(EFL_GET(2)->INTC, (Sums2{0.125, 0.375}));
}

TEST_F(HydrotopeStates, StartMoistureUpdateUsesTheUncalibratedLayers) {
  records(1, 1);
  EflCalibration& cal = hydrotope_state().cal;
  cal.EFL_FACTORWP = 1.2f;
  EflStartArgs a = hydrotope_start_args("A001", 0.5);
  a.all_layers = true;
  ASSERT_TRUE(EFL_START(a));
  // Start: 0.5 × 320 = 160. Update 1.0: 320 (from WP 120, FK 320), once more
  // the same, not from the stored WP 120 scaled again (144 + 180).
  EXPECT_NEAR(EFL_GET(1)->BF[0][0], 160.0, 1e-4);
  const std::array<float, 1> one = {1.0f};
  for (int k = 0; k < 2; ++k) {
    ASSERT_TRUE(EFL_SETPARAM("A001", true, 1, 1, "BF0", one));
    EXPECT_NEAR(EFL_GET(1)->BF[0][0], 320.0, 1e-4);
    EXPECT_NEAR(EFL_GET(1)->BF[0][1], 320.0, 1e-4);
    EXPECT_NEAR(EFL_GET(1)->BFSUM, 160.0, 1e-4);
  }
  // A fraction of 0: the least moisture, not 0.
  const std::array<float, 1> zero = {0.0f};
  ASSERT_TRUE(EFL_SETPARAM("A001", true, 1, 1, "BF0", zero));
  EXPECT_EQ(EFL_GET(1)->BF[0][0], static_cast<double>(1e-6f));
}

TEST_F(HydrotopeStates, CatchmentWithoutHydrotopes) {
  ASSERT_TRUE(EFL_ALLOCATE(1, 1, 43));
  EXPECT_EQ(EFL_GETIDQ(1), 0.0f);
  EXPECT_EQ(EFL_GETIAQ(1), 0.0f);
  EXPECT_TRUE(EFL_CWRREADY(1));
}

}  // namespace
}  // namespace qx::test
