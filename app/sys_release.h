// The end of a job's runs: files of the run closed, every container of the
// system released; and the small accessors of the system record.
#pragma once
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "core/fixed_text.h"

namespace qx {

struct SYSCONT;
struct ELEMENT_RECORD;

// The line of variable results that SYS_OUTVARLINE collects over a step.
struct SystemOutputState {
  std::vector<float> VAR_ALLOC;
};
SystemOutputState& system_output_state();
void system_output_reset();

void SYS_RESET(int32_t system);
void SYS_DEALLOCATE(int32_t system);

// True when the scenario series has passed its last number.
bool SYS_SCE_DONE(int32_t system);
int32_t SYS_GETNELEM(int32_t system);
void SYS_SETRUNSTAMP(int32_t system, std::string_view stamp);
void SYS_GETAKTELEM(int32_t system, FixedText<4>& key);

// True when the state-variable catalogue knows the 3-character key.
bool SYS_STATEKEY_EXISTS(std::string_view key);
// Stores n as NELEM and allocates the element container for n elements;
// n becomes 0 when that fails. The allocation's result.
bool SYS_SETNELEM(int32_t system, int32_t& n);
// Store the object index (in the container of the element's kind) or the
// balance index of element i; the element's record, none when there is none.
ELEMENT_RECORD* SYS_SETELEMOBJ(int32_t system, int32_t element, int32_t object);
ELEMENT_RECORD* SYS_SETELEMBIL(int32_t system, int32_t element, int32_t balance);

// Collects element i's variable results of the step (volume and level of a
// balance reservoir or basin, then the outflows of its outlets that lead to
// a downstream element, with the probability switch on); after the last
// element writes them as one record: "*", the first 14 characters of the
// simulation date and every value as (1X,F12.5), 1000 values at most.
// `count` is the number collected so far.
void SYS_OUTVARLINE(const SYSCONT& sys, int32_t unit, int32_t i, int32_t& count);

// Per element 1..n a current value, a minimum (0) and a maximum, for a
// display: outflow of outlet 1 against its maximum (catchments, diversions,
// urban areas, inflows) or the reach's capacity, volume against capacity in
// thousand m3 (basins, reservoirs), 0 against 1 for every other kind. At most
// as many elements as the system and the lists have. True.
bool SYS_DISPLAYVALUES(int32_t system, int32_t n, std::span<float> WERT, std::span<float> WERTMIN,
                       std::span<float> WERTMAX);

}  // namespace qx
