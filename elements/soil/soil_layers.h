// The soil parameters of a hydrotope's computation layers: one layer per
// soil layer of the profile, or three root-zone layers (a top layer, the
// rest of the root zone, the soil below the roots) weighted from the soil
// layers they cover. The values of every soil type are adapted to the
// bulk-density class shift of the land use.
#pragma once
#include <array>
#include <cstdint>
#include <optional>

#include "elements/soil/soil_types.h"

namespace qx {

inline constexpr int32_t BF_ROOTZONE_LAYERS = 3;

// The computation layers' values, at most six (three in the root zone).
// Soil values in the units of the soil-type file.
struct BfLayerValues {
  std::array<float, BOD_MAX_LAYERS> DICKE{};       // thickness [m]
  std::array<int32_t, BOD_MAX_LAYERS> SIMBOART{};  // soil kind (root zone: class 1..3)
  std::array<float, BOD_MAX_LAYERS> SIMWP{};       // wilting point [mm/m]
  std::array<float, BOD_MAX_LAYERS> SIMFK{};       // field capacity [mm/m]
  std::array<float, BOD_MAX_LAYERS> SIMGPV{};      // saturation [mm/m]
  std::array<float, BOD_MAX_LAYERS> SIMKF{};       // kf [mm/h]
  std::array<float, BOD_MAX_LAYERS> SIMMAXINF{};   // maximum infiltration, first layer only [mm/h]
  std::array<float, BOD_MAX_LAYERS> SIMMAXKAP{};   // maximum capillary rise [mm/h]
};

// GEWICHT[l-1][j-1]: share of computation layer j lying in soil layer l.
using BfWeights = std::array<std::array<double, BF_ROOTZONE_LAYERS>, BOD_MAX_LAYERS>;

struct SoilLayersState {
  std::array<double, BOD_MAX_LAYERS> DA{}, DE{};  // top and bottom of each soil layer [m]
  BfWeights GEWICHT{};
  std::array<double, BF_ROOTZONE_LAYERS> CA{}, CE{};  // top and bottom of each computation layer [m]
  bool bfout = false;                                 // layer values to the soil test file
  bool bffktout = false;                              // soil-water functions as tables
};

SoilLayersState& soil_layers_state();
void soil_layers_reset();
// The soil debug switches of the system.
void soil_set_debug_switches(bool bfout, bool bffktout);

// Number of layers of the profile; 0 when there is none.
int32_t BOD_GETNLAYER(int32_t profile_id);

// The soil type's values at its bulk-density class moved by `shift`.
// False (outputs 0) when there is no such soil type or its ratios are not
// in the catalogue (error 3325).
bool BOA_GETPARAMS(int32_t id, int32_t shift, int32_t& kind, float& wp, float& fk, float& gpv, float& kf,
                   float& maxinf, float& maxkap);

// One computation layer per soil layer: 1; -20 when a soil type's values
// cannot be formed. A profile id without a profile gives 1 and writes
// nothing. `n_layers` only sizes the test output; `we` is not used.
int32_t BF_LAYERPARAMS(int32_t profile_id, int32_t n_layers, float we, int32_t shift, BfLayerValues& out);

// Three root-zone layers under a top layer of `d0` m: 0; -20 without the
// profile or when values cannot be formed; -30 when the depths are too
// small. The root depth may be cut to the profile depth.
int32_t BF_ROOTZONEPARAMS(int32_t profile_id, double d0, float& we, int32_t shift, BfLayerValues& out);
int32_t BF_WEIGHT_ROOTZONE(const BOD_RECORD& profile, double d0, float& we, std::array<float, 3>& t,
                           BfWeights& gewicht);
int32_t BF_ROOTZONE_VALUES(const BOD_RECORD& profile, int32_t shift, const BfWeights& gewicht, BfLayerValues& out);

// Cuts three layers of thicknesses d at root depth we into t; s the depth
// of the first n of them.
void BF_ROOTZONE_SPLIT(int32_t n, const std::array<float, 3>& d, float we, std::array<float, 3>& t, float& s,
                       std::optional<bool> keep_top = std::nullopt);

}  // namespace qx
