// The end of the step of the groundwater storages and their blocks in the
// system-state file: per storage its volumes ("Storage"), the storages of
// its outflow reservoir ("Soutlet") and the outflows it delivers in the
// next step ("Soutflow", read only where a file holds it).
#include <array>

#include "elements/groundwater/groundwater.h"
#include "network/system_state_file.h"

namespace qx {

bool GRW_STATE_BLOCK(int32_t number) {
  GRW_OBJECT* o = GRW_GET(number);
  if (o == nullptr) return false;
  const std::string_view key = o->CKENSYS.view();
  FixedText<17> text;
  if (!STATE_BLOCK(key, text)) return false;
  const bool reading = STATE_IS_READING();
  if (reading && text.view() != key) return false;
  std::array<double, 2> storage = {o->VOL, o->VOLSTART};
  std::array<double, 2> outlet = {o->SNEW, o->SOLD};
  std::array<double, 2> outflow = {o->QGW, o->QOB};
  if (!STATE_R8ARR(key, "Storage", storage)) return false;
  if (!STATE_R8ARR(key, "Soutlet", outlet)) return false;
  const bool has_outflow = !reading || STATE_NEXT_LINE_IS("Soutflow");
  if (has_outflow && !STATE_R8ARR(key, "Soutflow", outflow)) return false;
  if (STATE_ERROR()) return false;
  if (reading) {
    o->VOL = storage[0];
    o->VOLSTART = storage[1];
    o->SNEW = outlet[0];
    o->SOLD = outlet[1];
    if (has_outflow) {
      o->QGW = static_cast<float>(outflow[0]);
      o->QOB = static_cast<float>(outflow[1]);
    }
  }
  return true;
}

bool GRW_STATE_WRITE(bool write_now) {
  const int32_t n = GRW_COUNT();
  for (int32_t i = 1; i <= n; ++i) {
    GRW_OBJECT* o = GRW_GET(i);
    if (o == nullptr) continue;
    o->VOLSTART = o->VOL;
    o->SOLD = o->SNEW;
    if (write_now && !GRW_STATE_BLOCK(i)) return false;
  }
  return true;
}

bool GRW_STATE_READ() {
  const int32_t n = GRW_COUNT();
  for (int32_t i = 1; i <= n; ++i)
    if (GRW_GET(i) != nullptr && !GRW_STATE_BLOCK(i)) return false;
  return true;
}

}  // namespace qx
