#include "network/element_kinds.h"

namespace qx {

namespace {
ElementKindTable g_kind_table;
}  // namespace

int32_t ksys_of_key(std::string_view key) {
  if (key.size() >= 3 && key.substr(0, 3) == "ZPG") return KSYS_ZPG;
  if (key.empty()) return -1;
  switch (key[0]) {
    case 'F':
    case 'R':
      return KSYS_NONE;
    case 'A': return KSYS_EZG;
    case 'S': return KSYS_TRS;
    case 'B': return KSYS_BEK;
    case 'E': return KSYS_EIN;
    case 'V': return KSYS_VER;
    case 'U': return KSYS_URB;
    case 'P': return KSYS_P;
    case 'T': return KSYS_TAL;
    case 'G': return KSYS_GRW;
    default: return -1;
  }
}

std::string_view KIND_NAME(int32_t code) {
  // Item `code` of the list of kind names: the kinds 1..11 by their rows,
  // item 12 the system outlet's "Z".
  if (code == 12) return KIND_TRAITS_ZPG.name;
  if (code < 1 || code > 11) return " ";
  return kind_traits(code).name;
}

ElementKindTable& element_kind_table() { return g_kind_table; }
void element_kind_table_reset() {
  for (ElementKindOps& ops : g_kind_table.by_code) ops = ElementKindOps{};
}

bool element_kind_has_ops(int32_t ksys) { return element_kind_ops(ksys) != nullptr; }

}  // namespace qx
