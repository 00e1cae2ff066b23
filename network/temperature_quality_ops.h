// The operations of the water-temperature and water-quality modules that
// the element pass calls for every element: before the kind's step the
// mixing of the element's inflow from the outflows of its upstream
// elements and the element's values in the state buffer, after the step
// the outflow temperatures and qualities, then the values again. The
// network owns the table; app fills the slots of the modules that are
// built. An empty slot is skipped, and the pass calls nothing of a module
// while the run's switch of that module (network/run_context.h) is off.
//
// Elements are given by their index in the flow network (1..), which is
// also the index of their temperature system and quality record. The step
// length and the calendar of the step are read from the run context, as
// the kinds read them. The number of temperature objects and of substances
// is the COUNT of the module's row in network/module_objects.h.
#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace qx {

struct TemperaturePassOps {
  // Mixes the inflow temperature of the element from its upstream elements'
  // outflows; inflow [m3/s] the element's summed inflow of the pass.
  std::function<void(int32_t element, float inflow)> TEMP_STEP;
  // Writes the values of the element's system of temperature object
  // `object` (1..count) into the element's state buffer (150 values) at
  // their slots; the number of values written.
  std::function<int32_t(int32_t object, int32_t element, std::span<float> state)> TEMP_STATEVALUES;
  // The outflow temperatures of the element after its step: inflow [m3/s],
  // the outflows [m3/s] the step left for outlets 1..3, and for kinds that
  // hand on their volume the element's state value "VOL" as its state
  // values left it [1000 m3] (absent for every other kind).
  std::function<void(int32_t element, float inflow, std::span<const float, 3> outflows,
                     std::optional<float> volume)>
      TEMP_STEP_OUTFLOW;
};

struct QualityPassOps {
  // Loads and concentrations of every substance in the element's inflow
  // from its upstream elements' outflows; inflow [m3/s] as for TEMP_STEP.
  std::function<void(int32_t element, float inflow)> QUAL_MIXINFLOW;
  // Writes the values of substance `substance` (1..count) at the element
  // into the 22 values of one substance block at their slots; the number of
  // values written.
  std::function<int32_t(int32_t substance, int32_t element, std::span<float> values)> QUAL_STATEVALUES;
  // Loads and concentrations of the element's outflows after its step, with
  // the arguments of TEMP_STEP_OUTFLOW (the volume of the kinds that hand it
  // to the quality).
  std::function<void(int32_t element, float inflow, std::span<const float, 3> outflows,
                     std::optional<float> volume)>
      QUAL_CALCOUTPUT_ELEM;
};

struct TemperatureQualityOps {
  TemperaturePassOps temperature;
  QualityPassOps quality;
};

TemperatureQualityOps& temperature_quality_ops();
void temperature_quality_ops_reset();

}  // namespace qx
