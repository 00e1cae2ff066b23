// The result series of the storages, the end of the step, and their
// blocks in the system-state file written and read back.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/groundwater/groundwater_fixture.h"
#include "network/system_state_file.h"
#include "support/text_lines.h"

namespace {

using namespace qx;
using qx::test::GrwValues;

class GroundwaterResults : public qx::test::GroundwaterTest {
 protected:
  std::vector<std::string> write_blocks() {
    const std::string path = dir_.write("state.abz", "");
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(kUnit, path, 3), 1);
    EXPECT_TRUE(GRW_STATE_WRITE(true));
    FILE_CLOSE(kUnit);
    return test::lines_of(test::TempDir::read(path));
  }
  bool read_blocks() {
    STATE_MODE_READ();
    EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("state.abz"), 1), 1);
    const bool ok = GRW_STATE_READ();
    FILE_CLOSE(kUnit);
    return ok;
  }
  static constexpr int32_t kUnit = 223;
};

TEST_F(GroundwaterResults, NamesAndUnitsOfTheSixSeries) {
  storages({{"G7"}});
  std::vector<ResultName> txt(150, ResultName("x")), units(150, ResultName("x"));
  FixedText<50> name;
  EXPECT_EQ(GRW_NOUTVALUES(), 6);
  EXPECT_EQ(GRW_OUTPUT(1, name, 150, txt, units), 6);
  EXPECT_EQ(name.view(), "Aquifer");
  const std::array<std::string, 6> keys = {"VOL", "WSP", "1ZU", "ABS", "QGW", "QOB"};
  const std::array<std::string, 6> unit = {"  Tsd.m3", "       m", "    m3/s", "    m3/s", "    m3/s", "    m3/s"};
  for (size_t k = 0; k < 6; ++k) {
    std::string n = "       G7_" + keys[k];
    n.resize(15, ' ');
    EXPECT_EQ(txt[k].full(), n);
    EXPECT_EQ(units[k].full(), "       " + unit[k]);
  }
  // The rest of the caller's count is blank.
  for (size_t k = 6; k < 150; ++k) EXPECT_TRUE(txt[k].empty() && units[k].empty()) << k;

  EXPECT_EQ(GRW_NOUTVALUES_STORAGE(), 1);
  EXPECT_EQ(GRW_OUTPUT_STORAGE(1, "G7  ", 150, txt, units), 1);
  EXPECT_EQ(txt[0].full(), "       G7_VOL  ");
  EXPECT_EQ(units[0].full(), "         Tsd.m3");
  EXPECT_TRUE(txt[1].empty());
}

// 24000 thousand m3 over 2 km2 is a column of 12 m; the inflow and
// abstraction sums are those of the last pass.
TEST_F(GroundwaterResults, ValuesAfterTheStep) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  std::array<float, 6> v{};
  EXPECT_EQ(GRW_OUTVALUES(1, v), 6);
  EXPECT_EQ(v[0], 24000.0f);
  EXPECT_EQ(v[1], 12.0f);
  GRW_PRESTEP();
  GRW_ADDINFLOW(1, 3.0f);
  GRW_WITHDRAW(1, 0.5f);
  GRW_STEP();
  GRW_OUTVALUES(1, v);
  EXPECT_EQ(v[2], 3.0f);
  EXPECT_EQ(v[3], 0.5f);
  EXPECT_EQ(v[4], obj(1).QGW);
  EXPECT_EQ(v[5], 0.0f);
  float vol = 0.0f;
  EXPECT_EQ(GRW_OUTVALUES_STORAGE(1, vol), 1);
  EXPECT_EQ(vol, static_cast<float>(obj(1).VOL));
}

TEST_F(GroundwaterResults, AStepWithoutAStateDateStillCommits) {
  storages({{"G001"}, {"G002"}});
  ASSERT_TRUE(GRW_START());
  GRW_PRESTEP();
  GRW_ADDINFLOW(2, 10.0f);
  GRW_STEP();
  ASSERT_NE(obj(2).VOL, obj(2).VOLSTART);
  ASSERT_NE(obj(2).SNEW, obj(2).SOLD);
  EXPECT_TRUE(GRW_STATE_WRITE(false));
  for (int32_t i : {1, 2}) {
    EXPECT_EQ(obj(i).VOLSTART, obj(i).VOL);
    EXPECT_EQ(obj(i).SOLD, obj(i).SNEW);
  }
  // The next pass starts from there.
  const double v = obj(2).VOL;
  GRW_PRESTEP();
  EXPECT_EQ(obj(2).VOL, v);
}

// Written at a state date and read back into a fresh start, the storages
// continue where they were: volumes, reservoir and the outflows the
// elements receive in the next step.
TEST_F(GroundwaterResults, BlocksAreWrittenAndReadBack) {
  GrwValues v;
  v.spill = "7.9";
  storages({{"G001", "S001", "", v}, {"G002", "G001"}});
  ASSERT_TRUE(GRW_START());
  obj(1).VOLSTART = 28000.0;  // 14 m, above the spill height of 12.1 m
  GRW_PRESTEP();
  GRW_ADDINFLOW(1, 2.0f);
  GRW_STEP();
  const GRW_OBJECT g1 = obj(1), g2 = obj(2);
  const std::vector<std::string> lines = write_blocks();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "[G001]");
  EXPECT_EQ(lines[1].substr(0, 7), "Storage");
  EXPECT_EQ(lines[2].substr(0, 7), "Soutlet");
  EXPECT_EQ(lines[4], "[G002]");

  ASSERT_TRUE(GRW_START());  // a new run's start values
  ASSERT_TRUE(read_blocks());
  for (const auto& [i, g] : {std::pair{1, g1}, std::pair{2, g2}}) {
    // The file holds 14 significant digits.
    EXPECT_NEAR(obj(i).VOL, g.VOL, 1e-12 * g.VOL) << i;
    EXPECT_NEAR(obj(i).VOLSTART, g.VOL, 1e-12 * g.VOL) << i;
    EXPECT_NEAR(obj(i).SNEW, g.SNEW, 1e-12 * g.SNEW) << i;
    EXPECT_NEAR(obj(i).SOLD, g.SNEW, 1e-12 * g.SNEW) << i;
    EXPECT_EQ(obj(i).QGW, g.QGW) << i;
    EXPECT_EQ(obj(i).QOB, g.QOB) << i;
  }
}

TEST_F(GroundwaterResults, ABlockOfAnotherStorageOrWithoutOutflowsLine) {
  storages({{"G001"}});
  ASSERT_TRUE(GRW_START());
  dir_.write("state.abz", "[G002]\r\n");
  EXPECT_FALSE(read_blocks());
  EXPECT_EQ(obj(1).VOL, 24000.0);
  // A block of the two records only (a file written before the outflows
  // line) reads, and the outflows stay those of the start.
  obj(1).VOL = 1000.0;
  obj(1).SNEW = 5.0;
  obj(1).QGW = 0.25f;
  std::string text;
  for (const std::string& l : write_blocks())
    if (l.rfind("Soutflow", 0) != 0) text += l + "\r\n";
  dir_.write("state.abz", text);
  ASSERT_TRUE(GRW_START());
  ASSERT_TRUE(read_blocks());
  EXPECT_EQ(obj(1).VOL, 1000.0);
  EXPECT_EQ(obj(1).VOLSTART, 1000.0);
  EXPECT_EQ(obj(1).SNEW, 5.0);
  EXPECT_EQ(obj(1).QGW, 0.0f);
}

TEST_F(GroundwaterResults, WithoutStoragesNothingIsWrittenOrRead) {
  ASSERT_TRUE(GRW_ALLOCATE(0));
  EXPECT_EQ(GRW_COUNT(), 0);
  ASSERT_TRUE(GRW_START());
  EXPECT_TRUE(write_blocks().empty());
  EXPECT_TRUE(read_blocks());
  std::vector<ResultName> txt(150), units(150);
  FixedText<50> name;
  EXPECT_EQ(GRW_OUTPUT(1, name, 150, txt, units), 0);
}

}  // namespace
