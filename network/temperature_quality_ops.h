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
  // hand on their volume the new volume of the step's budget [m3] (absent
  // for every other kind).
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
  // The state values of substances 1..n at the element into their blocks
  // of the state vector, as QUAL_STATEVALUES into `values` and ZUST_SETSUBST
  // from it substance by substance do, in one call; empty: the pass makes
  // those calls.
  std::function<void(int32_t element, int32_t n, std::span<float> values)> publish_values;
  // Loads and concentrations of the element's outflows after its step:
  // inflow and outflows as for TEMP_STEP_OUTFLOW, and for the kinds with a
  // volume the volume their step's budget ends with [m3] (absent for every
  // other kind).
  std::function<void(int32_t element, float inflow, std::span<const float, 3> outflows,
                     std::optional<float> volume)>
      QUAL_CALCOUTPUT_ELEM;
};

// What a routing reach calls of the two modules beside the pass: the
// reach link of its temperature system, and the carrying of every
// substance through it. Called only while the run computes the module and
// the slot is filled; the element is the reach's index in the flow network.
struct TemperatureReachOps {
  // Whether the element's temperature system has an active reach link.
  bool (*TEMP_HASREACH)(int32_t element) = nullptr;
  // The link type, the reach length [m] and the base level [m] of the link.
  void (*TEMP_TRS_START)(int32_t element, int32_t link_type, float length, float base_level) = nullptr;
  // The water-surface area [m2] and the flow velocity [m/s] of the step.
  void (*TEMP_TRS_STEP)(int32_t element, float surface, float velocity) = nullptr;
};

struct QualityReachOps {
  // A reactor array of n + 1 entries for every substance of the element.
  bool (*QUAL_ALLOC_REACTORS)(int32_t element, int32_t n) = nullptr;
  // The inflow loads passed to the outflows in proportion to their
  // discharges: step [s], inflow pair (this step, previous) [m3/s], the
  // outlets and their outflows [m3/s]; 1.
  int32_t (*QUAL_PASSTHROUGH)(int32_t element, int32_t dt, std::span<const float, 2> inflow, int32_t n_outlets,
                              std::span<const float> outflows) = nullptr;
  // The substances through a cascade of completely mixed reactors, one per
  // section: step [s], inflow pair, the number of reactors and of outlets,
  // then per section its three outlet discharges [m3/s] (3 x 12, section by
  // section) and its volume at the end of the step [m3]; 1.
  int32_t (*QUAL_WEL_REACTORKASKADE)(int32_t element, int32_t dt, std::span<const float, 2> inflow,
                                     int32_t n_reactors, int32_t n_outlets, std::span<const float> outlet_discharges,
                                     std::span<const float> volumes) = nullptr;
};

struct TemperatureQualityOps {
  TemperaturePassOps temperature;
  QualityPassOps quality;
  TemperatureReachOps temperature_reach;
  QualityReachOps quality_reach;
};

TemperatureQualityOps& temperature_quality_ops();
void temperature_quality_ops_reset();

}  // namespace qx
