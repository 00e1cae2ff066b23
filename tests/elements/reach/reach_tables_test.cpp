// The channel tables from a surveyed cross-section (areas, perimeters,
// composite Strickler values, conveyance, Kalinin-Miljukov sections), the
// extrapolated row and end mark, the loss tables, the channel test output,
// and the tables of a characteristic curve.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/unit_table.h"
#include "elements/reach/reach_fixture.h"
#include "support/temp_dir.h"

namespace {

using namespace qx;
using qx::test::ReachTest;

// A cross-section of N rows given as heights and half widths (left = right),
// Strickler 30 everywhere.
struct ReachSection {
  TrsRows h{}, bl{}, kl{}, br{}, kr{}, loss{};
  std::array<int32_t, TRS_NROWS_MAX> vorl{};
  int32_t n = 0;
  void row(float height, float half_width, float loss_fraction = 0.0f, int32_t mark = 0) {
    const size_t i = static_cast<size_t>(n++);
    h[i] = height;
    bl[i] = br[i] = half_width;
    kl[i] = kr[i] = 30.0f;
    loss[i] = loss_fraction;
    vorl[i] = mark;
  }
};

// The rectangular channel 5 + 5 m at heights 0 and 2 m.
ReachSection reach_rectangle() {
  ReachSection s;
  s.row(0.0f, 5.0f);
  s.row(2.0f, 5.0f);
  return s;
}

// Hand values of the rectangle at slope I: Manning-Strickler with k 30,
// Q = k (A / P)^(2/3) sqrt(I) A, at row 2 (A 20, P 14) and row 3 (A 30, P 16).
constexpr double kReachSlope = 0.001;
double reach_q_row2() { return 30.0 * std::pow(20.0 / 14.0, 2.0 / 3.0) * std::sqrt(kReachSlope) * 20.0; }
double reach_q_row3() { return 30.0 * std::pow(30.0 / 16.0, 2.0 / 3.0) * std::sqrt(kReachSlope) * 30.0; }
// The characteristic length: the mean over rows 2 and 3 of Q / I times
// dh/dQ (row 2 the mean of its own and row 3's, row 3 its own).
double reach_lchar() {
  const double m2 = 2.0 / reach_q_row2(), m3 = 1.0 / (reach_q_row3() - reach_q_row2());
  return (reach_q_row2() / kReachSlope * (m2 + m3) * 0.5 + reach_q_row3() / kReachSlope * m3) / 2.0;
}

class ReachTables : public ReachTest {
 protected:
  TrsChannelTables table(ReachSection& s, float length, int32_t& rows) {
    rows = s.n;
    TrsChannelTables t;
    TRS_TGERTABLE(27, 12, length, static_cast<float>(kReachSlope), rows, s.h, s.vorl, s.bl, s.kl, s.br, s.kr, t);
    return t;
  }
  const TGER_RECORD* kalmil(ReachSection& s, float length, float& capacity, int32_t unit = 0) {
    const int32_t j = TRS_KALMIL(length, static_cast<float>(kReachSlope), s.n, s.h, s.bl, s.kl, s.br, s.kr, s.vorl, s.loss,
                                 capacity, unit);
    return reach_state().TGERCONT.GET(j);
  }
};

TEST_F(ReachTables, RectangularChannel) {
  allocate(1);
  ReachSection s = reach_rectangle();
  int32_t rows = 0;
  const TrsChannelTables t = table(s, 5000.0f, rows);
  EXPECT_EQ(rows, 4);  // 2 surveyed, the extension 1 m up, the extrapolated row
  EXPECT_NEAR(t.area[1], 20.0, 1e-5);
  EXPECT_NEAR(t.perimeter[1], 14.0, 1e-5);
  EXPECT_EQ(s.h[2], 3.0f);
  EXPECT_NEAR(t.area[2], 30.0, 1e-5);
  EXPECT_NEAR(t.perimeter[2], 16.0, 1e-5);
  EXPECT_NEAR(t.k_main, 30.0f, 1e-4f);
  EXPECT_EQ(t.k_rest, 0.0f);
  EXPECT_NEAR(t.capacity, 43.28f, 0.01f);  // no floodplain mark: the discharge at row 3
  EXPECT_NEAR(t.capacity, reach_q_row3(), 1e-3);
  EXPECT_NEAR(reach_lchar(), 1939.7, 0.1);
  EXPECT_EQ(t.sections, 3);  // 5000 / 1939.7 = 2.58
  EXPECT_NEAR(t.dx, 5000.0f / 3.0f, 1e-3f);
  EXPECT_NEAR(t.volume, 5000.0 / 3.0 * 20.0, 1e-2);  // filled to the last surveyed row
  // The conveyances and their slope over the areas.
  EXPECT_NEAR(t.QSAM[1], reach_q_row2() / std::sqrt(kReachSlope), 1e-2);
  EXPECT_NEAR(t.MSAM[2], (reach_q_row3() - reach_q_row2()) / std::sqrt(kReachSlope) / 10.0, 1e-3);
  // The extrapolated row: 100 times the area, the last slope continued.
  EXPECT_NEAR(t.VSAM[3], 3000.0, 1e-6);
  EXPECT_NEAR(t.QSAM[3], t.QSAM[2] + 2970.0 * t.MSAM[2], 1e-6);
  EXPECT_NEAR(s.h[3], 3.0f + 2970.0f * 1.0f / 10.0f, 1e-3f);
  EXPECT_EQ(t.VSAM[4], -99.0);
}

TEST_F(ReachTables, SectionsFollowTheCharacteristicLengthAndTheLimit) {
  allocate(1);
  const struct {
    float length;
    int32_t maxnkm, want;
  } cases[] = {
      {static_cast<float>(reach_lchar() * 1.502), 12, 2},  // 1.502 gives 2
      {static_cast<float>(reach_lchar() * 1.498), 12, 1},  // 1.498 gives 1
      {static_cast<float>(reach_lchar() / 2.1), 12, 1},    // characteristic length above 2 L
      {static_cast<float>(reach_lchar() * 7.5), 12, 8},
      {static_cast<float>(reach_lchar() * 7.5), 5, 5},
      {static_cast<float>(reach_lchar() * 40.0), 12, 12},
  };
  for (const auto& c : cases) {
    reach_state().MAXNKM = c.maxnkm;
    ReachSection s = reach_rectangle();
    int32_t rows = 0;
    EXPECT_EQ(table(s, c.length, rows).sections, c.want) << c.length << " " << c.maxnkm;
  }
}

TEST_F(ReachTables, FloodplainRowGivesTheCapacityAndARowOneMarkHasNoEffect) {
  allocate(1);
  // Rows 0, 2 and 3 m with half widths 5, 5 and 10 m.
  const auto three_rows = [](int32_t mark1, int32_t mark2) {
    ReachSection s;
    s.row(0.0f, 5.0f, 0.0f, mark1);
    s.row(2.0f, 5.0f, 0.0f, mark2);
    s.row(3.0f, 10.0f);
    return s;
  };
  int32_t rows = 0;
  ReachSection plain = three_rows(0, 0), row1 = three_rows(1, 0), row2 = three_rows(0, 1);
  const TrsChannelTables a = table(plain, 5000.0f, rows);
  const TrsChannelTables b = table(row1, 5000.0f, rows);
  const TrsChannelTables c = table(row2, 5000.0f, rows);
  EXPECT_EQ(a.capacity, b.capacity);
  EXPECT_EQ(a.QSAM, b.QSAM);
  EXPECT_EQ(a.VSAM, b.VSAM);
  // Marked row 2 is the floodplain row: the capacity is the discharge there.
  EXPECT_NEAR(c.capacity, reach_q_row2(), 1e-3);
  // Above it the main channel keeps vertical walls 10 m apart: row 3 has
  // main area 30 and perimeter 16, and floodplains of 2 x (5 + 10) / 2 - 5 = 2.5 m2.
  EXPECT_NEAR(c.area[2], 30.0 + 2.5 + 2.5, 1e-4);
  EXPECT_NEAR(c.perimeter[2], 16.0 + 2.0 * std::sqrt(26.0), 1e-4);
  EXPECT_GT(c.k_rest, 0.0f);
}

TEST_F(ReachTables, NRowsBecomeNPlus2WithTheEndMarkUpTo24) {
  allocate(2);
  for (const auto& [n, mark] : {std::pair{24, true}, std::pair{25, false}, std::pair{2, true}}) {
    SCOPED_TRACE(n);
    reach_reset();
    allocate(1);
    ReachSection s;
    for (int i = 0; i < n; ++i) s.row(static_cast<float>(i), 5.0f);
    float capacity = 0.0f;
    const TGER_RECORD* r = kalmil(s, 1000.0f, capacity);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->NROWS, n + 2);
    EXPECT_GT(r->VSAM(n + 2, 1), r->VSAM(n + 1, 1));
    EXPECT_EQ(r->VSAM(n + 3, 1), mark ? -99.0 : 0.0);
    EXPECT_EQ(r->VSAM(n + 3, 2), mark ? -99.0 : 0.0);
  }
}

TEST_F(ReachTables, UpperRowsTakeTheLastSurveyedLossFraction) {
  allocate(1);
  ReachSection s;
  s.row(0.0f, 5.0f, 0.1f);
  s.row(2.0f, 5.0f, 0.2f);
  float capacity = 0.0f;
  const TGER_RECORD* r = kalmil(s, 5000.0f, capacity);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->QSAM(1, 2), 0.0);
  EXPECT_NEAR(r->QSAM(2, 2), 0.2f * r->QSAM(2, 1), 1e-9);
  EXPECT_NEAR(r->QSAM(3, 2), 0.2f * r->QSAM(3, 1), 1e-9);
  EXPECT_NEAR(r->QSAM(4, 2), 0.2f * r->QSAM(4, 1), 1e-9);
  EXPECT_NEAR(r->MSAM(4, 2), 0.2f * r->MSAM(4, 1), 1e-9);
  // The record keeps the tables, heights, widths, areas and the cascade.
  EXPECT_EQ(r->VSAM(2, 1), r->VSAM(2, 2));
  EXPECT_EQ(r->WSP[2], 3.0f);
  EXPECT_EQ(r->BREITE[1], 10.0f);
  EXPECT_NEAR(r->AQUER[2], 30.0f, 1e-5f);
  EXPECT_NEAR(capacity, reach_q_row3(), 1e-3);
  EXPECT_EQ(r->NSECT, 3);
  EXPECT_NEAR(r->KSTMAIN, 30.0f, 1e-4f);
  EXPECT_EQ(r->SLOPE, static_cast<float>(kReachSlope));
  EXPECT_NEAR(r->VMAX, 5000.0 / 3.0 * 20.0, 1e-2);
}

TEST_F(ReachTables, TestOutputBeginsWithKeySectionsAndHeadings) {
  allocate(1);
  const std::string path = dir_.file("TRSGER.TMP");
  ASSERT_EQ(FILE_OPEN_TEXT(9956, path, 3), 1);
  TRS_SETTESTUNIT(9956);
  trs_file("2.0", {test::trs_tger("S001", "5000", "1", "100", {"100", "5", "30", "5", "30"}),
                   test::trs_channel_row({"102", "5", "30", "5", "30"})});
  ASSERT_TRUE(read("S001"));
  unit_flush_file(path);
  const std::string text = test::TempDir::read(path);
  // Right-aligned in w columns.
  const auto col = [](const std::string& v, size_t w) { return std::string(w - v.size(), ' ') + v; };
  const std::string expected_start =
      " KENNUNG: S001\n"
      " Anzahl-Abschnitte (Kal-Mil): " +
      col("3", 10) + "\n" +
      " Laenge-Abschnitt (Kal-Mil): " + col("1666.667", 10) + "\n" +
      " Kst-Gerinneschlauch: " + col("30.000", 10) + "\n";
  EXPECT_EQ(text.substr(0, expected_start.size()), expected_start);
  // Each heading text and each number after one blank in 15 columns.
  std::string heading;
  for (const char* t : {"         Hoehe ", "       BreiteL ", "         kstL  ", "       BreiteR ", "         kstR  ",
                        "       Vorland "})
    heading += std::string(" ") + t;
  const std::string row1 = " " + col("0.000", 15) + " " + col("5.000", 15) + " " + col("30.000", 15) + " " +
                           col("5.000", 15) + " " + col("30.000", 15) + col("0", 15);
  EXPECT_NE(text.find(heading + "\n" + row1 + "\n"), std::string::npos);
  // The table rows of function 1: row 3 at 3 m, volume 5000 x 30, area 30,
  // perimeter 16 and the discharge at 3 m.
  std::string heading2;
  for (const char* t : {"         WSP   ", "         VOL   ", "          A    ", "          LU   ", "         Q     ",
                        "      Steigung "})
    heading2 += std::string(" ") + t;
  const size_t at = text.find(heading2 + "\n");
  ASSERT_NE(at, std::string::npos);
  EXPECT_NE(text.find(heading2 + "\n", at + 1), std::string::npos);  // function 2
  const std::string row3 = " " + col("3.000", 15) + " " + col("150000.000", 15) + " " + col("30.000", 15) + " " +
                           col("16.000", 15) + " " + col("43.276", 15);
  EXPECT_NE(text.find(row3, at), std::string::npos);
}

TEST_F(ReachTables, CurveTablesWithExtrapolatedPoint) {
  allocate(1);
  TrsRows h{0.0f, 1.0f, 2.0f}, a{0.0f, 10.0f, 30.0f}, q{0.0f, 5.0f, 20.0f}, loss{0.1f, 0.1f, 0.2f};
  float capacity = 0.0f;
  const int32_t j = TRS_CREATE_TKNL(3600, 800.0f, 3, h, a, q, loss, capacity);
  const TKNL_RECORD* r = reach_state().TKNLCONT.GET(j);
  ASSERT_NE(r, nullptr);
  EXPECT_DOUBLE_EQ(r->MSAM(2, 1), 0.5);   // 5 / 10
  EXPECT_DOUBLE_EQ(r->MSAM(3, 1), 0.75);  // 15 / 20
  EXPECT_DOUBLE_EQ(r->VSAM(4, 1), 3000.0);
  EXPECT_DOUBLE_EQ(r->QSAM(4, 1), 2247.5);  // 20 + 2970 x 0.75
  EXPECT_EQ(capacity, 20.0f);
  EXPECT_EQ(r->NROWS, 4);
  EXPECT_EQ(r->VSAM(5, 1), -99.0);
  // The level continued linearly: 2 + 2970 x 1 / 20.
  EXPECT_NEAR(r->WSP[3], 150.5f, 1e-3f);
  // Losses: 0.1 x 0, 0.1 x 5, 0.2 x 20 and 0.2 x 2247.5.
  EXPECT_NEAR(r->QSAM(1, 2), 0.0, 1e-9);
  EXPECT_NEAR(r->QSAM(2, 2), 0.5, 1e-6);
  EXPECT_NEAR(r->QSAM(3, 2), 4.0, 1e-6);
  EXPECT_NEAR(r->QSAM(4, 2), 449.5, 1e-4);
  EXPECT_NEAR(r->MSAM(3, 2), 3.5 / 20.0, 1e-6);
  // One section of the whole length.
  EXPECT_EQ(r->NSECT, 1);
  EXPECT_EQ(r->DX, 800.0f);
  EXPECT_DOUBLE_EQ(r->VMAX, 800.0 * 30.0);
  EXPECT_EQ(r->R4A[2], 30.0f);
}

TEST_F(ReachTables, CurveOf27PointsFillsAll28RowsWithoutMark) {
  allocate(1);
  TrsRows h{}, a{}, q{}, loss{};
  for (int i = 0; i < 27; ++i) {
    h[static_cast<size_t>(i)] = static_cast<float>(i);
    a[static_cast<size_t>(i)] = 2.0f * static_cast<float>(i);
    q[static_cast<size_t>(i)] = static_cast<float>(i);
  }
  float capacity = 0.0f;
  const TKNL_RECORD* r = reach_state().TKNLCONT.GET(TRS_CREATE_TKNL(3600, 100.0f, 27, h, a, q, loss, capacity));
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->NROWS, 28);
  EXPECT_DOUBLE_EQ(r->VSAM(28, 1), 5200.0);  // 100 x 52
  EXPECT_EQ(capacity, 26.0f);
  for (int k = 2; k <= 28; ++k) EXPECT_GT(r->VSAM(k, 1), r->VSAM(k - 1, 1));
}

}  // namespace
