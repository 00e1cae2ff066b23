// The hydrotope rows of the water-balance report.
#include <gtest/gtest.h>

#include "core/unit_table.h"
#include "elements/hydrotope/hydrotope_run.h"
#include "elements/hydrotope/hydrotope_fixture.h"

namespace qx::test {
namespace {

class HydrotopeBalance : public HydrotopeTest {
 protected:
  void records(int32_t n) {
    ASSERT_TRUE(build_records(n, [](EflLine& a, int32_t) { a.aefrac = 0.5f; }));
    for (int32_t i = 1; i <= n; ++i) EFL_GET(i)->IEFLVAL = i;
  }
  std::vector<std::string> rows(float factor, int32_t nhru) {
    const std::string path = dir_.write("Sys.BLZ", "");
    EXPECT_EQ(FILE_OPEN_TEXT(60, path, 3), 1);
    EXPECT_EQ(EFL_BLZ(60, 0, 1, "A001", "|", nhru, 1, factor), 0);
    FILE_CLOSE(60);
    return file_lines(path);
  }
  static std::string field(const std::string& row, size_t k) { return balance_row_field(row, k); }
};

TEST_F(HydrotopeBalance, RowsPerHydrotopeAndTheirMean) {
  records(2);
  // Hydrotope 1: a closed soil balance 150 + 30 infiltration - 20 ET - 10
  // percolation = 150 at the end; hydrotope 2 holds 8 mm less at the end.
  for (int32_t i = 1; i <= 2; ++i) {
    EFL_RECORD& h = *EFL_GET(i);
    h.SUMMEUPSTREAM = {2000.0, 0.0};
    h.SUMMEHNBRUTTO = {400.0 * i, 0.0};
    h.SUMMEINFIL = {30.0, 0.0};
    h.SUMMEETA = {20.0, 0.0};
    h.SUMMEEXX = {10.0, 0.0};
    h.BFSUM0 = 150.0;
    h.BFSUM = i == 1 ? 150.0 : 142.0;
  }
  const auto total = rows(1.0f, 2);
  ASSERT_EQ(total.size(), 3u);
  for (const auto& r : total) EXPECT_EQ(r.size(), 287u);
  EXPECT_EQ(total[0].substr(0, 27), "+| A001|   1 |      2.0000|");
  EXPECT_EQ(total[1].substr(0, 14), "+| A001|   2 |");
  EXPECT_EQ(field(total[0], 1), "     400.000");
  EXPECT_EQ(field(total[1], 1), "     800.000");
  EXPECT_EQ(field(total[0], 19), "       0.000");  // Error: balance closes
  EXPECT_EQ(field(total[1], 19), "       8.000");  // 150+30-20-10-142
  EXPECT_EQ(field(total[1], 18), "      -8.000");  // delta-SM
  EXPECT_EQ(field(total[1], 20), "       0.500");
  // Summary: means with shares 0.5 and 0.5.
  EXPECT_EQ(total[2].substr(0, 14), "+| A001|   0 |");
  EXPECT_EQ(field(total[2], 1), "     600.000");
  EXPECT_EQ(field(total[2], 17), "     146.000");
  EXPECT_EQ(field(total[2], 18), "      -4.000");
  EXPECT_EQ(field(total[2], 19), "       4.000");  // 30 - 20 - 10 + 4
  EXPECT_EQ(field(total[2], 20), "       1.000");

  // Per year of a 1461-day run: factor 365.25/1461, a quarter of the run sums.
  const auto year = rows(365.25f / 1461.0f, 2);
  EXPECT_EQ(field(year[0], 0), "      0.5000");
  EXPECT_EQ(field(year[1], 1), "     200.000");
  EXPECT_EQ(field(year[1], 16), "     150.000");  // SM-Start not scaled
  EXPECT_EQ(field(year[1], 19), "       2.000");

  // Too wide: twelve asterisks.
  EFL_GET(1)->SUMMEHNBRUTTO = {1.0e8, 0.0};
  EFL_GET(1)->SUMMEUPSTREAM = {1.0e10, 0.0};
  const auto wide = rows(1.0f, 1);
  EXPECT_EQ(field(wide[0], 1), "************");
  EXPECT_EQ(field(wide[0], 0), "************");
}

TEST_F(HydrotopeBalance, AllInactiveGivesOneZeroSummaryRow) {
  records(2);
  EFL_GET(1)->LACTIVE = false;
  EFL_GET(2)->IEZG = 2;  // another catchment's slot: skipped
  const auto r = rows(1.0f, 2);
  ASSERT_EQ(r.size(), 1u);
  std::string expected = "+| A001|   0 |      0.0000|";
  for (int c = 0; c < 19; ++c) expected += "       0.000|";
  expected += "       1.000|";
  EXPECT_EQ(r[0], expected);
}

}  // namespace
}  // namespace qx::test
