// What the controls take from the functions and the objectives: the
// function reference of a control, the parameter update of its function,
// and the objective that a control's key and state code name.
#include <string>

#include "core/log_file.h"
#include "model/control_internal.h"

namespace qx {

namespace ktr_detail {

int32_t new_function_reference(std::string_view key, std::string_view cid, const KTR_LINE& /*line*/) {
  LOG_WRITE("Functions - not available in this build: control " + std::string(trim_right_blanks(key)) + "_" +
                std::string(trim_right_blanks(cid)),
            LOG_KIND_ERROR());
  return 0;
}

float objective_target(std::string_view /*key*/, std::string_view /*code*/, bool& found) {
  found = false;
  return 0.0f;
}

int32_t objective_index(std::string_view /*key*/, std::string_view /*code*/) { return 0; }

}  // namespace ktr_detail

bool KTR_UPDATE(int32_t objid, int32_t id2, int32_t len, std::string_view cparkng, std::string_view key,
                double value) {
  int32_t index = 0;
  if (id2 >= 1) {
    index = KTR_INDEX_OF_ID(id2);
  } else if (objid >= 1) {
    index = KTR_INDEX_OF_ID(objid);
  } else {
    return false;
  }
  const KTR_RECORD* r = KTR_GETPTR(index);
  if (r == nullptr) return false;
  (void)len;
  (void)cparkng;
  (void)key;
  (void)value;
  return true;
}

}  // namespace qx
