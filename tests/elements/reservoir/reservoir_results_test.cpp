// What a reservoir shows and keeps: result names and values, state-vector
// entries, the block of the system-state file with a warm start, and the
// accessors the other modules use.
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/reservoir/reservoir_results.h"
#include "elements/reservoir/reservoir_run_fixture.h"
#include "network/system_state_file.h"

namespace qx::test {
namespace {

class ReservoirResults : public ReservoirRunTest {
 protected:
  // T001 of 1e6 m3 (100 mNN empty to 110 mNN full, 100 ha) holding
  // 120 000 m3 with inflow 2.5 m3/s, outflows 1, 2, 3 m3/s and the
  // functions `codes` whose current discharges are 0.5, 1.5, ...
  TAL_RECORD& held(std::initializer_list<const char*> codes) {
    TAL_RECORD& r = reservoir(1e6, 120000.0, static_cast<int32_t>(codes.size()));
    r.VOLTAL = {120000.0, 110000.0};
    r.QZU = 2.5f;
    r.QOUT = {1.0f, 2.0f, 3.0f};
    int32_t j = 1;
    for (const char* c : codes) {
      TFKT_RECORD& f = function(release(j, c, 1.0f, 0));
      f.QFKT[1] = 0.5 + (j - 1);
      ++j;
    }
    return r;
  }
  // Slots and output flags in the order VOL WSP WSA NIE EPQ INF 1ZU 1AB 2AB 3AB.
  static void select(std::array<int32_t, 10> slots, std::array<bool, 10> flags) {
    reservoir_state().state_slot = slots;
    reservoir_state().out_flag = flags;
  }
  std::array<ResultName, 150> names_{}, units_{};
};

constexpr std::array<bool, 10> kAllWritten = {true, true, true, true, true, true, true, true, true, true};

// VOL, WSP, WSA and 1ZU with two functions: names, units, values in
// thousand m3, and -1 with the tables untouched when room is NFUN + 3.
TEST_F(ReservoirResults, SeriesNamesUnitsAndValues) {
  held({"QAB", "EPQ"});
  select({1, 2, 3, 0, 0, 0, 4, 0, 0, 0}, kAllWritten);
  ASSERT_EQ(TAL_NOUTVALUES(1), 6);
  ASSERT_EQ(TAL_OUTPUT(1, "T001", 150, names_, units_), 6);
  const std::array<const char*, 6> names = {"       T001_VOL", "       T001_WSP", "       T001_WSA",
                                            "       T001_1ZU", "       T001_QAB", "       T001_EPQ"};
  const std::array<const char*, 6> units = {"         Tsd.m3", "            mNN", "             ha",
                                            "           m3/s", "           m3/s", "           m3/s"};
  for (size_t k = 0; k < names.size(); ++k) {
    EXPECT_EQ(names_[k].full(), names[k]);
    EXPECT_EQ(units_[k].full(), units[k]);
  }
  EXPECT_EQ(names_[6].full(), std::string(15, ' '));
  std::array<float, 150> v{};
  ASSERT_EQ(TAL_OUTVALUES(1, v), 6);
  EXPECT_FLOAT_EQ(v[0], 120.0f);   // 120 000 m3
  EXPECT_FLOAT_EQ(v[1], 101.2f);   // 100 + 10 * 0.12
  EXPECT_FLOAT_EQ(v[2], 100.0f);
  EXPECT_FLOAT_EQ(v[3], 2.5f);
  EXPECT_FLOAT_EQ(v[4], 0.5f);
  EXPECT_FLOAT_EQ(v[5], 1.5f);

  names_[0] = "keep";
  EXPECT_EQ(TAL_OUTPUT(1, "T001", 2 + 3, names_, units_), -1);
  EXPECT_EQ(names_[0].view(), "keep");
  // A key in the state table but not selected is no series.
  select({1, 2, 3, 0, 0, 0, 4, 0, 0, 0}, {true, false, false, false, false, false, false, false, false, false});
  EXPECT_EQ(TAL_NOUTVALUES(1), 3);
}

// The state vector takes the content in m3 and every key with a slot; the
// count of entries is what the names give plus the functions.
TEST_F(ReservoirResults, StateVectorEntries) {
  held({"EPQ", "QAB", "EPQ"});
  select({10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, {});
  std::array<float, 150> v{};
  std::array<StateName, 150> n{};
  // VOL WSP WSA 1ZU 1AB 2AB 3AB and the two EPQ writes.
  ASSERT_EQ(TAL_STATEVALUES(1, v), 9);
  EXPECT_FLOAT_EQ(v[9], 120000.0f);
  EXPECT_FLOAT_EQ(v[10], 101.2f);
  EXPECT_FLOAT_EQ(v[11], 100.0f);
  EXPECT_FLOAT_EQ(v[12], 0.0f);    // NIE: no function of that code
  EXPECT_FLOAT_EQ(v[13], 2.5f);    // EPQ: the later of the two (third function)
  EXPECT_FLOAT_EQ(v[15], 2.5f);    // 1ZU
  EXPECT_FLOAT_EQ(v[16], 1.0f);
  EXPECT_FLOAT_EQ(v[18], 3.0f);
  ASSERT_EQ(TAL_STATENAMES(1, n), 10);
  EXPECT_EQ(n[9].full(), "VOL");
  EXPECT_EQ(n[14].full(), "INF");
  EXPECT_EQ(n[18].full(), "3AB");
  EXPECT_EQ(TAL_NSTATE(1), 10 + 3);

  // No key in the state table: only the functions, from GETFUNQ.
  select({}, {});
  EXPECT_EQ(TAL_NSTATE(1), 3);
  EXPECT_EQ(TAL_NOUTVALUES(1), 3);
  std::array<StateName, 3> codes{};
  std::array<double, 3> q{};
  ASSERT_EQ(TAL_GETFUNQ(1, 3, codes, q), 3);
  EXPECT_EQ(codes[1].full(), "QAB");
  EXPECT_DOUBLE_EQ(q[2], 2.5);
}

// -5 m3 at an output step: VOL from -5 (-0.005 thousand m3), the level at
// 1e-6 m3 (100 mNN), and 1e-6 stays in the record.
TEST_F(ReservoirResults, NegativeContentAtTheOutputStep) {
  TAL_RECORD& r = held({});
  r.VOLTAL[0] = -5.0;
  select({1, 2, 0, 0, 0, 0, 0, 0, 0, 0}, kAllWritten);
  std::array<float, 150> v{};
  ASSERT_EQ(TAL_OUTVALUES(1, v), 2);
  EXPECT_FLOAT_EQ(v[0], -0.005f);
  EXPECT_NEAR(v[1], 100.0f, 1e-5f);
  EXPECT_DOUBLE_EQ(r.VOLTAL[0], 1e-6);
}

// The block: "VolTal" and one block of four lines per function, written
// after the commit; read back for a warm start it sets the previous-step
// entries as the commit does.
TEST_F(ReservoirResults, StateBlockWrittenAndReadWarm) {
  TAL_RECORD& r = held({"QAB", "EPQ"});
  r.VOLTAL = {5e5, 4e5};
  TFKT_RECORD& f = *TFKT_GET(r.FUNID[0]);
  f.QFKT = {1.5, 2.0, 9.0};
  f.QR = {0.25f, 0.5f, 9.0f};
  f.LastUpDate = {10.0, 11.0, 9.0};
  f.TFKT = {4.0, 6.0, 9.0};

  constexpr int32_t kUnit = 77;
  const std::string path = dir_.file("state.txt");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kUnit, path, 3), 1);
  ASSERT_TRUE(TAL_STATE_WRITE(1, true));
  FILE_CLOSE(kUnit);
  EXPECT_DOUBLE_EQ(r.VOLTAL[1], 5e5);
  EXPECT_DOUBLE_EQ(f.QFKT[2], 2.0);
  const std::string text = TempDir::read(path);
  const std::string expected =
      "[T001]\n"
      "VolTal             5.0000000000000E+05  5.0000000000000E+05\n"
      "[T001QAB]\n"
      "QFKT               1.5000000000000E+00  2.0000000000000E+00\n"
      "QR                 2.5000000000000E-01  5.0000000000000E-01\n"
      "LastUpDate         1.0000000000000E+01  1.1000000000000E+01\n"
      "TFKT               4.0000000000000E+00  6.0000000000000E+00\n"
      "[T001EPQ]\n";
  ASSERT_GE(text.size(), expected.size());
  EXPECT_EQ(text.substr(0, expected.size()), expected);

  // Another run's values, then the warm start.
  r.VOLTAL = {1.0, 1.0};
  f.QFKT = {0.0, 0.0, 0.0};
  f.QR = {0.0f, 0.0f, 0.0f};
  f.LastUpDate = {0.0, 0.0, 0.0};
  f.TFKT = {0.0, 0.0, 0.0};
  r.QOUTLAST = {};
  STATE_MODE_READ();
  ASSERT_EQ(STATE_OPEN(kUnit, path, 1), 1);
  ASSERT_TRUE(TAL_STATE_READ(1));
  FILE_CLOSE(kUnit);
  EXPECT_DOUBLE_EQ(r.VOLTAL[0], 5e5);
  EXPECT_DOUBLE_EQ(r.VOLTAL[1], 5e5);
  // The run's start content is the content read (the balance report's).
  EXPECT_DOUBLE_EQ(TAL_GETSTARTVOL(1), 5e5);
  EXPECT_DOUBLE_EQ(f.QFKT[1], 2.0);
  // The third entries as the commit of the saved step left them.
  EXPECT_DOUBLE_EQ(f.QFKT[2], 2.0);
  EXPECT_FLOAT_EQ(f.QR[2], 0.5f);
  EXPECT_DOUBLE_EQ(f.LastUpDate[2], 11.0);
  EXPECT_DOUBLE_EQ(f.TFKT[2], 6.0);
  EXPECT_FLOAT_EQ(r.QOUTLAST[0], 2.0f);

  // Read as T002 it fails before any value changes.
  r.KENSYS = "T002";
  r.VOLTAL = {7.0, 7.0};
  ASSERT_EQ(STATE_OPEN(kUnit, path, 1), 1);
  EXPECT_FALSE(TAL_STATE_READ(1));
  FILE_CLOSE(kUnit);
  EXPECT_DOUBLE_EQ(r.VOLTAL[0], 7.0);

  // With one function fewer the reservoir's own reading succeeds, and the
  // next block read is the surplus function's.
  r.KENSYS = "T001";
  r.NFUN = 1;
  ASSERT_EQ(STATE_OPEN(kUnit, path, 1), 1);
  EXPECT_TRUE(TAL_STATE_READ(1));
  EXPECT_FALSE(TAL_STATE_READ(1));
  FILE_CLOSE(kUnit);
}

// Without the state file the end of the step commits and succeeds; a
// reservoir without functions writes the block line and "VolTal" only.
TEST_F(ReservoirResults, CommitWithoutStateFileAndBareBlock) {
  TAL_RECORD& r = held({});
  r.VOLTAL = {3e5, 2e5};
  ASSERT_TRUE(TAL_STATE_WRITE(1, false));
  EXPECT_DOUBLE_EQ(r.VOLTAL[1], 3e5);
  constexpr int32_t kUnit = 77;
  const std::string path = dir_.file("bare.txt");
  STATE_MODE_WRITE();
  ASSERT_EQ(STATE_OPEN(kUnit, path, 3), 1);
  ASSERT_TRUE(TAL_STATE_WRITE(1, true));
  FILE_CLOSE(kUnit);
  EXPECT_EQ(TempDir::read(path), "[T001]\nVolTal             3.0000000000000E+05  3.0000000000000E+05\n");
}

// Start volumes: 1000 V limited to the capacity, then at least 1 m3; the
// start of the content from it, at least 1 m3.
TEST_F(ReservoirResults, StartVolumes) {
  TAL_RECORD& r = reservoir(20000.0, 5000.0, 0);
  struct Case {
    double V, start;
  };
  for (const Case c : {Case{25.0, 20000.0}, Case{0.0005, 1.0}, Case{-3.0, 1.0}, Case{7.5, 7500.0}}) {
    TAL_SETSTARTVOL(1, c.V);
    EXPECT_DOUBLE_EQ(TAL_GETSTARTVOL(1), c.start) << c.V;
  }
  TAL_SETSTARTVOL(2, 3.0);  // no reservoir: nothing
  r.VOLSTART = 0.0;
  TAL_INITVOL(1);
  EXPECT_DOUBLE_EQ(r.VOLTAL[0], 1.0);
  EXPECT_DOUBLE_EQ(r.VOLTAL[1], 1.0);
  r.VOLMAX = 0.5;  // a capacity below 1 m3 still starts at 1 m3
  TAL_SETSTARTVOL(1, 3.0);
  EXPECT_DOUBLE_EQ(TAL_GETSTARTVOL(1), 1.0);
  EXPECT_DOUBLE_EQ(TAL_GETSTARTVOL(0), 0.0);
}

// Finding, function lists, volume sums, start quality and the release.
TEST_F(ReservoirResults, Accessors) {
  TAL_RECORD& r = held({"QAB", "EPQ"});
  EXPECT_EQ(TAL_FIND("T001"), 1);
  EXPECT_EQ(TAL_FIND("t001"), 0);
  std::array<StateName, 3> codes{};
  codes[0] = "xxx";
  EXPECT_EQ(TAL_GETKENFUN(1, 3, codes), 0);
  EXPECT_EQ(codes[0].full(), "xxx");
  EXPECT_EQ(TAL_GETKENFUN(1, 2, codes), 2);
  EXPECT_EQ(codes[1].full(), "EPQ");
  EXPECT_EQ(TAL_GETKENFUN(1, 0, codes), 2);
  std::array<int32_t, 2> outlets{};
  EXPECT_EQ(TAL_GETFUNOUTLET(1, 2, outlets), 2);
  EXPECT_EQ(outlets[1], 1);
  EXPECT_EQ(TAL_GETKENFUN(0, 0, codes), 0);

  r.VOLZU[0] = 3.0;
  r.VOLAB[0] = 2.0;
  r.VOLSURFACE[0] = 1.0;
  double a = -1, b = -1, c = -1;
  TAL_GETVOLSUMS(1, a, b, c);
  EXPECT_EQ((std::array<double, 3>{a, b, c}), (std::array<double, 3>{3.0, 2.0, 1.0}));
  TAL_GETVOLSUMS(0, a, b, c);
  EXPECT_EQ((std::array<double, 3>{a, b, c}), (std::array<double, 3>{0.0, 0.0, 0.0}));

  r.NQUAL = 1;
  r.CQUAL[0] = "O2";
  r.R4CVOL[0] = 9.0f;
  r.R4FVOL[0] = 0.3f;
  std::array<FixedText<4>, 50> q{};
  std::array<float, 50> conc{}, load{};
  ASSERT_EQ(TAL_GETQUAL(1, q, conc, load), 1);
  EXPECT_EQ(q[0].full(), "O2  ");
  EXPECT_FLOAT_EQ(conc[0], 9.0f);
  EXPECT_FLOAT_EQ(load[0], 0.3f);
  EXPECT_EQ(TAL_GETQUAL(2, q, conc, load), 0);

  EXPECT_EQ(TAL_FREE(), 0);
  EXPECT_EQ(TAL_FREE(), 0);
  EXPECT_EQ(TAL_FIND("T001"), 0);
  EXPECT_EQ(TAL_NFUN(1), 0);
}

// The level and the area at a content read with one search of the storage
// curve. By hand on 300/303/306/309/310 mNN at 0/10/35/75/100 % of
// 400 000 m3 with 0/4/9/14/16 ha: 90 000 m3 lies half-way from 40 000 to
// 140 000 m3, so 304.5 mNN and 6.5 ha; 420 000 m3 extends the last segment
// by a fifth, so 310.2 mNN and 16.4 ha. On that curve and on curves with a
// first point above 0, a point given twice, a last segment of no width and
// points out of order, below, on, between and beyond the points, both
// equal the curve's own look-ups bit for bit and the level is what
// TAL_GETWSP then gives; nothing is kept for one point, a negative content
// or one not a number.
TEST_F(ReservoirResults, LevelAndAreaFromOneSearchOfTheCurve) {
  TAL_RECORD& r = reservoir(400000.0, 100000.0, 0);
  struct Curve {
    std::vector<float> wsp;
    std::vector<double> share, area;
  };
  const Curve curves[] = {
      {{300, 303, 306, 309, 310}, {0, 0.1, 0.35, 0.75, 1}, {0, 4, 9, 14, 16}},
      {{300, 303, 306}, {0.2, 0.5, 1}, {1, 5, 9}},
      {{300, 303, 303.5f, 306}, {0, 0.4, 0.4, 1}, {0, 4, 4.5, 9}},
      {{300, 303, 306}, {0, 0.5, 0.5}, {0, 4, 9}},
      {{300, 306, 303, 310}, {0, 0.6, 0.3, 1}, {0, 9, 4, 16}},
  };
  const auto bits = [](double v) { return std::bit_cast<uint64_t>(v); };
  for (size_t c = 0; c < std::size(curves); ++c) {
    const Curve& k = curves[c];
    ASSERT_TRUE(FKNL_CREATE(1, true, 400000.0, static_cast<int32_t>(k.wsp.size()), k.wsp, k.share, k.area));
    for (const double V : {0.0, 1e-6, 30000.0, 40000.0, 80000.0, 90000.0, 120000.0, 160000.0, 200000.0, 399999.9,
                           400000.0, 420000.0, 2e6}) {
      r.level_at = r.area_at = TAL_RECORD::CurvePoint{};
      ASSERT_TRUE(tal_keep_level_area(r, V)) << c << " " << V;
      EXPECT_EQ(bits(r.level_at.value), bits(FKNL_WSP_AT_VOL(1, V))) << c << " " << V;
      EXPECT_EQ(bits(r.area_at.value), bits(FKNL_AREA_AT_VOL(1, V))) << c << " " << V;
      double v = V;
      EXPECT_EQ(bits(TAL_GETWSP(1, v)), bits(FKNL_WSP_AT_VOL(1, V))) << c << " " << V;
      if (c == 0 && V == 90000.0) {
        EXPECT_FLOAT_EQ(static_cast<float>(r.level_at.value), 304.5f);
        EXPECT_NEAR(r.area_at.value, 6.5, 1e-12);
      }
      if (c == 0 && V == 420000.0) {
        EXPECT_FLOAT_EQ(static_cast<float>(r.level_at.value), 310.2f);
        EXPECT_NEAR(r.area_at.value, 16.4, 1e-12);
      }
    }
  }
  EXPECT_FALSE(tal_keep_level_area(r, -1.0));
  EXPECT_FALSE(tal_keep_level_area(r, std::nan("")));
  const std::array<float, 1> one_level{300.0f};
  const std::array<double, 1> one_share{0.5}, one_area{3.0};
  ASSERT_TRUE(FKNL_CREATE(1, true, 400000.0, 1, one_level, one_share, one_area));
  EXPECT_FALSE(tal_keep_level_area(r, 1000.0));
}

}  // namespace
}  // namespace qx::test
