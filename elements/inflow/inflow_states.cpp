// The inflow element's end of step, its block in the system-state file and
// its parameter updates.
#include <span>

#include "core/log_file.h"
#include "elements/inflow/inflow.h"
#include "elements/inflow/inflow_pairs.h"
#include "network/state_pairs.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

// The state file's lines while a block is read: a line that fails ends the
// block.
struct EinReadLines : StateFileLines {
  static constexpr bool stop_at_failure = true;
};

}  // namespace

bool EIN_STATE_WRITE(int32_t i, bool write_now) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return true;
  state_pairs_commit<EinPairs>(*r);
  if (!write_now) return true;
  const std::string_view key = r->KENSYS.view();
  FixedText<17> text;
  STATE_BLOCK(key, text);
  state_pairs_block<EinPairs>(key, *r);
  return !STATE_ERROR();
}

bool EIN_STATE_READ(int32_t i) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return true;
  const std::string_view key = r->KENSYS.view();
  FixedText<17> text;
  if (!STATE_BLOCK(key, text)) return false;
  if (!text.empty() && text.view() != key) return false;
  if (!state_pairs_block_with<EinPairs>(EinReadLines{}, key, *r)) return false;
  return !STATE_ERROR();
}

int32_t EIN_UPDATE(int32_t i, std::string_view key_in, double value) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return 0;
  const std::string_view key = trim_right_blanks(key_in);
  if (key == "QMITTEL") {
    r->QM = static_cast<float>(value);
    LOG_UPDATE_DBLE(r->KENSYS.view(), "[m\xB3/s]", "mittlere Abgabe Q", value);
  } else if (key == "ZRE_SKAL") {
    r->FAKTOR = static_cast<float>(value / 100.0);
    LOG_UPDATE_DBLE(r->KENSYS.view(), "[%]", "Faktor Zeitreihe", static_cast<double>(r->FAKTOR) * 100.0);
  }
  return 0;
}

}  // namespace qx
