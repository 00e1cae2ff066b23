// Curve points that place a series (abscissae in double, values in single
// precision) in a rectangular plot, and plot points mapped back to abscissa
// and value pairs. Plot x runs from 0 at the left edge to the plot's width,
// y from 0 at the top edge downward. A value within 1e-6 of ERROR_VALUE is
// drawn as 0.0.
//
// MODE: -1 the abscissa positions only (y = -1), 0 the outline (lines or
// steps after the interpretation), 1 a polygon closed along the base line,
// 2 one point per value. Interpretations 1 and 4 draw lines, 2 steps to the
// right of each abscissa, 3 and 5 steps ending at each abscissa.
//
// The builders write points 1 to NP of PKTE and return NP. They need at most
// 2*N + 1 points of room (2 when N is below 2); when the points of a call do
// not fit in CAPACITY (and in PKTE) they write nothing and return
// CURVE_RC_NO_ROOM. N is taken at most as the length of X and Y.
#pragma once
#include <cstdint>
#include <span>

namespace qx {

struct DevicePoint {
  int32_t x;
  int32_t y;
};

struct PlotPoint {
  float x;
  float y;
};

// Integer device points: equal margins MARGIN_X left and right and MARGIN_Y
// bottom and top; the base line is K_HEIGHT*PLOT_HEIGHT - K_MARGIN*MARGIN_Y
// and a value's y is the base line minus K_VALUE times its offset. Abscissae
// are limited to the margin lines and lines run from margin line to margin
// line. WIDTH and HEIGHT plot units map onto DEVICE_WIDTH and DEVICE_HEIGHT.
int32_t CURVE_DEVICE_POINTS(float ERROR_VALUE, int32_t INTERPRETATION, int32_t MODE,
                            double X_START, double X_RANGE, double MARGIN_X, float MARGIN_Y,
                            float Y_MIN, float Y_MAX, float K_HEIGHT, float K_MARGIN,
                            float K_VALUE, float PLOT_HEIGHT, float WIDTH, float HEIGHT,
                            float DEVICE_WIDTH, float DEVICE_HEIGHT, int32_t N,
                            std::span<const double> X, std::span<const float> Y,
                            int32_t CAPACITY, std::span<DevicePoint> PKTE);

// The same operation as CURVE_DEVICE_POINTS.
int32_t CURVE_DEVICE_POINTS_2(float ERROR_VALUE, int32_t INTERPRETATION, int32_t MODE,
                              double X_START, double X_RANGE, double MARGIN_X, float MARGIN_Y,
                              float Y_MIN, float Y_MAX, float K_HEIGHT, float K_MARGIN,
                              float K_VALUE, float PLOT_HEIGHT, float WIDTH, float HEIGHT,
                              float DEVICE_WIDTH, float DEVICE_HEIGHT, int32_t N,
                              std::span<const double> X, std::span<const float> Y,
                              int32_t CAPACITY, std::span<DevicePoint> PKTE);

// Single-precision points in plot units with four margins; INVERTED puts
// Y_MIN on the top margin line with values growing downward.
int32_t CURVE_PLOT_POINTS(float ERROR_VALUE, int32_t INTERPRETATION, int32_t MODE, bool INVERTED,
                          double X_START, double X_END, float Y_MIN, float Y_MAX, float WIDTH,
                          float HEIGHT, float MARGIN_LEFT, float MARGIN_RIGHT,
                          float MARGIN_BOTTOM, float MARGIN_TOP, int32_t N,
                          std::span<const double> X, std::span<const float> Y,
                          int32_t CAPACITY, std::span<PlotPoint> PKTE);

// The inverse of CURVE_PLOT_POINTS's mapping for N points; values below 0
// come back as 0 unless ALLOW_NEGATIVE. Returns the number of points mapped
// (N, at most the length of X, Y and PKTE), 0 when N is below 1.
int32_t PLOT_POINTS_TO_VALUES(bool ALLOW_NEGATIVE, bool INVERTED, double X_START, double X_END,
                              float Y_MIN, float Y_MAX, float WIDTH, float HEIGHT,
                              float MARGIN_LEFT, float MARGIN_RIGHT, float MARGIN_BOTTOM,
                              float MARGIN_TOP, int32_t N, std::span<double> X,
                              std::span<float> Y, std::span<const PlotPoint> PKTE);

}  // namespace qx
