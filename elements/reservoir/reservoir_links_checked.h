// The function links of a reservoir as its kind's step found them: the
// step's end and its results of the same step take them without comparing
// the function numbers again.
#pragma once
#include <cstdint>
#include <span>

#include "elements/reservoir/reservoir.h"
#include "elements/reservoir/reservoir_run.h"
#include "elements/reservoir/reservoir_wants_pass.h"

namespace qx {

// The mark of step `step_no` at the current tal_pass_facts(): never 0, as
// the change number starts at 1 and only grows.
inline uint64_t tal_links_mark(int32_t step_no) {
  return (tal_pass_facts() << 32) | static_cast<uint32_t>(step_no);
}

// Whether the kind's step marked r's function links at step `step_no` and
// no writer of NFUN or FUNID moved tal_pass_facts() since: then every one
// of the first function_links.nfun links is a record, as found for FUNID.
[[gnu::always_inline]] inline bool tal_links_marked(const TAL_RECORD& r, int32_t step_no) {
  return r.links_marked == tal_links_mark(step_no);
}
// The marked links (tal_links_marked true).
[[gnu::always_inline]] inline std::span<TFKT_RECORD* const> tal_marked_records(const TAL_RECORD& r) {
  return std::span<TFKT_RECORD* const>(r.function_links.F.data(), static_cast<size_t>(r.function_links.nfun));
}

}  // namespace qx
