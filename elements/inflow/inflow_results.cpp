// The inflow element's result series and state-vector entry: the discharge
// of its outlet under the key "1AB".
#include <algorithm>
#include <string>

#include "elements/inflow/inflow.h"
#include "network/run_context.h"
#include "network/state_vector.h"

namespace qx {

namespace {

constexpr std::string_view UNIT_TEXT = "           m3/s";  // 11 blanks and "m3/s"

bool in_series() {
  const InflowState& s = inflow_state();
  return s.state_slot >= 1 && s.out_flag;
}

}  // namespace

void EIN_OUTFLAGS() {
  const auto selected = run_context().result_selected;
  inflow_state().out_flag = selected != nullptr && selected("EIN", "1AB");
}

void EIN_STATEIDX() { inflow_state().state_slot = ZUST_FINDKEY("1AB"); }

int32_t EIN_NOUTVALUES(int32_t /*i*/) { return in_series() ? 1 : 0; }

int32_t EIN_OUTPUT(int32_t /*i*/, std::string_view key, int32_t n, std::span<ResultName> TXT,
                   std::span<ResultName> TXTUNITS) {
  if (n < 1) return -1;
  const size_t room = std::min({static_cast<size_t>(n), TXT.size(), TXTUNITS.size()});
  for (size_t k = 0; k < room; ++k) {
    TXT[k] = "";
    TXTUNITS[k] = "";
  }
  if (!in_series() || room < 1) return 0;
  TXT[0] = "       " + std::string(FixedText<4>(key).full()) + "_1AB";
  TXTUNITS[0] = UNIT_TEXT;
  return 1;
}

int32_t EIN_OUTVALUES(int32_t i, std::span<float> values) {
  const EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr || !in_series() || values.empty()) return 0;
  values[0] = r->QEIN[0];
  return 1;
}

int32_t EIN_STATENAMES(int32_t i, std::span<StateName> CZUST) {
  const int32_t slot = inflow_state().state_slot;
  if (i < 1 || slot < 1 || static_cast<size_t>(slot) > CZUST.size()) return 0;
  CZUST[static_cast<size_t>(slot - 1)] = "1AB";
  return 1;
}

int32_t EIN_STATEVALUES(int32_t i, std::span<float> WERT) {
  const int32_t slot = inflow_state().state_slot;
  const EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr || slot < 1 || static_cast<size_t>(slot) > WERT.size()) return 0;
  WERT[static_cast<size_t>(slot - 1)] = r->QEIN[0];
  return 1;
}

int32_t EIN_NSTATE(int32_t /*i*/) { return inflow_state().state_slot >= 1 ? 1 : 0; }

}  // namespace qx
