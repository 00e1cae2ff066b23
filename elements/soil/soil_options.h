// The soil step's own setting of the simulation environment, kept here and
// filled through the catchment kind's options row, whose hydrotopes the
// soil step computes.
#pragma once
#include <cstdint>

namespace qx {

struct SoilOptions {
  // SoilEvaporationMode: how the evaporation demand follows the vegetation
  // (1 or 3 the potential rate, 2 the leaf-area damping, 4 the coverage).
  int32_t evaporation_mode = 3;
};

SoilOptions& soil_options();
void soil_options_reset();

}  // namespace qx
