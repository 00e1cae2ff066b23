// The urban area's result series, state-vector entries, state block with
// its read-back and the warm start from it, and the mean-demand update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "elements/urban/urban_fixture.h"
#include "elements/urban/urban_kind.h"
#include "network/state_vector.h"
#include "network/system_state_file.h"
#include "support/catalogue_text.h"
#include "support/text_lines.h"

namespace {

using namespace qx;
using qx::test::TempDir;
using qx::test::UrbanTest;
using qx::test::UrbRec;
using qx::test::urb_point;

bool urb_select_all(std::string_view kind, std::string_view) { return kind == "URB"; }
bool urb_select_no_zgw(std::string_view kind, std::string_view key) { return kind == "URB" && key != "ZGW"; }

class UrbanResults : public UrbanTest {
 protected:
  void TearDown() override {
    FILE_CLOSE(kStateUnit);
    UrbanTest::TearDown();
  }
  // A state table of the rows (slot = row id).
  void states(const std::vector<std::pair<int, std::string>>& rows) {
    std::vector<std::string> r;
    for (const auto& [id, key] : rows) r.push_back(test::state_row(id, key));
    ASSERT_TRUE(DOMAIN_READ(dir_.write("OrvelDomain.ini", test::catalogue_with_states(r))));
    ASSERT_TRUE(ZUST_ALLOCATE(0));
    URB_STATEIDX();
    URB_OUTFLAGS();
  }
  // All nine keys at slots 1..9 in their order.
  void all_states() {
    std::vector<std::pair<int, std::string>> rows;
    for (size_t k = 0; k < URB_KEY_CODES.size(); ++k)
      rows.push_back({static_cast<int>(k + 1), std::string(URB_KEY_CODES[k])});
    states(rows);
  }
  void one_area(const UrbRec& r, std::initializer_list<std::string> below = {}) {
    std::string text = "[SETTINGS]\r\nVERSION=2.1\r\n" + r.line() + "\r\n";
    for (const std::string& l : below) text += l + "\r\n";
    urb_open(text);
    ASSERT_TRUE(URB_ALLOCATE(1));
    ASSERT_TRUE(read("U001"));
    ASSERT_TRUE(URB_START(last_));
  }
  std::vector<std::string> write_block(const std::string& name = "state.abz") {
    const std::string path = dir_.write(name, "");
    STATE_MODE_WRITE();
    EXPECT_EQ(STATE_OPEN(kStateUnit, path, 3), 1);
    EXPECT_TRUE(URB_STATE_WRITE(last_, true));
    FILE_CLOSE(kStateUnit);
    return test::lines_of(TempDir::read(path));
  }
  bool read_block(const std::string& name = "state.abz") {
    STATE_MODE_READ();
    EXPECT_EQ(STATE_OPEN(kStateUnit, dir_.file(name), 1), 1);
    const bool ok = URB_STATE_READ(last_);
    FILE_CLOSE(kStateUnit);
    return ok;
  }
  static constexpr int32_t kStateUnit = 223;
};

TEST_F(UrbanResults, SeriesOfTheKeysInTheStateTableAndSelected) {
  run_context_fill().result_selected = urb_select_all;
  // Only 1AB and 2AB in the state table.
  states({{2, "1AB"}, {3, "2AB"}});
  UrbRec r;
  r.zumean = "2";
  one_area(r);
  step(0.0f, 1);
  EXPECT_EQ(URB_NOUTVALUES(last_), 2);
  std::vector<ResultName> names(9, ResultName("x")), units(9, ResultName("x"));
  ASSERT_EQ(URB_OUTPUT(last_, "U001", 9, names, units), 2);
  EXPECT_EQ(names[0].full(), "       U001_1AB");
  EXPECT_EQ(names[1].full(), "       U001_2AB");
  EXPECT_EQ(units[1].full(), "           m3/s");
  EXPECT_EQ(names[2].full(), std::string(15, ' '));
  std::vector<float> values(9, -1.0f);
  ASSERT_EQ(URB_OUTVALUES(last_, values), 2);
  EXPECT_NEAR(values[0], 0.5f, 1e-5f);
  EXPECT_NEAR(values[1], 1.5f, 1e-5f);
  EXPECT_EQ(values[2], -1.0f);
  // Room for 8: nothing written.
  std::vector<ResultName> eight(8, ResultName("x")), eight_units(8, ResultName("x"));
  EXPECT_EQ(URB_OUTPUT(last_, "U001", 8, eight, eight_units), -1);
  EXPECT_EQ(eight[0].full(), "x" + std::string(14, ' '));

  // All nine keys, ZGW not selected: eight series in the table's order.
  all_states();
  run_context_fill().result_selected = urb_select_no_zgw;
  URB_OUTFLAGS();
  ASSERT_EQ(URB_OUTPUT(last_, "U001", 9, names, units), 8);
  EXPECT_EQ(names[4].full(), "       U001_DEF");
  EXPECT_EQ(names[7].full(), "       U001_2AB");
  // Nothing selected at all: no series.
  run_context_fill().result_selected = nullptr;
  URB_OUTFLAGS();
  EXPECT_EQ(URB_NOUTVALUES(last_), 0);
}

TEST_F(UrbanResults, StateVectorWithoutTheWithdrawalAndNeverNegativeDemands) {
  all_states();
  UrbRec r;
  r.mode = "1";
  r.gwmode = "4";
  one_area(r);
  URB_RECORD& u = rec();
  u.Q1ZU = 5.0f;
  u.BDG = 3.0f;
  u.ZGW = 1.0f;
  u.BED = -1.0f;  // a negative demand series
  u.ZUS = 4.0f;
  u.DEF = 0.5f;
  u.VER = 0.25f;
  u.Q1AB = 0.75f;
  u.Q2AB = 0.25f;
  EXPECT_EQ(URB_NSTATE(last_), 8);
  std::vector<StateName> names(150, StateName("xxx"));
  std::vector<float> values(150, -9.0f);
  EXPECT_EQ(URB_STATENAMES(last_, names), 8);
  EXPECT_EQ(URB_STATEVALUES(last_, values), 8);
  EXPECT_EQ(names[4].view(), "xxx");  // the slot of ZGW stays untouched
  EXPECT_EQ(values[4], -9.0f);
  EXPECT_EQ(names[1].view(), "BDG");
  EXPECT_EQ(values[1], 2.0f);  // BDG - ZGW in groundwater use mode 4
  EXPECT_EQ(values[2], 0.0f);  // BED
  EXPECT_EQ((std::vector<float>{values[0], values[3], values[5], values[6], values[7], values[8]}),
            (std::vector<float>{5.0f, 4.0f, 0.5f, 0.25f, 0.75f, 0.25f}));
  // The results keep the values as they are.
  run_context_fill().result_selected = urb_select_all;
  URB_OUTFLAGS();
  std::vector<float> out(9, -9.0f);
  ASSERT_EQ(URB_OUTVALUES(last_, out), 9);
  EXPECT_EQ(out, (std::vector<float>{5.0f, 3.0f, -1.0f, 4.0f, 1.0f, 0.5f, 0.25f, 0.75f, 0.25f}));
  // Another groundwater use mode: BDG itself, never below 0.
  u.GWMODE = 3;
  EXPECT_EQ(URB_STATEVALUES(last_, values), 8);
  EXPECT_EQ(values[1], 3.0f);
  u.BDG = -2.0f;
  URB_STATEVALUES(last_, values);
  EXPECT_EQ(values[1], 0.0f);
}

TEST_F(UrbanResults, StoreAndCurveFlagRoundTrip) {
  UrbRec r;
  r.splitkind = "3";
  r.qz = "0";
  r.qa = "0";
  r.zumean = "2";
  one_area(r, {urb_point("1", "1")});
  step(0.0f, 1);
  const float s = rec().SURB;
  const std::vector<std::string> lines = write_block();
  // The end of the step: the storage at the start of the next step.
  EXPECT_EQ(rec().SURB0, s);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "[U001]");
  EXPECT_EQ(lines[1].substr(0, 17), "Surb             ");
  const std::string T = " " + std::string(19, ' ') + "T";
  EXPECT_EQ(lines[2], "LKNLExpol        " + T + T);

  // Read back into a fresh module.
  urban_reset();
  one_area(r, {urb_point("1", "1")});
  EXPECT_FALSE(URB_ISEXTRAPOL(last_));
  ASSERT_TRUE(read_block());
  EXPECT_EQ(rec().SURB, s);
  EXPECT_EQ(rec().SURB0, s);
  EXPECT_TRUE(URB_ISEXTRAPOL(last_));
  EXPECT_TRUE(URB_GETKNL(last_)->LKNLEXPOL0);

  // The block of another element is not read.
  dir_.write("other.abz", "[U002]\r\n");
  EXPECT_FALSE(read_block("other.abz"));
  // A percentage split writes the store only.
  urban_reset();
  UrbRec p;
  p.zumean = "1";
  one_area(p);
  step(0.0f, 1);
  EXPECT_EQ(write_block("p.abz").size(), 2u);
}

TEST_F(UrbanResults, AWarmStartContinuesTheStore) {
  // A run of four steps with a changing supply, its state saved after step
  // 2; a second run from that state gives steps 3 and 4 again.
  UrbRec r;
  r.zumean = "1";
  r.retention = "3";
  one_area(r);
  const std::vector<float> inflow{0.0f, 2.0f, 5.0f, 1.0f};
  std::vector<float> cold;
  for (int32_t n = 1; n <= 4; ++n) {
    cold.push_back(step(inflow[static_cast<size_t>(n - 1)], n).q[1]);
    if (n == 2) {
      write_block();
    } else {
      ASSERT_TRUE(URB_STATE_WRITE(last_, false));
    }
  }
  urban_reset();
  one_area(r);
  ASSERT_TRUE(read_block());
  for (int32_t n = 1; n <= 2; ++n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(step(inflow[static_cast<size_t>(n + 1)], n).q[1], cold[static_cast<size_t>(n + 1)]);
    ASSERT_TRUE(URB_STATE_WRITE(last_, false));
  }
  // A later run without a state read starts steady again.
  ASSERT_TRUE(URB_START(last_));
  EXPECT_NEAR(step(4.0f, 1).q[1], 0.75f * 5.0f, 1e-5f);
}

TEST_F(UrbanResults, MeanDemandUpdate) {
  UrbRec r;
  one_area(r);
  const size_t before = log_entries().size();
  EXPECT_FALSE(URB_UPDATE(last_, "IsOUTPUTMCS", "QM", 7.0));
  EXPECT_FALSE(URB_UPDATE(last_, "BED", "QX", 7.0));
  EXPECT_FALSE(URB_UPDATE(last_, "ZUS", "QM", 7.0));
  EXPECT_EQ(URB_GETDEMAND(last_)->QM, 0.0f);
  EXPECT_EQ(log_entries().size(), before);
  EXPECT_FALSE(URB_UPDATE(last_, "BED", "QM  ", 2.25));
  EXPECT_EQ(URB_GETDEMAND(last_)->QM, 2.25f);
  const std::vector<std::string> log = log_entries();
  ASSERT_EQ(log.size(), before + 1);
  EXPECT_NE(log.back().find(std::string(" ---Update - U001 - mittl. Bedarf: aktualisiert zu > ") +
                            std::string(10, ' ') + "2.250 [m\xB3/s]"),
            std::string::npos)
      << log.back();
  step(0.0f, 1);
  EXPECT_EQ(URB_GETBED(last_), 2.25f);
  // Through the kind's row the update is applied and counts as not done.
  register_urban_kind(element_kind_table());
  const std::vector<double> v{3.5};
  EXPECT_EQ(element_kind_table().urb.UPDATE(last_, "BED", "QM", 1, v), 0);
  EXPECT_EQ(URB_GETDEMAND(last_)->QM, 3.5f);
}

}  // namespace
