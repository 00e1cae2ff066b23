// The soil-moisture step of a hydrotope's layers over one time step:
// infiltration into the top layer, percolation and capillary rise between
// layers, interflow, evaporation from the top layer, transpiration from the
// second layer and overflow of saturated layers. Each layer is one storage
// solved with its soil-water functions (elements/soil/soil_functions.h); a
// downward pass over the layers is followed by an upward pass when a layer
// could not pass on its water. Storage in um, rates in um/s inside.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

#include "elements/soil/soil_functions.h"
#include "elements/soil/soil_types.h"

namespace qx {

inline constexpr int32_t BF_STEP_MAX_LAYERS = 3;  // layers the calibration knows

// Soil moisture of each layer [mm/m]: [L-1][1] the start of the step
// (read), [L-1][0] its end (written).
using BfMoistureTable = std::array<std::array<double, 2>, BOD_MAX_LAYERS>;

struct BfStepInput {
  std::string_view AKTDATUM;                                  // date text of the step (test output only)
  int32_t month = 1;                                          // 1..12
  int32_t step = 0;                                           // [s]
  std::string_view KENSYS;                                    // catchment key
  int32_t hydrotope = 0;                                      // number within the catchment (messages, test output)
  std::array<int32_t, BOD_MAX_LAYERS> BODSCHID{};             // soil-layer object of each layer
  int32_t NL = 0;                                             // number of layers 1..3
  double slope = 0.0;                                         // slope of the hydrotope times 100
  std::array<float, BOD_MAX_LAYERS> INDICKE{};                // [m]
  std::array<int32_t, BOD_MAX_LAYERS> BOART{};                // soil kind 1..6
  std::array<float, BOD_MAX_LAYERS> INWP{}, INFK{}, INGPV{};  // [mm/m]
  BfMoistureTable* BF = nullptr;
  bool interflow_by_kind = false;
  bool layer2_interflow = false;
  bool fixed_input = false;  // layer 1 takes the whole input as fixed inflow
  float kfint1_factor = 1.0f, kfint2_factor = 1.0f, kf3_factor = 1.0f;
  std::array<double, BF_STEP_MAX_LAYERS> lateral{};  // lateral inflow of layers 1..3 [mm]
  bool lateral_switch = false;
  double P = 0.0;                                                    // water reaching the soil surface [mm]
  double Q = 0.0;                                                    // potential evapotranspiration less interception evaporation [mm]
  double R = 0.0;                                                    // potential evapotranspiration of the land use [mm]
  float T = 0.0f;                                                    // air temperature [degC]
  float coverage = 0.0f;                                             // [%]
  float lai = 0.0f;                                                  // [-]
  float p = 0.0f;                                                    // depletion fraction [-]
  std::array<float, BOD_MAX_LAYERS> INMAXINF{}, INKF{}, INMAXKAP{};  // [mm/h]
  // The values that only the build of a layer's functions and the output
  // of its tables read (INWP, INFK, INGPV, INMAXKAP, BOART and p): a caller
  // that holds them elsewhere may leave them out of the input and name a
  // routine that writes them into a copy of it from `build_source`; a step
  // calls it where it reads them. nullptr: the input holds them.
  using BuildValues = void (*)(const void* build_source, BfStepInput& values);
  BuildValues build_values = nullptr;
  const void* build_source = nullptr;
  // The calibration's values of the month and air temperature, which every
  // hydrotope of a catchment's step shares (bf_step_month_values); the
  // step forms its own where these are not of its month and temperature.
  struct MonthValues {
    bool formed = false;
    int32_t month = 0;
    float T = 0.0f;
    bool frozen = false;       // the top layer is (partly) frozen
    bool inf_plus_kf = false;  // infiltration adds the kf
    float faktor_maxinf = 1.0f;
    std::array<float, BF_STEP_MAX_LAYERS> faktor_kf{};
    std::array<double, 2> faktor_kfint{};  // the calibration's single-precision factors, widened
    // Factors of kf: the monthly patterns, the frozen top layer's
    // reduction of kf and of the interflow kf, kf1 on the interflow kf;
    // 1.0 where the calibration applies none (a product with 1.0 is exact).
    double kf1 = 1.0, kf2 = 1.0, kf3 = 1.0, kf1int = 1.0, kf2int = 1.0;
    double kf1_frozen = 1.0, kfint1_frozen = 1.0, kfint1_kf1 = 1.0;
    std::array<double, BF_STEP_MAX_LAYERS> dicke{1.0, 1.0, 1.0};  // thickness factors
    // The run's switches of the step as they were when the values were
    // formed: the layers take lateral inflows (interconnected soils), and
    // the step takes its plain form (the solver throughout, no test output).
    bool soil_interconnected = false;
    bool plain = false;
    // Values formed by bf_step_month_values carry a number that is the same
    // for the same values (bit for bit, the month and temperature aside)
    // from one forming to the next and differs for different ones; 0 where
    // they were not formed there.
    uint64_t generation = 0;
  } month_values;
};

// The month values of the input's month and air temperature.
BfStepInput::MonthValues bf_step_month_values(const BfStepInput& in);

// The step's amounts [mm].
struct BfStepResult {
  double surface_excess = 0.0;  // input not infiltrated
  double overflow = 0.0;        // overflow of layer 1
  double evaporation = 0.0;
  double transpiration = 0.0;
  double infiltration = 0.0;  // into layer 1
  double interflow1 = 0.0;
  double interflow2 = 0.0;
  double percolation = 0.0;  // net out of the lowest layer (negative: rise)
};

// Scratch values of one call. MAXKAP, WP, FK and GPV only the build of a
// layer's functions reads: BF_STEP forms them for the layers it builds.
struct SoilStepValues {
  std::array<double, BOD_MAX_LAYERS> KFEXX{}, KFINT{}, MAXKAP{};  // [um/s]
  std::array<double, BOD_MAX_LAYERS> WP{}, FK{}, GPV{};           // [um/m]
  std::array<double, BOD_MAX_LAYERS> DICKE{};                     // [m]
  std::array<double, BOD_MAX_LAYERS> BFAKT{}, BFTMP{};            // [um]
  std::array<BfRates, BOD_MAX_LAYERS> PROZRATE{};                 // [L-1][f-1] [um/s]
  BfRates PROZ{};                                                 // [um/s]
  std::array<BODSCH_RECORD*, BOD_MAX_LAYERS> objects{};
  // Each layer's scales of the step, the solver's loads and function
  // scales (the inflow, then the seven functions), formed by the layer
  // parameters (the scales of infiltration, percolation and interflow) and
  // the passes; the layer object's own scales are left as its build made
  // them.
  std::array<BfLayerScales, BOD_MAX_LAYERS> scales{};
  // The solver's terms of each layer, their fixed part made with the
  // state and viewing its scales, pointed at the object of each call (the
  // views of the tables are kept with the set).
  std::array<StorageTerms, BOD_MAX_LAYERS> terms{};
  // The solver's call and results, the results viewing PROZ; the call is
  // filled per call with what changes (the key, the date and the step
  // length, then each layer's capacity).
  StorageStep call = BF_LAYER_STEP;
  StorageResults results{.sums = false};
  bool upward_pass = false;  // the last call ran the upward pass
};
// The views of the terms and results are always this state's own, also
// in a copy.
struct SoilStepState : SoilStepValues {
  SoilStepState() { point_views(); }
  SoilStepState(const SoilStepState& other) : SoilStepValues(other) { point_views(); }
  SoilStepState& operator=(const SoilStepState& other) {
    SoilStepValues::operator=(other);
    point_views();
    return *this;
  }

 private:
  void point_views();
};

SoilStepState& soil_step_state();
void soil_step_reset();

// The step's rates of the layers [um/s], before the layers: the water
// reaching the surface Pr = 1000 P/dt, the transpiration demand
// Tp = 1000 R/dt, the evaporation demand Ep from max(R, Q) by the run's
// evaporation mode, the lateral inflows QL = 1000 lateral/dt (0 unless the
// soils are interconnected or the input says so), and whether the top
// layer's infiltration follows its function (the calibration asks for it,
// or the surface water per hour reaches the top layer's kf).
struct BfStepRates {
  double Pr = 0.0, Tp = 0.0, Ep = 0.0;
  std::array<double, BF_STEP_MAX_LAYERS> QL{};
  bool limited = false;
};
BfStepRates bf_step_rates(const BfStepInput& in);

// The layers' parameters of the step in the scratch state (KFEXX, KFINT,
// MAXKAP [um/s], WP, FK, GPV [um/m], DICKE [m], BFAKT = BFTMP [um]) from the
// input and the calibration: kf with its factors, monthly patterns and the
// frozen top layer's reduction, interflow kf from the slope share; the
// layer objects with their basic scales. maxinf receives the top layer's
// maximum infiltration [um/s]. False, with a log ERROR, when a thickness is
// not above 0, a layer object is missing or there are more than 3 layers.
bool bf_layer_parameters(const BfStepInput& in, double& maxinf);

// One step of the layers: the rates, the layer parameters (kept with the
// hydrotope of the top layer's object from its last step and formed again
// only when one of their inputs has other bits), the functions
// of layers not built yet, the downward pass, the upward pass where a
// layer could not pass on its water, and the results. False when the
// solver fails (`BF` not updated), and, with a log ERROR naming the
// catchment and the hydrotope, when the layer count is not 1..3, a
// thickness is not above 0, a layer object is missing or the functions
// cannot be built.
bool BF_STEP(const BfStepInput& in, BfStepResult& out);

// One record of the soil test file.
bool BF_TESTOUT_LAYER(int32_t unit, std::string_view text, std::string_view kensys, int32_t hydrotope,
                      std::string_view label, int32_t step, int32_t layer, double dicke, double bftmp, double bfakt,
                      const BfRates& rates, double a, double b, double c);

}  // namespace qx
