// Domain-catalogue texts for tests, made from the catalogue shipped in data/.
#pragma once
#include <string>
#include <vector>

#include "support/test_paths.h"
#include "support/temp_dir.h"

namespace qx::test {

// The shipped domain catalogue.
inline std::string shipped_catalogue() { return TempDir::read(std::string(QX_SOURCE_DIR) + "/data/OrvelDomain.ini"); }

// The shipped catalogue with its state variables replaced by `rows`.
inline std::string catalogue_with_states(const std::vector<std::string>& rows) {
  std::string text = shipped_catalogue();
  const size_t a = text.find("[Systemzustand]");
  const size_t fields = text.find("Fields=", a);
  const size_t body = text.find('\n', fields) + 1;
  const size_t end = text.find("\n[", body) + 1;
  std::string block = "CountValues=" + std::to_string(rows.size()) + "\r\n";
  for (const std::string& r : rows) block += r + "\r\n";
  block += "\r\n";
  text.replace(body, end - body, block);
  return text;
}

// A state variable row of the catalogue: ID, key, SUBID, valid kinds.
inline std::string state_row(int id, const std::string& key, int subid = 0, const std::string& kinds = "EZG,TAL") {
  return std::to_string(id) + "|" + key + "|QQQ|d|m3/s|Tsd.m3|1|2|1|1|0|0|" + std::to_string(subid) + "|" + kinds +
         "|QQQ";
}

}  // namespace qx::test
