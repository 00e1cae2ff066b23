/*
 * Spreads a design storm's depth over time steps and adds two separate calculations, a bucket
 * balance and an hourly rain factor. For a storm step, a shape is built as time points in minutes
 * (DTI) and an intensity for the interval after a point (NI), and RAIN_STEP_DEPTH then integrates
 * that shape over the step. The shape is built anew for each step asked for and lies in g_state,
 * so calls share its buffers and overwrite one another's shape. Tables are checked before a shape
 * is formed from them; a refused table gives depth 0, and RAIN_TABLE_CHECK tells the reason.
 */
#include "model/design_storm.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <new>

namespace qx {

namespace {

DesignStormState g_state;  // the module's one state

// In minutes. Entry b is the duration to which depth b of a depth-duration table belongs, so the
// order here fixes the order of the caller's depths.
constexpr std::array<int32_t, RAIN_NDURATIONS> kDurations = {5,   10,  15,  20,  30,  45,   60,   90,   120,
                                                              180, 240, 360, 540, 720, 1080, 1440, 2880, 4320};

// Time fractions of D and depth fractions of the intervals of the fixed
// shapes 1 to 5 (type 1's interval from 0.97 D to D carries no depth).
constexpr float kTimes1[] = {0.10f, 0.13f, 0.23f, 0.33f, 0.43f, 0.50f, 0.58f, 0.68f, 0.78f, 0.91f, 0.97f, 1.0f};
// Eleven shares for twelve time fractions: fraction_shape gives the interval left over intensity
// 0. The shares of each fixed shape add up to 1, which keeps the storm's total at N.
constexpr float kDepths1[] = {0.00945f, 0.00851f, 0.04726f, 0.07089f, 0.11342f, 0.54253f,
                              0.06805f, 0.05671f, 0.03781f, 0.03686f, 0.00851f};
constexpr float kTimes2[] = {0.3f, 0.5f, 1.0f};
constexpr float kDepths2[] = {0.2f, 0.5f, 0.3f};
constexpr float kTimesEighths[] = {0.125f, 0.25f, 0.375f, 0.5f, 0.625f, 0.75f, 0.875f, 1.0f};
constexpr float kDepths3[] = {0.4f, 0.1875f, 0.1f, 0.0875f, 0.075f, 0.0625f, 0.05f, 0.0375f};
constexpr float kDepths4[] = {0.05f, 0.05625f, 0.08125f, 0.1375f, 0.4f, 0.1375f, 0.08125f, 0.05625f};
constexpr float kDepths5[] = {0.0375f, 0.05f, 0.0625f, 0.075f, 0.0875f, 0.1f, 0.1875f, 0.4f};
// The three blocks of kTimes2 (ends at 0.3, 0.5 and 1.0) with the first cut into three tenths and
// the last into five, so that the smoothed type can grade the intensity inside them.
constexpr float kTimes9[] = {0.1f, 0.2f, 0.3f, 0.5f, 0.6f, 0.7f, 0.8f, 0.9f, 1.0f};

// The closing point: beyond the end of the storm's last step.
float closing_point(int32_t D, float R, int32_t NSTEP) {
  // R is cut to whole minutes for the comparison only. With D = 60 and R = 5, 20 steps reach 100
  // and the point is 101; 12 steps reach just 60, so the point is D + 1 = 61. A step below one
  // minute counts as 0 here and also gives D + 1.
  const int64_t whole_r = static_cast<int64_t>(R);
  if (static_cast<int64_t>(D) < whole_r * NSTEP) return static_cast<float>(NSTEP) * R + 1.0f;
  return static_cast<float>(D) + 1.0f;
}

// A shape of time fractions and depth fractions: m = number of fractions + 1.
int32_t fraction_shape(std::span<const float> times, std::span<const float> depths, float N, int32_t D, float R,
                       int32_t NSTEP, std::span<float> DTI, std::span<float> NI) {
  // The result is the index of the closing point, not a count: points 0 to m are filled, so both
  // lists need times.size() + 2 entries.
  const int32_t m = static_cast<int32_t>(times.size()) + 1;
  const float d = static_cast<float>(D);
  DTI[0] = 0.0f;
  for (size_t k = 0; k < times.size(); ++k) DTI[k + 1] = times[k] * d;
  DTI[static_cast<size_t>(m)] = closing_point(D, R, NSTEP);
  for (int32_t k = 0; k <= m; ++k) {
    const size_t u = static_cast<size_t>(k);
    // Share times N over the interval's length, hence depth per minute. Entries beyond the shares
    // become 0 without reading DTI[u + 1], which for the last one would lie past the closing
    // point.
    NI[u] = u < depths.size() ? depths[u] * N / (DTI[u + 1] - DTI[u]) : 0.0f;
  }
  return m;
}

// The axis of the depth-duration storm and its block count for D: blocks
// up to the one that holds ND, the next multiple of 5 above D (cut to the
// longest duration, so that the blocks stay within the table's 18).
int32_t duration_blocks(int32_t D, std::span<float> axis) {
  axis[0] = 0.0f;
  for (size_t k = 0; k < kDurations.size(); ++k) axis[k + 1] = static_cast<float>(kDurations[k]);
  // An end for the block after the longest duration, read when the storm's axis is copied as far
  // as nb + 1.
  axis[RAIN_NDURATIONS + 1] = static_cast<float>(RAIN_MAX_DURATION + 1);
  int32_t nd = D >= 0 ? ((D + 5) / 5) * 5 : 0;
  nd = std::min(nd, RAIN_MAX_DURATION);
  // For D = 60, nd is 65; the axis values 0 to 60 at positions 0 to 7 are not above it, so nb is 8
  // and the last block runs from 60 to 90.
  int32_t nb = 0;
  while (nb < RAIN_NDURATIONS && axis[static_cast<size_t>(nb)] <= static_cast<float>(nd)) ++nb;
  return nb;
}

// The depth increment of block b of the table.
float block_increment(std::span<const float> depths, int32_t b) {
  const size_t u = static_cast<size_t>(b);
  // The table's depths are cumulative over the duration, so a block's own depth is the difference
  // to the entry before it.
  return b == 0 ? depths[0] : depths[u] - depths[u - 1];
}

int32_t check_durations(int32_t D, int32_t n, std::span<const float> depths) {
  // The count is settled first because the loop below reads the depths by block number, up to 18
  // of them.
  if (n < RAIN_NDURATIONS || static_cast<size_t>(n) > depths.size()) return RAIN_TABLE_TOO_FEW_DEPTHS;
  if (static_cast<float>(D) > static_cast<float>(RAIN_MAX_DURATION)) return RAIN_TABLE_DURATION_TOO_LONG;
  std::array<float, RAIN_SHAPE_SIZE> axis{};
  const int32_t nb = duration_blocks(D, axis);
  // Just the blocks in use for D are tested: with D = 60 these are the first eight depths, up to
  // the 90-minute one.
  for (int32_t b = 0; b < nb; ++b) {
    if (block_increment(depths, b) <= 0.0f) return RAIN_TABLE_DEPTHS_NOT_RISING;
  }
  return RAIN_TABLE_OK;
}

int32_t check_table(int32_t D, int32_t n, std::span<const float> depths, std::span<const float> times) {
  if (n < 1 || static_cast<size_t>(n) > depths.size() || static_cast<size_t>(n) > times.size())
    return RAIN_TABLE_NO_ROWS;
  // The intervals' lengths as the shape forms them: from 0 to the first row
  // and between the rows.
  const float d = static_cast<float>(D);
  float before = 0.0f;
  for (size_t j = 0; j < static_cast<size_t>(n); ++j) {
    const float t = times[j] / 100.0f * d;
    // The negated comparison also refuses a NaN. A D of 0 or less fails here too, so the interval
    // lengths by which RAIN_SHAPE_TABLE divides are positive.
    if (!(t - before > 0.0f)) return RAIN_TABLE_TIMES_NOT_RISING;
    before = t;
  }
  return RAIN_TABLE_OK;
}

}  // namespace

DesignStormState& design_storm_state() { return g_state; }
// Also puts dvwk_delta back to its initial value and empties the table buffers, so the delta has
// to be set again afterwards.
void design_storm_reset() { g_state = DesignStormState(); }

void rain_set_dvwk_delta(float delta) { g_state.dvwk_delta = delta; }
float rain_dvwk_delta() { return g_state.dvwk_delta; }

void rain_table_reserve(int32_t n) {
  if (n < 1 || n > 10'000'000) return;
  // The rows need a point 0 in front and a closing point behind. The buffers only grow here, and a
  // larger one left from an earlier table is kept.
  const size_t want = static_cast<size_t>(n) + 2;
  if (g_state.tab_dti.size() >= want) return;
  try {
    g_state.tab_dti.resize(want);
    g_state.tab_ni.resize(want);
  } catch (const std::bad_alloc&) {
    // Both lists are emptied so that they stay equal in length; RAIN_SHAPE_TABLE then finds them
    // too small and returns 0, which ends as a depth of 0.
    g_state.tab_dti.clear();
    g_state.tab_ni.clear();
  }
}

int32_t RAIN_SHAPE_BUILD(int32_t type, float N, int32_t D, float R, int32_t NSTEP, std::span<float> DTI,
                         std::span<float> NI) {
  // Room for the longest fixed shape: twelve time fractions, the point 0 and the closing point.
  if (DTI.size() < 14 || NI.size() < 14) return 0;
  switch (type) {
    case RAIN_TYPE_UNIFORM: {
      DTI[0] = 0.0f;
      DTI[1] = static_cast<float>(D);
      DTI[2] = closing_point(D, R, NSTEP);
      NI[0] = N / static_cast<float>(D);
      NI[1] = 0.0f;
      NI[2] = 0.0f;
      return 2;
    }
    case RAIN_TYPE_PEAK_43_50: return fraction_shape(kTimes1, kDepths1, N, D, R, NSTEP, DTI, NI);
    case RAIN_TYPE_THREE_BLOCKS: return fraction_shape(kTimes2, kDepths2, N, D, R, NSTEP, DTI, NI);
    case RAIN_TYPE_PEAK_START: return fraction_shape(kTimesEighths, kDepths3, N, D, R, NSTEP, DTI, NI);
    case RAIN_TYPE_PEAK_MIDDLE: return fraction_shape(kTimesEighths, kDepths4, N, D, R, NSTEP, DTI, NI);
    case RAIN_TYPE_PEAK_END: return fraction_shape(kTimesEighths, kDepths5, N, D, R, NSTEP, DTI, NI);
    case RAIN_TYPE_SMOOTHED: {
      // Called without shares for its time points alone; the intensities it sets to 0 are filled
      // in below.
      const int32_t m = fraction_shape(kTimes9, {}, N, D, R, NSTEP, DTI, NI);
      const float delta = g_state.dvwk_delta;
      // The mean intensities of the three blocks, with 20, 50 and 30 percent of N. The factors
      // around them add up to 3 over three equal intervals and to 5 over five, so delta tilts a
      // block without changing its depth.
      const float a = 0.2f * N / (DTI[3] - DTI[0]);
      const float b = 0.5f * N / (DTI[4] - DTI[3]);
      const float c = 0.3f * N / (DTI[9] - DTI[4]);
      NI[0] = (1.0f - delta) * a;
      NI[1] = a;
      NI[2] = (1.0f + delta) * a;
      NI[3] = b;
      NI[4] = (1.0f + 2.0f * delta) * c;
      NI[5] = (1.0f + delta) * c;
      NI[6] = c;
      NI[7] = (1.0f - delta) * c;
      NI[8] = (1.0f - 2.0f * delta) * c;
      NI[9] = 0.0f;
      NI[10] = 0.0f;
      return m;
    }
    default: return 0;
  }
}

int32_t RAIN_SHAPE_TABLE(float N, int32_t D, float R, int32_t NSTEP, int32_t n, std::span<const float> NIEDWERTE,
                         std::span<const float> DTWERTE, std::span<float> DTI, std::span<float> NI) {
  if (check_table(D, n, NIEDWERTE, DTWERTE) != RAIN_TABLE_OK) return 0;
  const size_t rows = static_cast<size_t>(n);
  if (DTI.size() < rows + 2 || NI.size() < rows + 2) return 0;
  const float d = static_cast<float>(D);
  DTI[0] = 0.0f;
  for (size_t j = 1; j <= rows; ++j) DTI[j] = (DTWERTE[j - 1] / 100.0f) * d;
  DTI[rows + 1] = closing_point(D, R, NSTEP);
  // Both columns are cumulative percentages, of N and of D. With N = 20, D = 60 and the rows 30 %
  // at 50 % and 100 % at 100 %, the intensities are 6 / 30 = 0.2 and 14 / 30 = 0.467 per minute.
  NI[0] = (NIEDWERTE[0] / 100.0f) * N / (DTI[1] - DTI[0]);
  for (size_t j = 1; j < rows; ++j) NI[j] = ((NIEDWERTE[j] - NIEDWERTE[j - 1]) / 100.0f) * N / (DTI[j + 1] - DTI[j]);
  NI[rows] = 0.0f;
  NI[rows + 1] = 0.0f;
  return n + 1;
}

// Depth of step s, counted from 1, which covers (s - 1) * R to s * R and is cut at until. Three
// blocks with N = 10, D = 60, R = 10 and s = 2: the step from 10 to 20 crosses the point 18 and
// gets 8 * 0.111 + 2 * 0.417 = 1.72.
float RAIN_STEP_DEPTH(int32_t s, float R, int32_t m, std::span<const float> DTI, std::span<const float> NI,
                      float until) {
  if (m < 1 || DTI.size() <= static_cast<size_t>(m) || NI.size() <= static_cast<size_t>(m)) return 0.0f;
  const float ta = static_cast<float>(s - 1) * R;
  float te = ta + R;
  if (te > until) te = until;
  if (!(te > ta)) return 0.0f;
  // The interval in which the step begins; a point equal to TA is passed.
  int32_t i = 0;
  while (i <= m && DTI[static_cast<size_t>(i)] <= ta) ++i;
  // i stays 0 when the step begins before time 0, that is for s below 1.
  if (i > m || i < 1) return 0.0f;  // the step begins after the shape's last point
  const float off = ta - DTI[static_cast<size_t>(i - 1)];
  // The interval in which the step ends; past the last point the intensity is 0.
  int32_t j = i - 1;
  while (j <= m && DTI[static_cast<size_t>(j)] <= te) ++j;
  // The step ends on or after the last point. This happens without a closing point beyond D, as
  // when a depth-duration storm of 4320 minutes ends on its last axis value.
  if (j > m) {
    j = m;
    te = DTI[static_cast<size_t>(m)];
  }
  const auto at = [](std::span<const float> a, int32_t k) { return a[static_cast<size_t>(k)]; };
  if (j == i) return (te - at(DTI, i - 1) - off) * at(NI, i - 1);
  float depth = (at(DTI, i) - at(DTI, i - 1) - off) * at(NI, i - 1);
  // The intervals that lie wholly inside the step, between the rest of the first and the part of
  // the last.
  for (int32_t k = i; k <= j - 2; ++k) depth += (at(DTI, k + 1) - at(DTI, k)) * at(NI, k);
  depth += (te - at(DTI, j - 1)) * at(NI, j - 1);
  return depth;
}

// The depths come straight from the table, so no total N enters. Traced for D = 115: nd = 120, nb
// = 10, the peak starts at tp = 35 and k_peak = 6; the points become 0, 10, 20, 25, 30, 35, 40,
// 45, 60, 90, 120, 180.
float RAIN_SHAPE_DURATIONS(float R, int32_t D, int32_t s, int32_t n, std::span<const float> NIEDWERTE) {
  if (check_durations(D, n, NIEDWERTE) != RAIN_TABLE_OK) return 0.0f;
  DesignStormState& st = g_state;
  std::array<float, RAIN_SHAPE_SIZE>& axis = st.dur_dti;
  std::array<float, RAIN_SHAPE_SIZE>& blocks = st.dur_ni;
  std::array<int32_t, RAIN_SHAPE_SIZE>& order = st.izeiger;
  std::array<float, RAIN_SHAPE_SIZE>& dtneu = st.dti;
  std::array<float, RAIN_SHAPE_SIZE>& nneu = st.ni;
  const int32_t nb = duration_blocks(D, axis);
  const int32_t nd = std::min(D >= 0 ? ((D + 5) / 5) * 5 : 0, RAIN_MAX_DURATION);
  const auto u = [](int32_t k) { return static_cast<size_t>(k); };
  blocks.fill(0.0f);
  for (int32_t b = 0; b < nb; ++b) blocks[u(b)] = block_increment(NIEDWERTE, b) / (axis[u(b + 1)] - axis[u(b)]);
  // The peak block of the first five minutes starts at 30 % of ND, cut to a
  // multiple of 5.
  const float a = 0.3f * static_cast<float>(nd);
  const int32_t ia = static_cast<int32_t>(std::lround(a));
  const int32_t tp = 5 * (ia / 5);
  int32_t k_peak = 0;
  while (k_peak < RAIN_NDURATIONS + 1 && axis[u(k_peak)] <= static_cast<float>(tp)) ++k_peak;
  // Reverses the blocks up to the peak: for k_peak = 6 the order is 5, 4, 3, 2, 1, 0, so block 0,
  // the first five minutes, lands directly at tp.
  for (int32_t k = 0; k < static_cast<int32_t>(RAIN_SHAPE_SIZE); ++k) order[u(k)] = k < k_peak ? k_peak - 1 - k : k;
  dtneu.fill(0.0f);
  nneu.fill(0.0f);
  // The blocks before the peak, laid out backwards from it.
  dtneu[u(k_peak - 1)] = static_cast<float>(tp);
  // The storm's first interval takes what time is left: in the example, block 5 is 15 minutes long
  // in the table but fills only 0 to 10, at its own intensity.
  dtneu[0] = 0.0f;
  for (int32_t k = k_peak - 2; k >= 1; --k) {
    const float t = dtneu[u(k + 1)] - (axis[u(order[u(k - 1)])] - axis[u(order[u(k)])]);
    dtneu[u(k)] = t < 0.0f ? 0.0f : t;
  }
  dtneu[u(k_peak)] = static_cast<float>(tp) + (axis[1] - axis[0]);
  // After the peak the storm follows the table's own axis.
  int32_t p = 0;
  while (p < RAIN_NDURATIONS + 1 && axis[u(p)] <= static_cast<float>(tp + 5)) ++p;
  // p is the first axis position after the peak's end, so the interval from tp + 5 to axis[p]
  // takes block p - 1, the one that holds this time in the table. In the example p = 6, and 40 to
  // 45 gets block 5.
  for (int32_t k = k_peak + 1; k <= nb + 1; ++k) dtneu[u(k)] = axis[u(p + k - k_peak - 1)];
  for (int32_t k = 0; k < k_peak; ++k) nneu[u(k)] = blocks[u(order[u(k)])];
  for (int32_t k = k_peak; k <= nb; ++k) nneu[u(k)] = blocks[u(p - 1 + k - k_peak)];
  return RAIN_STEP_DEPTH(s, R, nb + 1, dtneu, nneu, static_cast<float>(D));
}

int32_t RAIN_DURATIONS(int32_t count, std::span<int32_t> durations) {
  if (count != RAIN_NDURATIONS || durations.size() < kDurations.size()) return 0;
  std::copy(kDurations.begin(), kDurations.end(), durations.begin());
  return RAIN_NDURATIONS;
}

// N is the whole storm's depth and D its duration in minutes; the step length is turned from
// seconds into minutes to match. A type that RAIN_SHAPE_BUILD does not know yields 0.
float RAIN_DISTRIBUTE(int32_t type, int32_t step_seconds, float N, int32_t D, int32_t s, int32_t NSTEP) {
  const float r = static_cast<float>(step_seconds) / 60.0f;
  DesignStormState& st = g_state;
  const int32_t m = RAIN_SHAPE_BUILD(type, N, D, r, NSTEP, st.dti, st.ni);
  if (m < 1) return 0.0f;
  return RAIN_STEP_DEPTH(s, r, m, st.dti, st.ni, static_cast<float>(D));
}

float RAIN_DISTRIBUTE_TAB(int32_t type, int32_t step_seconds, float N, int32_t D, int32_t s, int32_t NSTEP,
                          int32_t n, std::span<const float> NIEDWERTE, std::span<const float> DTWERTE) {
  const float r = static_cast<float>(step_seconds) / 60.0f;
  if (type == RAIN_TYPE_DEPTH_DURATION) return RAIN_SHAPE_DURATIONS(r, D, s, n, NIEDWERTE);
  if (type != RAIN_TYPE_TABLE) return RAIN_DISTRIBUTE(type, step_seconds, N, D, s, NSTEP);
  DesignStormState& st = g_state;
  // Checked ahead of the reservation, so that a refused table does not make the buffers grow.
  if (check_table(D, n, NIEDWERTE, DTWERTE) != RAIN_TABLE_OK) return 0.0f;
  rain_table_reserve(n);
  const int32_t m = RAIN_SHAPE_TABLE(N, D, r, NSTEP, n, NIEDWERTE, DTWERTE, st.tab_dti, st.tab_ni);
  if (m < 1) return 0.0f;
  return RAIN_STEP_DEPTH(s, r, m, st.tab_dti, st.tab_ni, static_cast<float>(D));
}

int32_t RAIN_TABLE_CHECK(int32_t type, int32_t D, int32_t n, std::span<const float> NIEDWERTE,
                         std::span<const float> DTWERTE) {
  if (type == RAIN_TYPE_DEPTH_DURATION) return check_durations(D, n, NIEDWERTE);
  if (type == RAIN_TYPE_TABLE) return check_table(D, n, NIEDWERTE, DTWERTE);
  return RAIN_TABLE_OK;
}

std::string_view rain_table_fault_text(int32_t fault) {
  switch (fault) {
    case RAIN_TABLE_TOO_FEW_DEPTHS: return "depth-duration table with fewer than 18 depths";
    case RAIN_TABLE_DURATION_TOO_LONG: return "duration above 4320 minutes for a depth-duration table";
    case RAIN_TABLE_DEPTHS_NOT_RISING: return "depths of the depth-duration table do not rise with the duration";
    case RAIN_TABLE_NO_ROWS: return "distribution table without rows";
    case RAIN_TABLE_TIMES_NOT_RISING: return "time percentages of the distribution table do not rise";
    default: return {};
  }
}

// S, B and Y are updated in place and the rest of A is returned; t, C, p and A are only read. With
// t = 1, p = 50, A = 10, S = 4, B = 0 and C = 5: X = 2, L = 5, B becomes 3 * 0.632 = 1.90, T =
// 3.90, Y = 2, S = 2 and the result is 6.10.
double RAIN_BUCKET_BALANCE_R8(double& t, double& C, double& p, double& A, double& S, double& B, double& Y) {
  const double f = 1.0 - p / 100.0;
  double X = S - f * S;
  const double L = A - f * A;
  if (X * t > C) X = C / t;
  const double E = std::exp(-t);
  double b_new = (C - X) * (1.0 - E) + E * B;
  double y_new = X;
  // T * t equals X * t plus the change of B, so what is taken from A is found again in Y and B.
  double T = (X * t + (C - X - B) * (1.0 - E)) / t;
  if (T > L) {
    T = L;
    // With T held to L, B follows from the same balance. Should it fall below 0, B is emptied and
    // Y is lowered to what B and L can supply.
    b_new = (L - X) * t + B;
    if (b_new < 0.0) {
      b_new = 0.0;
      y_new = B / t + L;
    }
  }
  B = std::max(0.0, b_new);
  Y = std::max(0.0, y_new);
  S = std::max(0.0, S - Y);
  return std::max(0.0, A - T);
}

// The shares of the hours 0 to 23 of a day's precipitation (their sum is 24).
constexpr std::array<float, 24> FAKTAG = {0.25f, 0.25f, 0.25f, 0.25f, 0.3f, 0.4f,  0.55f, 0.65f,
                                          0.75f, 1.0f,  1.5f,  1.8f,  1.95f, 2.0f, 2.0f,  1.95f,
                                          1.8f,  1.6f,  1.3f,  1.05f, 0.85f, 0.7f, 0.5f,  0.35f};

// The hour's share times a seasonal factor for day d. The sine branch gives 1.58 on day 148 and
// about 2.56 on day 300, where the falling line takes over; that line ends at 1.03 on day 365,
// close to the value of day 1. As the shares add up to 24, the mean over a day's hours is the
// seasonal factor.
float RAIN_HOURFACTOR(int32_t h, int32_t d) {
  if (h < 0 || h > 23) return 0.0f;
  const float w = 2.0f * std::numbers::pi_v<float> / 365.0f;
  const float day = static_cast<float>(d);
  const float g = d <= 300 ? (0.0033f * day + 0.96f) * std::sin(w * (day - 148.0f)) + 1.58f
                           : 2.56f - (1.53f / 65.0f) * (day - 300.0f);
  return FAKTAG[static_cast<size_t>(h)] * g;
}

float RAIN_ONE() { return 1.0f; }

}  // namespace qx
