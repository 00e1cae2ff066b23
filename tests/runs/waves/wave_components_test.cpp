#include "runs/waves/wave_components.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numeric>
#include <vector>

#include "support/fresh_job.h"

namespace qx {
namespace {

class WaveComponents : public test::FreshJobTest {};

std::vector<float> split_column(int32_t component) {
  const int32_t rows = QWELLE_COMPONENT_SERIES(0, 0, {});
  std::vector<float> c(static_cast<size_t>(rows), -1.0f);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(component, rows, c), 0);
  return c;
}

// The constant wave 5.0 with QMAX 5.0 is all base flow: VB = 10·60·5·60 =
// 180000 m3 spread over 4 steps of 3600 s gives 12.5 m3/s in steps 1..4.
// The base cascade, K 5 h, DT 1 h: E = e^−0.2 = 0.8187308, c = 5·(1 − E) =
// 0.9063462; step 1: storage 1 out (1 − c)·12.5 = 1.1706721, storage 2 out
// 0.0936538·1.1706721 = 0.1096380, storage 3 out 0.0936538·0.1096380 =
// 0.0102680; the later steps by the same recursion.
TEST_F(WaveComponents, ConstantWaveIsBaseFlowThroughItsCascade) {
  const std::vector<float> in(10, 5.0f);
  std::vector<float> out(10, -1.0f);
  int32_t pos = -1;
  QWELLE_COMPONENTS(60, 10, 4, 5.0f, in, pos, out);
  const std::array<double, 10> want{0.010268, 0.064306, 0.203346, 0.450227, 0.796401,
                                    1.197691, 1.595726, 1.947975, 2.232966, 2.443047};
  for (size_t i = 0; i < 10; ++i) EXPECT_NEAR(out[i], want[i], 1e-4 * want[i]) << i;
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(0, 0, {}), 10);
  EXPECT_EQ(split_column(3), std::vector<float>(10, 5.0f));
  EXPECT_EQ(split_column(1), std::vector<float>(10, 0.0f));
  EXPECT_EQ(split_column(2), std::vector<float>(10, 0.0f));
  // In place gives the same routed wave.
  std::vector<float> same = in;
  QWELLE_COMPONENTS(60, 10, 4, 5.0f, same, pos, same);
  EXPECT_EQ(same, out);

  // A reset of the settings after another storage constant routes as before.
  QWELLE_SET_STORAGE(0.5f, 1.0f, 2.5f, 4.0f, 1.0f);
  QWELLE_COMPONENTS(60, 10, 4, 5.0f, in, pos, same);
  EXPECT_NE(same, out);
  QWELLE_RESET_SETTINGS();
  QWELLE_COMPONENTS(60, 10, 4, 5.0f, in, pos, same);
  EXPECT_EQ(same, out);
}

// Separation lines, with EXPB 0.02, EXPI 0.5, DECAY −0.8, NTP 3, QMAX 10:
//  ending at its first value (2 .. 2): flat base line at Q1 = 2, interflow
//    peak 2 + 3^0.5·e^(−0.8·8) = 2.0028780, slope 0.00095932;
//  ending above it (2 .. 4): Bpk = 4 + 3^0.02·e^(−0.8·6) = 4.0084124,
//    sB = 2.0084124/3 = 0.6694708; at step 5, after the peak, the line
//    holds Bpk and the value 4 lies below it: all base flow.
TEST_F(WaveComponents, SeparationLinesAndSplit) {
  const SeparationLines flat = wave_separation_lines(3, 10.0f, 2.0f, 2.0f);
  EXPECT_EQ(flat.Bpk, 2.0f);
  EXPECT_EQ(flat.sB, 0.0f);
  EXPECT_NEAR(flat.Ipk, 2.0028780, 1e-6);
  EXPECT_NEAR(flat.sI, 0.00095932, 1e-8);
  const SeparationLines rising = wave_separation_lines(3, 10.0f, 2.0f, 4.0f);
  EXPECT_NEAR(rising.Bpk, 4.0084124, 1e-6);
  EXPECT_NEAR(rising.sB, 0.6694708, 1e-6);
  EXPECT_NEAR(rising.Ipk, 4.0227628, 1e-6);
  const SeparationLines top = wave_separation_lines(3, 10.0f, 12.0f, 4.0f);
  EXPECT_EQ(top.Bpk, 12.0f);
  EXPECT_EQ(top.Ipk, 12.0f);
  EXPECT_EQ(top.sB, 0.0f);
  EXPECT_EQ(top.sI, 0.0f);

  const std::vector<float> wave{2.0f, 6.0f, 10.0f, 6.0f, 4.0f};
  std::vector<float> out(5);
  int32_t pos = 0;
  QWELLE_COMPONENTS(60, 5, 3, 10.0f, wave, pos, out);
  const std::vector<float> S = split_column(1), I = split_column(2), B = split_column(3);
  // Step 1 (2.0) lies below both lines; step 2 (6.0): base 2·sB + 2 =
  // 3.3389416, interflow line 2·sI + 2 with Ipk = 4.0084124 + 3^0.5·
  // e^(−0.8·5.9915876) = 4.0227628, sI = 0.6742543: interflow 0.0095668,
  // surface 6 − 3.3389416 − 0.0095668 = 2.6514916.
  EXPECT_EQ(B[0], 2.0f);
  EXPECT_EQ(I[0], 0.0f);
  EXPECT_EQ(S[0], 0.0f);
  EXPECT_NEAR(B[1], 3.3389416, 1e-5);
  EXPECT_NEAR(I[1], 0.0095668, 1e-5);
  EXPECT_NEAR(S[1], 2.6514916, 1e-5);
  EXPECT_EQ(B[4], 4.0f);
  EXPECT_EQ(I[4], 0.0f);
  EXPECT_EQ(S[4], 0.0f);
  for (size_t i = 0; i < 5; ++i) EXPECT_NEAR(S[i] + I[i] + B[i], wave[i], 1e-5);

  // One value: above both lines the rest is surface runoff; a sum above the
  // value is scaled back to it.
  float b, in, s;
  QWELLE_SPLIT_STEP(2, 6.0f, 3, flat, b, in, s);
  EXPECT_EQ(b, 2.0f);
  EXPECT_NEAR(in, 2.0f * flat.sI, 1e-7);
  EXPECT_NEAR(s, 4.0f - 2.0f * flat.sI, 1e-6);
  QWELLE_SPLIT_STEP(2, 1.5f, 3, flat, b, in, s);
  EXPECT_EQ(b, 1.5f);
  EXPECT_EQ(in, 0.0f);
  EXPECT_EQ(s, 0.0f);
}

// Whole routed volume: the cascades drain into the routed wave what they
// took in, VB + VI + 0.999·VS (the surface shares are 0.333 each).
TEST_F(WaveComponents, RoutedVolumeIsTheSeparatedVolume) {
  const int32_t N = 400, NTP = 6;
  std::vector<float> wave(static_cast<size_t>(N));
  for (int32_t i = 1; i <= N; ++i) {
    const float x = static_cast<float>(i) / NTP;
    wave[static_cast<size_t>(i - 1)] = 3.0f + 5.0f * x * x * std::exp(2.0f * (1.0f - x));
  }
  std::vector<float> out(static_cast<size_t>(N));
  int32_t pos = 0;
  QWELLE_COMPONENTS(30, N, NTP, 8.0f, wave, pos, out);
  float VB = 0, VI = 0, VS = 0;
  QWELLE_SPLIT(30, N, NTP, wave, wave_separation_lines(NTP, 8.0f, wave.front(), wave.back()), VB, VI, VS);
  ASSERT_GT(VS, 0.0f);
  ASSERT_GT(VI, 0.0f);
  double routed = 0.0;
  for (float q : out) routed += static_cast<double>(q) * 30.0 * 60.0;
  const double separated = static_cast<double>(VB) + static_cast<double>(VI) + 0.999 * static_cast<double>(VS);
  EXPECT_NEAR(routed, separated, 1e-4 * separated);
  EXPECT_EQ(pos, static_cast<int32_t>(std::max_element(out.begin(), out.end()) - out.begin()) + 1);
  // Without the surface cascades' output the routed volume lacks 0.999·VS.
  QWELLE_SET_FACTORS(0.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  QWELLE_COMPONENTS(30, N, NTP, 8.0f, wave, pos, out);
  double no_surface = 0.0;
  for (float q : out) no_surface += static_cast<double>(q) * 30.0 * 60.0;
  EXPECT_NEAR(no_surface, static_cast<double>(VB) + static_cast<double>(VI), 1e-4 * separated);
  // The whole surface runoff into the urban cascade: nothing is left out.
  QWELLE_RESET_SETTINGS();
  QWELLE_SET_SHARES(1.0f, 0.0f, 0.0f, 1.0f, 1.0f);
  QWELLE_COMPONENTS(30, N, NTP, 8.0f, wave, pos, out);
  double all_surface = 0.0;
  for (float q : out) all_surface += static_cast<double>(q) * 30.0 * 60.0;
  const double whole = static_cast<double>(VB) + static_cast<double>(VI) + static_cast<double>(VS);
  EXPECT_NEAR(all_surface, whole, 1e-4 * whole);
}

// EXPI 1 for the flat case above: Ipk = 2 + 3·e^(−0.8·8) = 2.0049847; DECAY
// 0 with EXPB 0 for the rising case: Bpk = min(10, 4 + 3^0·e^0) = 5.
TEST_F(WaveComponents, SeparationSettings) {
  QWELLE_SET_SEPARATION(0.02f, 1.0f, -0.8f);
  EXPECT_NEAR(wave_separation_lines(3, 10.0f, 2.0f, 2.0f).Ipk, 2.0049847, 1e-6);
  QWELLE_SET_SEPARATION(0.0f, 0.5f, 0.0f);
  const SeparationLines l = wave_separation_lines(3, 10.0f, 2.0f, 4.0f);
  EXPECT_EQ(l.Bpk, 5.0f);
  EXPECT_EQ(l.sB, 1.0f);
  QWELLE_RESET_SETTINGS();
  EXPECT_NEAR(wave_separation_lines(3, 10.0f, 2.0f, 2.0f).Ipk, 2.0028780, 1e-6);
}

TEST_F(WaveComponents, EqualMaximaAndWavesWithoutRecession) {
  // All output factors 0: every routed value is 0, the first is the maximum.
  QWELLE_SET_FACTORS(0.0f, 0.0f, 0.0f, 0.0f, 0.0f);
  const std::vector<float> in{1.0f, 3.0f, 5.0f, 3.0f, 2.0f, 1.0f};
  std::vector<float> out(6, -1.0f);
  int32_t pos = -1;
  QWELLE_COMPONENTS(60, 6, 3, 5.0f, in, pos, out);
  EXPECT_EQ(out, std::vector<float>(6, 0.0f));
  EXPECT_EQ(pos, 1);
  // N ≤ NTP, or NTP below 1: copied unrouted, the first maximum's position.
  const std::vector<float> rise{1.0f, 3.0f, 3.0f, 2.0f};
  for (int32_t ntp : {4, 9, 0}) {
    std::vector<float> o(4, -1.0f);
    QWELLE_COMPONENTS(60, 4, ntp, 3.0f, rise, pos, o);
    EXPECT_EQ(o, rise);
    EXPECT_EQ(pos, 2);
  }
  // A count beyond the arrays routes nothing.
  std::vector<float> o(3, -1.0f);
  QWELLE_COMPONENTS(60, 4, 2, 3.0f, rise, pos, o);
  EXPECT_EQ(o, std::vector<float>(3, -1.0f));
  EXPECT_EQ(pos, 0);
}

TEST_F(WaveComponents, ComponentSeriesAndCascadeStep) {
  std::vector<float> c(4, -1.0f);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(0, 0, {}), 0);
  const std::vector<float> in(6, 5.0f);
  std::vector<float> out(6);
  int32_t pos = 0;
  QWELLE_COMPONENTS(60, 6, 2, 5.0f, in, pos, out);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(0, 0, {}), 6);
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(4, 4, c), 0);
  EXPECT_EQ(c, std::vector<float>(4, -1.0f));
  EXPECT_EQ(QWELLE_COMPONENT_SERIES(3, 4, c), 0);
  EXPECT_EQ(c, std::vector<float>(4, 5.0f));

  // One storage, K 2 h, DT 1 h, inflow 4: E = e^−0.5 = 0.6065307, c =
  // 2·(1 − E) = 0.7869387; mean out (1 − c)·4 = 0.8522453, end outflow
  // 1e-15 + (1 − E)·4 = 1.5738773.
  std::array<float, 5> uf{};
  EXPECT_NEAR(QWELLE_CASCADE(1.0f, 4.0f, 1, 2.0f, uf), 0.8522453, 1e-6);
  EXPECT_NEAR(uf[0], 1.5738773, 1e-6);
  EXPECT_EQ(uf[1], 0.0f);
}

}  // namespace
}  // namespace qx
