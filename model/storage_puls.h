// Outflow and volume from function tables: the storage-indication routing
// of a reservoir (all function tables merged onto one volume axis, the
// total outflow and the indication 2S/Δτ + O tabulated over it, stepped in
// sub-steps of at most one hour), the share-out of the volume that a
// storage held at a vertical function step cannot take, and the small
// table operations these two need.
//
// Volumes below a function's first scaled point extend its first segment,
// volumes beyond its last point its last segment; a one-point function is a
// constant. Comparisons with a function's points use its scaled axis.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "model/table_interpolation.h"

namespace qx {

inline constexpr int32_t PULS_MAXPOINTS = STORAGE_MAXFUN * STORAGE_MAXPOINTS + 1;  // 8001

// Working state of the routing and the share-out. The large tables are
// allocated once, at their full size, on first use.
struct StoragePulsState {
  std::vector<double> S;       // merged volume axis (8001), 1e15 beyond NX
  std::vector<double> QFOUT;   // signed flow of function i at point k: [i*8001 + k]
  std::vector<double> QOUT;    // total outflow at each point
  std::vector<double> S2DTO;   // storage indication 2·S/Δτ + |QOUT|
  int32_t NX = 0;              // points of the merged axis
  std::array<double, STORAGE_MAXFUN> QVOL{}, QFRAC{};
  // What the merged tables were built from: counts, signs, factors, the
  // sub-step length and the tables' values (X, Y, M of each function).
  bool built = false;
  int32_t key_nfun = 0;
  double key_tau = 0.0;
  std::array<int32_t, STORAGE_MAXFUN> key_n{}, key_sign{};
  std::array<double, STORAGE_MAXFUN> key_b{}, key_bx{};
  std::vector<double> key_values;  // 3 · 400 per function
  int64_t builds = 0;
  // Share-out.
  std::array<double, STORAGE_MAXFUN> MYY{};
  std::array<int32_t, STORAGE_MAXFUN> LAM{}, ISJUMP{};
};
StoragePulsState& storage_puls_state();

// One storage step by the storage-indication method. The key, kind, date
// and capacity are accepted and not used. False, with nothing computed,
// when a function has no usable points (or the counts are out of range).
// The merged tables are rebuilt only when a table, a factor, a sign or the
// sub-step length differs from the last call's.
bool STORAGE_PULS(std::string_view KENSYS, int32_t kind, std::string_view AKTDATUM, int32_t dt, double capacity,
                  double S_start, float last_inflow, std::span<const float> QOUTINIT, bool load_flag, int32_t NB,
                  std::span<const int32_t> VORZZREI, int32_t NFUN, std::span<const int32_t> ANZSTZ,
                  std::span<const int32_t> VORZFUN, const StorageTables& tables, std::span<const double> BELA,
                  std::span<const double> BELAX, double& S_end, std::span<double> PROZMIT);

// The merged volume axis of the last STORAGE_PULS tables (NX points).
std::span<const double> storage_puls_axis();
// The number of sub-steps of a step of dt seconds, and how often the merged
// tables were built since the last reset.
int32_t storage_puls_substeps(int32_t dt);
int64_t storage_puls_builds();

// Shares the volume DV that the functions move in the rest τ of the step,
// the storage held at the jump volume S_J, among the functions; adds it to
// VOLFUN (which takes each function's sign). ANZSTZ bounds the interval
// search; dt is accepted and not used.
void STORAGE_JUMPSPLIT(double S_J, double DV, int32_t NB, int32_t NFUN, std::span<const int32_t> VORZFUN,
                       std::span<const int32_t> ANZSTZ, const StorageTables& tables, std::span<const double> BELA,
                       std::span<const double> BELAX, int32_t dt, double tau, std::span<double> VOLFUN);

// Linear interpolation in a table of up to 8001 points (XK ascending): the
// first segment extended below (a value under 1e-6 becomes 0), the last one
// beyond.
double TAB_INTERPOL_PULS(int32_t n, std::span<const double> YK, std::span<const double> XK, double x);

// One function's signed flow at volume x: 0 unless x ≥ 0 and b > 0.
double FUN_VALUE_AT(double x, int32_t sign, int32_t n, std::span<const double> X, std::span<const double> Y,
                    std::span<const double> M, double bx, double b);

// When j ≥ 2 and X(j) − X(j−1) ≤ 1e-6: first = 1 for j < 3, else j − 2, and
// second = j; otherwise both stay.
void FUN_JUMPINDEX(int32_t ignored, std::span<const double> X, int32_t j, int32_t& first, int32_t& second);

// The loads' and functions' volumes over a span Δ, by sign (not called by
// the run): per item the volume in its class (the other class 0), the
// outflow |Σ negative rates|·Δ and the net volume.
void STORAGE_VOLBYSIGN(double delta, int32_t NB, int32_t NFUN, std::span<const double> BELA,
                       std::span<const double> VORZZREI, std::span<const double> VORZFUN,
                       std::span<const double> FUNWERT, std::span<double> VOLZRPOS, std::span<double> VOLZRNEG,
                       std::span<double> VOLFUNPOS, std::span<double> VOLFUNNEG, double& outflow, double& net);

// The cascade step on one array updated in place (not called by the run).
float UF_LINEAR_STORAGE_N(int32_t ignored1, int32_t ignored2, float DT, float I, int32_t n, float K,
                          std::span<float> UF);

// Releases the working tables (allocated again on first use).
void storage_puls_reset();

}  // namespace qx
