/*
 * Turns a series into curve points, in device units or plot units, and maps plot points back to
 * values. Both builders check the room with points_fit, fill a frame (DeviceFrame or PlotFrame)
 * with margins and scales, and hand it to the shared template build_points. That loop walks the
 * series pair by pair, lets the frame map the values and move the end points, and passes each
 * finished point to a lambda that limits y and appends to PKTE. The lambda does not check bounds,
 * so points_needed must match exactly what build_points emits.
 */
#include "core/curve_points.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/result_codes.h"

namespace qx {
namespace {

// The drawing style behind an interpretation number. With none, build_points emits nothing except
// the two base line points of mode 1.
enum class Group { none, lines, steps_right, steps_left };

Group group_of(int32_t interpretation) {
  switch (interpretation) {
    case 1: case 4: return Group::lines;
    case 2: return Group::steps_right;
    case 3: case 5: return Group::steps_left;
    default: return Group::none;
  }
}

// The number of points one call writes.
int64_t points_needed(Group g, int32_t mode, int64_t n) {
  // Mode 1 writes its two base line points even for a short series or an unknown interpretation,
  // because build_points emits them outside its loop.
  const int64_t base_line = mode == 1 ? 2 : 0;
  if (n < 2 || g == Group::none || mode < -1 || mode > 2) return base_line;
  switch (mode) {
    // Every step after the first point takes two points. For n = 3, lines need 3 and steps 5; mode
    // 1 adds the base line ends, which gives 5 and 7.
    case 0: return g == Group::lines ? n : 2 * n - 1;
    case 1: return g == Group::lines ? n + 2 : 2 * n + 1;
    default: return n;  // -1 and 2
  }
}

// One point of the series: abscissa offset from X_START, value (0.0 for a
// missing one) and its place in plot units.
struct Pt {
  double d;
  float v;
  float x;
  float y;
};

// A point to write; `raw_y` marks the y of -1 that is stored as it is.
struct Out {
  float x;
  float y;
  bool raw_y;
};

float value_of(float y, float error_value) {
  // Around large markers the spacing of floats is wider than 1e-6 (about 0.001 near 9999), so
  // there the test amounts to equality. A NaN value passes through unchanged.
  return std::fabs(y - error_value) < 1e-6f ? 0.0f : y;
}

// The builder common to both point kinds. Frame maps abscissae and values to
// plot units and moves the end points of a curve; emit writes one point.
template <class Frame, class Emit>
void build_points(const Frame& fr, float error_value, int32_t interpretation, int32_t mode,
                  size_t n, std::span<const double> X, std::span<const float> Y, Emit emit) {
  const Group g = group_of(interpretation);
  const bool valid = g != Group::none && mode >= -1 && mode <= 2;
  if (mode == 1) emit(Out{fr.left(), fr.base(), false});
  if (n >= 2 && valid) {
    Pt P{};
    for (size_t i = 1; i < n; ++i) {
      const float v_prev = value_of(Y[i - 1], error_value);
      const float v_cur = value_of(Y[i], error_value);
      // The mean is taken from the values themselves, before an end point is moved.
      const float m = fr.y_of((v_prev + v_cur) / 2.0f);
      bool left_moved = false;
      if (i == 1) {
        P = fr.point(X[0], v_prev);
      }
      Pt C = fr.point(X[i], v_cur);
      // The first point moves before the last. With n = 2 both calls work on the same pair, so
      // move_last sees the moved P and learns through left_moved whether the line was already cut.
      if (i == 1) left_moved = fr.move_first(g, P, C);
      if (i == n - 1) fr.move_last(g, P, C, n, left_moved);
      const bool first = i == 1;
      switch (mode) {
        case -1:
          if (first) emit(Out{P.x, -1.0f, true});
          emit(Out{C.x, -1.0f, true});
          break;
        case 0:
        case 1:
          if (g == Group::lines && mode == 1) {
            if (first) emit(Out{P.x, fr.base(), false});
            // Interpretation 1 puts the mean of the two values at the right abscissa,
            // interpretation 4 the left value. For values 2 and 6 the point stands for 4 or for 2.
            emit(Out{C.x, interpretation == 1 ? m : P.y, false});
            break;
          }
          if (first) emit(Out{P.x, P.y, false});
          // A step to the right runs level at the old value and then jumps at C.x; a step to the
          // left jumps at P.x and then runs level at the new value.
          if (g == Group::steps_right) emit(Out{C.x, P.y, false});
          if (g == Group::steps_left) emit(Out{P.x, C.y, false});
          emit(Out{C.x, C.y, false});
          break;
        default:  // 2
          // With steps that end at their abscissa, the first interval already has the second
          // value, so the first point takes C.y.
          if (first) emit(g == Group::steps_left ? Out{P.x, C.y, false} : Out{P.x, P.y, false});
          emit(Out{C.x, C.y, false});
          break;
      }
      P = C;
    }
  }
  if (mode == 1) emit(Out{fr.right(), fr.base(), false});
}

// y of the straight line through a and b at x (b's y when their x are equal),
// the slope in single and the step in double precision, from point `from`.
float line_y(float ax, float ay, float bx, float by, double x, float from_x, float from_y) {
  // Exact equality is enough, as the test is there to keep the slope from dividing by zero.
  if (ax == bx) return by;
  const float slope = (by - ay) / (bx - ax);
  return static_cast<float>(from_y + static_cast<double>(slope) * (x - from_x));
}

// Frame for device output. It limits abscissae to the margin lines when mapping, so its end points
// are moved in plot units and not by offset.
struct DeviceFrame {
  double x_start, x_range, margin_x;
  float y_min, y_max, k_value, dh, base_y;
  double dw;
  float width;

  float left() const { return static_cast<float>(margin_x); }
  float right() const { return static_cast<float>(width - margin_x); }
  float base() const { return base_y; }
  float y_of(float v) const {
    const float f = (v - y_min) / (y_max - y_min);
    // Y_MIN lands on the base line. With limits 0 and 10, k_value 1, dh 100 and base_y 110, a
    // value of 5 gets y = 60.
    return base_y - k_value * dh * f;
  }
  Pt point(double x, float v) const {
    double d = x - x_start;
    if (d < 0.0) d = 0.0;
    if (d > x_range) d = x_range;
    return Pt{x - x_start, v, static_cast<float>(margin_x + dw * (d / x_range)), y_of(v)};
  }
  bool move_first(Group g, Pt& P, const Pt& C) const {
    const float lx = left();
    // The height at the margin must be computed while P.x still holds the mapped abscissa; the
    // next statement overwrites it.
    if (g == Group::lines) P.y = line_y(P.x, P.y, C.x, C.y, margin_x, P.x, P.y);
    P.x = lx;
    return true;
  }
  void move_last(Group g, const Pt& P, Pt& C, size_t n, bool) const {
    // A line of two points keeps its second point where it was mapped; longer lines are carried on
    // to the right margin.
    if (g != Group::lines || n <= 2) return;
    const double rx = width - margin_x;
    C.y = C.x == P.x ? P.y : line_y(P.x, P.y, C.x, C.y, rx, C.x, C.y);
    C.x = static_cast<float>(rx);
  }
};

// Frame for plot output. It does not limit abscissae: a point outside the range maps beyond the
// margins, and the end points are cut by offset and value.
struct PlotFrame {
  double x_start, xr;
  float y_min, y_max, dh, dw, margin_left, width, margin_right, base_y;
  bool inverted;

  float left() const { return margin_left; }
  float right() const { return width - margin_right; }
  float base() const { return base_y; }
  float y_of(float v) const {
    const float f = (v - y_min) / (y_max - y_min);
    return inverted ? base_y + dh * f : base_y - dh * f;
  }
  Pt at_offset(double d, float v) const {
    return Pt{d, v, static_cast<float>(margin_left + dw * (d / xr)), y_of(v)};
  }
  Pt point(double x, float v) const { return at_offset(x - x_start, v); }
  // The value at offset d of the line through a and b (b's value when their
  // offsets are equal), taken from point `from`.
  static float value_at(const Pt& a, const Pt& b, double d, const Pt& from) {
    if (a.d == b.d) return b.v;
    const auto slope = static_cast<float>((b.v - a.v) / (b.d - a.d));
    return static_cast<float>(from.v + static_cast<double>(slope) * (d - from.d));
  }
  bool move_first(Group g, Pt& P, const Pt& C) const {
    // A line that starts before the plot is cut at offset 0. From offset -2, value 10 to offset 2,
    // value 30 the slope is 5, so the cut point has value 20.
    if (g == Group::lines && P.d < 0.0) {
      P = at_offset(0.0, value_at(P, C, 0.0, P));
      return true;
    }
    // The first step starts at the left margin with its own value, whether the series begins
    // before or after X_START.
    if (g == Group::steps_right) P = at_offset(0.0, P.v);
    return false;
  }
  void move_last(Group g, const Pt& P, Pt& C, size_t, bool left_moved) const {
    // left_moved can be true here just for a series of two points, whose single segment was
    // already cut on the left.
    if (g != Group::lines || left_moved || !(C.d > xr)) return;
    // For points at offsets 8 and 12 with values 4 and 8 and xr = 10, the slope is 1 and the cut
    // value 6.
    const float v = P.d == C.d ? P.v : value_at(P, C, xr, C);
    C = at_offset(xr, v);
  }
};

// Casting a NaN or an out-of-range float to an integer is undefined, so both are caught first. The
// upper limit is 2^31 because INT32_MAX has no exact float.
int32_t saturate_int(float v) {
  if (std::isnan(v)) return 0;
  if (v >= 2147483648.0f) return INT32_MAX;
  if (v <= -2147483648.0f) return INT32_MIN;
  return static_cast<int32_t>(v);
}

size_t series_length(int32_t N, std::span<const double> X, std::span<const float> Y) {
  // Tested before the cast, which would turn a negative N into a huge length.
  if (N <= 0) return 0;
  return std::min({static_cast<size_t>(N), X.size(), Y.size()});
}

size_t room(int32_t capacity, size_t array_size) {
  return capacity <= 0 ? 0 : std::min(static_cast<size_t>(capacity), array_size);
}

// Whether the points of the series (`n` values) fit into the output's room.
bool points_fit(int32_t interpretation, int32_t mode, int32_t N, std::span<const double> X,
                std::span<const float> Y, int32_t capacity, size_t out_size, size_t& n) {
  n = series_length(N, X, Y);
  const int64_t needed = points_needed(group_of(interpretation), mode, static_cast<int64_t>(n));
  // The count is at least 0, so the unsigned comparison holds.
  return static_cast<uint64_t>(needed) <= room(capacity, out_size);
}

}  // namespace

int32_t CURVE_DEVICE_POINTS(float ERROR_VALUE, int32_t INTERPRETATION, int32_t MODE,
                            double X_START, double X_RANGE, double MARGIN_X, float MARGIN_Y,
                            float Y_MIN, float Y_MAX, float K_HEIGHT, float K_MARGIN,
                            float K_VALUE, float PLOT_HEIGHT, float WIDTH, float HEIGHT,
                            float DEVICE_WIDTH, float DEVICE_HEIGHT, int32_t N,
                            std::span<const double> X, std::span<const float> Y,
                            int32_t CAPACITY, std::span<DevicePoint> PKTE) {
  size_t n = 0;
  if (!points_fit(INTERPRETATION, MODE, N, X, Y, CAPACITY, PKTE.size(), n)) return CURVE_RC_NO_ROOM;

  DeviceFrame fr{};
  fr.x_start = X_START;
  fr.x_range = X_RANGE;
  fr.margin_x = MARGIN_X;
  fr.y_min = Y_MIN;
  fr.y_max = Y_MAX;
  fr.k_value = K_VALUE;
  fr.dh = PLOT_HEIGHT - 2.0f * MARGIN_Y;
  fr.base_y = K_HEIGHT * PLOT_HEIGHT - K_MARGIN * MARGIN_Y;
  fr.dw = WIDTH - 2.0 * MARGIN_X;
  fr.width = WIDTH;

  const float y_limit = DEVICE_HEIGHT + 1.0f;
  size_t np = 0;
  build_points(fr, ERROR_VALUE, INTERPRETATION, MODE, n, X, Y, [&](const Out& o) {
    // Plot units scale to device units and the fraction is dropped: x = 50 of WIDTH 200 on 1000
    // device units gives 250. The y of -1 from mode -1 skips the scaling.
    DevicePoint p{saturate_int(o.x / WIDTH * DEVICE_WIDTH),
                  o.raw_y ? -1 : saturate_int(o.y / HEIGHT * DEVICE_HEIGHT)};
    // Points outside stay just beyond the edge. For a DEVICE_HEIGHT of 600, y ends up between -1
    // and 601.
    if (static_cast<float>(p.y) < -1.0f) {
      p.y = -1;
    } else if (static_cast<float>(p.y) >= y_limit) {
      p.y = saturate_int(y_limit);
    }
    PKTE[np++] = p;
  });
  return static_cast<int32_t>(np);
}

int32_t CURVE_DEVICE_POINTS_2(float ERROR_VALUE, int32_t INTERPRETATION, int32_t MODE,
                              double X_START, double X_RANGE, double MARGIN_X, float MARGIN_Y,
                              float Y_MIN, float Y_MAX, float K_HEIGHT, float K_MARGIN,
                              float K_VALUE, float PLOT_HEIGHT, float WIDTH, float HEIGHT,
                              float DEVICE_WIDTH, float DEVICE_HEIGHT, int32_t N,
                              std::span<const double> X, std::span<const float> Y,
                              int32_t CAPACITY, std::span<DevicePoint> PKTE) {
  return CURVE_DEVICE_POINTS(ERROR_VALUE, INTERPRETATION, MODE, X_START, X_RANGE, MARGIN_X,
                             MARGIN_Y, Y_MIN, Y_MAX, K_HEIGHT, K_MARGIN, K_VALUE, PLOT_HEIGHT,
                             WIDTH, HEIGHT, DEVICE_WIDTH, DEVICE_HEIGHT, N, X, Y, CAPACITY, PKTE);
}

int32_t CURVE_PLOT_POINTS(float ERROR_VALUE, int32_t INTERPRETATION, int32_t MODE, bool INVERTED,
                          double X_START, double X_END, float Y_MIN, float Y_MAX, float WIDTH,
                          float HEIGHT, float MARGIN_LEFT, float MARGIN_RIGHT,
                          float MARGIN_BOTTOM, float MARGIN_TOP, int32_t N,
                          std::span<const double> X, std::span<const float> Y,
                          int32_t CAPACITY, std::span<PlotPoint> PKTE) {
  size_t n = 0;
  if (!points_fit(INTERPRETATION, MODE, N, X, Y, CAPACITY, PKTE.size(), n)) return CURVE_RC_NO_ROOM;

  PlotFrame fr{};
  fr.x_start = X_START;
  fr.xr = X_END - X_START;
  fr.y_min = Y_MIN;
  fr.y_max = Y_MAX;
  fr.dw = WIDTH - MARGIN_LEFT - MARGIN_RIGHT;
  fr.dh = HEIGHT - MARGIN_BOTTOM - MARGIN_TOP;
  fr.margin_left = MARGIN_LEFT;
  fr.width = WIDTH;
  fr.margin_right = MARGIN_RIGHT;
  fr.inverted = INVERTED;
  fr.base_y = INVERTED ? MARGIN_TOP : HEIGHT - MARGIN_BOTTOM;

  const float y_limit = HEIGHT + 1.0f;
  size_t np = 0;
  build_points(fr, ERROR_VALUE, INTERPRETATION, MODE, n, X, Y, [&](const Out& o) {
    // raw_y needs no test here: -1 is already in plot units and passes the limits below unchanged.
    PlotPoint p{o.x, o.y};
    if (p.y < -1.0f) {
      p.y = -1.0f;
    } else if (p.y >= y_limit) {
      p.y = y_limit;
    }
    PKTE[np++] = p;
  });
  return static_cast<int32_t>(np);
}

int32_t PLOT_POINTS_TO_VALUES(bool ALLOW_NEGATIVE, bool INVERTED, double X_START, double X_END,
                              float Y_MIN, float Y_MAX, float WIDTH, float HEIGHT,
                              float MARGIN_LEFT, float MARGIN_RIGHT, float MARGIN_BOTTOM,
                              float MARGIN_TOP, int32_t N, std::span<double> X,
                              std::span<float> Y, std::span<const PlotPoint> PKTE) {
  if (N < 1) return 0;
  const size_t n = std::min({static_cast<size_t>(N), X.size(), Y.size(), PKTE.size()});
  // The same inner width and height as in CURVE_PLOT_POINTS; the results match only if both calls
  // get the same margins and ranges.
  const double dw = static_cast<double>(WIDTH) - MARGIN_LEFT - MARGIN_RIGHT;
  const float dh = HEIGHT - MARGIN_BOTTOM - MARGIN_TOP;
  for (size_t k = 0; k < n; ++k) {
    const float dx = PKTE[k].x - MARGIN_LEFT;
    // With a range from 0 to 10, WIDTH 120 and side margins of 10, x = 60 is 50 of 100 units and
    // gives 5.
    X[k] = X_START + (dx / dw) * (X_END - X_START);
    // The distance from the base line, which is the top margin line when inverted and the bottom
    // one otherwise.
    const float t = INVERTED ? PKTE[k].y - MARGIN_TOP : HEIGHT - PKTE[k].y - MARGIN_BOTTOM;
    float y = Y_MIN + (t / dh) * (Y_MAX - Y_MIN);
    // A NaN stays NaN, since std::max returns its first argument when the comparison fails.
    if (!ALLOW_NEGATIVE) y = std::max(y, 0.0f);
    Y[k] = y;
  }
  return static_cast<int32_t>(n);
}

}  // namespace qx
