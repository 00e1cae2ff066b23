// The diversion's result series, state-vector entries, state block with
// its read-back, the extrapolation query and the curve update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "elements/diversion/diversion_fixture.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"
#include "support/catalogue_text.h"
#include "support/text_lines.h"

namespace {

using namespace qx;
using qx::test::DiversionTest;
using qx::test::TempDir;

bool select_outlets_only(std::string_view kind, std::string_view key) {
  return kind == "VER" && (key == "1AB" || key == "2AB");
}

class DiversionResults : public DiversionTest {
 protected:
  void TearDown() override {
    FILE_CLOSE(kStateUnit);
    DiversionTest::TearDown();
  }
  // V001 by threshold 2 and V002 by the curve (0, 0), (1, 1), stepped once
  // with 10 m3/s: V001 sends 2 and 8, V002 extrapolates to 10.
  void two_diversions() {
    ver_file({test::ver_threshold("V001", "2"), test::ver_curve("V002", "0", "0"), test::ver_point("1", "1")}, 2);
    ASSERT_TRUE(read("V001"));
    ASSERT_TRUE(read("V002"));
    step(10.0f, 0.0f, 1);
    step(10.0f, 0.0f, 2);
  }
  std::vector<std::string> write_blocks() {
    const std::string path = dir_.write("state.abz", "");
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(kStateUnit, path, 3), 1);
    EXPECT_TRUE(VER_STATE_WRITE(1, true));
    EXPECT_TRUE(VER_STATE_WRITE(2, true));
    FILE_CLOSE(kStateUnit);
    return test::lines_of(TempDir::read(path));
  }
  static constexpr int32_t kStateUnit = 222;
};

TEST_F(DiversionResults, SeriesOfTheSelectedKeysOnly) {
  read_catalogue();
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  run_context_fill().result_selected = select_outlets_only;
  VER_STATEIDX();
  VER_OUTFLAGS();
  two_diversions();
  std::vector<ResultName> names(5, ResultName("x")), units(5, ResultName("x"));
  ASSERT_EQ(VER_OUTPUT(1, "V001", 5, names, units), 2);
  EXPECT_EQ(names[0].full(), "       V001_1AB");
  EXPECT_EQ(names[1].full(), "       V001_2AB");
  EXPECT_EQ(units[0].full(), "           m3/s");
  EXPECT_EQ(units[1].full(), "           m3/s");
  EXPECT_EQ(names[2].full(), std::string(15, ' '));
  EXPECT_EQ(VER_NOUTVALUES(1), 2);
  std::vector<float> values(150, -1.0f);
  ASSERT_EQ(VER_OUTVALUES(1, values), 2);
  EXPECT_EQ(values[0], 2.0f);
  EXPECT_EQ(values[1], 8.0f);
  EXPECT_EQ(values[2], -1.0f);
  // Too little room: nothing written.
  std::vector<ResultName> two(2, ResultName("x")), two_units(2, ResultName("x"));
  EXPECT_EQ(VER_OUTPUT(1, "V001", 2, two, two_units), -1);
  EXPECT_EQ(two[0].full(), "x" + std::string(14, ' '));
}

TEST_F(DiversionResults, StateVectorWithoutTheInflow) {
  // A code table without "1ZU": its rows VOL, 2AB, 1AB at slots 1, 2, 3.
  ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini",
                                     test::catalogue_with_states({test::state_row(1, "VOL"), test::state_row(2, "2AB"),
                                                                  test::state_row(5, "1AB")}))));
  ASSERT_TRUE(ZUST_ALLOCATE(0));
  VER_STATEIDX();
  two_diversions();
  EXPECT_EQ(VER_NSTATE(1), 2);
  std::vector<StateName> names(150, StateName("xxx"));
  std::vector<float> values(150, -1.0f);
  EXPECT_EQ(VER_STATENAMES(1, names), 2);
  EXPECT_EQ(VER_STATEVALUES(1, values), 2);
  EXPECT_EQ(names[1].view(), "2AB");
  EXPECT_EQ(names[2].view(), "1AB");
  EXPECT_EQ(names[0].view(), "xxx");
  EXPECT_EQ(values[1], 8.0f);
  EXPECT_EQ(values[2], 2.0f);
  EXPECT_EQ(values[0], -1.0f);
  // No result selection: no series.
  VER_OUTFLAGS();
  EXPECT_EQ(VER_NOUTVALUES(1), 0);
}

TEST_F(DiversionResults, StateBlocksAndTheirReadBack) {
  two_diversions();
  EXPECT_FALSE(VER_ISEXTRAPOL(1));
  EXPECT_TRUE(VER_ISEXTRAPOL(2));
  // The end of the step copies the flag of the curve diversion.
  EXPECT_FALSE(VER_GETKNL(2)->LKNLExpol[1]);
  const std::vector<std::string> lines = write_blocks();
  // The name in 17 columns, then per value a blank and "T" right-aligned in 20.
  const std::string T = " " + std::string(19, ' ') + "T";
  EXPECT_EQ(lines, (std::vector<std::string>{"[V001]", "[V002]", "LKNLExpol        " + T + T}));
  EXPECT_TRUE(VER_GETKNL(2)->LKNLExpol[1]);

  // Read back into a fresh module.
  diversion_reset();
  ver_file({test::ver_threshold("V001", "2"), test::ver_curve("V002", "0", "0"), test::ver_point("1", "1")}, 2);
  ASSERT_TRUE(read("V001"));
  ASSERT_TRUE(read("V002"));
  EXPECT_FALSE(VER_ISEXTRAPOL(2));
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kStateUnit, dir_.file("state.abz"), 1), 1);
  EXPECT_TRUE(VER_STATE_READ(1));
  EXPECT_TRUE(VER_STATE_READ(2));
  EXPECT_EQ(VER_GETKNL(2)->LKNLExpol, (std::array<bool, 2>{true, true}));
  EXPECT_TRUE(VER_ISEXTRAPOL(2));
  FILE_CLOSE(kStateUnit);

  // A block of another element is no diversion's.
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kStateUnit, dir_.file("state.abz"), 1), 1);
  EXPECT_FALSE(VER_STATE_READ(2));
}

TEST_F(DiversionResults, CurveUpdate) {
  two_diversions();
  // Three inflows then three discharges.
  const std::vector<double> v = {0.0, 5.0, 20.0, 0.0, 4.0, 10.0};
  EXPECT_FALSE(VER_SETKNL(1, "VER_KNL", 3, v));  // a threshold diversion has no curve
  EXPECT_FALSE(VER_SETKNL(2, "VER_XYZ", 3, v));
  const std::vector<double> falling = {0.0, 5.0, 5.0, 0.0, 4.0, 10.0};
  EXPECT_FALSE(VER_SETKNL(2, "VER_KNL", 3, falling));
  EXPECT_FALSE(VER_SETKNL(2, "VER_KNL", 1, v));
  EXPECT_EQ(VER_GETKNL(2)->NSTVE, 2);
  ASSERT_TRUE(VER_SETKNL(2, "VER_KNL", 3, v));
  const VKNL_RECORD* k = VER_GETKNL(2);
  EXPECT_EQ(k->NSTVE, 3);
  EXPECT_EQ(k->QZSTVE[2], 20.0f);
  EXPECT_EQ(k->QASTVE[1], 4.0f);
  // Of 30 points the first 26 are kept.
  std::vector<double> many(60);
  for (size_t j = 0; j < 30; ++j) {
    many[j] = static_cast<double>(j);
    many[30 + j] = static_cast<double>(j) / 2.0;
  }
  ASSERT_TRUE(VER_SETKNL(2, "VER_KNL", 30, many));
  EXPECT_EQ(k->NSTVE, 26);
  EXPECT_EQ(k->QZSTVE[25], 25.0f);
  EXPECT_EQ(k->QASTVE[25], 12.5f);
  // At 10: 5 on the new curve.
  EXPECT_EQ(step(10.0f, 0.0f, 2).q1, 5.0f);
}

}  // namespace
