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

// The function records of r for step `step_no`: the links as the kind's
// step left them when it marked them at this step and no writer of NFUN or
// FUNID moved tal_pass_facts() since, else tal_function_records(r).
[[gnu::always_inline]] inline std::span<TFKT_RECORD* const> tal_function_records_of_step(const TAL_RECORD& r,
                                                                                        int32_t step_no) {
  if (r.links_marked == tal_links_mark(step_no)) [[likely]]
    return std::span<TFKT_RECORD* const>(r.function_links.F.data(), static_cast<size_t>(r.function_links.nfun));
  return tal_function_records(r);
}

}  // namespace qx
