#include "network/element_parameters.h"

#include <vector>

#include "core/fixed_text.h"
#include "network/element_container.h"
#include "network/element_kinds.h"
#include "network/kind_codes.h"
#include "network/module_objects.h"

namespace qx {

namespace {

// The families whose objects are no flow-network elements and that set
// nothing here.
bool family_without_setter(std::string_view family) {
  for (std::string_view f : {"WGG", "TGG", "BOA", "BOD", "LNZ", "EFL"})
    if (family == f) return true;
  return false;
}

// The element by index, element number or object index and kind key, in
// this order; 0 when none. `by_index` decides whether the element with the
// given index counts as found.
template <class Accept>
int32_t find_element(std::string_view family, int32_t element, int32_t object_id, int32_t database_id,
                     Accept by_index) {
  const int32_t n = ELEM_COUNT();
  if (element >= 1 && element <= n && by_index(element)) return element;
  if (database_id >= 1) {
    for (int32_t i = 1; i <= n; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      if (e != nullptr && e->NRELEM == database_id) return i;
    }
    return 0;
  }
  if (!family.empty() && object_id >= 1) {
    for (int32_t i = 1; i <= n; ++i) {
      const ELEMENT_RECORD* e = ELEM_GET(i);
      if (e != nullptr && e->IDOBJ == object_id && trim_right_blanks(KIND_TO_KNG(e->KSYS)) == family) return i;
    }
  }
  return 0;
}

// The kind's operations of element i, nullptr for a record that is not
// there or a kind without operations.
const ElementKindOps* ops_of_element(int32_t i, int32_t& idobj) {
  const ELEMENT_RECORD* e = (i >= 1 && i <= ELEM_COUNT()) ? ELEM_GET(i) : nullptr;
  if (e == nullptr) return nullptr;
  idobj = e->IDOBJ;
  return element_kind_ops(e->KSYS);
}

}  // namespace

int32_t ELEM_SETPARAM_BYINDEX(int32_t element, std::string_view par_key, std::string_view par_name, int32_t n,
                              std::span<const double> values) {
  const ELEMENT_RECORD* e = (element >= 1 && element <= ELEM_COUNT()) ? ELEM_GET(element) : nullptr;
  if (e == nullptr) return 0;
  const UpdatePolicy policy = kind_traits(e->KSYS).update;
  ElementKindOps* ops = element_kind_ops(e->KSYS);
  if (policy == UpdatePolicy::none || ops == nullptr || !ops->UPDATE) return 0;
  const int32_t done = ops->UPDATE(e->IDOBJ, par_key, par_name, n, values);
  // A logged update changes its element and logs it, but counts as not done.
  return policy == UpdatePolicy::counted && done != 0 ? 1 : 0;
}

int32_t ELEM_SETPARAM(std::string_view family_in, int32_t element, int32_t object_id, int32_t database_id,
                      std::string_view par_key, std::string_view par_name, int32_t n,
                      std::span<const double> values) {
  const std::string_view family = trim_right_blanks(family_in);
  if (family == "KTR") {
    const ModuleUpdateOps& m = module_update_ops();
    if (!m.KTR_UPDATE) return 0;
    const double first = (n >= 1 && !values.empty()) ? values[0] : 1.0;
    return m.KTR_UPDATE(object_id, database_id, static_cast<int32_t>(par_key.size()), par_key, par_name, first) ? 1
                                                                                                                : 0;
  }
  if (family == "JGG") {
    const ModuleUpdateOps& m = module_update_ops();
    if (par_key != "GGL_VALU" || !m.JGG_SETVALUES || n < 0 || static_cast<size_t>(n) > values.size()) return 0;
    const std::vector<int32_t> flags(static_cast<size_t>(n), 1);
    if (!m.JGG_SETVALUES(object_id, n, flags, values.first(static_cast<size_t>(n)))) return 0;
    // The new values hold from the run's first step on.
    if (m.JGG_REBUILD) m.JGG_REBUILD(object_id);
    return 1;
  }
  if (family_without_setter(family)) return 0;
  const int32_t i = find_element(family, element, object_id, database_id, [](int32_t) { return true; });
  return i > 0 ? ELEM_SETPARAM_BYINDEX(i, par_key, par_name, n, values) : 0;
}

int32_t ELEM_FKTFORKEY(std::string_view family_in, int32_t element, int32_t object_id, int32_t database_id,
                       std::string_view par_key, std::string_view par_name) {
  const std::string_view family = trim_right_blanks(family_in);
  if (family == "KTR" || family == "JGG" || family_without_setter(family)) return 0;
  // The element with the index counts only when it is a reservoir that has
  // such a function; otherwise the look-up goes on.
  const int32_t i = find_element(family, element, object_id, database_id, [&](int32_t k) {
    return ELEM_TALFKTFORKEY(k, par_key, par_name) >= 1;
  });
  return i > 0 ? ELEM_TALFKTFORKEY(i, par_key, par_name) : 0;
}

int32_t ELEM_TALUPDATE(int32_t i, std::string_view par_key, std::string_view par_name, int32_t n,
                       std::span<const double> values) {
  // Only a reservoir takes this update.
  const ELEMENT_RECORD* e = (i >= 1 && i <= ELEM_COUNT()) ? ELEM_GET(i) : nullptr;
  if (e == nullptr || e->KSYS != KSYS_TAL) return 0;
  const ElementKindOps& ops = element_kind_table().by_code[static_cast<size_t>(KSYS_TAL)];
  return ops.UPDATE ? ops.UPDATE(e->IDOBJ, par_key, par_name, n, values) : 0;
}

int32_t ELEM_TALFKTFORKEY(int32_t i, std::string_view par_key, std::string_view par_name) {
  int32_t idobj = 0;
  const ElementKindOps* ops = ops_of_element(i, idobj);
  const StorageOps* storage = ops != nullptr ? ops->storage : nullptr;
  return (storage != nullptr && storage->FKTFORKEY) ? storage->FKTFORKEY(idobj, par_key, par_name) : 0;
}

bool ELEM_VERSETKNL(int32_t i, std::string_view par_key, std::string_view par_name, int32_t n,
                    std::span<const double> values) {
  int32_t idobj = 0;
  const ElementKindOps* ops = ops_of_element(i, idobj);
  const CurveOps* curve = ops != nullptr ? ops->curve : nullptr;
  return curve != nullptr && curve->SETKNL && curve->SETKNL(idobj, par_key, par_name, n, values);
}

}  // namespace qx
