#include "app/generator_hooks.h"

#include "runs/generator/generator.h"

namespace qx {

// The generation that a Monte-Carlo job runs before its simulation.
void register_generator(SystemHooks& system) {
  system.GEN_MONTECARLO_INI = generator::GEN_MONTECARLO_INI;
  system.GEN_SET_CHAR = generator::GEN_SET_CHAR;
  system.GEN_SET_INT = generator::GEN_SET_INT;
  system.STOCHGEN_RUN = generator::STOCHGEN_RUN;
}

}  // namespace qx
