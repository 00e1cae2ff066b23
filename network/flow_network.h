// The flow-network file <System>.SYS: the counting pass, the reading pass
// with the inflow lists, the key checks, the link validation, the optional
// cut to a sub-system and the creation of the element records.
//
// The file is a fixed-column text file: seven header lines, then one line
// per element (name in columns 3-25, key 29-32, outflow keys 53-56, 58-61,
// 63-66, result flag 70, balance flag 74, x 77-83, y 85-91, orientation 93).
// A "*" in column 1 marks a comment line, which both passes skip.
#pragma once
#include <cstdint>
#include <functional>
#include <string_view>

#include "network/element_container.h"
#include "network/link_check.h"

namespace qx {

// Unit of the flow-network file.
inline constexpr int32_t SYS_FILE_UNIT = 10;

// The maxima module's record operations, used while the element records are
// made when the maxima report is on.
struct MaximaHooks {
  std::function<bool(int32_t n)> MAX_ALLOCATE;
  std::function<int32_t()> MAX_NEWID;
  std::function<bool(int32_t slot, std::string_view key, int32_t ksys)> MAX_CREATE;
};

// What the reading pass needs from the rest of the set-up.
struct FlowNetworkReadArgs {
  int32_t unit = SYS_FILE_UNIT;
  int32_t n = 0;              // the count of the counting pass
  std::string_view start_key; // StartKey; blank: the whole network
  bool out_max = false;       // OUT_MAX: make maxima records
  const MaximaHooks* maxima = nullptr;
  ElementCounts* counts = nullptr;  // NELEM and the per-kind counts
  // A PROGRESS entry of the run's log.
  std::function<void(std::string_view)> log;
};

// The reader's working arrays, kept after the reading.
struct FlowNetworkState {
  NetworkArrays net;
  int32_t n_read = 0;  // elements read (slots filled)
};

FlowNetworkState& flow_network_state();
void flow_network_reset();

// The derived kind code of a key read from the file: its KSYS, or 0 for a
// key whose first letter names no kind.
int32_t flow_network_kind(std::string_view key);

// The counting pass: the number of element lines on `unit`; sets `error`
// (with message 96) when none counts. The file is rewound.
int32_t flow_network_count(int32_t unit, bool& error);

// The reading pass; sets `error` when the network cannot be built. The file
// is rewound.
void flow_network_read(const FlowNetworkReadArgs& args, bool& error);

}  // namespace qx
