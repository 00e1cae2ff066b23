// The set-up step "Functions": every function request of the element
// readers becomes a tabulated function, from the statements of the
// system's function file or from a storage curve; and the connection of the
// function module to the run's hooks.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>

namespace qx {

struct SimHooks;

// Builds the storage curves and the functions of all requests (request i
// becomes function i) on unit `unit` (the .FKT file, when the system has
// one). A failure sets `error`.
void SYS_READFKT(int32_t system, int32_t unit, bool& error, bool& warning);

// The checks of one variant's points before they are stored (messages
// 2301-2304, 2312 with the keys); the points are corrected in place
// (first X of a volume function 0, last X of a relative one 1).
bool sys_check_variant(std::string_view kensys, std::string_view fktkng, bool lvol, bool lmax, double reference,
                       std::span<double> x, std::span<const double> y);

// FKT_RESTORE, FKT_START and FKT_STEP in the run's hooks.
void register_functions(SimHooks& hooks);

}  // namespace qx
