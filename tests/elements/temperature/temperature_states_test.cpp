// The temperature values in an element's state buffer, the counts per kind,
// the end-of-step shift with the block "TEMP" of the system-state file, the
// switch update, the reset and the release.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "network/kind_traits.h"
#include "network/module_objects.h"
#include "network/run_context.h"
#include "network/state_vector.h"
#include "support/test_paths.h"
#include "temperature_fixture.h"

namespace qx {
namespace {

// The slots the tests give the keys (1-based).
constexpr int32_t S_T1Z = 54, S_T1A = 55, S_T2A = 56, S_T3A = 57, S_TVM = 58;

class TemperatureStates : public test::TemperatureTest {
 protected:
  // Clears the whole table before setting the listed keys, so a key left out has slot 0, which
  // counts as no slot. A second call replaces the first one's choice instead of adding to it.
  void slots(std::initializer_list<std::pair<TempKey, int32_t>> s) {
    TemperatureState& st = temperature_state();
    st.slot = {};
    for (const auto& [k, v] : s) st.slot[static_cast<size_t>(k)] = v;
    st.links_ready = false;
  }
  // Distinct temperatures: TZU 1, TAB 2, 3, 4, TVOL 5.
  void mark(int32_t i) {
    // Sets the current level, index 0, alone. As the five values differ, one that lands in a wrong
    // slot shows up in the comparison.
    sys(i).TZU[0] = 1.0f;
    sys(i).TAB[0] = {2.0f, 3.0f, 4.0f};
    sys(i).TVOL[0] = 5.0f;
  }
};

// Checks for each kind which temperatures it puts into the state buffer, where they land and how
// many it reports.
TEST_F(TemperatureStates, StateValuesFollowTheKind) {
  build({{"A001", KSYS_EZG, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {3, 4, 0}}, {"B001", KSYS_BEK, {2}, {4, 0, 0}},
         {"E001", KSYS_EIN, {}, {5, 0, 0}}, {"V001", KSYS_VER, {4}, {6, 0, 0}}, {"U001", KSYS_URB, {5}, {7, 0, 0}},
         {"T001", KSYS_TAL, {6}, {8, 0, 0}}, {"P001", KSYS_P, {7}, {}}});
  slots({{K_T1Z, S_T1Z}, {K_T1A, S_T1A}, {K_T2A, S_T2A}, {K_T3A, S_T3A}, {K_TVM, S_TVM}});
  const struct {
    int32_t element;
    std::vector<std::pair<int32_t, float>> values;  // slot, value
  } cases[] = {
      {1, {{S_T1A, 2.0f}, {S_T2A, 3.0f}, {S_T3A, 4.0f}}},  // no inflow temperature
      {2, {{S_T1Z, 1.0f}, {S_T1A, 2.0f}}},                 // one outlet only, though it has two
      {3, {{S_T1Z, 1.0f}, {S_T1A, 2.0f}, {S_T2A, 3.0f}, {S_TVM, 5.0f}}},
      {4, {{S_T1A, 2.0f}}},
      {5, {{S_T1Z, 1.0f}, {S_T1A, 2.0f}, {S_T2A, 3.0f}}},
      {6, {{S_T1Z, 1.0f}, {S_T1A, 2.0f}}},
      {7, {{S_T1Z, 1.0f}, {S_T1A, 2.0f}, {S_T2A, 3.0f}, {S_T3A, 4.0f}, {S_TVM, 5.0f}}},
      {8, {}},
  };
  // The buffer is filled with -1, which no marked temperature has, and compared whole, so a stray
  // write to another slot fails too. Slots are 1-based: "T1Z" in slot 54 is expected at index 53.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.element);
    mark(c.element);
    std::array<float, 150> state;
    state.fill(-1.0f);
    EXPECT_EQ(TEMP_STATEVALUES(1, c.element, state), static_cast<int32_t>(c.values.size()));
    std::array<float, 150> expected;
    expected.fill(-1.0f);
    for (const auto& [slot, v] : c.values) expected[static_cast<size_t>(slot - 1)] = v;
    EXPECT_EQ(state, expected);
  }
  // Another object number writes nothing.
  std::array<float, 150> state{};
  EXPECT_EQ(TEMP_STATEVALUES(2, 1, state), 0);
  EXPECT_EQ(TEMP_STATEVALUES(0, 1, state), 0);
  // A key without a slot is skipped: with only "T1A" a reservoir writes one.
  slots({{K_T1A, S_T1A}});
  EXPECT_EQ(TEMP_STATEVALUES(1, 7, state), 1);
}

// The number of states follows the keys that have a slot, the number of output values also the
// run's selection. With three slots a reservoir has 3 states and 2 selected outputs, while
// KSYS_BEK has 3 states and no output.
TEST_F(TemperatureStates, CountsPerKindTakeSlotsAndResultFlags) {
  slots({{K_T1Z, S_T1Z}, {K_T1A, S_T1A}, {K_TVM, S_TVM}});
  // The run selects "T1Z" and "T1A" of reservoirs, not "TVM".
  run_context_fill().result_selected = [](std::string_view kind, std::string_view key) {
    return kind == "TAL" && (key == "T1Z" || key == "T1A");
  };
  // Has to follow the slots and the selection, since it turns them into the flags that the counts
  // below rely on.
  TEMP_OUTFLAGS();
  EXPECT_EQ(TEMP_NOUTVALUES(KSYS_TAL), 2);
  EXPECT_EQ(TEMP_NSTATE(KSYS_TAL), 3);
  EXPECT_EQ(TEMP_NOUTVALUES(KSYS_BEK), 0);
  EXPECT_EQ(TEMP_NSTATE(KSYS_BEK), 3);
  EXPECT_EQ(TEMP_NSTATE(KSYS_P), 0);
  EXPECT_EQ(TEMP_NSTATE(KSYS_ZPG), 0);
}

TEST_F(TemperatureStates, KeysFindTheirSlotsInTheStateTable) {
  ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  TEMP_STATEIDX();
  const TemperatureState& st = temperature_state();
  for (int32_t k = 0; k < TEMP_NKEYS; ++k) {
    SCOPED_TRACE(k);
    EXPECT_EQ(st.slot[static_cast<size_t>(k)], ZUST_FINDKEY(temp_key_text(static_cast<TempKey>(k)), 0));
  }
  // The loop would also pass if both sides failed to find a key in the same way; this fixed number
  // rules that out and ties the table to S_T1Z above.
  EXPECT_EQ(st.slot[K_T1Z], 54);
}

// A recording stand-in of the state file's record routines: written lines
// in order, read back in the same order.
struct StateLines {
  // Grows while writing. The position next is used in reading only, where each block or array call
  // takes one line. The installed operations hold a pointer to this object, so it must stay in
  // place as long as they are called.
  std::vector<std::string> lines;
  size_t next = 0;
  bool reading = false;
  void install() {
    StateRecordOps& io = state_record_ops();
    io.STATE_BLOCK = [this](std::string_view key, FixedText<17>& text) {
      if (!reading) {
        lines.push_back("[" + std::string(key) + "]");
        text = "";
        return true;
      }
      if (next >= lines.size()) return false;
      const std::string l = lines[next++];
      // Strips the brackets: "[TEMP]" gives "TEMP", and "[]" gives an empty text.
      text = l.size() >= 2 ? std::string_view(l).substr(1, l.size() - 2) : std::string_view();
      return true;
    };
    io.STATE_R4ARR = [this](std::string_view, std::string_view name, std::span<float> v) {
      if (!reading) {
        std::string l(name);
        // std::to_string writes six decimals, so 14.5 is stored as "14.500000", the form the tests
        // compare with.
        for (const float x : v) l += " " + std::to_string(x);
        lines.push_back(l);
        return true;
      }
      if (next >= lines.size()) return false;
      std::istringstream in(lines[next++]);
      std::string n;
      in >> n;
      for (float& x : v) in >> x;
      // The values are already filled in when the name is compared, so a wrong order is reported
      // by the return value only.
      return n == name;
    };
    io.STATE_ERROR = [] { return false; };
  }
};

// Index 0 is the current level and index 1 the one before. The step end copies the first to the
// second, and at a state date writes both.
TEST_F(TemperatureStates, StepEndShiftsAndWritesTheBlock) {
  build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {}}});
  StateLines file;
  file.install();
  TEMP_SYSTEM& s = sys(2);
  s.QZU[0] = 4.0f;
  s.TZU[0] = 14.5f;
  s.VOL[0] = 14400.0f;
  s.TVOL[0] = 9.5f;
  s.QAB[0] = {4.0f, 0.0f, 1.0f};
  s.TAB[0] = {9.5f, 4.0f, 4.0f};
  s.T[0][0] = 9.5f;
  // Without a state date: shifted, nothing written.
  EXPECT_TRUE(TEMP_STATE_WRITE(false));
  EXPECT_EQ(s.TZU[1], 14.5f);
  EXPECT_EQ(s.QAB[1][2], 1.0f);
  EXPECT_EQ(s.T[1][0], 9.5f);
  EXPECT_TRUE(file.lines.empty());
  // At a state date: the values after the shift, both levels equal.
  EXPECT_TRUE(TEMP_STATE_WRITE(true));
  // One head line, then 23 per system: its key, four single values, three lines each for QAB and
  // TAB and twelve for T. That makes 1 + 2 * 23 = 47 lines, with E001 starting at index 1 and S001
  // at 24.
  ASSERT_EQ(file.lines.size(), 1u + 2u * (1u + 4u + 3u + 3u + 12u));
  EXPECT_EQ(file.lines[0], "[TEMP]");
  EXPECT_EQ(file.lines[1], "[TEMPE001]");
  EXPECT_EQ(file.lines[24], "[TEMPS001]");
  EXPECT_EQ(file.lines[25], "QZU 4.000000 4.000000");
  EXPECT_EQ(file.lines[26], "TZU 14.500000 14.500000");
  EXPECT_EQ(file.lines[27], "VOL 14400.000000 14400.000000");
  EXPECT_EQ(file.lines[28], "TVOL 9.500000 9.500000");
  // Indices 29 to 31 hold the three outlets of QAB, so this is outlet 3 with its 1 m3/s; TAB
  // follows from 32 and T from 35.
  EXPECT_EQ(file.lines[31], "QAB 1.000000 1.000000");
  EXPECT_EQ(file.lines[32], "TAB 9.500000 9.500000");
  EXPECT_EQ(file.lines[35], "T 9.500000 9.500000");
  // With the switch off the step end shifts nothing and writes nothing.
  temp_set_switch(false);
  s.TZU[0] = 20.0f;
  file.lines.clear();
  EXPECT_TRUE(TEMP_STATE_WRITE(true));
  EXPECT_EQ(s.TZU[1], 14.5f);
  EXPECT_TRUE(file.lines.empty());
}

// Writes a block, then reads it into newly built systems, once unchanged and three times with one
// line replaced. Index 24 is the key line of S001; an empty text in the table means no
// replacement.
TEST_F(TemperatureStates, StateBlockIsReadBackInItsOrder) {
  build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {}}});
  StateLines file;
  file.install();
  sys(2).TZU[0] = 14.5f;
  sys(2).QAB[0][1] = 2.0f;
  sys(2).T[0][11] = 7.0f;
  ASSERT_TRUE(TEMP_STATE_WRITE(true));
  const std::vector<std::string> written = file.lines;
  // Back into fresh systems: both levels.
  const struct {
    const char* name;
    size_t line;
    std::string text;
    bool ok;
  } cases[] = {
      {"as written", 0, "", true},
      {"an empty block line counts", 24, "[]", true},
      {"another key", 24, "[TEMPS002]", false},
      {"another head", 0, "[HYO]", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    temperature_reset();
    build({{"E001", KSYS_EIN, {}, {2, 0, 0}}, {"S001", KSYS_TRS, {1}, {}}});
    file.lines = written;
    if (!c.text.empty()) file.lines[c.line] = c.text;
    file.reading = true;
    // Rewinds for each case; otherwise the second one would start where the first stopped and find
    // no lines.
    file.next = 0;
    EXPECT_EQ(TEMP_STATE_READ(), c.ok);
    if (!c.ok) continue;
    // The values were set on the current level only; the shift before writing copied them, so both
    // levels come back equal.
    EXPECT_EQ(sys(2).TZU, (std::array<float, 2>{14.5f, 14.5f}));
    EXPECT_EQ(sys(2).QAB[1][1], 2.0f);
    EXPECT_EQ(sys(2).T[0][11], 7.0f);
    EXPECT_EQ(sys(2).T[1][11], 7.0f);
  }
}

// A value above 0 switches on, 0 or less switches off. Trailing blanks of the key are ignored, but
// its case matters. The result is 1 even for a key that is not matched, and 0 when there is no
// value.
TEST_F(TemperatureStates, UpdateSwitchesTheComputation) {
  const struct {
    const char* key;
    int32_t n;
    double value;
    bool before, after;
    int32_t result;
  } cases[] = {
      {"TEMPERATURE", 1, 0.0, true, false, 1},  {"TEMPERATURE", 1, -1.0, true, false, 1},
      {"TEMPERATURE", 1, 0.5, false, true, 1},  {"TEMPERATURE  ", 1, 0.5, false, true, 1},
      {"TEMPERATURE", 0, 1.0, false, false, 0}, {"STARTTEMP", 1, 1.0, false, false, 1},
      {"temperature", 1, 1.0, false, false, 1},
  };
  // In the cases that should switch, the state before is the opposite of the one expected, so an
  // update that did nothing would fail.
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.value));
    temp_set_switch(c.before);
    EXPECT_EQ(TEMP_UPDATE(c.key, "", c.n, c.value), c.result);
    EXPECT_EQ(temp_switch_on(), c.after);
  }
}

TEST_F(TemperatureStates, ResetClosesTheFilesAndFreeDropsTheObjects) {
  build({{"E001", KSYS_EIN, {}, {}}});
  TEMP_OBJECT& o = *TEMP_GETOBJ(1);
  const std::string report = dir_.file("Sys.HYPO.RPT");
  ASSERT_EQ(FILE_OPEN_TEXT(TEMP_REPORT_UNIT, report, 2), 1);
  // The test opens the report itself, so the object has to be told its unit and that it is open
  // before the reset.
  o.NUNITRPT = TEMP_REPORT_UNIT;
  o.LRPTOPEN = true;
  TEMP_RESET();
  EXPECT_FALSE(unit_is_connected(TEMP_REPORT_UNIT));
  EXPECT_FALSE(o.LRPTOPEN);
  // The reset keeps the object, so o is still valid up to here. TEMP_FREE then drops it, which is
  // why the last checks go through the lookups and not through o.
  EXPECT_EQ(TEMP_COUNT(), 1);
  TEMP_FREE();
  EXPECT_EQ(TEMP_COUNT(), 0);
  EXPECT_EQ(TEMP_GETOBJ(1), nullptr);
  EXPECT_EQ(TEMP_GETSYS(1), nullptr);
}

}  // namespace
}  // namespace qx
