// The rows of the balance objects in the water-balance report.
#include <gtest/gtest.h>

#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "core/unit_table.h"
#include "tests/model/objective_fixture.h"

namespace qx::test {
namespace {

constexpr int32_t kUnit = 11;

class BalanceRowsTest : public EvalTest {
 protected:
  void SetUp() override {
    EvalTest::SetUp();
    name_ = dir_.file("rows.txt");
    ASSERT_EQ(unit_connect(kUnit, name_, unit_request_write()), UnitError::None);
  }
  std::vector<std::string> rows() {
    unit_disconnect(kUnit);
    std::vector<std::string> out;
    std::istringstream in(TempDir::read(name_));
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // One balance record of kind `kind` reset at "20010101 00:00".
  BIL_RECORD& record(int32_t kind, int32_t nbfkt = 0, int32_t nsoll = 0) {
    EXPECT_TRUE(BIL_ALLOCATE(1));
    EXPECT_TRUE(BFKT_ALLOCATE(nbfkt));
    EXPECT_TRUE(BSOLL_ALLOCATE(nsoll));
    std::vector<int32_t> outlets(static_cast<size_t>(nbfkt), 0);
    std::vector<int32_t> objectives;
    for (int32_t k = 1; k <= nsoll; ++k) objectives.push_back(k);
    EXPECT_TRUE(BIL_CREATE(BIL_NEWSLOT(), kind, "T001", outlets, objectives));
    EXPECT_TRUE(BIL_START("20010101 00:00:00"));
    return *BIL_GET(1);
  }
  std::string name_;
};

const std::array<int32_t, 3> kNoOutlets = {0, 0, 0};

// An unset minimum shows 0; an unset level maximum -500.000; a catchment
// has no level row.
TEST_F(BalanceRowsTest, UnsetExtremesAndTheCatchmentLevel) {
  BIL_RECORD& b = record(10);
  b.VMAX[0] = 25000.0;
  BIL_REPORT(1, kUnit, "T001", 10000.0, 20000.0, "|");
  BIL_REPORT_LEVEL(1, kUnit, "T001", 3, kNoOutlets, 60, "|");
  b.KSYS = 2;
  BIL_REPORT_LEVEL(1, kUnit, "T001", 3, kNoOutlets, 60, "|");
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0],
            "+| T001 |           10.0|           20.0|            0.0|01.01.2001 00:00|           25.0|01.01.2001 "
            "00:00|");
  EXPECT_EQ(r[0].size(), 107u);
  EXPECT_EQ(r[1], "+| T001 WSP     |            0.0|   0.000|   0.000|01.01.2001 00:00|-500.000|01.01.2001 00:00|");
}

// Outlets 1 and 3 connected: the inflow row and two outlet rows; a mean of
// 10000.25 turns that row alone to whole numbers. T = 60 min x 60 s.
TEST_F(BalanceRowsTest, FlowRowsPerConnectedOutlet) {
  BIL_RECORD& b = record(3);
  b.QZUSUM[0] = 7200.0;  // mean 2
  b.QZUMAX[0] = 3.0;
  b.QABSUM[1][0] = 36000900.0;  // mean 10000.25
  b.QABMIN[0][0] = 1.25;
  b.QABMAX[0][0] = 12000.75;
  b.QABMAXDAT[0][0] = "20010101 01:00";
  const std::array<int32_t, 3> iab = {5, 0, 7};
  BIL_REPORT_FLOWS(1, kUnit, "T001", 3, iab, 60, "|");
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(r[0], "+| T001 1ZU     |            7.2|   2.000|   0.000|01.01.2001 00:00|   3.000|01.01.2001 00:00|");
  EXPECT_EQ(r[1], "+|      1QAB    |        36000.9|  10000.|      1.|01.01.2001 00:00|  12001.|01.01.2001 01:00|");
  EXPECT_EQ(r[2], "+|      3QAB    |            0.0|   0.000|   0.000|01.01.2001 00:00|   0.000|01.01.2001 00:00|");
}

// With no time computed the means are 0, not a division by zero.
TEST_F(BalanceRowsTest, NoTimeComputedGivesZeroMeans) {
  BIL_RECORD& b = record(3);
  b.QZUSUM[0] = 7200.0;
  BIL_REPORT_FLOWS(1, kUnit, "T001", 3, kNoOutlets, 0, "|");
  BIL_REPORT_BALANCE(1, kUnit, "T001", 0, 3, 0.0, 0.0, 5.0, 0.0, 0.0, "|");
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0].substr(0, 42), "+| T001 1ZU     |            7.2|   0.000|");
  // E = 5 thousand m3, e = 0 without steps.
  EXPECT_EQ(r[1].substr(r[1].size() - 19), "|     5.0|   0.000|");
}

// E of 1500000 thousand m3 passes the fine test (1500 < 99999) and does not
// fit F8.1; e = 1500000 / 2000 = 750 in F8.3.
TEST_F(BalanceRowsTest, BalanceErrorTooWideForItsField) {
  record(10);
  BIL_REPORT_BALANCE(1, kUnit, "T001", 2000, 3, 0.0, 0.0, /*inflow_sum=*/1500000.0, /*outflow_sum=*/0.0,
                     /*surface_sum=*/0.0, "|");
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0], "+| T001 |            0.0|            0.0|      1500000.0|            0.0|********| 750.000|");
}

// A function number outside the element's list writes a blank code.
TEST_F(BalanceRowsTest, FunctionRowsWithTheirCodes) {
  BIL_RECORD& b = record(10, 2);
  BFKT_GET(b.IBFKT + 1)->IABNR = 1;
  BFKT_GET(b.IBFKT)->QFKTSUM[0] = 3600.0f;  // mean 1 over 3600 s
  const std::array<FixedText<3>, 1> kenfun = {FixedText<3>("NIQ")};
  BIL_REPORT_FUNCTIONS(1, kUnit, "T001", 1, kenfun, 60, "|");
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0], "+| T001 NIQ (0) |            3.6|   1.000|   0.000|01.01.2001 00:00|   0.000|01.01.2001 00:00|");
  EXPECT_EQ(r[1].substr(0, 17), "+|          (1) |");
}

// Two target records: four rows, the key on the first. The volume objective
// writes its target sum undivided with the mean in F10.1; the other one
// divides by 1000, writes F10.3 and takes the outlet of its function.
// M = 2880 min, T = 172800 s.
TEST_F(BalanceRowsTest, TargetRowsOfTwoObjectives) {
  allocate(2);
  ZIEL_RECORD& v = add("T001", 1, 2.0f, 2, 10.0f);
  v.SYSZUST = "VOL";
  v.BASEKEY = "VOL";
  ZIEL_RECORD& f = add("T001", 1, 0.5f, 2, 1.0f);
  f.SYSZUST = "NIQ";
  f.BASEKEY = "QQQ";
  BIL_RECORD& b = record(10, 0, 2);
  BSOLL_RECORD* s = BSOLL_GET(b.IBSOLL);
  s->FEHL[0][0] = 17280.0f;  // gap 17280 / 172800 = 0.1; share 1 - 17280 / 345600
  s->FEHLINTERV[0][0] = 3;
  s->FEHLZEIT[0][0] = 1440;  // one day of two
  const std::array<FixedText<3>, 1> kenfun = {FixedText<3>("NIQ")};
  const std::array<int32_t, 1> iabnr = {2};
  BIL_REPORT_TARGETS(1, kUnit, "T001", 3600, 2880, 1, kenfun, iabnr, "|");
  const std::vector<std::string> r = rows();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0], "+| T001 VOL ( ) | UNTER |       345600.0|       2.0|            0.1|     3|      1.|   0.500|   0.950|");
  EXPECT_EQ(r[1], "+|          ( ) | UEBER |      1728000.0|      10.0|            0.0|     0|      0.|   1.000|        |");
  EXPECT_EQ(r[2], "+|      NIQ (2) | UNTER |           86.4|     0.500|            0.0|     0|      0.|   1.000|   1.000|");
  EXPECT_EQ(r[3], "+|          (2) | UEBER |          172.8|     1.000|            0.0|     0|      0.|   1.000|        |");
}

}  // namespace
}  // namespace qx::test
