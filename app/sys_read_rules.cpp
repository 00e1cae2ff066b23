/*
 * Sizes the containers for objectives, balances and controls, and then walks the elements once to
 * fill them. For each element the release functions are fetched first, then its objectives are
 * read, its balance is built from both, and its controls are read last. The switches in the system
 * record decide which parts run, and a part with nothing to hold switches itself off. The first
 * error in the walk writes the box and ends the step; gauges, control groups and the check of the
 * hydraulic structures follow only after a complete walk.
 */
#include "app/sys_read_rules.h"

#include <array>
#include <initializer_list>
#include <string>
#include <string_view>

#include "app/sim_hooks.h"
#include "app/sys_read_controls.h"
#include "app/system_record.h"
#include "core/console.h"
#include "model/balances.h"
#include "model/objectives.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_traits.h"
#include "network/state_vector.h"

namespace qx {

namespace {

void rules_box() {
  for (int i = 0; i < 3; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!          Error in              !!!!!",
                             "!!!!!     Objective function,        !!!!!", "!!!!!  Balance, State and Rules      !!!!!",
                             "!!!!!     or Hydraulic Objects       !!!!!", "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"})
    CONSOLE_WRITE(t, 17, 0, false, false);
}

void control_groups_box() {
  for (int i = 0; i < 3; ++i) CONSOLE_WRITE("", 0, 0, false, false);
  for (std::string_view t : {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!", "!!!!!                            !!!!!",
                             "!!!!! Error in Control Groups    !!!!!", "!!!!!                            !!!!!",
                             "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!"})
    CONSOLE_WRITE(t, 17, 0, false, false);
}

// The release functions of a reservoir or a basin (through the kind's
// storage row): their number, keys and outlets. Other kinds have none.
int32_t storage_functions(const ELEMENT_RECORD& e, std::array<StateName, STATE_FUNCTIONS_MAX>& keys,
                            std::array<int32_t, STATE_FUNCTIONS_MAX>& outlets) {
  // The caller uses the same arrays for every element, so they are cleared before any early
  // return; otherwise an element without functions would show those of the one before.
  keys.fill(StateName());
  outlets.fill(0);
  if (!kind_traits(e.KSYS).functions_in_rules) return 0;
  const ElementKindOps* ops = element_kind_ops(e.KSYS);
  const StorageOps* st = ops != nullptr ? ops->storage : nullptr;
  if (st == nullptr || !st->NFUN) return 0;
  int32_t n = std::clamp<int32_t>(st->NFUN(e.IDOBJ), 0, STATE_FUNCTIONS_MAX);
  // The number of keys delivered may lower the count: with 4 functions but 3 keys, n becomes 3 and
  // only 3 outlets are asked for.
  if (n > 0 && st->GETKENFUN) n = std::clamp<int32_t>(st->GETKENFUN(e.IDOBJ, std::span(keys).first(static_cast<size_t>(n))), 0, n);
  if (n > 0 && st->GETFUNOUTLET) st->GETFUNOUTLET(e.IDOBJ, std::span(outlets).first(static_cast<size_t>(n)));
  return n;
}

}  // namespace

void SYS_READRULES(int32_t sysidx, bool& error, bool& warning) {
  SYSCONT* sys = SYS_GETPTR(sysidx);
  if (sys == nullptr) {
    error = true;
    return;
  }
  console_write_indented(15, "     Reading Obj/Balance/Rules    ");
  console_write_indented(15, "            ZIEL/BIL/KTR          ");
  console_write_indented(15, "   -------------------------------");

  // Objectives.
  if (sys->DO_OBJECTIVE) {
    int32_t m = 0;
    const int32_t n = ZIEL_COUNT(24, m);
    // An empty objective file is no error; it turns the objectives off for the balances and the
    // walk below as well.
    if (n < 1) {
      sys->DO_OBJECTIVE = false;
    } else if (!ZIEL_ALLOCATE(n, m)) {
      error = true;
    }
  }
  // Balances.
  if (sys->NBALELEM == 0) sys->IsBIL = false;
  if (sys->IsBIL) {
    // Read after the objectives are allocated, because the capacity of their container sizes the
    // target values of the balances.
    const int32_t nobj = sys->DO_OBJECTIVE ? objective_state().ZIELCONT.capacity() : 0;
    if (!BIL_ALLOCATE(sys->NBALELEM)) error = true;
    if (!BFKT_ALLOCATE(sys->NBALFUN)) error = true;
    if (!BSOLL_ALLOCATE(nobj)) error = true;
  }
  // A failure in sizing the objectives or balances ends the step here without a box. One in the
  // control containers below is noticed only in the walk, at the first element found.
  if (error) return;

  // Controls: the control file is counted and its containers are sized.
  SYS_READRULES_KTR_COUNT(*sys, error);

  std::array<StateName, STATE_FUNCTIONS_MAX> keys;
  std::array<int32_t, STATE_FUNCTIONS_MAX> outlets{};
  const std::array<double, STATE_FUNCTIONS_MAX> zeros{};
  for (int32_t i = 1; i <= sys->NELEM; ++i) {
    ELEMENT_RECORD* e = ELEM_GET(i);
    if (e == nullptr) continue;
    const int32_t nfun = storage_functions(*e, keys, outlets);
    // Also called with a count of 0, so that an element without functions does not keep the
    // previous element's.
    ZUST_SETFKT(nfun, zeros, keys);
    if (sys->DO_OBJECTIVE) {
      // The kind of the key's first letter is a work value: the element
      // keeps the kind code of the flow network.
      int32_t letter_kind = 0;
      if (!ZIEL_READ(24, letter_kind, e->KENSYS.full(), error, warning, sys->HAS_WGG, sys->HAS_JGG, sys->HAS_TGG))
        error = true;
      ziel_bind_element(i, e->KENSYS.full());
    }
    if (!error && sys->IsBIL && e->LKNGBIL) {
      // Taken after ZIEL_READ has run for this element, so the order of the two blocks matters.
      const int32_t nobj = sys->DO_OBJECTIVE ? ZIEL_NUMBER() : 0;
      e->IDBIL = BIL_BUILD(e->KSYS, e->KENSYS.full(), nfun, std::span<const int32_t>(outlets).first(static_cast<size_t>(nfun)), nobj, error);
      // An id of 0 means that no balance was built, and counts as an error even if BIL_BUILD set
      // no flag.
      if (e->IDBIL == 0) error = true;
    }
    if (!error) SYS_READRULES_KTR_ELEMENT(*sys, e->KENSYS.full(), i, error, warning);
    if (error) {
      rules_box();
      return;
    }
  }
  // Controls: the gauges of the gauge controls and the control groups.
  SYS_READRULES_KTR_FINISH(*sys, error, warning);
  // The controls the hydraulic structures name must exist.
  const StructureSetupOps& hya = sim_hooks().structures;
  // The hook is optional: when it is not set, the check is skipped and counts as passed.
  if (!error && hya.HYA_CHECK_CONTROLS && !hya.HYA_CHECK_CONTROLS()) {
    error = true;
    rules_box();
  }
}

void SYS_KGRPERRBOX(int32_t sysidx, bool error) {
  const SYSCONT* sys = SYS_GETPTR(sysidx);
  // An unknown system index writes nothing, and neither does an error while the controls are off.
  if (sys != nullptr && sys->DO_CONTROL && error) control_groups_box();
}

}  // namespace qx
