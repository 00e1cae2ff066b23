#include "network/scenario_wave_ops.h"

namespace qx {

namespace {

struct ScenarioWaveOpsState {
  ScenarioWaveOps ops;
};

ScenarioWaveOpsState g_scenario_wave_ops;

}  // namespace

ScenarioWaveOps& scenario_wave_ops() { return g_scenario_wave_ops.ops; }

void scenario_wave_ops_reset() { g_scenario_wave_ops = ScenarioWaveOpsState{}; }

}  // namespace qx
