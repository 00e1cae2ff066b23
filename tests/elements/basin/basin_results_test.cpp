// What a basin shows: result names and values, state-vector entries, the
// accessors of the reports and the block "VolBek" of the state file.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/basin/basin_fixture.h"
#include "network/system_state_file.h"

namespace qx::test {
namespace {

class BasinResults : public BasinTest {
 protected:
  // A basin of capacity 1e6 m3 over 100..104 mNN holding 5e5 m3 (102 mNN),
  // inflow 2.5 m3/s, releases 1.5 and 0.5 m3/s.
  BEK_RECORD& held(int32_t nfun) {
    BEK_RECORD& r = basin(1e6, 5e5, nfun);
    r.QZU = 2.5;
    r.FKTQAB = {1.5f, 0.5f};
    return r;
  }
  void select(std::array<bool, 3> flags, std::array<int32_t, 3> slots) {
    basin_state().out_flag = flags;
    basin_state().state_slot = slots;
  }
  std::array<ResultName, 150> names_{}, units_{};
};

// Only "VOL" selected and two functions: three names and values, the
// content in thousand m3; too little room gives -1.
TEST_F(BasinResults, OnlyTheContentAndTheFunctions) {
  held(2);
  select({true, false, false}, {4, 5, 6});
  ASSERT_EQ(BEK_OUTPUT(1, "B001", 150, names_, units_), 3);
  EXPECT_EQ(names_[0].full(), "       B001_VOL");
  EXPECT_EQ(names_[1].full(), "       B001_Q01");
  EXPECT_EQ(names_[2].full(), "       B001_Q02");
  EXPECT_EQ(units_[0].full(), "         Tsd.m3");
  EXPECT_EQ(units_[1].full(), "           m3/s");
  EXPECT_EQ(names_[3].full(), std::string(15, ' '));
  EXPECT_EQ(BEK_NOUTVALUES(1), 3);
  std::array<float, 150> v{};
  ASSERT_EQ(BEK_OUTVALUES(1, v), 3);
  EXPECT_FLOAT_EQ(v[0], 500.0f);
  EXPECT_FLOAT_EQ(v[1], 1.5f);
  EXPECT_FLOAT_EQ(v[2], 0.5f);
  EXPECT_EQ(BEK_OUTPUT(1, "B001", 4, names_, units_), -1);
}

// All three keys: content, level and inflow in this order; the state
// vector holds the content in m3 at the keys' slots.
TEST_F(BasinResults, TheThreeKeysInSeriesAndStateVector) {
  held(0);
  select({true, true, true}, {7, 2, 9});
  EXPECT_EQ(BEK_NOUTVALUES(1), 3);
  EXPECT_EQ(BEK_NSTATE(1), 3);
  ASSERT_EQ(BEK_OUTPUT(1, "B001", 150, names_, units_), 3);
  EXPECT_EQ(names_[1].full(), "       B001_WSP");
  EXPECT_EQ(units_[1].full(), "            mNN");
  std::array<float, 150> v{};
  ASSERT_EQ(BEK_OUTVALUES(1, v), 3);
  EXPECT_FLOAT_EQ(v[0], 500.0f);
  EXPECT_FLOAT_EQ(v[1], 102.0f);  // half the capacity on 100..104
  EXPECT_FLOAT_EQ(v[2], 2.5f);
  std::array<StateName, 150> codes{};
  std::array<float, 150> w{};
  EXPECT_EQ(BEK_STATENAMES(1, codes), 3);
  EXPECT_EQ(BEK_STATEVALUES(1, w), 3);
  EXPECT_EQ(codes[6].view(), "VOL");
  EXPECT_EQ(codes[1].view(), "WSP");
  EXPECT_EQ(codes[8].view(), "1ZU");
  EXPECT_FLOAT_EQ(w[6], 5e5f);
  EXPECT_FLOAT_EQ(w[1], 102.0f);
  EXPECT_FLOAT_EQ(w[8], 2.5f);
}

// A key the state table does not hold is neither written nor stored, even
// with its output flag set.
TEST_F(BasinResults, AKeyWithoutSlotTakesNoPart) {
  held(1);
  select({true, true, true}, {1, 0, 3});
  EXPECT_EQ(BEK_NOUTVALUES(1), 3);
  EXPECT_EQ(BEK_NSTATE(1), 3);
  ASSERT_EQ(BEK_OUTPUT(1, "B001", 150, names_, units_), 3);
  EXPECT_EQ(names_[1].full(), "       B001_1ZU");
  std::array<StateName, 150> codes{};
  EXPECT_EQ(BEK_STATENAMES(1, codes), 2);
  EXPECT_TRUE(codes[1].empty());
}

// The functions as the state vector and the reports ask for them.
TEST_F(BasinResults, FunctionsAndReportValues) {
  BEK_RECORD& r = held(2);
  r.IABSYS = {1, 0};
  r.VOLZU = {12.0, 11.0};
  r.VOLAB = {8.0, 7.0};
  r.VOLSTART = 3000.0;
  std::array<StateName, 3> codes{};
  std::array<double, 3> q{};
  EXPECT_EQ(BEK_GETFUNQ(1, 3, codes, q), 0);
  EXPECT_TRUE(codes[0].empty());
  EXPECT_EQ(BEK_GETFUNQ(1, 2, codes, q), 2);
  EXPECT_EQ(codes[1].view(), "Q02");
  EXPECT_DOUBLE_EQ(q[0], 1.5);
  EXPECT_EQ(BEK_GETKENFUN(1, 3, codes), 0);
  EXPECT_EQ(BEK_GETKENFUN(1, 2, codes), 2);
  std::array<int32_t, 2> outlets{};
  EXPECT_EQ(BEK_GETFUNOUTLET(1, 2, outlets), 2);
  EXPECT_EQ(outlets, (std::array<int32_t, 2>{1, 0}));
  EXPECT_EQ(BEK_NFUN(1), 2);
  EXPECT_DOUBLE_EQ(BEK_GETVOLMAX(1), 1e6);
  EXPECT_DOUBLE_EQ(BEK_GETSTARTVOL(1), 3000.0);
  double zu = 0, ab = 0, surface = -1;
  BEK_GETBALANCE(1, zu, ab, surface);
  EXPECT_DOUBLE_EQ(zu, 12.0);
  EXPECT_DOUBLE_EQ(ab, 8.0);
  EXPECT_DOUBLE_EQ(surface, 0.0);
  EXPECT_DOUBLE_EQ(BEK_GETVOL(1, 0.0f), 5e5);
  EXPECT_DOUBLE_EQ(BEK_GETVOL(1, 101.0f), 2.5e5);
  double volume = 0.0;
  EXPECT_FLOAT_EQ(BEK_GETWSP(1, volume), 102.0f);
  EXPECT_DOUBLE_EQ(volume, 5e5);
  volume = 7.5e5;
  EXPECT_FLOAT_EQ(BEK_GETWSP(1, volume), 103.0f);
  // Outside the records: zeros.
  EXPECT_EQ(BEK_NFUN(2), 0);
  EXPECT_DOUBLE_EQ(BEK_GETVOLMAX(2), 0.0);
  EXPECT_DOUBLE_EQ(BEK_GETVOL(0, 0.0f), 0.0);
  BEK_GETBALANCE(2, zu, ab, surface);
  EXPECT_DOUBLE_EQ(zu + ab + surface, 0.0);
}

// The end of a step moves the step's values on; the block "VolBek" is
// written and read back; a block of another element is refused.
TEST_F(BasinResults, TheStateBlock) {
  BEK_RECORD& r = held(0);
  r.VOLBEK = {6e5, 5e5};
  r.VOLZU = {2.0, 1.0};
  r.VOLAB = {4.0, 3.0};
  ASSERT_TRUE(BEK_STATE_WRITE(1, false));
  EXPECT_DOUBLE_EQ(r.VOLBEK[1], 6e5);
  EXPECT_DOUBLE_EQ(r.VOLZU[1], 2.0);
  EXPECT_DOUBLE_EQ(r.VOLAB[1], 4.0);

  constexpr int32_t kUnit = 77;
  const std::string path = dir_.file("state.txt");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kUnit, path, 3), 1);
  r.VOLBEK = {1234.5, 1000.0};
  ASSERT_TRUE(BEK_STATE_WRITE(1, true));
  FILE_CLOSE(kUnit);
  const std::string text = TempDir::read(path);
  EXPECT_EQ(text, "[B001]\nVolBek             1.2345000000000E+03  1.2345000000000E+03\n");

  r.VOLBEK = {1.0, 1.0};
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kUnit, path, 1), 1);
  ASSERT_TRUE(BEK_STATE_READ(1));
  FILE_CLOSE(kUnit);
  EXPECT_DOUBLE_EQ(r.VOLBEK[0], 1234.5);
  EXPECT_DOUBLE_EQ(r.VOLBEK[1], 1234.5);

  dir_.write("other.txt", "[B002]\nVolBek             9.0000000000000E+03  9.0000000000000E+03\n");
  ASSERT_EQ(STATE_OPEN(kUnit, dir_.file("other.txt"), 1), 1);
  EXPECT_FALSE(BEK_STATE_READ(1));
  FILE_CLOSE(kUnit);
  EXPECT_DOUBLE_EQ(r.VOLBEK[0], 1234.5);
}

}  // namespace
}  // namespace qx::test
