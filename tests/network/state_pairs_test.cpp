// The list of a kind's two-level state values and its three walks: the
// commit, the start and the block of the system-state file, on a small
// record with every form a list may hold.
#include "network/state_pairs.h"

#include <gtest/gtest.h>

#include <array>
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

}  // namespace
