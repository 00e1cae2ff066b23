// The list of a kind's two-level state values and its walks: the commit,
// the start, the return of a repeated pass and the block of the
// system-state file, on small records with every form a list may hold, a
// hook and lines that older files lack.
#include "network/state_pairs.h"

#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "core/messages.h"
#include "core/unit_table.h"
#include "network/system_state_file.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;

constexpr int32_t kPairsUnit = 223;

struct ToyRecord {
  StatePair<float> level{};                                  // [m]
  StatePair<double> sum{};                                   // [mm]
  std::array<StatePair<float>, 3> outlets{};                 // [m3/s]
  std::array<std::array<StatePair<float>, 2>, 3> storage{};  // [mm] 3 storages x 2 cascades
  StatePair<float> preset{};                                 // [mm] set by the start only
  bool keep = false;                                         // the start keeps the preset
};

struct ToyPairs {
  template <typename Fields>
  static void fields(ToyRecord& r, Fields& f) {
    f.pair("Level", r.level);
    f.pair("Sum", r.sum);
    f.pairs("Out", r.outlets, {.commit = 2});
    f.grid("Storage", r.storage, {.commit = 1});
    f.pair("Preset", r.preset, {.commit = 0, .block = false, .start = !r.keep});
  }
};

// Current halves 1, 2, 3, ... in list order, committed halves -1.
ToyRecord numbered() {
  ToyRecord r;
  float k = 0.0f;
  r.level = {++k, -1.0f};
  r.sum = {++k + 0.25, -1.0};  // exact in the 14 digits of a field
  for (auto& p : r.outlets) p = {++k, -1.0f};
  for (auto& row : r.storage)
    for (auto& p : row) p = {++k, -1.0f};
  r.preset = {++k, -1.0f};
  return r;
}

class StatePairs : public ::testing::Test {
 protected:
  void SetUp() override {
    unit_table_reset();
    message_reset();
    state_file_reset();
    path_ = dir_.file("pairs.abz");
  }
  void TearDown() override {
    unit_table_reset();
    message_reset();
    state_file_reset();
  }
  std::vector<std::string> write(ToyRecord& r) {
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(kPairsUnit, path_, 3), 1);
    state_pairs_block<ToyPairs>("TOY1", r);
    FILE_CLOSE(kPairsUnit);
    std::vector<std::string> lines;
    std::istringstream in(test::TempDir::read(path_));
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  test::TempDir dir_;
  std::string path_;
};

std::vector<double> numbers_of(const std::string& line) {
  std::vector<double> out;
  std::istringstream in(line.size() > STATE_NAME_WIDTH ? line.substr(STATE_NAME_WIDTH) : "");
  for (double v; in >> v;) out.push_back(v);
  return out;
}

TEST_F(StatePairs, TheCommitCopiesWhatTheListCommits) {
  ToyRecord r = numbered();
  state_pairs_commit<ToyPairs>(r);
  EXPECT_EQ(r.level[1], 1.0f);
  EXPECT_EQ(r.sum[1], 2.25);
  // The first two outlets, the first cascade of every storage.
  EXPECT_EQ(r.outlets[0][1], 3.0f);
  EXPECT_EQ(r.outlets[1][1], 4.0f);
  EXPECT_EQ(r.outlets[2][1], -1.0f);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.storage[i][0][1], r.storage[i][0][0]) << i;
    EXPECT_EQ(r.storage[i][1][1], -1.0f) << i;
  }
  EXPECT_EQ(r.preset[1], -1.0f);
  // The current halves stay as they were.
  EXPECT_EQ(r.outlets[2][0], 5.0f);
  EXPECT_EQ(r.storage[2][1][0], 11.0f);
}

TEST_F(StatePairs, TheStartEmptiesBothHalvesUnlessAnEntryKeepsThem) {
  for (bool keep : {false, true}) {
    ToyRecord r = numbered();
    r.keep = keep;
    state_pairs_start<ToyPairs>(r);
    EXPECT_EQ(r.level, (StatePair<float>{0.0f, 0.0f}));
    EXPECT_EQ(r.sum, (StatePair<double>{0.0, 0.0}));
    for (const auto& p : r.outlets) EXPECT_EQ(p, (StatePair<float>{0.0f, 0.0f}));
    for (const auto& row : r.storage)
      for (const auto& p : row) EXPECT_EQ(p, (StatePair<float>{0.0f, 0.0f}));
    EXPECT_EQ(r.preset, keep ? (StatePair<float>{12.0f, -1.0f}) : (StatePair<float>{0.0f, 0.0f})) << keep;
  }
}

TEST_F(StatePairs, TheBlockHoldsEachFormInItsLinesAndReadsBack) {
  ToyRecord r = numbered();
  const std::vector<std::string> lines = write(r);
  // A pair is one line; a list of three pairs two lines (current, then
  // committed); a grid of 3 x 2 pairs per time level one line per cascade.
  // The entry outside the block writes nothing.
  const std::vector<std::pair<std::string, std::vector<double>>> expected = {
      {"Level", {1.0, -1.0}},
      {"Sum", {2.25, -1.0}},
      {"Out", {3.0, 4.0, 5.0}},
      {"Out", {-1.0, -1.0, -1.0}},
      {"Storage", {6.0, 8.0, 10.0}},
      {"Storage", {7.0, 9.0, 11.0}},
      {"Storage", {-1.0, -1.0, -1.0}},
      {"Storage", {-1.0, -1.0, -1.0}},
  };
  ASSERT_EQ(lines.size(), expected.size());
  for (size_t i = 0; i < lines.size(); ++i) {
    std::string name = lines[i].substr(0, STATE_NAME_WIDTH);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    EXPECT_EQ(name, expected[i].first) << i;
    EXPECT_EQ(numbers_of(lines[i]), expected[i].second) << i;
  }

  ToyRecord back;
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kPairsUnit, path_, 1), 1);
  state_pairs_block<ToyPairs>("TOY1", back);
  FILE_CLOSE(kPairsUnit);
  EXPECT_FALSE(STATE_ERROR());
  EXPECT_EQ(back.level, r.level);
  EXPECT_EQ(back.sum, r.sum);
  EXPECT_EQ(back.outlets, r.outlets);
  EXPECT_EQ(back.storage, r.storage);
  EXPECT_EQ(back.preset, (StatePair<float>{}));
}

TEST_F(StatePairs, TheRestoreMovesTheCommittedHalvesBack) {
  ToyRecord r = numbered();
  state_pairs_restore<ToyPairs>(r);
  EXPECT_EQ(r.level, (StatePair<float>{-1.0f, -1.0f}));
  EXPECT_EQ(r.sum, (StatePair<double>{-1.0, -1.0}));
  // What the commit copies, no more: two outlets, the first cascade.
  EXPECT_EQ(r.outlets[1][0], -1.0f);
  EXPECT_EQ(r.outlets[2][0], 5.0f);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(r.storage[i][0][0], -1.0f) << i;
    EXPECT_EQ(r.storage[i][1][0], 7.0f + 2.0f * static_cast<float>(i)) << i;
  }
  EXPECT_EQ(r.preset, (StatePair<float>{12.0f, -1.0f}));
}

// A record whose list has a hook between its pairs, lines that older files
// lack (one with a value for them, one without) and an entry that only an
// argument of the walk brings in.
struct TailRecord {
  StatePair<float> level{};
  StatePair<float> hooked{};  // the hook's own line
  StatePair<float> late{};    // older files lack it: both halves take -2
  StatePair<double> kept{};   // older files lack it: it keeps its value
  StatePair<float> extra{};
  std::vector<std::string> calls;
  bool refuse = false;  // the hook ends the block
};

struct TailHook {
  TailRecord& r;
  void commit() { r.calls.push_back("commit"); }
  void start() { r.calls.push_back("start"); }
  template <typename Block>
  bool block(Block& b) {
    r.calls.push_back("block " + std::string(b.key()));
    b.pair("Hooked", r.hooked);
    return !r.refuse;
  }
};

struct TailPairs {
  template <typename Fields>
  static void fields(TailRecord& r, Fields& f, bool with_extra = false) {
    f.pair("Level", r.level);
    f.hook(TailHook{r});
    f.pair("Late", r.late, {.optional = true, .absent = -2.0});
    f.pair("Kept", r.kept, {.optional = true});
    if (with_extra) f.pair("Extra", r.extra, {.block = false});
  }
};

TailRecord tail_numbered() {
  TailRecord r;
  r.level = {1.0f, -1.0f};
  r.hooked = {2.0f, -1.0f};
  r.late = {3.0f, -1.0f};
  r.kept = {4.0, -1.0};
  r.extra = {5.0f, -1.0f};
  return r;
}

std::vector<std::string> names_of(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  for (const std::string& l : lines) {
    std::string name = l.substr(0, STATE_NAME_WIDTH);
    while (!name.empty() && name.back() == ' ') name.pop_back();
    out.push_back(name);
  }
  return out;
}

TEST_F(StatePairs, AHookRunsInEachWalkAtItsPlace) {
  TailRecord r = tail_numbered();
  state_pairs_commit<TailPairs>(r);
  EXPECT_EQ(r.calls, std::vector<std::string>{"commit"});
  EXPECT_EQ(r.hooked[1], -1.0f);  // the hook's pair is its own business
  EXPECT_EQ(r.extra[1], -1.0f);
  state_pairs_commit<TailPairs>(r, true);
  EXPECT_EQ(r.extra[1], 5.0f);  // brought in by the walk's argument
  r.calls.clear();
  state_pairs_restore<TailPairs>(r);
  EXPECT_TRUE(r.calls.empty());

  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kPairsUnit, path_, 3), 1);
  EXPECT_TRUE(state_pairs_block<TailPairs>("TAIL1", r));
  FILE_CLOSE(kPairsUnit);
  EXPECT_EQ(r.calls, std::vector<std::string>{"block TAIL1"});
  std::vector<std::string> lines;
  std::istringstream in(test::TempDir::read(path_));
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  EXPECT_EQ(names_of(lines), (std::vector<std::string>{"Level", "Hooked", "Late", "Kept"}));

  // A hook that ends the block: no line after it, and the walk says so.
  r.refuse = true;
  state_file_reset();
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kPairsUnit, path_, 3), 1);
  EXPECT_FALSE(state_pairs_block<TailPairs>("TAIL1", r));
  FILE_CLOSE(kPairsUnit);
  lines.clear();
  std::istringstream in2(test::TempDir::read(path_));
  for (std::string l; std::getline(in2, l);) lines.push_back(l);
  EXPECT_EQ(names_of(lines), (std::vector<std::string>{"Level", "Hooked"}));

  r.calls.clear();
  state_pairs_start<TailPairs>(r);
  EXPECT_EQ(r.calls, std::vector<std::string>{"start"});
  EXPECT_EQ(r.level, (StatePair<float>{0.0f, 0.0f}));
}

TEST_F(StatePairs, LinesThatOlderFilesLack) {
  TailRecord written = tail_numbered();
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kPairsUnit, path_, 3), 1);
  ASSERT_TRUE(state_pairs_block<TailPairs>("TAIL1", written));
  FILE_CLOSE(kPairsUnit);
  const std::string full = test::TempDir::read(path_);
  // Without a line, without both, and the file as written.
  const auto without = [&](std::vector<std::string> names) {
    std::istringstream in(full);
    std::string out;
    for (std::string l; std::getline(in, l);) {
      bool drop = false;
      for (const std::string& n : names) drop = drop || l.rfind(n + " ", 0) == 0;
      if (!drop) out += l + "\n";
    }
    return out;
  };
  struct Case {
    std::vector<std::string> dropped;
    StatePair<float> late;
    StatePair<double> kept;
  };
  const std::vector<Case> cases = {
      {{}, {3.0f, -1.0f}, {4.0, -1.0}},
      {{"Late"}, {-2.0f, -2.0f}, {4.0, -1.0}},
      {{"Kept"}, {3.0f, -1.0f}, {8.0, 9.0}},
      {{"Late", "Kept"}, {-2.0f, -2.0f}, {8.0, 9.0}},
  };
  for (const Case& c : cases) {
    const std::string path = dir_.write("older.abz", without(c.dropped));
    TailRecord back;
    back.late = {6.0f, 7.0f};
    back.kept = {8.0, 9.0};
    state_file_reset();
    STATE_MODE_READ();
    ASSERT_EQ(STATE_OPEN(kPairsUnit, path, 1), 1);
    EXPECT_TRUE(state_pairs_block<TailPairs>("TAIL1", back));
    FILE_CLOSE(kPairsUnit);
    EXPECT_FALSE(STATE_ERROR()) << c.dropped.size();
    EXPECT_EQ(back.level, written.level);
    EXPECT_EQ(back.hooked, written.hooked);
    EXPECT_EQ(back.late, c.late) << c.dropped.size();
    EXPECT_EQ(back.kept, c.kept) << c.dropped.size();
  }
}

// Lines of a file kept as names: the line `fail` does not go through.
struct NameLines {
  static constexpr bool stop_at_failure = true;
  std::vector<std::string>* names = nullptr;
  std::string fail;
  bool reading() const { return false; }
  template <typename T>
  bool values(std::string_view, std::string_view name, std::span<T>) const {
    names->emplace_back(name);
    return name != fail;
  }
  template <typename T>
  bool table(std::string_view, std::string_view name, int32_t, int32_t, std::span<T>) const {
    names->emplace_back(name);
    return name != fail;
  }
};

TEST_F(StatePairs, LinesThatStopAtTheirFirstFailureEndTheBlock) {
  ToyRecord r = numbered();
  std::vector<std::string> names;
  EXPECT_TRUE(state_pairs_block_with<ToyPairs>(NameLines{&names, ""}, "TOY1", r));
  EXPECT_EQ(names, (std::vector<std::string>{"Level", "Sum", "Out", "Storage", "Storage"}));
  names.clear();
  EXPECT_FALSE(state_pairs_block_with<ToyPairs>(NameLines{&names, "Out"}, "TOY1", r));
  EXPECT_EQ(names, (std::vector<std::string>{"Level", "Sum", "Out"}));
}

// A record whose halves are two fields each, one of them a logical.
struct SplitRecord {
  double vol = 0.0, vol_start = 0.0;  // [1000 m3]
  bool flag = false, flag_start = false;
};

struct SplitPairs {
  template <typename Fields>
  static void fields(SplitRecord& r, Fields& f) {
    f.split("Vol", r.vol, r.vol_start);
    f.split("Flag", r.flag, r.flag_start);
  }
};

TEST_F(StatePairs, APairInTwoFieldsTakesPartInEveryWalk) {
  SplitRecord r{2.5, -1.0, true, false};
  state_pairs_restore<SplitPairs>(r);
  EXPECT_EQ(r.vol, -1.0);
  EXPECT_FALSE(r.flag);
  r = {2.5, -1.0, true, false};
  state_pairs_commit<SplitPairs>(r);
  EXPECT_EQ(r.vol_start, 2.5);
  EXPECT_TRUE(r.flag_start);

  // The block: one line of the two halves each, the logical one as T/F.
  r = {2.5, -1.0, true, false};
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kPairsUnit, path_, 3), 1);
  EXPECT_TRUE(state_pairs_block<SplitPairs>("SPL1", r));
  FILE_CLOSE(kPairsUnit);
  std::istringstream in(test::TempDir::read(path_));
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(numbers_of(lines[0]), (std::vector<double>{2.5, -1.0}));
  // A blank before each field, each logical right-aligned in its field.
  const std::string blanks(STATE_FIELD_WIDTH, ' ');
  EXPECT_EQ(lines[1].rfind("Flag", 0), 0u) << lines[1];
  EXPECT_EQ(lines[1].substr(STATE_NAME_WIDTH), blanks + "T" + blanks + "F") << lines[1];
  SplitRecord back;
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kPairsUnit, path_, 1), 1);
  EXPECT_TRUE(state_pairs_block<SplitPairs>("SPL1", back));
  FILE_CLOSE(kPairsUnit);
  EXPECT_FALSE(STATE_ERROR());
  EXPECT_EQ(back.vol, 2.5);
  EXPECT_EQ(back.vol_start, -1.0);
  EXPECT_TRUE(back.flag);
  EXPECT_FALSE(back.flag_start);

  state_pairs_start<SplitPairs>(back);
  EXPECT_EQ(back.vol, 0.0);
  EXPECT_EQ(back.vol_start, 0.0);
  EXPECT_FALSE(back.flag);
}

}  // namespace
