#include "app/montecarlo_hooks.h"

#include "runs/montecarlo/monte_carlo.h"

namespace qx {

// The run count from the environment; the output elements' values after
// every time step.
void register_montecarlo(SimHooks& hooks, SystemHooks& system) {
  system.LOOP_SET_INT = LOOP_SET_INT;
  system.LOOP_SET_CHAR = LOOP_SET_CHAR;
  hooks.LOOP_COUNT = LOOP_COUNT;
  hooks.LOOP_GET_FLAG = [](int32_t i, bool& output, int32_t& element) {
    int32_t object = 0;
    output = LOOP_GET_FLAG(i, object, element);
    return output ? 1 : 0;
  };
  hooks.LOOP_STORE_OUTPUT = [](int32_t i, int32_t count, std::span<const float> values, int32_t,
                               std::string_view names, int32_t) { return LOOP_STORE_OUTPUT(i, count, values, names); };
}

}  // namespace qx
