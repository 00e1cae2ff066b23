// What the controls take from the functions and the objectives: the
// function reference of a control, the parameter update of its function,
// and the objective that a control's key and state code name.
#include <string>

#include "model/control_internal.h"
#include "model/functions.h"
#include "model/objectives.h"

namespace qx {

namespace ktr_detail {

int32_t new_function_reference(std::string_view key, std::string_view cid, const KTR_LINE& line) {
  const int32_t slot = FKTTMP_CREATE();
  if (slot <= 0) return slot;
  if (!FKTTMP_SET(slot, 0, 0, line.FKTART, false, 1.0, line.FKTSTZ, line.FKTZEIT, false, false, key, cid))
    return 0;
  return slot;
}

float objective_target(std::string_view key, std::string_view code, bool& found) {
  return ZIEL_GETSOLLBYKEY(key, code, 1, found);
}

int32_t objective_index(std::string_view key, std::string_view code) { return ZIEL_FINDBYKEYS(key, code); }

}  // namespace ktr_detail

bool KTR_UPDATE(int32_t objid, int32_t id2, int32_t len, std::string_view cparkng, std::string_view key,
                double value) {
  int32_t index = 0;
  if (id2 >= 1) {
    index = KTR_FINDID(id2);
  } else if (objid >= 1) {
    index = KTR_FINDID(objid);
  } else {
    return false;
  }
  const KTR_RECORD* r = KTR_GETPTR(index);
  if (r == nullptr) return false;
  const size_t n = len < 0 ? 0 : static_cast<size_t>(len);
  const std::string_view kind = cparkng.substr(0, std::min(n, cparkng.size()));
  if (kind == "FKT" && r->FKTID > 0) {
    std::string_view k = trim_right_blanks(key);
    while (!k.empty() && k.front() == ' ') k.remove_prefix(1);
    if (k == "XSKAL") FKT_SCALE(r->FKTID, static_cast<float>(value), 1.0f, 0);
    if (k == "YSKAL") FKT_SCALE(r->FKTID, 1.0f, static_cast<float>(value), 0);
  }
  return true;
}

}  // namespace qx
