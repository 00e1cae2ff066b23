// The element pass of one time step: every element of the flow network in
// stored order (inflow, controls before, the kind's step, publication,
// objectives, balance, controls after, outflows), repeated while controls,
// interconnected soils, crop water, reservoirs, catchments or objectives ask
// for another pass, up to MaxIteration passes.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "app/sim_hooks.h"
#include "app/state_publication.h"
#include "core/fixed_text.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/state_vector.h"
#include "timeseries/date_value.h"

namespace qx {

// What the pass needs of one element, resolved once per network: its record
// (nullptr when there is none), its kind's row, the kind's operations
// (nullptr for a kind the pass does not compute), its inflow links in the
// inflow plan, the key, and for a routing reach the reaches it feeds.
struct ElementPassEntry {
  ELEMENT_RECORD* record = nullptr;
  const KindTraits* kind = nullptr;
  ElementKindOps* ops = nullptr;
  ElementKindOps* kind_ops = nullptr;  // the kind's operations, also where the pass computes none
  uint32_t first_link = 0;
  uint32_t n_links = 0;
  ElementKey key;
  bool clamp_first = false;  // of the inflow plan
  bool own_inflow = false;   // one of its outlets leads back into itself
  int32_t n_reaches = 0;
  std::array<int32_t, 3> reaches{};  // object indices of the reaches it feeds
};

// The working buffers of the element being computed (those of its
// publication first), and the network as the pass has resolved it.
struct ElementPassState : PublicationBuffers {
  FixedText<4> AKTELEM;  // key of the element being computed
  bool dirty = true;     // VARSNGL may hold values of an element before
  uint64_t generation = 0;  // of the element records the entries belong to; 0 none
  std::vector<ElementPassEntry> entries;  // element i at [i-1]
  std::vector<int32_t> request_elements;  // reservoirs and catchments, in stored order
  std::vector<int32_t> request_catchments;  // the catchments among them, in stored order
  // The arguments of a kind's step, kept from step to step so that the
  // groundwater records of the steps keep their room.
  ElementStepArgs step_args;
  // The volumes the groundwater storages hold [1000 m3], storage n at
  // n - 1: what the steps' withdrawals are answered from during a pass.
  std::vector<double> groundwater_volumes;
};
ElementPassState& element_pass_state();
void element_pass_reset();

// The resolved network brought up to date with the element records (entry
// i-1 belongs to element i, up to the count of element records); nullptr
// when it cannot be built. Its generation (ElementPassState::generation)
// changes whenever the entries are built again.
const std::vector<ElementPassEntry>* element_pass_entries();

// iteration: in/out (false on entry to the step; on return whether the last
// pass asked for another). False when a routine of the pass failed.
// The calendar of the step comes from the time loop; without it month, day
// and hour are read from the current date text and the weekday from WEEKDAY.
bool SYS_STEP(int32_t system, DATE_VALUE date, std::string_view date16, int32_t hydro_day,
              int32_t day_of_year, bool first_step, bool& iteration,
              const StepCalendar* calendar = nullptr);

// False for catchments (1, 2) and inflows (6): their inflow is not mixed again
// in a repeated pass.
bool SYS_REMIXKIND(int32_t ksys);

// The pass requests of reservoirs, objectives and catchments; true when any is set.
bool SYS_ITERREQUEST(int32_t system, bool& reservoir, bool& objective, bool& catchment);

// Whether some element of the network has a kind whose step takes the date
// as text (the time loop then forms the texts of every step).
bool element_pass_needs_dates();

}  // namespace qx
