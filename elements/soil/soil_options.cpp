/*
 * Holds the single SoilOptions object that callers share; a reset restores its defaults.
 */
#include "elements/soil/soil_options.h"

namespace qx {

namespace {
SoilOptions g_soil_options;
}  // namespace

SoilOptions& soil_options() { return g_soil_options; }
void soil_options_reset() { g_soil_options = SoilOptions{}; }

}  // namespace qx
