#include "network/element_kinds.h"

namespace qx {

namespace {
ElementKindTable g_kind_table;
}  // namespace

int32_t ksys_of_key(std::string_view key) {
  if (key.size() >= 3 && key.substr(0, 3) == "ZPG") return KSYS_ZPG;
  if (key.empty()) return -1;
  for (const KindTraits& t : KIND_TRAITS) {
    if (t.key_letter == '\0' || t.key_letter != key[0]) continue;
    return t.key_gives_kind ? t.code : KSYS_NONE;
  }
  return -1;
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
  g_kind_table.objects.fill(nullptr);
}

bool element_kind_has_ops(int32_t ksys) { return element_kind_ops(ksys) != nullptr; }

}  // namespace qx
