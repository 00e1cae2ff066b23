// The inflow element's end of step, its block in the system-state file and
// its parameter updates.
#include <span>

#include "core/log_file.h"
#include "elements/inflow/inflow.h"
#include "network/system_state_file.h"

namespace qx {

namespace {

constexpr std::string_view QEIN_NAME = "Qein";
constexpr std::string_view STOFF_NAME = "Stoff";

}  // namespace

bool EIN_STATE_WRITE(int32_t i, bool write_now) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return true;
  r->QEIN[1] = r->QEIN[0];
  for (EINSTOFF& e : r->PTRSTOFF) e.R4STOFF[1] = e.R4STOFF[0];
  if (!write_now) return true;
  const std::string_view key = r->KENSYS.view();
  FixedText<17> text;
  STATE_BLOCK(key, text);
  STATE_R4ARR(key, QEIN_NAME, r->QEIN);
  for (EINSTOFF& e : r->PTRSTOFF) STATE_R4ARR(key, STOFF_NAME, e.R4STOFF);
  return !STATE_ERROR();
}

bool EIN_STATE_READ(int32_t i) {
  EIN_RECORD* r = EIN_GET(i);
  if (r == nullptr) return true;
  const std::string_view key = r->KENSYS.view();
  FixedText<17> text;
  if (!STATE_BLOCK(key, text)) return false;
  if (!text.empty() && text.view() != key) return false;
  if (!STATE_R4ARR(key, QEIN_NAME, r->QEIN)) return false;
  for (EINSTOFF& e : r->PTRSTOFF)
    if (!STATE_R4ARR(key, STOFF_NAME, e.R4STOFF)) return false;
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
