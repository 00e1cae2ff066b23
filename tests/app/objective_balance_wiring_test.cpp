// The objectives and balances in the set-up, the element pass and the two
// reports: the rules step, the registered operations, the .ZFK rows and the
// pages of the .BLZ.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "app/balance_report.h"
#include "app/objective_report.h"
#include "app/sim_hooks.h"
#include "app/sys_read_rules.h"
#include "core/domain_catalogue.h"
#include "core/file_units.h"
#include "elements/basin/basin.h"
#include "model/balances.h"
#include "model/objectives.h"
#include "network/state_vector.h"
#include "tests/app/report_fixture.h"

namespace qx::test {
namespace {

struct El {
  std::string key;
  int32_t ksys;
  bool bil;
  std::array<int32_t, 3> iab{};
};

// An objectives-file record in the long layout: element, state, lower kind
// and target, upper kind and target; weight 2 and 1, exponent 1, deviation 1.
std::string zie(const std::string& key, const std::string& zust, int fkt1, const std::string& soll1, int fkt2,
                const std::string& soll2) {
  std::string l(116, ' ');
  auto at = [&](size_t col, size_t w, const std::string& v) {
    l.replace(col - 1, w, std::string(w - v.size(), ' ') + v);
  };
  l.replace(3, 4, key);
  l[8] = 'J';
  l.replace(12, 3, zust);
  at(18, 4, std::to_string(fkt1));
  at(23, 8, soll1);
  at(44, 3, "2");
  at(48, 3, "1");
  at(52, 8, "1");
  at(61, 4, std::to_string(fkt2));
  at(66, 8, soll2);
  at(87, 3, "1");
  at(91, 3, "1");
  at(95, 8, "1");
  return l;
}

class ObjectiveWiring : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    register_modules();
    ASSERT_TRUE(DOMAIN_READ(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"));
    ASSERT_TRUE(ZUST_ALLOCATE(0));
    SYSCONT& s = sys();
    s.DO_OBJECTIVE = true;
    s.IsBIL = true;
    s.ERROBJECTIVE = 0.001f;
    s.DTSEC = 3600;
  }
  void elements(const std::vector<El>& els) {
    ASSERT_TRUE(ELEM_ALLOCATE(static_cast<int32_t>(els.size())));
    const int32_t izu[8] = {};
    const ElementKey absys[3] = {};
    for (const El& e : els) {
      const int32_t slot = ELEM_NEWID();
      ASSERT_TRUE(ELEM_CREATE(slot, slot, slot, "Element", e.key, e.ksys, 0.0f, 0.0f, 0, e.bil, false, izu, e.iab,
                              absys));
      if (e.bil) ++sys().NBALELEM;
    }
    sys().NELEM = static_cast<int32_t>(els.size());
  }
  void zie_file(const std::vector<std::string>& records) {
    std::string text = "[SETTINGS]\r\nVERSION=1.1\r\n";
    for (const std::string& r : records) text += r + "\r\n";
    ASSERT_EQ(FILE_OPEN_TEXT(24, dir_.write("Sys.ZIE", text), 1), 1);
  }
};

// The rules step keeps the flow network's kind code: a key beginning with
// "F" gives the reader kind 1, and the element's code stays 0.
TEST_F(ObjectiveWiring, RulesStepKeepsTheNetworkKindAndLinksBalances) {
  elements({{"F001", 0, true}, {"A001", 2, false}, {"A002", 2, true}});
  zie_file({zie("F001", "1ZU", 1, "5", 2, "100"), zie("A002", "1ZU", 1, "5", 2, "100")});
  bool error = false, warning = false;
  SYS_READRULES(1, error, warning);
  ASSERT_FALSE(error);
  EXPECT_EQ(ELEM_GET(1)->KSYS, 0);
  EXPECT_EQ(ELEM_GET(1)->IDBIL, 1);
  EXPECT_EQ(ELEM_GET(2)->IDBIL, 0);
  EXPECT_EQ(ELEM_GET(3)->IDBIL, 2);
  EXPECT_EQ(BSOLL_GET(BIL_GET(2)->IBSOLL)->IPOSSOLL, 2);
  EXPECT_TRUE(sys().DO_OBJECTIVE);
}

// A basin's release functions reach its balance object as a reservoir's
// do, through the kind's storage row: the report's function pages get its
// rows.
TEST_F(ObjectiveWiring, BasinFunctionsReachTheBalance) {
  sys().DO_OBJECTIVE = false;
  elements({{"B001", 5, true}});
  ASSERT_TRUE(BEK_ALLOCATE(1));
  ASSERT_EQ(BEK_NEWID(), 1);
  ASSERT_TRUE(BEK_CREATE(true, 1, 1e6, 0.0, 0, "B001", 1));
  BEK_GETPTR(1)->KENFUN[0] = "Q01";
  BEK_GETPTR(1)->IABSYS[0] = 1;
  sys().NBALFUN = 1;
  ELEM_GET(1)->IDOBJ = 1;
  bool error = false, warning = false;
  SYS_READRULES(1, error, warning);
  ASSERT_FALSE(error);
  ASSERT_EQ(ELEM_GET(1)->IDBIL, 1);
  EXPECT_EQ(BIL_GET(1)->NBFKT, 1);
  SYS_OUTBLZ(1, 11);
  const std::vector<std::string> blz = file_lines("Sys.BLZ");
  int rows = 0;
  for (const std::string& l : blz)
    if (l.find("B001") != std::string::npos && l.find("Q01") != std::string::npos) ++rows;
  // Page 5's row of the function; page 6 lists targets, and the basin's
  // function has none.
  EXPECT_EQ(rows, 1);
  BEK_FREE();
}

// A file without records turns the objectives off; no balance flag turns
// the balances off.
TEST_F(ObjectiveWiring, SwitchesGoOffWithoutObjectsToBuild) {
  elements({{"A001", 2, false}});
  zie_file({"* nothing but a comment"});
  bool error = false, warning = false;
  SYS_READRULES(1, error, warning);
  EXPECT_FALSE(error);
  EXPECT_FALSE(sys().DO_OBJECTIVE);
  EXPECT_FALSE(sys().IsBIL);
}

// Three hourly steps of a catchment A001 with the inflows 4, 6 and 8 and
// the outflows 3, 5 and 7 at outlet 1, and a lower target of 5 on "1ZU"
// (tolerance 0.001: 4.995). Only the first step is in deficit, by 0.995.
TEST_F(ObjectiveWiring, PenaltyRowAndBalanceRowsOfACatchment) {
  elements({{"A001", 2, true, {2, 0, 0}}, {"P002", 9, false}});
  zie_file({zie("A001", "1ZU", 1, "5", 2, "100")});
  bool error = false, warning = false;
  SYS_READRULES(1, error, warning);
  ASSERT_FALSE(error);
  const SimHooks& h = sim_hooks();
  ASSERT_TRUE(h.ZIEL_START("           :     "));
  ASSERT_TRUE(h.BIL_START("           :     "));
  const float inflow[3] = {4.0f, 6.0f, 8.0f};
  for (int k = 0; k < 3; ++k) {
    const std::string date = "2001010" + std::string("1 0") + std::to_string(k + 1) + ":00:00";
    const std::array<float, 3> out = {inflow[k] - 1.0f, 0.0f, 0.0f};
    const StepCalendar cal{1, 1, 2, k + 1};
    ZUST_SETINFLOW(inflow[k]);
    ASSERT_TRUE(h.ZIEL_EVAL(1, inflow[k], date, cal, 0.001f));
    ASSERT_TRUE(h.BIL_STEP(1, inflow[k], out, date, cal, 3600, 0.001f, true));
    ASSERT_FALSE(h.ZIEL_ANYACTIVE());
    ASSERT_TRUE(h.ZIEL_COMMIT());
    ASSERT_TRUE(h.BIL_COMMIT());
  }
  sys().ELAPSEDMIN = 180;
  sys().NSTEP = 3;

  SYS_OUTZFK(1, 13);
  const std::vector<std::string> zfk = file_lines("Sys.ZFK");
  // Points 2 x |4 - 4.995| = 1.99, weight 2: the sum 3.98.
  const std::string row = "+| A001 1ZU |            2.0|     2.0 |            0.0|     1.0 |              0.995|01.01.2001 01:00|";
  EXPECT_NE(std::find(zfk.begin(), zfk.end(), row), zfk.end());
  ASSERT_FALSE(zfk.empty());
  EXPECT_EQ(zfk.back(), "  Gesamtsumme der Strafpunkte ....................................: " + std::string(28, ' ') +
                            "3.980");

  SYS_OUTBLZ(1, 11);
  const std::vector<std::string> blz = file_lines("Sys.BLZ");
  auto rows_with = [&](const std::string& head) {
    std::vector<std::string> out;
    for (const std::string& l : blz)
      if (l.rfind(head, 0) == 0) out.push_back(l);
    return out;
  };
  // Inflow: 3600 x (4 + 6 + 8) = 64800 m3 over 10800 s; outflow 54000 m3.
  EXPECT_EQ(rows_with("+| A001 1ZU     |"),
            std::vector<std::string>{
                "+| A001 1ZU     |           64.8|   6.000|   4.000|01.01.2001 01:00|   8.000|01.01.2001 03:00|"});
  EXPECT_EQ(rows_with("+|      1QAB"),
            std::vector<std::string>{
                "+|      1QAB    |           54.0|   5.000|   3.000|01.01.2001 01:00|   7.000|01.01.2001 03:00|"});
  EXPECT_TRUE(rows_with("+| A001 WSP").empty());
  // Target 5 x 10800 s = 54 thousand m3; gap 0.995 x 3600 = 3582 m3; one
  // step of 60 of 180 minutes: duration share 2/3; volume share
  // 1 - 3582 / 54000 = 0.934.
  EXPECT_EQ(rows_with("+| A001 1ZU ( )"),
            std::vector<std::string>{
                "+| A001 1ZU ( ) | UNTER |           54.0|     5.000|            3.6|     1|      0.|   0.667|   0.934|"});
  EXPECT_EQ(rows_with("+|          ( ) | UEBER"),
            std::vector<std::string>{
                "+|          ( ) | UEBER |         1080.0|   100.000|            0.0|     0|      0.|   1.000|        |"});
}

// With the balance switch off: no file and no console line.
TEST_F(ObjectiveWiring, NoReportWithTheBalancesOff) {
  sys().IsBIL = false;
  SYS_OUTBLZ(1, 11);
  EXPECT_FALSE(exists("Sys.BLZ"));
  EXPECT_TRUE(console_lines().empty());
}

// Eight pages numbered 1 to 8 with form feeds between them; without
// reservoirs the first two hold their headings and closing lines only.
TEST_F(ObjectiveWiring, EightPagesWithFormFeeds) {
  elements({{"A001", 2, true}});
  ASSERT_TRUE(BIL_ALLOCATE(1));
  bool error = false;
  ELEM_GET(1)->IDBIL = BIL_BUILD(2, "A001", 0, {}, 0, error);
  SYS_OUTBLZ(1, 11);
  const std::vector<std::string> blz = file_lines("Sys.BLZ");
  std::vector<size_t> feeds, pages;
  for (size_t i = 0; i < blz.size(); ++i) {
    if (blz[i] == "\f") feeds.push_back(i);
    for (int p = 1; p <= 8; ++p)
      if (blz[i].find("Page   " + std::to_string(p)) != std::string::npos) pages.push_back(i);
  }
  ASSERT_EQ(pages.size(), 8u);
  ASSERT_EQ(feeds.size(), 7u);
  for (size_t k = 0; k < 7; ++k) {
    EXPECT_LT(pages[k], feeds[k]);
    EXPECT_LT(feeds[k], pages[k + 1]);
  }
  // Page 1: heading lines, then directly the closing line and an empty line.
  size_t first_rule = feeds[0];
  for (size_t i = pages[0]; i < feeds[0]; ++i)
    if (blz[i].rfind(" |------|", 0) == 0) {
      first_rule = i;
      break;
    }
  ASSERT_LT(first_rule + 5, feeds[0]);
  EXPECT_EQ(blz[first_rule + 4], blz[first_rule]);
  EXPECT_EQ(blz[first_rule + 5], "");
  EXPECT_EQ(first_rule + 6, feeds[0]);
  EXPECT_EQ(blz.back(), " * Precipitation after snow and depression losses");
  EXPECT_NE(console_.str().find("Evaluation - Water Balance"), std::string::npos);
}

// The annual factor of the per-year page.
TEST(BalanceReportFactor, ShorterThanAYearIsUnscaled) {
  EXPECT_FLOAT_EQ(blz_annual_factor(200), 1.0f);
  EXPECT_NEAR(blz_annual_factor(730), 365.25 / 730.0, 1e-6);  // 0.50034
}

}  // namespace
}  // namespace qx::test
