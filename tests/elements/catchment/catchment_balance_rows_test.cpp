// The catchment's rows of the water-balance report.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "elements/catchment/catchment_fixture.h"
#include "core/unit_table.h"
#include "elements/catchment/catchment_results.h"
#include "elements/hydrotope/hydrotope_run.h"

namespace qx::test {
namespace {

class CatchmentBalanceRows : public CatchmentTest {
 protected:
  // Catchment 1 "A001" made by hand, with balance sums of a run.
  EZG_RECORD& make() {
    write_kal("");
    EXPECT_TRUE(SNOW_ALLOCATE(1));
    EXPECT_TRUE(EZG_ALLOCATE(1, kal_path()));
    const int32_t idx = EZG_FIND();
    EXPECT_TRUE(EZG_DERIVE(idx, "A001", EZG_KSYS, EzgDeriveInput{}));
    EZG_RECORD& r = *EZG_GET(idx);
    set("Upstream", 12000.0);
    set("hNBrutto", 800.0);
    set("hNSnowAkk", 50.0);
    set("hNSnowAb", 40.0);
    set("Irrig", 10.0);
    set("ETp", 600.0);
    set("ETa_INTC", 30.0);
    set("ETa", 300.0);
    set("Nied", 790.0);
    set("DurchNied", 700.0);
    set("RunoffNat", 150.0);
    set("Excess", 20.0);
    set("Infil", 500.0);
    set("UiS", 5.0);
    set("Int", 60.0);
    set("Exx", 90.0);
    set("DurchNiedUrb", 760.0);
    set("ETa_Urb", 25.0);
    set("RunoffUrb", 740.0);
    r.VG = 0.25f;
    r.VMULD = {1.0f, 2.0f, 3.0f};
    r.STARTLOSSF = 0.5f;
    r.SVAB = {{{1.5f, 99.0f}, {2.0f, 99.0f}, {2.5f, 99.0f}}};
    return r;
  }
  // Sets the current value of a balance sum by its name.
  static void set(std::string_view name, double v) {
    for (size_t i = 0; i < EZG_BALANCE_NAMES.size(); ++i)
      if (EZG_BALANCE_NAMES[i] == name) EZG_GET(1)->BALANCE[i] = {v, -1.0};
  }
  std::vector<std::string> rows(float factor, int32_t expect_status = 0) {
    const std::string path = dir_.write("Sys.BLZ", "");
    EXPECT_EQ(FILE_OPEN_TEXT(60, path, 3), 1);
    EXPECT_EQ(EZG_BLZ(1, 60, "|", factor), expect_status);
    FILE_CLOSE(60);
    return file_lines(path);
  }
  static std::string field(const std::string& row, size_t k) { return balance_row_field(row, k); }
  static std::string f12(const std::string& v) { return std::string(12 - v.size(), ' ') + v; }
};

TEST_F(CatchmentBalanceRows, TotalsOfTheCatchmentAndItsSealedPart) {
  make();
  const auto r = rows(1.0f);
  ASSERT_EQ(r.size(), 2u);  // no hydrotopes
  for (const auto& row : r) {
    ASSERT_EQ(row.size(), 287u);
    for (size_t k = 0; k <= 20; ++k) EXPECT_EQ(row[26 + 13 * k], '|') << k;
  }
  EXPECT_EQ(r[0].substr(0, 27), " | A001|  -1 |     12.0000|");
  EXPECT_EQ(r[1].substr(0, 27), "+| A001|  -2 |     12.0000|");

  // Row 1: the 15 sums, -777 under SM-Start, SM-End, delta-SM and Error, no share.
  const std::vector<std::string> row1 = {"800.000", "50.000", "40.000", "10.000", "600.000",
                                         "30.000", "300.000", "790.000", "700.000", "150.000",
                                         "20.000", "500.000", "5.000", "60.000", "90.000",
                                         "-777.000", "-777.000", "-777.000", "-777.000"};
  for (size_t k = 0; k < row1.size(); ++k) EXPECT_EQ(field(r[0], k + 1), f12(row1[k])) << k + 1;
  EXPECT_EQ(field(r[0], 20), std::string(12, ' '));

  // Row 2. The residue of the sealed part with f = 0.5:
  // D0 = ((1+0.5)*0.5 + (2+0.5)*0.5 + (3+0.5)*0.5) / 3 = 3.75 / 3 = 1.25,
  // D1 = (1.5 + 2.0 + 2.5) / 3 = 2.0, E = 1.25 + 760 - 740 - 2.0 = 19.25.
  const std::vector<std::string> row2 = {"800.000", "50.000", "40.000", "10.000", "600.000",
                                         "25.000", "0.000", "790.000", "760.000", "740.000",
                                         "0.000", "0.000", "0.000", "0.000", "0.000",
                                         "0.000", "0.000", "-777.000", "19.250", "0.250"};
  for (size_t k = 0; k < row2.size(); ++k) EXPECT_EQ(field(r[1], k + 1), f12(row2[k])) << k + 1;
}

TEST_F(CatchmentBalanceRows, AnnualFactorScalesTheSumsButNotTheShareOrTheMarks) {
  make();
  // D = 730.5 days: s = 365.25 / 730.5 = 0.5.
  const auto r = rows(365.25f / 730.5f);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(field(r[0], 0), f12("6.0000"));
  EXPECT_EQ(field(r[0], 1), f12("400.000"));
  EXPECT_EQ(field(r[0], 15), f12("45.000"));
  EXPECT_EQ(field(r[0], 19), f12("-777.000"));
  EXPECT_EQ(field(r[1], 10), f12("370.000"));
  EXPECT_EQ(field(r[1], 19), f12("9.625"));  // 19.25 / 2
  EXPECT_EQ(field(r[1], 20), f12("0.250"));
}

TEST_F(CatchmentBalanceRows, WithoutSealedAreaTheResidueAndShareAreZero) {
  EZG_RECORD& e = make();
  e.VG = 0.0f;
  const auto r = rows(1.0f);
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(field(r[1], 19), f12("0.000"));
  EXPECT_EQ(field(r[1], 20), f12("0.000"));
}

TEST_F(CatchmentBalanceRows, ValuesTooWideForTheirFieldAreAsterisks) {
  make();
  set("hNBrutto", 1.0e8);   // 100000000.000 needs 13 columns
  set("ETa", -1.0e7);       // -10000000.000 needs 13 columns
  set("Nied", 99999999.0);  // still fits
  const auto r = rows(1.0f);
  ASSERT_EQ(r.size(), 2u);
  ASSERT_EQ(r[0].size(), 287u);
  EXPECT_EQ(field(r[0], 1), std::string(12, '*'));
  EXPECT_EQ(field(r[1], 1), std::string(12, '*'));
  EXPECT_EQ(field(r[0], 7), std::string(12, '*'));
  EXPECT_EQ(field(r[0], 8), "99999999.000");
}

TEST_F(CatchmentBalanceRows, TheHydrotopeRowsFollowTheCatchmentRows) {
  // Two hydrotopes of catchment 1, half the area each.
  ASSERT_TRUE(build_records(2, [](EflLine& a, int32_t) { a.aefrac = 0.5f; }));
  for (int32_t i = 1; i <= 2; ++i) EFL_GET(i)->IEFLVAL = i;
  EZG_RECORD& e = make();
  e.NEFL = 2;
  e.EFLFIRST = 1;
  const auto r = rows(1.0f);
  ASSERT_EQ(r.size(), 5u);  // two catchment rows, two hydrotope rows, their summary
  EXPECT_EQ(r[2].substr(0, 14), "+| A001|   1 |");
  EXPECT_EQ(r[3].substr(0, 14), "+| A001|   2 |");
  EXPECT_EQ(r[4].substr(0, 14), "+| A001|   0 |");
  for (const auto& row : r) EXPECT_EQ(row.size(), 287u);
}

TEST_F(CatchmentBalanceRows, AFailedWriteEndsTheRowsWithItsStatus) {
  make();
  // Unit 60 is not open: the first row cannot be written.
  EXPECT_GT(EZG_BLZ(1, 60, "|", 1.0f), 0);
}

}  // namespace
}  // namespace qx::test
