// What the inflow elements take from the run variants above them: the
// synthetic discharge wave a forecast inflow follows, and the discharge of
// the scenario that drives a scenario inflow. The network owns the
// table; app fills the slots of the modules that are built. An empty slot
// means the module is not built.
#pragma once
#include <cstdint>
#include <functional>
#include <span>

namespace qx {

struct ScenarioWaveOps {
  // The discharge [m3/s] at step n (from 1) of a synthetic wave: type,
  // routing switch, step length [min], n, base flow QB and peak QMAX
  // [m3/s], time to peak [steps], form count and the seven shape slots;
  // 0.0 for a wave the type does not accept.
  std::function<float(int32_t type, bool routed, int32_t step_minutes, int32_t n, float QB, float QMAX, int32_t NTP,
                      int32_t nform, std::span<const float, 7> PAR)>
      QWELLE_CALC;
  // The discharge [m3/s] of scenario `scenario` at step `step` (from 1) for
  // a step length of `step_minutes`; 0.0 for a number that names no
  // scenario.
  std::function<float(int32_t scenario, int32_t step_minutes, int32_t step)> SCE_APPLY;
};

ScenarioWaveOps& scenario_wave_ops();
void scenario_wave_ops_reset();

}  // namespace qx
