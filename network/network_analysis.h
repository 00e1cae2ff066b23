// The flow network as a whole after its records exist: the own and the
// total upstream catchment area of every element, and the network listing.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace qx {

// Work arrays of the catchment sizes, kept from call to call so that the
// walks of one set-up allocate nothing after the first.
struct NetworkAnalysisState {
  // The inflow elements the walk follows from element i (1-based):
  // up[first[i-1]] .. up[first[i]-1], each in 1..n.
  std::vector<uint32_t> first;
  std::vector<int32_t> up;
  // Per element, from its kind: whether it has an area of its own and
  // whether the walk stops at it.
  std::vector<uint8_t> has_area, stops;
  std::vector<float> area;       // own catchment area per element [km2]
  std::vector<uint32_t> stamp;   // the walk that last marked an element
  uint32_t walk = 0;             // number of the current walk
  std::vector<int32_t> frontier;   // elements still to walk upstream from
  std::vector<int32_t> catchments;  // catchments marked by the current walk
};

NetworkAnalysisState& network_analysis_state();
void network_analysis_reset();

// AE and AET of elements 1..n, or of element `only` alone when it lies in
// 1..n: AE is the element's own catchment area, AET the sum of the areas of
// every catchment upstream of it, its own included (both in km2 from the
// catchments' hectares). Groundwater elements and the system outlet get AE
// 0 and keep their AET. Writes its heading to the console and the log.
void ELEM_CATCHSIZE(int32_t n, std::optional<int32_t> only = std::nullopt);

// Writes the network listing <path><system>.<name>.sys on `unit`: a head
// line, a column line and per element its number, key, downstream keys and
// numbers and name. A blank name takes the key of the element in the last
// slot. A file that cannot be opened is skipped without a message.
void ELEM_WRITESYS(int32_t unit, std::string_view name, std::string_view path, std::string_view system);

}  // namespace qx
