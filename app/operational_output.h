// The operational output: when the project holds the definition
// <Path><System>.OPI, the values it names are written to
// <Path><System>.OPINFO at the end of a job, one section per item with the
// item's attributes and its current value (last state of an element, an
// element's maximum, a control's factor, the run's dates or a value of
// another file of the project).
//
// Element states, maxima and controls come from other modules through
// OPINFO_SOURCES, which start-up fills; an empty slot means the system has
// none (no state values, no maxima record, no controls).
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "core/fixed_text.h"
#include "network/element_kinds.h"

namespace qx {

inline constexpr int32_t OPI_UNIT = 49;     // the definition .OPI
inline constexpr int32_t OPINFO_UNIT = 50;  // the output .OPINFO (its INFO files on 51)
inline constexpr int32_t OPI_MAX_ITEMS = 1000;
inline constexpr int32_t OPI_MAX_STATES = ELEMENT_STATES_MAX;

struct OPINFO_SOURCES {
  // The number of state values of an element (object ID 0).
  std::function<int32_t(int32_t sysidx, int32_t elem, int32_t objid)> SYS_NSTATE;
  // Its state values and names: count in (names wanted) and out (values
  // given), the names as one text separated by `separator`.
  std::function<void(int32_t sysidx, int32_t elem, int32_t& count, std::span<float, OPI_MAX_STATES> values,
                     int32_t& name_width, Text512& names, std::string_view separator)>
      SYS_ELEMSTATES;
  // The simulation maxima of an element: its largest volume and the largest
  // outflow of outlet 1; false when the element has no maxima record.
  std::function<bool(int32_t elem, double& max_volume, float& max_outflow1)> maxima;
  // The control named element key "_" code (0 when none) and its factor
  // 0 to 2 (1 the current one).
  std::function<int32_t(std::string_view name)> KTR_IDBYNAME;
  std::function<float(int32_t id, int32_t index)> KTR_GETFAKTOR;
};

struct OperationalOutputState {
  OPINFO_SOURCES sources;
};
OperationalOutputState& operational_output_state();
void operational_output_reset();
void operational_output_register(const OPINFO_SOURCES& sources);

// Reads <Path><System>.OPI on `in_unit` and writes <Path><System>.OPINFO on
// `out_unit`; the other project file of an "INFO" item is opened on
// out_unit + 1. The run driver calls it last, with units 49 and 50.
void SYS_OUTOPINFO(int32_t sysidx, int32_t in_unit, int32_t out_unit);

// A file ending of an "INFO" item is usable when it is 1 to 32 letters,
// digits or "_": no folder, no dot, nothing outside the project's files.
bool opinfo_ext_is_safe(std::string_view ext);

}  // namespace qx
