/*
 * Turns a series of dated values into a new one by comparing each value with one threshold or a
 * low/high pair, and separately lists where a series passes a single threshold. The main routine
 * reads a mode list, sorts each sample to a side, builds up to three candidate points for it
 * (interpolated crossings, then the sample), and filters and revalues them by the mode before
 * appending. The crossing modes on an interpolated series jump from crossing to crossing with a
 * fast test that must agree with the slower functions that build the points. No state is kept
 * between calls; results go straight into the caller's arrays.
 */
#include "stats/series_thresholds.h"

#include <algorithm>
#include <string>

#include "core/fixed_text.h"
#include "core/numeric.h"
#include "core/result_codes.h"
#include "core/text_items.h"
#include "stats/series_support.h"
#include "stats/stat_keywords.h"
#include "timeseries/date_arithmetic.h"

namespace qx {

namespace series_thresholds_detail {

using namespace series_support;

// The tolerance is absolute and added in single precision, so its effect fades as thresholds grow:
// near 100 neighbouring floats are about 7.6e-6 apart and the tolerant tests act as exact ones.
constexpr float kThresholdTol = 1e-6f;

// Inside means that the comparison holds, whichever way it points. One-threshold codes give only
// inside or outside; the range code gives inside, below, above or neutral, never outside.
enum class Side { inside, outside, below, above, neutral };

Side classify(int16_t code, float y, float t, float th) {
  switch (code) {
    case TSALGO_CMP_LT: return y < t ? Side::inside : Side::outside;
    case TSALGO_CMP_LE: return y <= t + kThresholdTol ? Side::inside : Side::outside;
    case TSALGO_CMP_GE: return y >= t - kThresholdTol ? Side::inside : Side::outside;
    case TSALGO_CMP_GT: return y > t ? Side::inside : Side::outside;
    default:
      // Both bounds are exclusive. With 2 and 5, a value of 2 or 5 is neutral: neither inside, nor
      // below, nor above by more than the tolerance. A NaN also ends up neutral here.
      if (t < y && y < th) return Side::inside;
      if (y < t) return Side::below;
      if (y > th + kThresholdTol) return Side::above;
      return Side::neutral;
  }
}

// The upper side of the threshold (the direction a first sample carries).
bool upper_side(int16_t code, Side side) {
  // These range tests, here and in the value functions, depend on the numeric order of the code
  // constants: the two "less" codes first, then the two "greater" codes, then the range.
  if (code <= TSALGO_CMP_LE) return side == Side::outside;
  if (code <= TSALGO_CMP_GT) return side == Side::inside;
  return side == Side::inside || side == Side::above;
}

// The threshold is an exact copy of the low or high limit, which lets later code tell the two
// apart with ==. The direction is 1 for rising and -1 for falling.
struct Crossing {
  float threshold;
  float direction;
};

// The thresholds the series passed from the previous value yp to a sample
// of the side, in the order passed.
int32_t crossings(int16_t code, Side side, float yp, float tl, float th, Crossing out[2]) {
  switch (code) {
    case TSALGO_CMP_LT:
      if (side == Side::inside && yp >= tl) return out[0] = {tl, -1.0f}, 1;
      if (side == Side::outside && yp < tl) return out[0] = {tl, 1.0f}, 1;
      return 0;
    case TSALGO_CMP_LE:
      if (side == Side::inside && yp > tl) return out[0] = {tl, -1.0f}, 1;
      if (side == Side::outside && yp < tl) return out[0] = {tl, 1.0f}, 1;
      return 0;
    case TSALGO_CMP_GE:
    case TSALGO_CMP_GT:
      if (side == Side::inside && yp < tl) return out[0] = {tl, 1.0f}, 1;
      if (side == Side::outside && yp > tl) return out[0] = {tl, -1.0f}, 1;
      return 0;
    default: {
      int32_t k = 0;
      if (side == Side::inside) {
        if (yp < tl) out[k++] = {tl, 1.0f};
        else if (yp > th) out[k++] = {th, -1.0f};
      } else if (side == Side::below && yp > tl) {
        // A fall through the whole band meets the high limit first. From 9 to 1 with limits 3 and
        // 5 the result is 5 and then 3, so the interpolated dates ascend; the rising case below
        // mirrors this.
        if (yp > th) out[k++] = {th, -1.0f};
        out[k++] = {tl, -1.0f};
      } else if (side == Side::above && yp < th) {
        if (yp < tl) out[k++] = {tl, 1.0f};
        out[k++] = {th, 1.0f};
      }
      return k;
    }
  }
}

// Whether the sample y after yp gives a point with a direction: a crossing
// of a threshold as `crossings` finds it, for a sample that is compared
// (not neutral, and inside unless outside samples count). The comparisons
// of `classify` and `crossings`, without branches, so that the long runs
// between crossings are passed over quickly.
template <int32_t kCode>
bool crosses(float yp, float y, float tl, float th, bool valid_only) {
  bool c;
  if constexpr (kCode == TSALGO_CMP_RANGE) {
    const bool all = !valid_only;
    const bool in = (tl < y) & (y < th);
    const bool out = !in;
    const bool low = y < tl;
    const bool not_low = !low;
    const bool below = out & low;
    const bool above = out & not_low & (y > th + kThresholdTol);
    c = (in & ((yp < tl) | (yp > th))) | (all & ((below & (yp > tl)) | (above & (yp < th))));
  } else {
    bool in;
    if constexpr (kCode == TSALGO_CMP_LT) in = y < tl;
    else if constexpr (kCode == TSALGO_CMP_LE) in = y <= tl + kThresholdTol;
    else if constexpr (kCode == TSALGO_CMP_GE) in = y >= tl - kThresholdTol;
    else in = y > tl;
    const bool out = !in;
    const bool all = !valid_only;
    const bool out_counts = out & all;
    if constexpr (kCode == TSALGO_CMP_LT) c = (in & (yp >= tl)) | (out_counts & (yp < tl));
    else if constexpr (kCode == TSALGO_CMP_LE) c = (in & (yp > tl)) | (out_counts & (yp < tl));
    else c = (in & (yp < tl)) | (out_counts & (yp > tl));
  }
  // Equal neighbours can satisfy the tests above through the tolerance: with "<=" and a threshold
  // of 0, two samples of 5e-7 are inside while the previous one is still above 0. They must not
  // count, as interpolation would divide by zero.
  return c & (yp != y);
}

// The first sample from i on (i > 0) that gives a crossing; n when none
// does. Runs of samples are tested together, the run with a crossing then
// one by one.
template <int32_t kCode>
int32_t next_crossing(const float* y, int32_t i, int32_t n, float tl, float th, bool valid_only) {
  // The whole run is evaluated without an early exit, which suits vectorisation. A hit only says
  // that the run holds a crossing; the loop after it finds the exact sample and also handles a
  // tail shorter than 32.
  constexpr int32_t kRun = 32;
  for (; i + kRun <= n; i += kRun) {
    uint32_t any = 0;
    for (int32_t j = 0; j < kRun; ++j) any |= crosses<kCode>(y[i + j - 1], y[i + j], tl, th, valid_only) ? 1u : 0u;
    if (any != 0) break;
  }
  while (i < n && !crosses<kCode>(y[i - 1], y[i], tl, th, valid_only)) ++i;
  return i;
}

// Picks the comparison once per call, so the inner loops carry no switch on the code. Reads the
// value before i, hence i must be at least 1.
int32_t next_crossing(int16_t code, const float* y, int32_t i, int32_t n, float tl, float th, bool valid_only) {
  switch (code) {
    case TSALGO_CMP_LT: return next_crossing<TSALGO_CMP_LT>(y, i, n, tl, th, valid_only);
    case TSALGO_CMP_LE: return next_crossing<TSALGO_CMP_LE>(y, i, n, tl, th, valid_only);
    case TSALGO_CMP_GE: return next_crossing<TSALGO_CMP_GE>(y, i, n, tl, th, valid_only);
    case TSALGO_CMP_GT: return next_crossing<TSALGO_CMP_GT>(y, i, n, tl, th, valid_only);
    default: return next_crossing<TSALGO_CMP_RANGE>(y, i, n, tl, th, valid_only);
  }
}

// A sample is a point of an interpolated series with no crossing in the step before it,
// after_crossing one whose step produced a crossing point, and block a point of a series that is
// not interpolated.
enum class Role { sample, after_crossing, block };

// The value of a point by the switches keep (original values) and show
// (direction marks).
float point_value(int16_t code, Side side, Role role, bool keep, bool show, float y, float tl,
                  float th) {
  const bool low_inside = code <= TSALGO_CMP_LE;  // "<" and "<=": inside is below
  // Without keep and show, the "less" codes cap the value at the threshold (3: 5 gives 3, 2 stays
  // 2), and the "greater" codes give the excess over it (3: 5 gives 2, 2 gives 0).
  if (code <= TSALGO_CMP_GT) {
    const float t = tl;
    if (side == Side::inside) {
      if (low_inside) {
        switch (role) {
          case Role::sample: return show ? -1.0f : y;
          case Role::after_crossing: return show ? 0.0f : y;
          default: return y;
        }
      }
      switch (role) {
        case Role::after_crossing: return keep ? y : show ? 0.0f : y - t;
        default: return keep ? y : show ? 1.0f : y - t;
      }
    }
    if (low_inside) {
      switch (role) {
        case Role::sample: return keep ? y : show ? 1.0f : t;
        case Role::after_crossing: return show ? 0.0f : t;
        default: return t;
      }
    }
    switch (role) {
      case Role::sample: return keep ? y : show ? -1.0f : 0.0f;
      case Role::after_crossing: return keep ? y : 0.0f;
      default: return 0.0f;
    }
  }
  // Without keep and show this is the height above the low limit, capped at the band width: with 2
  // and 5, a value of 4 gives 2, 9 gives 3 and 1 gives 0. With keep, values above the band are cut
  // to the high limit.
  switch (side) {
    case Side::inside:
      if (role == Role::after_crossing) return keep ? y : show ? 0.0f : y - tl;
      return keep ? y : show ? 1.0f : y - tl;
    case Side::below:
      if (role == Role::sample) return keep ? y : show ? -1.0f : 0.0f;
      return 0.0f;
    default:  // above
      if (role == Role::after_crossing) return keep ? th : show ? 0.0f : th - tl;
      return keep ? th : show ? 1.0f : th - tl;
  }
}

// Matches the value a sample lying on the threshold would have, so the curve joins without a jump.
// With show it is the direction mark instead, and the sample after it gets 0 from point_value, so
// the mark appears once.
float crossing_value(int16_t code, const Crossing& c, bool keep, bool show, float tl, float th) {
  if (code <= TSALGO_CMP_LE) return show ? c.direction : tl;
  if (code <= TSALGO_CMP_GT) return keep ? tl : show ? c.direction : 0.0f;
  if (keep) return c.threshold;
  if (show) return c.direction;
  return c.threshold == tl ? 0.0f : th - tl;
}

// A direction of 0 marks an ordinary sample, which the crossing modes drop.
struct Point {
  DATE_VALUE date;
  float value;
  float direction;
};

}  // namespace series_thresholds_detail

using namespace series_thresholds_detail;
using namespace series_support;

// Returns the number of pairs written. An interpolated series yields one point for the first
// sample and at most two for each later one, or three with the range code, so 3N-2 pairs of room
// suffice in every mode.
int32_t TSALGO_THRESHOLD(int16_t IVALUEMODE, int16_t IINTERPRETATION, bool LKEEPORIGINAL,
                         bool LSHOWDIRECTION, bool LKEEPVALIDONLY, float R4LOW, float R4HIGH,
                         std::string_view CRETURNMODE, std::string_view CUNITDEFAULT, int32_t N,
                         std::span<const DATE_VALUE> R8X, std::span<const float> R4Y,
                         std::span<DATE_VALUE> R8XNEU, std::span<float> R4YNEU) {
  if (IINTERPRETATION == 4) return 0;
  // The return mode, its modifier and the unit of durations; every item of
  // the list is read, however many there are.
  const std::string default_unit(CUNITDEFAULT.substr(0, std::min<size_t>(1, CUNITDEFAULT.size())));
  std::string unit = default_unit, mode, modifier, previous;
  // At most ten items; later ones are ignored.
  for (int32_t k = 1; k <= 10; ++k) {
    const Text512 item = STR_ITEM(CRETURNMODE, "|", k);
    const std::string_view text = item.view();
    // The first empty item ends the list, so anything after a doubled separator is ignored.
    if (text.empty()) break;
    if (k == 1) mode = text;
    if (k == 2) modifier = text;
    // The unit is the first letter of the item after DURATION, wherever that stands: "DURATION|d"
    // and "INTERSECT|DURATION|d" both select d. A letter whose unit code is 0 falls back to the
    // default.
    if (k > 1 && previous == "DURATION") {
      unit = std::string(1, text[0]);
      if (DATE_UNIT_CODE(unit) == 0) unit = default_unit;
    }
    previous = text;
  }
  N = bounded(N, R8X.size(), R4Y.size());
  if (N < 1) return 0;
  // Any other code compares nothing: every value passes unchanged.
  const bool no_comparison = IVALUEMODE < TSALGO_CMP_LT || IVALUEMODE > TSALGO_CMP_RANGE;
  const size_t room = std::min(R8XNEU.size(), R4YNEU.size());
  const bool intersect = mode == "INTERSECT", up = mode == "INTERSECT_UP",
             down = mode == "INTERSECT_DOWN";
  const bool count_mode = mode == "COUNT", duration_mode = mode == "DURATION";
  const bool by_duration = modifier == "DURATION", by_count = modifier == "COUNT";
  const float tl = R4LOW, th = R4HIGH;
  const bool keep = LKEEPORIGINAL, show = LSHOWDIRECTION;

  // The crossing modes pass only points with a direction: a sample without
  // one needs no value.
  const bool samples_pass = !(intersect || up || down);
  // Then, on an interpolated series, only a sample with a crossing before
  // it gives a point after the first: the samples between are passed over.
  const bool crossings_only = !samples_pass && !no_comparison && IINTERPRETATION == 1;
  int32_t m = 0;
  for (int32_t i = 0; i < N; ++i) {
    if (crossings_only && i > 0) {
      // The search starts at i itself, and the loop increment then moves past the sample found, so
      // each crossing step is handled once.
      i = next_crossing(IVALUEMODE, R4Y.data(), i, N, tl, th, LKEEPVALIDONLY);
      if (i >= N) break;
    }
    const float y = R4Y[i];
    const Side side = no_comparison ? Side::inside : classify(IVALUEMODE, y, tl, th);
    const bool inside = side == Side::inside;
    Point pts[3];
    int32_t np = 0;
    if (no_comparison) {
      if (samples_pass) pts[np++] = {R8X[i], y, 0.0f};
    } else if (side == Side::neutral || (!inside && LKEEPVALIDONLY)) {
      // Samples that are not compared stay in the output as zeros instead of being dropped, which
      // keeps one point for each of them.
      if (samples_pass) pts[np++] = {R8X[i], 0.0f, 0.0f};
    } else if (IINTERPRETATION != 1) {
      // These points carry no direction, so the crossing modes return no pairs for a series that
      // is not interpolated.
      if (samples_pass)
        pts[np++] = {R8X[i], point_value(IVALUEMODE, side, Role::block, keep, show, y, tl, th), 0.0f};
    } else if (i == 0) {
      // The first sample has no step before it but still gets a direction from its side, so the
      // crossing modes can report it as the starting state.
      pts[np++] = {R8X[i], point_value(IVALUEMODE, side, Role::sample, keep, show, y, tl, th),
                   upper_side(IVALUEMODE, side) ? 1.0f : -1.0f};
    } else {
      const float yp = R4Y[i - 1];
      Crossing cr[2];
      // Equal neighbours cannot place a crossing between them.
      const int32_t nc = yp == y ? 0 : crossings(IVALUEMODE, side, yp, tl, th, cr);
      for (int32_t c = 0; c < nc; ++c) {
        // The share of the step before the crossing: from 2 to 6 with a threshold of 3 it is 0.25,
        // a quarter of the way between the two dates.
        const float f = (cr[c].threshold - yp) / (y - yp);
        const DATE_VALUE at = R8X[i - 1] + static_cast<double>(f) * (R8X[i] - R8X[i - 1]);
        pts[np++] = {at, crossing_value(IVALUEMODE, cr[c], keep, show, tl, th), cr[c].direction};
      }
      const Role role = nc > 0 ? Role::after_crossing : Role::sample;
      if (samples_pass) pts[np++] = {R8X[i], point_value(IVALUEMODE, side, role, keep, show, y, tl, th), 0.0f};
    }
    for (int32_t j = 0; j < np; ++j) {
      const Point& pt = pts[j];
      bool pass = true;
      if (intersect) pass = pt.direction != 0.0f;
      else if (up) pass = pt.direction > 0.0f;
      else if (down) pass = pt.direction < 0.0f;
      if (!pass) continue;
      const auto duration = [&]() {
        // Measured from the last pair written, not from the previous sample, so points filtered
        // out lengthen it. The first pair has no predecessor and gets 0.
        return m == 0 ? 0.0f
                      : static_cast<float>(DATE_DIFF(R8XNEU[static_cast<size_t>(m - 1)], pt.date, unit));
      };
      float value = pt.value;
      if (intersect || up || down) {
        // A rising crossing restarts the clock with 0; the falling one that follows it then holds
        // the time since that rise.
        if (by_duration) value = (intersect && pt.direction > 0.0f) ? 0.0f : duration();
        else if (by_count) value = 1.0f;
      } else if (count_mode) {
        // Crossing points take the side of the sample that ends their step.
        value = inside ? 1.0f : 0.0f;
      } else if (duration_mode) {
        value = duration();
      }
      // Checked before each write, so when room runs out the pairs already stored remain in the
      // arrays.
      if (static_cast<size_t>(m) >= room) return STAT_RC_NO_ROOM;
      R8XNEU[static_cast<size_t>(m)] = pt.date;
      R4YNEU[static_cast<size_t>(m)] = value;
      ++m;
    }
  }
  return m;
}

// Lists the interpolated passages of one threshold with their direction and returns their number.
// N samples have N-1 steps with at most one passage each, so N-1 pairs of room are enough.
int32_t TSALGO_CROSSINGS(float R4THRESHOLD, int32_t N, std::span<const DATE_VALUE> R8X,
                         std::span<const float> R4Y, std::span<DATE_VALUE> R8XINTERSECT,
                         std::span<float> R4DIRECTION) {
  N = bounded(N, R8X.size(), R4Y.size());
  if (N < 1) return 0;
  const size_t room = std::min(R8XINTERSECT.size(), R4DIRECTION.size());
  // Zeroes up to N entries first, so those beyond the returned count read as 0.
  const size_t clear = std::min(room, static_cast<size_t>(N));
  std::fill_n(R8XINTERSECT.begin(), clear, 0.0);
  std::fill_n(R4DIRECTION.begin(), clear, 0.0f);
  const float t = R4THRESHOLD;
  size_t k = 0;
  for (int32_t j = 1; j < N; ++j) {
    const float yp = R4Y[j - 1], y = R4Y[j];
    // A step with a missing value at either end is skipped; no crossing is interpolated across a
    // gap.
    if (REAL_EQUAL(yp, MISSING_VALUE) || REAL_EQUAL(y, MISSING_VALUE)) continue;
    float direction = 0.0f;
    // A value on the threshold counts at the start of a step but not at its end. The series 2, 3,
    // 4 with a threshold of 3 therefore gives one rise, dated at the 3, rather than two.
    if (yp <= t && t < y) direction = 1.0f;
    else if (y < t && t <= yp) direction = -1.0f;
    else continue;
    if (k >= room) return STAT_RC_NO_ROOM;
    // Both accepted cases require the two values to differ, so the divisor is not zero.
    const float f = (t - yp) / (y - yp);
    R8XINTERSECT[k] = R8X[j - 1] + static_cast<double>(f) * (R8X[j] - R8X[j - 1]);
    R4DIRECTION[k] = direction;
    ++k;
  }
  return static_cast<int32_t>(k);
}

}  // namespace qx
