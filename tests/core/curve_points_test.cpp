/*
 * Checks the builders that turn a series of abscissae and values into the points of a curve, in
 * whole device units or in plot units, and the way back from plot points to values. The helpers
 * device_points and plot_points hold the frame constant, so a case names only what differs from
 * it. They also check that nothing is written behind the returned count. In this frame an abscissa
 * x lands at 8 + 12x and a value v at 56 - 6v, or at 8 + 6v when the axis is turned over; the
 * expected points can be worked out from that.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/curve_points.h"
#include "core/result_codes.h"

namespace qx {
namespace {

using Pairs = std::vector<std::pair<float, float>>;
constexpr float kMissing = -9999.999f;

// The frame of every case: a 64 x 64 plot, margins 8, abscissae 0 to 4,
// values 0 to 8; device units equal plot units.
struct DeviceCall {
  // The cases show 1 and 4 as straight lines, 2 as steps that hold a value until the next
  // abscissa, and 3 and 5 as steps that take the next value at once.
  int32_t interpretation = 1;
  // 0 gives the curve, 1 closes it with a point on the base line at both margins, 2 gives one
  // point per value, and -1 puts each point at height -1.
  int32_t mode = 0;
  // The height in plot units comes out as k_height * 64 - k_margin * 8 - k_value * 6v. With all
  // three at 1 this is 56 - 6v; with 0, -1 and -1 it is 8 + 6v, the axis turned over.
  float k_height = 1.0f, k_margin = 1.0f, k_value = 1.0f;
  float device = 64.0f;
  int32_t capacity = 64;
  bool second_entry = false;
};

Pairs device_points(const DeviceCall& c, const std::vector<double>& x, const std::vector<float>& y,
                    int32_t* result = nullptr) {
  // -77 is a coordinate that no case expects, so a slot still holding it was not written.
  std::vector<DevicePoint> pk(64, DevicePoint{-77, -77});
  auto op = c.second_entry ? CURVE_DEVICE_POINTS_2 : CURVE_DEVICE_POINTS;
  const int32_t np = op(kMissing, c.interpretation, c.mode, 0.0, 4.0, 8.0, 8.0f, 0.0f, 8.0f,
                        c.k_height, c.k_margin, c.k_value, 64.0f, 64.0f, 64.0f, c.device,
                        c.device, static_cast<int32_t>(x.size()), x, y, c.capacity, pk);
  if (result != nullptr) *result = np;
  Pairs out;
  for (int32_t k = 0; k < np; ++k) out.emplace_back(pk[k].x, pk[k].y);
  // With a count of zero or below the check starts at the first slot, so a refused call must have
  // left the whole array untouched.
  for (size_t k = np > 0 ? static_cast<size_t>(np) : 0; k < pk.size(); ++k) {
    EXPECT_EQ(pk[k].x, -77) << "written behind NP";
  }
  return out;
}

struct PlotCall {
  int32_t interpretation = 1;
  int32_t mode = 0;
  bool inverted = false;
  int32_t capacity = 64;
};

Pairs plot_points(const PlotCall& c, const std::vector<double>& x, const std::vector<float>& y,
                  int32_t* result = nullptr) {
  std::vector<PlotPoint> pk(64, PlotPoint{-77.0f, -77.0f});
  const int32_t np = CURVE_PLOT_POINTS(kMissing, c.interpretation, c.mode, c.inverted, 0.0, 4.0,
                                       0.0f, 8.0f, 64.0f, 64.0f, 8.0f, 8.0f, 8.0f, 8.0f,
                                       static_cast<int32_t>(x.size()), x, y, c.capacity, pk);
  if (result != nullptr) *result = np;
  Pairs out;
  for (int32_t k = 0; k < np; ++k) out.emplace_back(pk[k].x, pk[k].y);
  for (size_t k = np > 0 ? static_cast<size_t>(np) : 0; k < pk.size(); ++k) {
    EXPECT_EQ(pk[k].x, -77.0f) << "written behind NP";
  }
  return out;
}

// These values land on {8, 56}, {32, 32} and {56, 8} in the device frame.
const std::vector<double> kX = {0, 2, 4};
const std::vector<float> kY = {0, 4, 8};

TEST(CurvePoints, DeviceWorkedExample) {
  struct Case { int32_t interpretation, mode; Pairs points; };
  const Pairs line = {{8, 56}, {32, 32}, {56, 8}};
  // In mode 1 interpretation 1 draws the mean of a value and the one before it, (56 + 32) / 2 =
  // 44, while 4 draws the previous value itself. In mode 2 interpretation 5 gives the first point
  // the second value. An unknown interpretation or mode yields no points, except that mode 1 still
  // gives its two base points.
  const Case cases[] = {
      {1, 0, line}, {4, 0, line}, {1, 2, line}, {4, 2, line},
      {1, 1, {{8, 56}, {8, 56}, {32, 44}, {56, 20}, {56, 56}}},
      {4, 1, {{8, 56}, {8, 56}, {32, 56}, {56, 32}, {56, 56}}},
      {2, 0, {{8, 56}, {32, 56}, {32, 32}, {56, 32}, {56, 8}}},
      {2, 1, {{8, 56}, {8, 56}, {32, 56}, {32, 32}, {56, 32}, {56, 8}, {56, 56}}},
      {2, 2, line},
      {3, 0, {{8, 56}, {8, 32}, {32, 32}, {32, 8}, {56, 8}}},
      {5, 0, {{8, 56}, {8, 32}, {32, 32}, {32, 8}, {56, 8}}},
      {3, 1, {{8, 56}, {8, 56}, {8, 32}, {32, 32}, {32, 8}, {56, 8}, {56, 56}}},
      {5, 2, {{8, 32}, {32, 32}, {56, 8}}},
      {1, -1, {{8, -1}, {32, -1}, {56, -1}}},
      {2, -1, {{8, -1}, {32, -1}, {56, -1}}},
      {5, -1, {{8, -1}, {32, -1}, {56, -1}}},
      {0, 0, {}}, {6, 2, {}}, {1, 3, {}}, {2, -2, {}},
      {6, 1, {{8, 56}, {56, 56}}},
  };
  for (const Case& c : cases) {
    DeviceCall call;
    call.interpretation = c.interpretation;
    call.mode = c.mode;
    EXPECT_EQ(device_points(call, kX, kY), c.points) << c.interpretation << "/" << c.mode;
    call.second_entry = true;
    EXPECT_EQ(device_points(call, kX, kY), c.points) << c.interpretation << "/" << c.mode;
  }
}

TEST(CurvePoints, ShortSeriesAndMissingValues) {
  for (int32_t mode : {-1, 0, 1, 2}) {
    for (const std::vector<double>& x : {std::vector<double>{}, std::vector<double>{2.0}}) {
      const std::vector<float> y(x.size(), 4.0f);
      DeviceCall dc;
      dc.mode = mode;
      // Fewer than two values make no curve; mode 1 still draws the base line from margin to
      // margin.
      const Pairs expected = mode == 1 ? Pairs{{8, 56}, {56, 56}} : Pairs{};
      EXPECT_EQ(device_points(dc, x, y), expected) << mode;
      PlotCall pc;
      pc.mode = mode;
      EXPECT_EQ(plot_points(pc, x, y), expected) << mode;
    }
  }
  // A missing value is drawn at 0.0, for both builders.
  const std::vector<float> missing_first = {kMissing, 4, 8};
  for (int32_t interpretation : {1, 2, 3}) {
    for (int32_t mode : {0, 1, 2}) {
      DeviceCall dc;
      dc.interpretation = interpretation;
      dc.mode = mode;
      // kY begins with 0, so a missing first value must give exactly the points of kY.
      EXPECT_EQ(device_points(dc, kX, missing_first), device_points(dc, kX, kY));
      PlotCall pc;
      pc.interpretation = interpretation;
      pc.mode = mode;
      EXPECT_EQ(plot_points(pc, kX, missing_first), plot_points(pc, kX, kY));
    }
  }
}

TEST(CurvePoints, DeviceEndsAndLimits) {
  // The ends are extrapolated, not just shifted: 2 at abscissa 1 and 4 at 2 lead to 0 at abscissa
  // 0, hence {8, 56} instead of {20, 44}.
  DeviceCall dc;
  // Lines run from margin line to margin line.
  EXPECT_EQ(device_points(dc, {1, 2, 3}, {2, 4, 6}), (Pairs{{8, 56}, {32, 32}, {56, 8}}));
  // With two values only the left end moves.
  EXPECT_EQ(device_points(dc, {1, 2}, {2, 4}), (Pairs{{8, 56}, {32, 32}}));
  // Abscissae outside the range land on the nearer margin line.
  dc.mode = 2;
  // Mode 2 only limits the abscissa and keeps the value, so two points may fall on the same margin
  // line.
  EXPECT_EQ(device_points(dc, {-5, -1, 2, 9, 12}, {4, 4, 4, 4, 4}),
            (Pairs{{8, 32}, {8, 32}, {32, 32}, {56, 32}, {56, 32}}));
  // Values beyond the range are limited to -1 and DEVICE_HEIGHT + 1.
  EXPECT_EQ(device_points(dc, kX, {16, 4, -8}), (Pairs{{8, -1}, {32, 32}, {56, 65}}));
  // Steps begin on the left margin line.
  dc.interpretation = 2;
  // dc still carries mode 2 from above. The first step keeps its value 2, height 44, and only its
  // abscissa moves from 20 to 8; the right end stays at 44.
  dc.mode = 0;
  EXPECT_EQ(device_points(dc, {1, 2, 3}, {2, 4, 6}),
            (Pairs{{8, 44}, {32, 44}, {32, 32}, {44, 32}, {44, 20}}));
  // The value axis turned over, and device units of half the plot units
  // (truncated toward zero).
  dc.interpretation = 1;
  dc.k_height = 0.0f;
  dc.k_margin = -1.0f;
  dc.k_value = -1.0f;
  dc.device = 32.0f;
  EXPECT_EQ(device_points(dc, {0, 1, 4}, {0, 3, 8}), (Pairs{{4, 4}, {10, 13}, {28, 28}}));
}

TEST(CurvePoints, PlotEndsStepsAndInversion) {
  struct Case { int32_t interpretation, mode; bool inverted; std::vector<double> x; std::vector<float> y; Pairs points; };
  // Unlike the device builder, this one leaves ends inside the range where they are and cuts only
  // those outside. From -2 with value 0 to 2 with value 4 the line passes 2 at abscissa 0, which
  // gives {8, 44}. With two values and the left end already cut, the right one stays beyond the
  // margin at 80.
  const Case cases[] = {
      {1, 0, false, {1, 2, 3}, {2, 4, 6}, {{20, 44}, {32, 32}, {44, 20}}},
      {1, 0, false, {-2, 2, 3}, {0, 4, 6}, {{8, 44}, {32, 32}, {44, 20}}},
      {1, 0, false, {1, 2, 6}, {2, 4, 8}, {{20, 44}, {32, 32}, {56, 20}}},
      {1, 0, false, {1, 6}, {2, 12}, {{20, 44}, {56, 8}}},        // right end at N = 2
      {1, 0, false, {-2, 6}, {0, 8}, {{8, 44}, {80, 8}}},         // left moved: right stays
      {1, 1, false, kX, kY, {{8, 56}, {8, 56}, {32, 44}, {56, 20}, {56, 56}}},
      {2, 0, true, kX, kY, {{8, 8}, {32, 8}, {32, 32}, {56, 32}, {56, 56}}},
      {2, 0, false, {1, 2, 3}, {2, 4, 6}, {{8, 44}, {32, 44}, {32, 32}, {44, 32}, {44, 20}}},
      {3, 0, false, {1, 2, 3}, {2, 4, 6}, {{20, 44}, {20, 32}, {32, 32}, {32, 20}, {44, 20}}},
      {3, 2, false, {1, 2, 3}, {2, 4, 6}, {{20, 32}, {32, 32}, {44, 20}}},
      {1, 2, false, {5, 6}, {4, 4}, {{68, 32}, {56, 32}}},        // only the last end moves
      {1, 2, false, kX, {16, 4, -8}, {{8, -1}, {32, 32}, {56, 65}}},
      {1, -1, false, {1, 2, 3}, {2, 4, 6}, {{20, -1}, {32, -1}, {44, -1}}},
  };
  for (const Case& c : cases) {
    PlotCall pc;
    pc.interpretation = c.interpretation;
    pc.mode = c.mode;
    pc.inverted = c.inverted;
    EXPECT_EQ(plot_points(pc, c.x, c.y), c.points) << c.interpretation << "/" << c.mode << " " << c.x[0];
  }
}

TEST(CurvePoints, BuildersRefuseAnArrayTooSmall) {
  // Exactly enough room is accepted; one point less writes nothing.
  struct Case { int32_t interpretation, mode, needed; };
  // For three values a line needs 3 points and steps need 2 * 3 - 1 = 5; mode 1 adds its two base
  // points to either.
  const Case cases[] = {{1, 0, 3}, {1, 1, 5}, {2, 0, 5}, {2, 1, 7}, {3, 2, 3}, {1, -1, 3}, {6, 1, 2}, {6, 0, 0}};
  for (const Case& c : cases) {
    int32_t np = 0;
    DeviceCall dc;
    dc.interpretation = c.interpretation;
    dc.mode = c.mode;
    dc.capacity = c.needed;
    device_points(dc, kX, kY, &np);
    EXPECT_EQ(np, c.needed);
    PlotCall pc;
    pc.interpretation = c.interpretation;
    pc.mode = c.mode;
    pc.capacity = c.needed;
    plot_points(pc, kX, kY, &np);
    EXPECT_EQ(np, c.needed);
    // Where no point is needed there is no smaller room that could be refused.
    if (c.needed == 0) continue;
    dc.capacity = pc.capacity = c.needed - 1;
    EXPECT_TRUE(device_points(dc, kX, kY, &np).empty());
    EXPECT_EQ(np, CURVE_RC_NO_ROOM);
    EXPECT_TRUE(plot_points(pc, kX, kY, &np).empty());
    EXPECT_EQ(np, CURVE_RC_NO_ROOM);
  }
  // A CAPACITY beyond the array itself counts as the array's length, and N
  // beyond the series as the series' length.
  std::vector<PlotPoint> small(4);
  EXPECT_EQ(CURVE_PLOT_POINTS(kMissing, 2, 0, false, 0, 4, 0, 8, 64, 64, 8, 8, 8, 8, 3, kX, kY,
                              100, small),
            CURVE_RC_NO_ROOM);
  std::vector<DevicePoint> pk(8);
  EXPECT_EQ(CURVE_DEVICE_POINTS(kMissing, 1, 0, 0, 4, 8, 8, 0, 8, 1, 1, 1, 64, 64, 64, 64, 64,
                                1000, kX, kY, 8, pk),
            3);
}

TEST(CurvePoints, PlotPointsBackToValues) {
  struct Case { bool allow_negative, inverted; PlotPoint p; double x; float y; };
  // The way back is x = (px - 8) / 12 and y = (56 - py) / 6, or (py - 8) / 6 when inverted. Height
  // 60 lies below the base line and gives -2/3, which is raised to 0 unless negative values are
  // allowed.
  const Case cases[] = {
      {false, false, {20, 44}, 1.0, 2.0f},
      {false, false, {32, 60}, 2.0, 0.0f},
      {true, false, {32, 60}, 2.0, -2.0f / 3.0f},
      {true, true, {32, 2}, 2.0, -1.0f},
      {true, true, {20, 44}, 1.0, 6.0f},
      {false, false, {56, 8}, 4.0, 8.0f},
  };
  for (const Case& c : cases) {
    // The arrays start at -5, which no case expects, so a value left unwritten shows up.
    std::vector<double> x(1, -5.0);
    std::vector<float> y(1, -5.0f);
    const PlotPoint pk[1] = {c.p};
    EXPECT_EQ(PLOT_POINTS_TO_VALUES(c.allow_negative, c.inverted, 0, 4, 0, 8, 64, 64, 8, 8, 8, 8,
                                    1, x, y, pk),
              1);
    EXPECT_DOUBLE_EQ(x[0], c.x);
    EXPECT_FLOAT_EQ(y[0], c.y);
  }
  // N below 1 writes nothing; N beyond the arrays maps what they hold.
  std::vector<double> x(2, -5.0);
  std::vector<float> y(2, -5.0f);
  const PlotPoint pk[2] = {{20, 44}, {32, 32}};
  EXPECT_EQ(PLOT_POINTS_TO_VALUES(false, false, 0, 4, 0, 8, 64, 64, 8, 8, 8, 8, 0, x, y, pk), 0);
  EXPECT_EQ(x[0], -5.0);
  EXPECT_EQ(y[0], -5.0f);
  // The return value is the number of points mapped, 2 here, not the 9 asked for.
  EXPECT_EQ(PLOT_POINTS_TO_VALUES(false, false, 0, 4, 0, 8, 64, 64, 8, 8, 8, 8, 9, x, y, pk), 2);
  EXPECT_DOUBLE_EQ(x[1], 2.0);
  EXPECT_FLOAT_EQ(y[1], 4.0f);
}

}  // namespace
}  // namespace qx
