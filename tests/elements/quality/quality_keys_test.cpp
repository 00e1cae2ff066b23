// The quality result keys (slots among a substance's state values, output
// flags per kind, counts and names), the values an element gives the state
// vector, and the quality block of the system-state file with the commit.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "network/kind_traits.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"
#include "quality_fixture.h"
#include "support/test_paths.h"
#include "support/text_lines.h"

namespace qx {
namespace {

// The slots of the shipped catalogue: the SUBID column of its substance
// states (F1Z 1, F1A 2, F2A 3, F3A 4, FVO 5, C1Z 12, C1A 13, C2A 14, C3A 15,
// CVO 16).
constexpr std::array<int32_t, QUAL_NKEYS_ALL> kCatalogueSlots = {1, 2, 3, 4, 5, 12, 13, 14, 15, 16};

// The result selection of the flag tests, as the result states' look-up
// answers it: empty selects all, "STOFF" every quality key, else the key.
std::string g_quality_selection;
bool quality_selected(std::string_view, std::string_view key) {
  return g_quality_selection.empty() || g_quality_selection == "STOFF" || g_quality_selection == key;
}

class QualityKeys : public test::QualityTest {
 protected:
  void catalogue_slots() {
    read_catalogue();
    ASSERT_TRUE(ZUST_ALLOCATE(1));
    QUAL_STATEIDX();
  }
  // Every key's flag of a kind, in key order.
  static std::vector<std::string> flagged(int32_t ksys) {
    std::vector<std::string> out;
    for (int32_t k = 0; k < QUAL_NKEYS_ALL; ++k)
      if (quality_state().out_flag[static_cast<size_t>(ksys)][static_cast<size_t>(k)])
        out.emplace_back(qual_key_text(k));
    return out;
  }
  static int32_t flag_count() {
    int32_t n = 0;
    for (const auto& row : quality_state().out_flag) n += static_cast<int32_t>(std::count(row.begin(), row.end(), true));
    return n;
  }
};

TEST_F(QualityKeys, SlotsComeFromTheCatalogueAndAMissingKeyHasNone) {
  catalogue_slots();
  EXPECT_EQ(quality_state().slot, kCatalogueSlots);
  std::array<FixedText<3>, 22> names{};
  EXPECT_EQ(QUAL_STATENAMES(names), 10);
  EXPECT_EQ(names[0].view(), "F1Z");
  EXPECT_EQ(names[12].view(), "C1A");
  EXPECT_EQ(names[15].view(), "CVO");
  EXPECT_TRUE(names[5].view().empty());  // FTW has a slot of its own, no quality key

  // A catalogue that lists "C1A" but not "F1A".
  std::string text = test::TempDir::read(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini");
  const size_t at = text.find("62|F1A|");
  ASSERT_NE(at, std::string::npos);
  text.erase(at, text.find('\n', at) - at + 1);
  ASSERT_TRUE(DOMAIN_READ(dir_.write("NoF1A.ini", text)));
  ASSERT_TRUE(ZUST_ALLOCATE(1));
  QUAL_STATEIDX();
  EXPECT_EQ(quality_state().slot[QK_F1A], 0);
  EXPECT_EQ(quality_state().slot[QK_C1A], 13);
  EXPECT_EQ(QUAL_STATENAMES(names), 9);
  EXPECT_EQ(QUAL_NKEYS(KSYS_EIN), 1);  // "C1A" alone
  build({"NO3"}, {{.ksys = KSYS_EIN}});
  rec(1, 1).FAB[0][0] = 0.5f;
  rec(1, 1).CAB[0][0] = 7.0f;
  std::array<float, 22> values{};
  EXPECT_EQ(QUAL_STATEVALUES(1, 1, values), 1);
  EXPECT_EQ(values[12], 7.0f);
  EXPECT_EQ(values[1], 0.0f);
}

TEST_F(QualityKeys, FlagsFollowTheResultSelection) {
  const auto selected_by = [](const std::string& list) {
    g_quality_selection = list;
    run_context_fill().result_selected = quality_selected;
  };
  const struct {
    const char* selection;
    int32_t flags;
  } cases[] = {{"", 40}, {"STOFF", 40}, {"CVO", 2}, {"QQQ", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.selection);
    selected_by(c.selection);
    QUAL_OUTFLAGS();
    EXPECT_EQ(flag_count(), c.flags);
  }
  selected_by("CVO");
  QUAL_OUTFLAGS();
  EXPECT_EQ(flagged(KSYS_BEK), std::vector<std::string>{"CVO"});
  EXPECT_EQ(flagged(KSYS_TAL), std::vector<std::string>{"CVO"});
  selected_by("");
  QUAL_OUTFLAGS();
  EXPECT_EQ(flagged(KSYS_EIN), (std::vector<std::string>{"F1A", "C1A"}));
  EXPECT_EQ(flagged(KSYS_TRS), (std::vector<std::string>{"F1Z", "F1A", "C1Z", "C1A"}));
  for (const int32_t k : {KSYS_FKA, KSYS_RUE}) EXPECT_TRUE(flagged(k).empty()) << k;
  // Counts per kind: slots and flags.
  catalogue_slots();
  const struct {
    int32_t ksys, keys;
  } counts[] = {{KSYS_EZG, 6}, {KSYS_TRS, 4}, {KSYS_BEK, 8}, {KSYS_EIN, 2},
                {KSYS_VER, 6}, {KSYS_URB, 4}, {KSYS_TAL, 10}, {KSYS_GRW, 0}};
  for (const auto& c : counts) {
    EXPECT_EQ(QUAL_NKEYS(c.ksys), c.keys) << c.ksys;
    EXPECT_EQ(QUAL_NOUTKEYS(c.ksys), c.keys) << c.ksys;
  }
  selected_by("QQQ");
  QUAL_OUTFLAGS();
  EXPECT_EQ(QUAL_NOUTKEYS(KSYS_TAL), 0);
  EXPECT_EQ(QUAL_NKEYS(KSYS_TAL), 10);
}

TEST_F(QualityKeys, StateValuesFollowTheKind) {
  catalogue_slots();
  build({"NO3", "PO4"},
        {{.ksys = KSYS_EZG}, {.ksys = KSYS_TAL}, {.ksys = KSYS_EIN}, {.ksys = KSYS_GRW}, {.ksys = KSYS_TRS}},
        {true, false});
  for (int32_t e = 1; e <= 5; ++e) {
    QUAL_ELEM_RECORD& r = rec(1, e);
    r.FZU[0] = 1.0f;
    r.CZU[0] = 2.0f;
    r.FAB[0][0] = 3.0f;
    r.FAB[1][0] = 4.0f;
    r.FAB[2][0] = 5.0f;
    r.CAB[0][0] = 6.0f;
    r.CAB[1][0] = 7.0f;
    r.CAB[2][0] = 8.0f;
    r.FVOL[0] = 9.0f;
    r.CVOL[0] = 10.0f;
  }
  const struct {
    int32_t element, written;
    std::vector<std::pair<int32_t, float>> values;  // slot, value
  } cases[] = {
      {1, 6, {{2, 3.0f}, {3, 4.0f}, {4, 5.0f}, {13, 6.0f}, {14, 7.0f}, {15, 8.0f}}},
      {2, 10, {{1, 1.0f}, {12, 2.0f}, {2, 3.0f}, {3, 4.0f}, {4, 5.0f}, {13, 6.0f}, {14, 7.0f}, {15, 8.0f},
               {5, 9.0f}, {16, 10.0f}}},
      {3, 2, {{2, 3.0f}, {13, 6.0f}}},
      {4, 0, {}},
      {5, 4, {{1, 1.0f}, {12, 2.0f}, {2, 3.0f}, {13, 6.0f}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    std::array<float, 22> values;
    values.fill(-1.0f);
    EXPECT_EQ(QUAL_STATEVALUES(1, c.element, values), c.written);
    std::array<float, 22> expected;
    expected.fill(-1.0f);
    for (const auto& [slot, v] : c.values) expected[static_cast<size_t>(slot - 1)] = v;
    EXPECT_EQ(values, expected);
  }
  // A shorter buffer takes the keys whose slots it holds: of the
  // catchment's slots 2, 3, 4, 13, 14 and 15 the first four.
  std::array<float, 13> shorter;
  shorter.fill(-1.0f);
  EXPECT_EQ(QUAL_STATEVALUES(1, 1, shorter), 4);
  EXPECT_EQ(shorter, (std::array<float, 13>{-1.0f, 3.0f, 4.0f, 5.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f, -1.0f,
                                            -1.0f, -1.0f, 6.0f}));
  // Slots that change between steps are followed.
  quality_state().slot[QK_F1A] = 20;
  std::array<float, 22> moved;
  moved.fill(-1.0f);
  EXPECT_EQ(QUAL_STATEVALUES(1, 1, moved), 6);
  EXPECT_EQ(moved[19], 3.0f);
  EXPECT_EQ(moved[1], -1.0f);
  std::array<float, 22> values{};
  EXPECT_EQ(QUAL_STATEVALUES(2, 2, values), 0);  // not computed: no records
  EXPECT_EQ(QUAL_STATEVALUES(0, 2, values), 0);
  EXPECT_EQ(QUAL_STATEVALUES(3, 2, values), 0);
  EXPECT_EQ(QUAL_GETPAR(0), nullptr);
  EXPECT_EQ(QUAL_GETPAR(3), nullptr);
  EXPECT_EQ(QUAL_GETPAR(2)->KENNUNG.view(), "PO4");
}

TEST_F(QualityKeys, OnePublicationPerElementGivesTheBlocksOfTheCallsPerSubstance) {
  // Three substances, the second not computed; the state vector holds two
  // blocks, so the third has none. Per element the publication must leave
  // the blocks and the buffer as QUAL_STATEVALUES and ZUST_SETSUBST do one
  // substance after the other: the second block takes what the first
  // substance left in the buffer.
  read_catalogue();
  ASSERT_TRUE(ZUST_ALLOCATE(2));
  QUAL_STATEIDX();
  build({"NO3", "PO4", "SO4"}, {{.ksys = KSYS_EZG}, {.ksys = KSYS_TAL}, {.ksys = KSYS_GRW}}, {true, false, true});
  for (int32_t e = 1; e <= 3; ++e)
    for (const int32_t s : {1, 3}) {
      QUAL_ELEM_RECORD& r = rec(s, e);
      r.FZU[0] = 1.0f + static_cast<float>(s);
      r.FAB[0][0] = 3.0f + static_cast<float>(s);
      r.CAB[0][0] = 6.0f + static_cast<float>(s);
      r.CVOL[0] = 10.0f + static_cast<float>(s);
    }
  const auto blocks = [] {
    std::array<std::array<float, 22>, 2> b{};
    for (int32_t j = 1; j <= 2; ++j) ZUST_GETSUBST(j, b[static_cast<size_t>(j - 1)]);
    return b;
  };
  const auto clear = [] {
    const std::array<float, 22> none{};
    for (int32_t j = 1; j <= 2; ++j) ZUST_SETSUBST(j, none);
  };
  for (const size_t size : {size_t{22}, size_t{13}}) {
    for (int32_t e = 1; e <= 3; ++e) {
      SCOPED_TRACE(e);
      std::array<float, 22> start;
      for (size_t k = 0; k < start.size(); ++k) start[k] = -1.0f - static_cast<float>(k);
      clear();
      std::array<float, 22> one = start;
      for (int32_t s = 1; s <= 3; ++s) {
        QUAL_STATEVALUES(s, e, std::span<float>(one.data(), size));
        ZUST_SETSUBST(s, std::span<const float>(one.data(), size));
      }
      const auto expected = blocks();
      clear();
      std::array<float, 22> all = start;
      qual_publish_values(e, 3, std::span<float>(all.data(), size));
      EXPECT_EQ(blocks(), expected);
      EXPECT_EQ(all, one);
    }
  }
  // By hand, the catchment (slots 2 F1A, 13 C1A with its keys F1A..F3A,
  // C1A..C3A): the first block holds substance 1's 4 and 7, the second,
  // of the substance not computed, the same.
  clear();
  std::array<float, 22> buffer{};
  qual_publish_values(1, 3, buffer);
  const auto b = blocks();
  EXPECT_EQ(b[0][1], 4.0f);
  EXPECT_EQ(b[0][12], 7.0f);
  EXPECT_EQ(b[1], b[0]);
  EXPECT_EQ(buffer[1], 6.0f);  // substance 3's F1A is what the buffer ends with
}

TEST_F(QualityKeys, WithEverySubstanceComputedThePublicationGivesTheCallsPerSubstance) {
  // All three substances computed, with a block each (the records of an
  // element side by side), and with one block fewer: per element of four
  // kinds the blocks and the buffer as QUAL_STATEVALUES and ZUST_SETSUBST
  // leave them one substance after the other.
  for (const int32_t blocks_made : {3, 2}) {
    SCOPED_TRACE(blocks_made);
    TearDown();
    SetUp();
    read_catalogue();
    ASSERT_TRUE(ZUST_ALLOCATE(blocks_made));
    QUAL_STATEIDX();
    build({"NO3", "PO4", "SO4"}, {{.ksys = KSYS_EZG}, {.ksys = KSYS_TAL}, {.ksys = KSYS_GRW}, {.ksys = KSYS_EIN}});
    for (int32_t e = 1; e <= 4; ++e)
      for (int32_t s = 1; s <= 3; ++s) {
        QUAL_ELEM_RECORD& r = rec(s, e);
        const float f = static_cast<float>(10 * e + s);
        r.FZU[0] = f + 0.1f;
        r.CZU[0] = f + 0.2f;
        for (size_t k = 0; k < 3; ++k) {
          r.FAB[k][0] = f + 0.3f + static_cast<float>(k);
          r.CAB[k][0] = f + 0.6f + static_cast<float>(k);
        }
        r.FVOL[0] = f + 0.7f;
        r.CVOL[0] = f + 0.8f;
      }
    const auto blocks = [&] {
      std::vector<std::array<float, 22>> b(static_cast<size_t>(blocks_made));
      for (int32_t j = 1; j <= blocks_made; ++j) ZUST_GETSUBST(j, b[static_cast<size_t>(j - 1)]);
      return b;
    };
    const auto clear = [&] {
      const std::array<float, 22> none{};
      for (int32_t j = 1; j <= blocks_made; ++j) ZUST_SETSUBST(j, none);
    };
    for (int32_t e = 1; e <= 4; ++e) {
      SCOPED_TRACE(e);
      std::array<float, 22> start;
      for (size_t k = 0; k < start.size(); ++k) start[k] = -1.0f - static_cast<float>(k);
      clear();
      std::array<float, 22> one = start;
      for (int32_t s = 1; s <= 3; ++s) {
        QUAL_STATEVALUES(s, e, one);
        ZUST_SETSUBST(s, one);
      }
      const auto expected = blocks();
      clear();
      std::array<float, 22> all = start;
      qual_publish_values(e, 3, all);
      EXPECT_EQ(blocks(), expected);
      EXPECT_EQ(all, one);
    }
  }
}

class QualityStateBlock : public test::QualityTest {
 protected:
  static constexpr int32_t kUnit = 77;
  std::vector<std::string> write_block() {
    const std::string name = dir_.file("Sys.state");
    EXPECT_EQ(STATE_OPEN(kUnit, name, 3), 1);
    STATE_MODE_WRITE();
    EXPECT_TRUE(QUAL_STATE_IO());
    FILE_CLOSE(kUnit);
    return test::lines_of(test::TempDir::read(name));
  }
  bool read_block() {
    EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("Sys.state"), 1), 1);
    STATE_MODE_READ();
    const bool ok = QUAL_STATE_IO();
    FILE_CLOSE(kUnit);
    state_file_reset();
    return ok;
  }
  static size_t count_of(const std::vector<std::string>& lines, const std::string& name) {
    return static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
      std::string n = l.substr(0, std::min<size_t>(17, l.size()));
      while (!n.empty() && n.back() == ' ') n.pop_back();
      return n == name && l.size() > 17;
    }));
  }
};

TEST_F(QualityStateBlock, WithoutSubstancesTheBlockLineAlone) {
  EXPECT_EQ(write_block(), std::vector<std::string>{"[QUAL]"});
  EXPECT_TRUE(read_block());
}

TEST_F(QualityStateBlock, ABlockPerSubstanceASubBlockPerElementAndTheTranslationCells) {
  // Substance 2 coded NO3; S001 a translation reach of NCOMP 3.
  build({"PO4", "NO3", "SO4"}, {{.ksys = KSYS_TRS, .iab = {2, 0, 0}}, {.ksys = KSYS_ZPG, .izu = {1}}},
        {true, true, false});
  ASSERT_TRUE(QUAL_ALLOC_REACTORS(1, 3));
  for (int32_t s : {1, 2}) {
    QUAL_ELEM_RECORD& r = rec(s, 1);
    r.KENSYS = "S001";
    r.QZU[0] = 2.5f;
    r.FREAC[11][0] = 0.25f;
    r.PTRCOMP = {1.0f, 2.0f, 3.0f, 4.0f};
    rec(s, 2).KENSYS = "ZPG1";
  }
  // The commit: current into previous, the cells one further.
  ASSERT_TRUE(QUAL_STATE_WRITE(false));
  EXPECT_EQ(rec(2, 1).QZU[1], 2.5f);
  EXPECT_EQ(rec(2, 1).FREAC[11][1], 0.25f);
  EXPECT_EQ(rec(2, 1).PTRCOMP, (std::vector<float>{1.0f, 1.0f, 2.0f, 3.0f}));

  const std::vector<std::string> lines = write_block();
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0], "[QUAL]");
  EXPECT_EQ(lines[1], "[QUALPO41]");
  const auto no3 = std::find(lines.begin(), lines.end(), "[QUALNO32]");
  ASSERT_NE(no3, lines.end());
  EXPECT_EQ(*(no3 + 1), "{S001}");
  // The inactive substance: its block line alone, at the end.
  EXPECT_EQ(lines.back(), "[QUALSO43]");
  const std::vector<std::string> s001(no3 + 2, std::find(no3, lines.end(), "{ZPG1}"));
  for (const char* name : {"QZU", "CZU", "FZU", "FVOL", "CVOL", "VOL"}) EXPECT_EQ(count_of(s001, name), 1u) << name;
  for (const char* name : {"QAB", "CAB", "FAB"}) EXPECT_EQ(count_of(s001, name), 3u) << name;
  EXPECT_EQ(count_of(s001, "C"), 12u);
  EXPECT_EQ(count_of(s001, "F"), 12u);
  ASSERT_EQ(count_of(s001, "FTRS"), 3u);
  // Cells 0..3 in the first four positions, then 0.
  const auto first = std::find_if(s001.begin(), s001.end(), [](const std::string& l) { return l.rfind("FTRS", 0) == 0; });
  EXPECT_EQ(first->substr(17), "  1.0000000000000E+00  1.0000000000000E+00");
  EXPECT_EQ((first + 1)->substr(17), "  2.0000000000000E+00  3.0000000000000E+00");
  EXPECT_EQ((first + 2)->substr(17), "  0.0000000000000E+00  0.0000000000000E+00");

  // Read back into records that moved on.
  for (int32_t s : {1, 2}) {
    rec(s, 1).QZU = {9.0f, 9.0f};
    rec(s, 1).PTRCOMP = {0.0f, 0.0f, 0.0f, 0.0f};
  }
  ASSERT_TRUE(read_block());
  EXPECT_EQ(rec(2, 1).QZU, (QualPair{2.5f, 2.5f}));
  EXPECT_EQ(rec(2, 1).PTRCOMP, (std::vector<float>{1.0f, 1.0f, 2.0f, 3.0f}));
}

TEST_F(QualityStateBlock, AReactorReadFromTheStateIsCommittedWhateverTheStepsBeforeMoved) {
  // After a commit only the reactors a step writes are copied; a state read
  // may bring any reactor with a previous value of its own, and the next
  // commit must take it.
  build({"NO3"}, {{.ksys = KSYS_TAL}});
  rec(1, 1).KENSYS = "T001";
  ASSERT_TRUE(QUAL_STATE_WRITE(false));
  rec(1, 1).FREAC[11] = {0.5f, 0.75f};
  rec(1, 1).CREAC[6] = {2.0f, 3.0f};
  write_block();
  rec(1, 1).FREAC[11] = {0.0f, 0.0f};
  rec(1, 1).CREAC[6] = {0.0f, 0.0f};
  ASSERT_TRUE(read_block());
  EXPECT_EQ(rec(1, 1).FREAC[11], (QualPair{0.5f, 0.75f}));
  ASSERT_TRUE(QUAL_STATE_WRITE(false));
  EXPECT_EQ(rec(1, 1).FREAC[11], (QualPair{0.5f, 0.5f}));
  EXPECT_EQ(rec(1, 1).CREAC[6], (QualPair{2.0f, 2.0f}));
}

TEST_F(QualityStateBlock, AStateOfOtherSubstancesFailsAtTheFirstDifferingBlock) {
  build({"NO3", "PO4"}, {{.ksys = KSYS_EIN}});
  rec(1, 1).KENSYS = "E001";
  rec(2, 1).KENSYS = "E001";
  write_block();
  const struct {
    const char* name;
    std::vector<std::string> codes;
  } cases[] = {{"other code", {"NO3", "NH4"}}, {"other order", {"PO4", "NO3"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    quality_reset();
    build(c.codes, {{.ksys = KSYS_EIN}});
    rec(1, 1).KENSYS = "E001";
    rec(2, 1).KENSYS = "E001";
    rec(1, 1).QZU = {7.0f, 7.0f};
    EXPECT_FALSE(read_block());
  }
  // The same substances read back.
  quality_reset();
  build({"NO3", "PO4"}, {{.ksys = KSYS_EIN}});
  rec(1, 1).KENSYS = "E001";
  rec(2, 1).KENSYS = "E001";
  EXPECT_TRUE(read_block());
}

}  // namespace
}  // namespace qx
