// The reach's result columns and state-vector entries, its blocks in the
// system-state file with the end-of-step commit, the release and the
// queries on a reach and its tables.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "core/file_units.h"
#include "elements/reach/reach_run_fixture.h"
#include "network/system_state_file.h"
#include "support/text_lines.h"

namespace {

using namespace qx;
using qx::test::ReachRunTest;

class ReachResultsStates : public ReachRunTest {
 protected:
  void all_keys() {
    ReachState& st = reach_state();
    for (size_t k = 0; k < 7; ++k) {
      st.state_slot[k] = static_cast<int32_t>(k) + 1;
      st.out_flag[k] = true;
    }
  }
  std::vector<std::string> write_block(int32_t i) {
    const std::string path = dir_.write("state.abz", "");
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(kUnit, path, 3), 1);
    EXPECT_TRUE(TRS_STATE_WRITE(i, true));
    FILE_CLOSE(kUnit);
    return test::lines_of(test::TempDir::read(path));
  }
  bool read_block(int32_t i) {
    STATE_MODE_READ();
    EXPECT_EQ(STATE_OPEN(kUnit, dir_.file("state.abz"), 1), 1);
    const bool ok = TRS_STATE_READ(i);
    FILE_CLOSE(kUnit);
    return ok;
  }
  // The words of a line.
  static std::vector<std::string> words(const std::string& l) {
    std::istringstream in(l);
    std::vector<std::string> w;
    for (std::string s; in >> s;) w.push_back(s);
    return w;
  }
  static constexpr int32_t kUnit = 223;
};

TEST_F(ReachResultsStates, NamesUnitsAndValuesOfTheResultSeries) {
  reaches({test::trs_tfik("S001", "900", "60")}, {"S001"});
  all_keys();
  std::vector<ResultName> names(7), units(7);
  EXPECT_EQ(TRS_OUTPUT(1, "S001", 6, names, units), -1);
  ASSERT_EQ(TRS_OUTPUT(1, "S001", 7, names, units), 7);
  EXPECT_EQ(names[0].full(), "       S001_1ZU");
  EXPECT_EQ(names[5].full(), "       S001_OBF");
  EXPECT_EQ(names[6].full(), "       S001_VOL");
  EXPECT_EQ(units[0].full(), "           m3/s");
  EXPECT_EQ(units[3].full(), "              m");
  EXPECT_EQ(units[6].full(), "         Tsd.m3");
  EXPECT_EQ(TRS_NOUTVALUES(1), 7);
  // 2500 m3: 2.5 thousand m3 in the series, 2500 m3 in the state vector.
  rec(1).r4Volg[0] = 2500.0f;
  rec(1).OBF = 7.0f;
  std::vector<float> values(7, -1.0f);
  ASSERT_EQ(TRS_OUTVALUES(1, values), 7);
  EXPECT_EQ(values[6], 2.5f);
  EXPECT_EQ(values[5], 7.0f);
  EXPECT_EQ(values[3], 0.0f);  // no level in a translation
  std::vector<float> state(150, -1.0f);
  EXPECT_EQ(TRS_STATEVALUES(1, state), 7);
  EXPECT_EQ(state[5], 2500.0f);  // VOL at its slot 6
  EXPECT_EQ(state[6], 7.0f);
  // A key without a slot is neither output nor published; an unselected one only published.
  reach_state().state_slot[0] = 0;
  reach_state().out_flag[1] = false;
  EXPECT_EQ(TRS_NOUTVALUES(1), 5);
  EXPECT_EQ(TRS_NSTATE(1), 6);
  ASSERT_EQ(TRS_OUTPUT(1, "S001", 7, names, units), 5);
  EXPECT_EQ(names[0].full(), "       S001_2AB");
  std::vector<StateName> codes(150);
  EXPECT_EQ(TRS_STATENAMES(1, codes), 6);
  EXPECT_TRUE(codes[0].empty());
  EXPECT_EQ(codes[1].view(), "1AB");
}

TEST_F(ReachResultsStates, FloodBaseDischargeAndCapacity) {
  reaches({test::trs_tror("S001", "1000", "1", "0", "1", "1")}, {"S001"});
  rec(1).FloodQBase = 3.5f;
  float v = 0.0f;
  EXPECT_TRUE(TRS_GETFLOODQBASE(1, "FloodQBase  ", v));
  EXPECT_EQ(v, 3.5f);
  v = -1.0f;
  EXPECT_FALSE(TRS_GETFLOODQBASE(1, "floodqbase", v));
  EXPECT_FALSE(TRS_GETFLOODQBASE(2, "FloodQBase", v));
  EXPECT_EQ(v, -1.0f);
  EXPECT_NEAR(TRS_GETQMAX(1), 0.77723f, 2e-5f);
}

TEST_F(ReachResultsStates, TranslationBlockAndItsShift) {
  // T 150 min hourly: NTRANS 2.
  reaches({test::trs_tfik("S001", "900", "150")}, {"S001"});
  tfik()->PTRTRANS = {1.0f, 2.0f, 3.0f};
  rec(1).r4Vol = {5.0f, 4.0f};
  EXPECT_TRUE(TRS_STATE_WRITE(1, false));
  EXPECT_EQ(tfik()->PTRTRANS, (std::vector<float>{1.0f, 1.0f, 2.0f}));
  EXPECT_EQ(rec(1).r4Vol, (TrsFloatPair{5.0f, 5.0f}));
  const std::vector<std::string> l = write_block(1);
  ASSERT_EQ(l.size(), 7u);
  EXPECT_EQ(l[0], "[S001]");
  EXPECT_EQ(l[1], "[S001Fiktiv]");
  EXPECT_EQ(words(l[2]).at(0), "r4Vol");
  EXPECT_EQ(words(l[3]).at(0), "r4Volg");
  for (size_t k = 4; k < 7; ++k) EXPECT_EQ(words(l[k]), (std::vector<std::string>{"Q", words(l[k]).at(1)}));
  // The shift ran before the lines: the first two Q lines are equal.
  EXPECT_EQ(words(l[4]), words(l[5]));
  // Read back into the reach.
  tfik()->PTRTRANS = {0.0f, 0.0f, 0.0f};
  rec(1).r4Vol = {0.0f, 0.0f};
  ASSERT_TRUE(read_block(1));
  EXPECT_EQ(tfik()->PTRTRANS, (std::vector<float>{1.0f, 1.0f, 1.0f}));
  EXPECT_EQ(rec(1).r4Vol, (TrsFloatPair{5.0f, 5.0f}));
}

TEST_F(ReachResultsStates, PipeWritesTwelveSectionsAndAnotherKindsBlockFails) {
  // D 1 m, L 1000 m: 3 sections, still 12 values per line.
  reaches({test::trs_tror("S001", "1000", "1", "0", "1", "1"), test::linear_curve("S002")}, {"S001", "S002"});
  ASSERT_EQ(tror()->NSECT, 3);
  ASSERT_TRUE(TRS_START(1, 1.0f));
  const std::vector<std::string> l = write_block(1);
  ASSERT_EQ(l.size(), 8u);
  EXPECT_EQ(l[1], "[S001Rohr]");
  for (size_t k : {4u, 5u, 6u, 7u}) EXPECT_EQ(words(l[k]).size(), 13u) << l[k];
  EXPECT_EQ(words(l[4]).at(0), "UFKT");
  EXPECT_EQ(words(l[6]).at(0), "VOL");
  // The same key as a curve: the kind line differs.
  rec(2).KENSYS = "S001";
  EXPECT_FALSE(read_block(2));
  // The curve's own block: UFKT and WSPakt.
  const std::vector<std::string> c = write_block(2);
  EXPECT_EQ(c[1], "[S001Kennl]");
  EXPECT_EQ(words(c.back()).at(0), "WSPakt");
}

TEST_F(ReachResultsStates, CommitWithoutWritingChangesOnlyThePreviousStep) {
  reaches({test::linear_curve("S001", "2")}, {"S001"});
  ASSERT_TRUE(TRS_START(1, 1.0f));
  step(1, 4.0f, 2.0f);
  const TKNL_RECORD before = *tknl();
  EXPECT_TRUE(TRS_STATE_WRITE(1, false));
  EXPECT_EQ(tknl()->UFKT[0][1], before.UFKT[0][0]);
  EXPECT_EQ(tknl()->UFKT[0][0], before.UFKT[0][0]);
  EXPECT_EQ(tknl()->WSPAKT, (TrsFloatPair{before.WSPAKT[0], before.WSPAKT[0]}));
  EXPECT_EQ(rec(1).r4Volg[1], rec(1).r4Volg[0]);
}

TEST_F(ReachResultsStates, FreeReleasesEverything) {
  TRS_FREE();  // nothing there
  EXPECT_EQ(reach_state().NTRS, 0);
  reaches({test::trs_tfik("S001", "900", "60")}, {"S001"});
  EXPECT_TRUE(TRS_EXISTS(1));
  EXPECT_FALSE(TRS_EXISTS(0));
  TRS_FREE();
  EXPECT_EQ(reach_state().NTRS, 0);
  EXPECT_EQ(reach_state().NTRSREC, 0);
  EXPECT_EQ(TRS_GET(1), nullptr);
  EXPECT_FALSE(TRS_EXISTS(1));
}

TEST_F(ReachResultsStates, QueriesOnKindLevelsAndTables) {
  // A channel of 10 surveyed rows 0.5 m apart (rows 11 and 12 added).
  std::string channel = test::trs_tger("S001", "5000", "1", "100", {"100", "5", "30", "5", "30"});
  for (int k = 1; k < 10; ++k)
    channel += "\r\n" + test::trs_channel_row({std::to_string(100 + k) + ".5", "5", "30", "5", "30"});
  reaches({channel, test::trs_tror("S002", "1000", "1", "0", "1", "1"), test::linear_curve("S003")},
          {"S001", "S002", "S003"});
  rec(1).ZBASE = 100.0f;
  EXPECT_FLOAT_EQ(TRS_GETBASELEVEL(1), 100.0f);
  EXPECT_EQ(TRS_GETBASELEVEL(1, true), 0.0f);
  EXPECT_FLOAT_EQ(TRS_GETBASELEVEL(2), -9999.999f);
  EXPECT_EQ(TRS_GETKIND(2), TRS_KIND_TROR);
  EXPECT_NEAR(TRS_GETKSTMAIN(1), 30.0f, 1e-4f);
  EXPECT_EQ(TRS_GETKSTMAIN(3), 0.0f);
  EXPECT_EQ(TRS_GETKSTREST(2), 0.0f);
  TRS_SETQREF(2, 4.0f);
  EXPECT_EQ(TRS_GETQREF(2), 4.0f);
  std::array<float, 28> h{};
  std::array<double, 28> v{}, q{}, m{};
  ASSERT_EQ(TRS_GETTABLE(1, h, v, q, m), 12);
  const TGER_RECORD& g = *reach_state().TGERCONT.GET(rec(1).KINDIDX);
  EXPECT_EQ(v[1], static_cast<double>(g.DX) * g.VSAM(2, 1));
  EXPECT_EQ(h[9], g.WSP[9]);
  for (size_t k = 12; k < 28; ++k) EXPECT_EQ(h[k] + v[k] + q[k] + m[k], 0.0);
  EXPECT_EQ(TRS_GETTABLE(2, h, v, q, m), 0);
  EXPECT_EQ(v[1], 0.0);
  EXPECT_EQ(TRS_GETTABLE(3, h, v, q, m), 3);  // 2 points and the extension row
  EXPECT_EQ(TRS_MAXROWS(), 27);
  EXPECT_EQ(TRS_VERSION(), 2.0f);
  // The pipe parameters on their own, as the reader forms them.
  float area = 0.0f, dx = 0.0f, kstor = 0.0f, qfull = 0.0f;
  int32_t n = 0;
  double volfull = 0.0;
  TRS_TRORPARAM(2, 1000.0f, area, 1.0f, 0.001f, 0.001f, n, dx, kstor, qfull, volfull);
  EXPECT_EQ(n, 2);  // 2.5 clamped to the largest count given
  EXPECT_EQ(dx, 500.0f);
  EXPECT_NEAR(qfull, 0.77723f, 2e-5f);
  EXPECT_NEAR(volfull, 785.398, 1e-3);
  EXPECT_EQ(TRS_PTR(2), TRS_GET(2));
  EXPECT_EQ(TROR_PTR(rec(2).KINDIDX), reach_state().TRORCONT.GET(rec(2).KINDIDX));
}

}  // namespace
