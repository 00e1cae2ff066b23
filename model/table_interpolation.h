// Linear interpolation in tables of support points, segment slopes, the
// per-function evaluation of a storage's outflow functions, and the closed
// form steps of linear reservoirs and their cascades. Pure computations on
// their arguments: no files, no messages.
//
// Tables: XK ascending (equal neighbours form a vertical step), point k at
// [k-1]. Below the table the first segment is extended, a result under
// 1e-6 becomes 0; beyond it the last segment is extended without a limit.
// An end segment of zero width gives its end point's value.
#pragma once
#include <array>
#include <cstdint>
#include <span>

namespace qx {

// The limits of a storage's tables.
inline constexpr int32_t STORAGE_MAXFUN = 20;      // functions of one storage
inline constexpr int32_t STORAGE_MAXPOINTS = 400;  // support points of one function
inline constexpr int32_t STORAGE_MAXLOADS = 5;     // load entries ahead of the functions
inline constexpr int32_t STORAGE_NBELA = STORAGE_MAXLOADS + STORAGE_MAXFUN;

// The single-precision guards of the storage routines, widened where the
// arithmetic is double.
inline constexpr float STORAGE_EPS6F = 1e-6f;
inline constexpr double STORAGE_EPS6 = static_cast<double>(1e-6f);
inline constexpr double STORAGE_EPS15 = static_cast<double>(1e-15f);

// The outflow functions of one storage as views of tables the caller owns:
// function i (1-based) has its volume axis, values and slopes (each slope
// stored at the upper point of its segment) at X/Y/M[i-1], each view
// `size[i-1]` points long. A view is made once, where the caller sets its
// tables up; no table is copied.
struct StorageTables {
  std::array<const double*, STORAGE_MAXFUN> X{}, Y{}, M{};
  std::array<int32_t, STORAGE_MAXFUN> size{};

  // Column-major blocks with leading dimension ld: point j of function i at
  // [(i-1)*ld + j-1], for functions 1..nfun (at most 20).
  static StorageTables block(const double* X, const double* Y, const double* M, int32_t ld, int32_t nfun);
  // One function's spans (1-based i); the view is as long as the shortest.
  void set(int32_t i, std::span<const double> x, std::span<const double> y, std::span<const double> m);
  // Whether function i can be read with n points: 1..min(400, view length).
  bool usable(int32_t i, int32_t n) const {
    return i >= 1 && i <= STORAGE_MAXFUN && n >= 1 && n <= STORAGE_MAXPOINTS && n <= size[static_cast<size_t>(i - 1)];
  }
};

// The four precisions (values, abscissae and x as named, arithmetic by the
// wider type; differences of the narrow type are formed in it).
float TAB_INTERPOL_R4(int32_t n, std::span<const float> YK, std::span<const float> XK, float x);
double TAB_INTERPOL_R8(int32_t n, std::span<const double> YK, std::span<const double> XK, double x);
float TAB_INTERPOL_R4R8(int32_t n, std::span<const float> YK, std::span<const double> XK, double x);
double TAB_INTERPOL_R8R4(int32_t n, std::span<const double> YK, std::span<const float> XK, float x);

// M(1) = 0, M(i) the slope of the segment from point i-1 to point i; a
// segment of zero width has slope 0. n is bounded by the arrays. Always true.
bool FUN_SLOPES(int32_t n, std::span<const double> X, std::span<const double> Y, std::span<double> M);

// Each function j = 1..NFUN evaluated at x on its axis scaled by
// BELAX(NB+j): VOLFUN(j) = value · BELA(NB+j) · N. A function whose count
// is not usable gives 0. NB and NFUN are bounded by 5 and 20.
void STORAGE_FUNVALUES(int32_t N, double x, int32_t NB, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                       const StorageTables& tables, std::span<const double> BELA, std::span<const double> BELAX,
                       std::span<double> VOLFUN);

// One step of a linear reservoir: DT [s], K [h], S and S_end the storage at
// the step's start and end, Q the inflow; returns the mean outflow. 0 with
// S_end untouched when DT or K is below 1e-6 or the step is too short.
float LINRES_STEP(float DT, float K, float S, float& S_end, float Q);
float LINRES_STEP_R8(float DT, float K, double S, double& S_end, float Q);

// The outflows of a cascade of up to 5 equal linear reservoirs: `before`
// at the end of the previous step (read), `now` at the end of this one.
struct CascadeOutflows {
  std::array<float, 5> now{};     // UF(i,1)
  std::array<float, 5> before{};  // UF(i,2)
};
// DT and K in one time unit, I the first reservoir's inflow, n reservoirs
// (1..5; fewer than 1 computes none and returns 0). Returns the last
// reservoir's outflow over the step.
float UF_LINEAR_STORAGE(float DT, float I, int32_t n, float K, CascadeOutflows& UF);

// Start value of a linear reservoir from a discharge Q [m3/s] over an area
// A [ha] (T and K in hours).
float LINRES_INFLOW(float T, float A, float Q, float K);
// Start value of a linear reservoir in steady state.
float LINRES_OUTFLOW(float T, float Q, float K);

}  // namespace qx
