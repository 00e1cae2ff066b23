// The seven soil-water functions of a soil layer (infiltration,
// percolation, interflow, capillary rise, evaporation, transpiration,
// overflow) as tables of the layer's storage, built once per soil-layer
// object, and the solution of one layer over one step: by the storage
// solver or by an explicit two-stage method. Storage in um, rates in um/s.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "elements/soil/soil_types.h"
#include "model/storage_solver.h"
#include "model/table_interpolation.h"

namespace qx {

// Signed mean rate of each function over the step [um/s].
using BfRates = std::array<double, BF_NFKT>;
// The scales of a layer's solve as the step forms them: the inflow
// [um/s], then the ordinate scale of each function.
using BfLayerScales = std::array<double, BODSCH_STEP_TERMS>;

// What a layer's functions are built from. Soil moistures in um per m of
// thickness, rates in um/s.
struct BfLayerFunctionInput {
  int32_t layer = 1;   // 1 top layer
  int32_t kind = 1;    // soil kind 1..6
  double dicke = 0.0;  // thickness [m]
  double wp = 0.0, fk = 0.0, gpv = 0.0;
  double ptaw = 0.0;    // depletion fraction of the land use [-]
  double maxinf = 0.0;  // maximum infiltration [um/s]
  double kfexx = 0.0;   // percolation conductivity [um/s]
  double kfint = 0.0;   // interflow conductivity [um/s]
  double maxkap = 0.0;  // maximum capillary rise [um/s]
  bool interflow_by_kind = false;
  bool layer2_interflow = false;
};

// The X points of function index f (0: the step function of a deeper
// layer's infiltration; 1..7) in um: their count, or 0 when they do not
// ascend (no room between the start and the end point, or no thickness).
int32_t BF_FKT_XNODES(int32_t kind, int32_t f, double dicke, double wp, double fk, double gpv, double c,
                      std::span<double> X);
// The Y points of function index f over X(1..n) and its basic scale.
int32_t BF_FKT_YNODES(int32_t layer, bool interflow_by_kind, bool layer2_interflow, int32_t kind, int32_t f,
                      int32_t shape, double maxinf, double kfexx, double kfint, double maxkap, int32_t n,
                      std::span<const double> X, std::span<double> Y, double& skaly_basic);

// Builds the seven functions of the layer object and clears ISRECALC.
// False with a log ERROR naming the soil class and function when the
// points of a function do not ascend.
bool bf_build_layer_functions(BODSCH_RECORD& o, const BfLayerFunctionInput& in);

// The layer over one step by the storage solver (kind 20). True on success
// with the end storage and the mean rates; false leaves the end unchanged.
// `tables`: the object's views when the caller keeps them. The call takes
// the solver's form with a layout where the build settled it
// (o.layout_form), the object still has the built set's layout and the
// views hold the object's counts; else STORAGE_ROUTE with every check.
// The counts and axis scales are the build's (only the build writes them).
bool BF_SOLVE_STORAGE(std::string_view kensys, std::string_view aktdatum, int32_t step, const BODSCH_RECORD& o,
                      double start, double& end, BfRates& proz, const StorageTables* tables = nullptr);
// The solver's views of the layer object's seven function tables.
StorageTables bf_layer_tables(const BODSCH_RECORD& o);
// The solver's terms of the layer's balance: views of the object's counts
// and scales and of `tables`, both of which must outlive them. A caller
// that solves the same object step after step makes them once.
StorageTerms bf_layer_terms(const BODSCH_RECORD& o, const StorageTables& tables);
// The axis scales that a build which made all seven functions gives the
// layer (SKALX_CALC): 0 for the inflow, 1 for each function, 0 behind.
inline constexpr std::array<double, BF_NSCALE> BF_BUILT_AXIS_SCALES = [] {
  std::array<double, BF_NSCALE> a{};
  for (size_t f = 1; f <= static_cast<size_t>(BF_NFKT); ++f) a[f] = 1.0;
  return a;
}();
// The part of a layer's terms that every object shares (the one inflow,
// the seven functions and their signs) with the given scales, and the axis
// scales of a built layer (BF_BUILT_AXIS_SCALES); the views of an object's
// counts, tables and layout are left empty (bf_layer_terms_step points
// them at an object).
StorageTerms bf_layer_terms_base(std::span<const double> scales);
// Terms made by bf_layer_terms for another object of the same layer kept
// as they are, their views of the counts, scales and tables and the
// layout pointed at o's.
void bf_layer_terms_of(StorageTerms& terms, const BODSCH_RECORD& o);
// The same with the terms' scales left where they are (the step's own).
void bf_layer_terms_step(StorageTerms& terms, const BODSCH_RECORD& o);
// The same for an object with layout_direct, with the axis scales left as
// well: such an object's are BF_BUILT_AXIS_SCALES (only a build that made
// all seven functions settles layout_direct), which terms must view.
void bf_layer_terms_direct(StorageTerms& terms, const BODSCH_RECORD& o);
// BF_SOLVE_STORAGE with the object's terms made by bf_layer_terms.
bool bf_solve_layer(std::string_view kensys, std::string_view aktdatum, int32_t step, const BODSCH_RECORD& o,
                    const StorageTerms& terms, double start, double& end, BfRates& proz);
// The same with the caller's call and results, kept from step to step:
// call holds the key, date and step length (kind 20, no explicit flag),
// results the rates' view (sums off); the capacity is set here. terms are
// o's (bf_layer_terms or bf_layer_terms_of for o); v is the start storage
// and, on success, the end storage.
// The storage solver's call of a soil layer: its kind and its choices (at
// most 5 reversals, no test of the slope's square, the form of seven
// functions); the caller adds its key, date, step and capacity.
inline constexpr StorageStep BF_LAYER_STEP{.kind = 20, .substep_limit = 5, .slope_square_test = false,
                                           .layer_form = true};

bool bf_solve_layer(StorageStep& call, const StorageTerms& terms, StorageResults& results, const BODSCH_RECORD& o,
                    double& v);
// The same with the start storage and the end storage apart: end must
// hold the bits of start on entry and receives the end storage; start is
// left as it was. Where the call fails both hold what the solver left in
// its running volume (start), as v above.
bool bf_solve_layer(StorageStep& call, const StorageTerms& terms, StorageResults& results, const BODSCH_RECORD& o,
                    double& start, double& end);
// The same for an object with layout_direct.
bool bf_solve_layer_direct(StorageStep& call, const StorageTerms& terms, StorageResults& results,
                           const BODSCH_RECORD& o, double& start, double& end);
// The layer over one step by the explicit two-stage method. Above the
// capacity limit the storage stays at the limit and the excess leaves as
// overflow, PROZ(7) = excess/step, so that the balance closes. The
// inflow and function scales are `scales` where given, else the object's.
void BF_SOLVE_EXPLICIT(int32_t step, const BODSCH_RECORD& o, double start, double& end, BfRates& proz,
                       std::span<const double> scales = {});

// Appends the table of function f of the layer to "<name>.FKT" (unit
// 9948), with the function's scale from `scales` where given, else the
// object's; false when the file cannot be opened.
bool BF_FKT_WRITETABLE(int32_t unit, std::string_view aktdatum, int32_t f, std::string_view kensys, int32_t hydrotope,
                       int32_t layer, float inwp, float infk, float ingpv, double dicke, const BODSCH_RECORD& o,
                       std::span<const double> scales = {});

// end = start + step * sum of the rates (all n, or all but the seventh),
// plus step * |extra|.
void BF_STORAGE_UPDATE(int32_t step, double start, double& end, bool all_terms, int32_t n, std::span<const double> rates,
                       const double* extra = nullptr);

inline constexpr int32_t BF_FKTTABLE_UNIT = 9948;

}  // namespace qx
